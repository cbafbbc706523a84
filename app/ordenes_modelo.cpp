#include "ordenes_modelo.h"

#include <QDir>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <QFileInfo>
#include <iostream>

#include "input/formulario.h"
#include "model/citar.h"
#include "model/exportar_xlsx.h"
#include "model/puente.h"
#include "results/exportar_grafico.h"
#include "results/indicadores.h"
#include "store/sentencias.h"
#include "store/casos.h"
#include "store/conexion.h"

namespace cereza {
namespace {

constexpr const char* kUso =
    "Uso: cereza-modelo [opciones]   (se aplican en el orden dado)\n"
    "  --set 'Hoja!Ref=texto'   escribe un número (0,5 o 1.234,5) en una celda\n"
    "  --input ARCHIVO          una línea Hoja!Ref=texto por celda; # comenta\n"
    "  --get 'Hoja!Ref'         muestra Hoja!Ref, un tabulador y el valor de la celda\n"
    "  --dump                   todas las celdas con contenido: referencia, fórmula o constante, valor\n"
    "  --xlsx ARCHIVO           escribe el libro como planilla .xlsx\n"
    "  --db RUTA                la base de casos de las opciones que siguen (sin --db, la del programa)\n"
    "  --caso N                 abre el caso guardado N y muestra los indicadores de \"Resultados\"\n"
    "  --carpeta DIR            dónde escribe --grafico (sin --carpeta, la carpeta flash/ del programa)\n"
    "  --grafico ID             escribe data.xml, settings.xml y resultado.html del resultado ID\n"
    "                           (inversiones0 … inversiones2, costos0 … costos6, ingresos0, fondos0)\n"
    "  --ayuda                  muestra esta ayuda\n";

// Un pedido que no se puede cumplir; el texto va tal cual al usuario.
class ErrorOrden : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Una línea de --input no pasa de 64 KiB: un archivo sin saltos de línea
// (/dev/zero, un binario) no se lee entero a la memoria.
constexpr std::size_t kLargoLinea = 64 * 1024;

// La línea siguiente, sin el salto; false al final del archivo.
bool Leer_Linea(std::streambuf& archivo, std::string& linea, const std::string& ruta, int numero) {
    using Rasgos = std::char_traits<char>;
    linea.clear();
    for (auto c = archivo.sbumpc();; c = archivo.sbumpc()) {
        if (Rasgos::eq_int_type(c, Rasgos::eof())) return !linea.empty();
        if (Rasgos::to_char_type(c) == '\n') return true;
        if (linea.size() == kLargoLinea)
            throw ErrorOrden(ruta + ", línea " + std::to_string(numero) +
                             ": la línea pasa de 64 KiB; se espera una línea Hoja!Ref=texto por celda.");
        linea += Rasgos::to_char_type(c);
    }
}

void Leer_Archivo(Libro& libro, const std::string& ruta) {
    std::error_code error;
    if (std::filesystem::is_directory(ruta, error))
        throw ErrorOrden("No se puede leer «" + ruta + "»: es una carpeta.");
    std::ifstream archivo(ruta, std::ios::binary);
    if (!archivo) throw ErrorOrden("No se puede leer «" + ruta + "».");
    std::string linea;
    int numero = 0;
    Lote lote(libro);  // un solo recálculo para todo el archivo
    while (Leer_Linea(*archivo.rdbuf(), linea, ruta, numero + 1)) {
        ++numero;
        // Los editores de Windows empiezan el archivo con la marca de orden de bytes.
        if (numero == 1 && linea.starts_with("\xEF\xBB\xBF")) linea.erase(0, 3);
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        const auto inicio = linea.find_first_not_of(" \t");
        if (inicio == std::string::npos || linea[inicio] == '#') continue;
        try {
            Asignar_Celda(libro, linea.substr(inicio));
        } catch (const ErrorPuente& e) {
            throw ErrorOrden(ruta + ", línea " + std::to_string(numero) + ": " + e.what());
        }
    }
}

void Mostrar(const Libro& libro, const std::string& celda, std::ostream& salida) {
    const std::string valor = Texto_Celda_Nombrada(libro, celda);
    salida << celda << '\t' << valor << '\n';
}

// La base de --db, que tiene que existir (nunca se pone otra en su lugar); una
// ruta relativa es relativa a la carpeta de trabajo. Sin --db, la del programa
// (la de la carpeta de datos, que se prepara al conectar la primera vez en una
// copia instalada). Vacío = la del programa.
QString Archivo_Base(const std::string& base) {
    if (base.empty()) return {};
    const QFileInfo archivo(QString::fromStdString(base));
    if (!archivo.isFile())
        throw ErrorOrden("No existe la base de casos «" + QDir::toNativeSeparators(archivo.absoluteFilePath()).toStdString() +
                         "».");
    return archivo.absoluteFilePath();
}

void Abrir_Caso(Libro& libro, const std::string& numero, const std::string& base, std::ostream& salida,
                std::ostream& errores) {
    bool ok = false;
    const qlonglong n = QString::fromStdString(numero).toLongLong(&ok);
    if (!ok || n < 1) throw std::invalid_argument("«" + numero + "» no es un número de caso.");
    Usar_Archivo_Base(Archivo_Base(base));
    try {
        Conectar_Base();
    } catch (const ErrorConexion& e) {
        throw ErrorOrden(std::string("No se puede abrir la base de casos: ") + e.what());
    }
    CasoSinVentana ventana(QString::number(n), QString());
    Formulario formulario(libro, ventana);
    std::vector<ValorIlegible> ilegibles;
    const bool cargado = Cargar_Caso(formulario, ventana, &ilegibles);
    Cerrar_Base();
    for (const QString& aviso : ventana.avisos)
        errores << "cereza-modelo: " << QString(aviso).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString()
                << '\n';
    if (!cargado) throw ErrorOrden("No se pudo abrir el caso " + numero + ".");
    // Con un campo en 0 en lugar de su valor, los indicadores serían falsos.
    if (!ilegibles.empty())
        throw ErrorOrden("No se muestran los indicadores del caso " + numero + ": tiene valores que no se pueden leer.");
    CajasIndicadores cajas;
    Actualiza_Resultados(libro, cajas);
    salida << "Caso\t" << n << ' ' << ventana.Nombre().toStdString() << '\n';
    for (const Indicador& i : kIndicadores) salida << i.rotulo << '\t' << cajas[i.caja].toStdString() << '\n';
}

void Escribir_Grafico(Libro& libro, const std::string& id, const std::string& base, const std::string& carpeta,
                      std::ostream& salida) {
    const Grafico* g = Buscar_Grafico(id);
    if (!g) {
        std::string ids;
        for (const Grafico& x : Graficos()) ids += std::string(ids.empty() ? "" : ", ") + x.id;
        throw ErrorOrden("No hay un resultado «" + id + "». Los resultados son: " + ids + ".");
    }
    // La plantilla del gráfico (su página y su configuración) está en la base de casos.
    Usar_Archivo_Base(Archivo_Base(base));
    std::optional<Resultado> fila;
    try {
        Conectar_Base();
        fila = Leer_Resultado(QString::fromStdString(id));
    } catch (const ErrorConexion& e) {
        throw ErrorOrden(std::string("No se puede abrir la base de casos: ") + e.what());
    } catch (const ErrorBase& e) {
        Cerrar_Base();
        throw ErrorOrden(e.mensaje.toStdString());
    }
    Cerrar_Base();
    if (!fila) throw ErrorOrden("La base de casos no trae la plantilla del gráfico «" + id + "».");
    const QString dir = carpeta.empty() ? Carpeta_Graficos() : QString::fromStdString(carpeta);
    try {
        const Exportado e = Exportar_Grafico(libro, *g, fila->setting, fila->html, dir);
        salida << e.titulo.toStdString() << '\n';
        if (e.con_total) salida << e.total.toStdString() << '\n';
        salida << "Archivos en " << QDir::toNativeSeparators(dir).toStdString() << '\n';
    } catch (const ErrorGrafico& e) {
        throw ErrorOrden(e.mensaje.toStdString());
    }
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
    return Ejecutar_Ordenes(argumentos, [&libro]() -> Libro& { return libro; }, salida, errores);
}

int Ejecutar_Ordenes(const std::vector<std::string>& argumentos, const std::function<Libro&()>& libro,
                     std::ostream& salida, std::ostream& errores) {
    if (argumentos.empty()) {
        errores << kUso;
        return 2;
    }
    std::string base, carpeta;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& opcion = argumentos[i];
        auto valor = [&]() -> const std::string& {
            if (i + 1 >= argumentos.size()) throw std::invalid_argument("Falta el valor de " + opcion + ".");
            return argumentos[++i];
        };
        try {
            // El valor antes que el libro: a una opción sin valor no se le arma el modelo.
            if (opcion == "--set") {
                const std::string& v = valor();
                Asignar_Celda(libro(), v);
            } else if (opcion == "--input") {
                const std::string& v = valor();
                Leer_Archivo(libro(), v);
            } else if (opcion == "--get") {
                const std::string& v = valor();
                Mostrar(libro(), v, salida);
            } else if (opcion == "--dump") {
                Volcar(libro(), salida);
            } else if (opcion == "--xlsx") {
                const std::string& v = valor();
                Exportar_Xlsx(libro(), v);
            } else if (opcion == "--db") {
                base = valor();
            } else if (opcion == "--caso") {
                const std::string& v = valor();
                Abrir_Caso(libro(), v, base, salida, errores);
            } else if (opcion == "--carpeta") {
                carpeta = valor();
            } else if (opcion == "--grafico") {
                const std::string& v = valor();
                Escribir_Grafico(libro(), v, base, carpeta, salida);
            } else if (opcion == "--ayuda" || opcion == "--help" || opcion == "-h") {
                salida << kUso;
            } else {
                throw std::invalid_argument("Opción desconocida: " + Citar(opcion) + ".");
            }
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
