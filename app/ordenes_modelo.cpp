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

int Numero_Hoja(const Libro& libro, const std::string& nombre) {
    for (int h = 1; h <= libro.Cantidad_Hojas(); ++h)
        if (libro.Nombre_Hoja(h) == nombre) return h;
    throw ErrorOrden("No existe la hoja «" + nombre + "».");
}

// "Hoja!Ref" → hoja y referencia. El nombre de hoja puede tener blancos.
void Partir_Celda(const std::string& texto, std::string& hoja, std::string& ref) {
    const auto bang = texto.find('!');
    if (bang == std::string::npos || bang == 0 || bang + 1 == texto.size())
        throw ErrorOrden("«" + texto + "» no es una celda: se escribe Hoja!Ref, por ejemplo 'cash flow!C17'.");
    hoja = texto.substr(0, bang);
    ref = texto.substr(bang + 1);
}

void Poner(Libro& libro, const std::string& asignacion) {
    const auto bang = asignacion.find('!');
    const auto igual = asignacion.find('=', bang == std::string::npos ? 0 : bang);
    if (igual == std::string::npos)
        throw ErrorOrden("«" + asignacion + "» no es una asignación: se escribe Hoja!Ref=texto, por ejemplo 'Entrada!C3=2,5'.");
    std::string hoja, ref;
    Partir_Celda(asignacion.substr(0, igual), hoja, ref);
    std::string texto = asignacion.substr(igual + 1);
    try {
        Escribir_Celda(libro, texto, ref, static_cast<std::int16_t>(Numero_Hoja(libro, hoja)), false);
    } catch (const ErrorPuente& e) {
        throw ErrorOrden(hoja + "!" + ref + ": " + e.what());
    }
}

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
            Poner(libro, linea.substr(inicio));
        } catch (const ErrorOrden& e) {
            throw ErrorOrden(ruta + ", línea " + std::to_string(numero) + ": " + e.what());
        }
    }
    if (archivo.bad()) throw ErrorOrden("No se puede leer «" + ruta + "».");
}

void Mostrar(Libro& libro, const std::string& celda, std::ostream& salida) {
    std::string hoja, ref;
    Partir_Celda(celda, hoja, ref);
    const int h = Numero_Hoja(libro, hoja);
    const auto p = Leer_Posicion(ref);
    if (!p) throw ErrorOrden("Referencia de celda no válida: «" + ref + "».");
    salida << hoja << '!' << ref << '\t' << libro.Texto_Valor(libro.Valor_Celda(h, *p)) << '\n';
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
            if (opcion == "--set") Poner(libro, valor());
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
