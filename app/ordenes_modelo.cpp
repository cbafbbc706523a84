#include "ordenes_modelo.h"

#include <fstream>
#include <stdexcept>

#include "model/exportar_xlsx.h"
#include "model/puente.h"

namespace cereza {
namespace {

constexpr const char* kUso =
    "Uso: cereza-modelo [opciones]   (se aplican en el orden dado)\n"
    "  --set 'Hoja!Ref=texto'   escribe un número (0,5 o 1.234,5) en una celda\n"
    "  --input ARCHIVO          una línea Hoja!Ref=texto por celda; # comenta\n"
    "  --get 'Hoja!Ref'         muestra Hoja!Ref, un tabulador y el valor de la celda\n"
    "  --dump                   todas las celdas con contenido: referencia, fórmula o constante, valor\n"
    "  --xlsx ARCHIVO           escribe el libro como planilla .xlsx\n"
    "  --ayuda                  muestra esta ayuda\n";

// Un pedido que no se puede cumplir; el texto va tal cual al usuario.
class ErrorOrden : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void Leer_Archivo(Libro& libro, const std::string& ruta) {
    std::ifstream archivo(ruta);
    if (!archivo) throw ErrorOrden("No se puede leer «" + ruta + "».");
    std::string linea;
    int numero = 0;
    while (std::getline(archivo, linea)) {
        ++numero;
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        const auto inicio = linea.find_first_not_of(" \t");
        if (inicio == std::string::npos || linea[inicio] == '#') continue;
        try {
            Asignar_Celda(libro, linea.substr(inicio));
        } catch (const ErrorPuente& e) {
            throw ErrorOrden(ruta + ", línea " + std::to_string(numero) + ": " + e.what());
        }
    }
    if (archivo.bad()) throw ErrorOrden("No se puede leer «" + ruta + "».");
}

void Mostrar(const Libro& libro, const std::string& celda, std::ostream& salida) {
    const std::string valor = Texto_Celda_Nombrada(libro, celda);
    salida << celda << '\t' << valor << '\n';
}

void Volcar(const Libro& libro, std::ostream& salida) {
    for (int h = 1; h <= libro.Cantidad_Hojas(); ++h) {
        const std::string nombre = libro.Nombre_Hoja(h);
        for (const VistaCelda& c : libro.Celdas_Hoja(h)) {
            if (c.contenido.empty()) continue;  // solo formato
            salida << nombre << '!' << Texto_Posicion(c.pos) << '\t' << c.contenido << '\t' << c.texto << '\n';
        }
    }
}

}  // namespace

int Ejecutar_Ordenes(const std::vector<std::string>& argumentos, Libro& libro, std::ostream& salida,
                     std::ostream& errores) {
    if (argumentos.empty()) {
        errores << kUso;
        return 2;
    }
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& opcion = argumentos[i];
        auto valor = [&]() -> const std::string& {
            if (i + 1 >= argumentos.size()) throw std::invalid_argument("Falta el valor de " + opcion + ".");
            return argumentos[++i];
        };
        try {
            if (opcion == "--set") Asignar_Celda(libro, valor());
            else if (opcion == "--input") Leer_Archivo(libro, valor());
            else if (opcion == "--get") Mostrar(libro, valor(), salida);
            else if (opcion == "--dump") Volcar(libro, salida);
            else if (opcion == "--xlsx") Exportar_Xlsx(libro, valor());
            else if (opcion == "--ayuda" || opcion == "--help" || opcion == "-h") salida << kUso;
            else throw std::invalid_argument("Opción desconocida: «" + opcion + "».");
        } catch (const std::invalid_argument& e) {
            errores << "cereza-modelo: " << e.what() << "\n" << kUso;
            return 2;
        } catch (const std::runtime_error& e) {
            errores << "cereza-modelo: " << e.what() << "\n";
            return 1;
        }
    }
    salida.flush();
    return 0;
}

}  // namespace cereza
