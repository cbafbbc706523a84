#include "ordenes_modelo.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <future>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "nucleo/analisis/textos.h"
#include "nucleo/modelo/citar.h"
#include "nucleo/modelo/escritura.h"
#include "nucleo/modelo/lineas.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/puente.h"

namespace cereza {
namespace {

constexpr const char* kUso =
    "Uso: cereza-modelo [opciones]   (se aplican en el orden dado)\n"
    "  --set 'Hoja!Ref=texto'   escribe un número (0,5 o 1.234,5) en una celda\n"
    "  --input ARCHIVO          una línea Hoja!Ref=texto por celda; # comenta. De un archivo de casos\n"
    "                           (.cereza), su primer caso\n"
    "  --get 'Hoja!Ref'         muestra Hoja!Ref, un tabulador y el valor de la celda\n"
    "  --dump                   todas las celdas con contenido: referencia, fórmula o constante, valor\n"
    "  --xlsx ARCHIVO           escribe el libro como planilla .xlsx\n"
    "  --db RUTA                la base de casos de las opciones que siguen (sin --db, la del programa):\n"
    "                           un archivo SQLite o postgresql://usuario@servidor:5432/base (la clave, en\n"
    "                           PGPASSWORD, ~/.pgpass o los ajustes; nunca en la dirección)\n"
    "  --caso N                 abre el caso guardado N y muestra los indicadores de \"Resultados\"\n"
    "  --carpeta DIR            dónde escribe --grafico (sin --carpeta, la carpeta flash/ del programa)\n"
    "  --grafico ID             escribe data.xml, settings.xml y resultado.html del resultado ID\n"
    "                           (inversiones0 … inversiones2, costos0 … costos6, ingresos0, fondos0)\n"
    "  --equilibrio             puntos de equilibrio del VAN sin financiamiento (precios, rendimiento)\n"
    "  --sensibilidad           VAN y TIR por cambios de precios y rendimiento, y el tornado del VAN\n"
    "  --amplitud N  --paso N   el recorrido de --sensibilidad, en % (sin ellos, 30 y 10)\n"
    "  --variacion N            la variación de cada variable del tornado, en % (sin ella, 20)\n"
    "  --riesgo N               N simulaciones de riesgo (100 a 1.000.000): VAN y TIR sin financiamiento\n"
    "  --semilla S              la semilla de --riesgo (sin ella, 1): la misma semilla da lo mismo;\n"
    "                           un entero de 0 a 9.007.199.254.740.992\n"
    "  --riesgo-config ARCHIVO  las distribuciones de --riesgo (líneas clave=valor; ver el manual)\n"
    "  --riesgo-csv ARCHIVO     con --riesgo, además el VAN y la TIR de cada simulación\n"
    "  --informe ARCHIVO        escribe el informe del caso en PDF (A4): indicadores, gráficos, flujo de\n"
    "                           fondos, sensibilidad, riesgo (con --riesgo-config y --semilla) y datos\n"
    "  --informe-html CARPETA   el mismo informe sin imprimir: informe.html y los archivos de sus\n"
    "                           gráficos, en CARPETA (se crea si no existe)\n"
    "  --comparar 1,4,7         compara de 2 a 8 casos guardados: indicadores y datos que cambian;\n"
    "                           un --xlsx justo después escribe la comparación como planilla\n"
    "  --copiar-casos DESDE HASTA [--casos 1,3,5]\n"
    "                           copia casos (todos, o los de --casos) de una base a otra con números\n"
    "                           nuevos; cada base es un archivo SQLite o postgresql://usuario@servidor/base\n"
    "  --exportar-casos 1,3 ARCHIVO\n"
    "                           escribe los casos guardados de la lista en un archivo de casos (.cereza)\n"
    "  --importar-casos ARCHIVO guarda en la base los casos de un archivo .cereza, con números nuevos\n"
    "                           (todos o ninguno)\n"
    "  --ayuda                  muestra esta ayuda\n";

// Una línea de --input o de --riesgo-config no pasa de 64 KiB, ni el archivo
// de --riesgo-config de 1 MiB: un archivo sin saltos de línea (/dev/zero, un
// binario) o sin fin no se lee entero a la memoria.
constexpr std::size_t kLargoLinea = 64 * 1024;
constexpr std::size_t kLargoConfig = 1024 * 1024;

constexpr const char* kFormaConfig = "se esperan líneas clave=valor.";

// La línea siguiente, sin el salto; false al final del archivo.
bool Leer_Linea(std::streambuf& archivo, std::string& linea, const std::string& ruta, int numero) {
    using Rasgos = std::char_traits<char>;
    linea.clear();
    for (auto c = archivo.sbumpc();; c = archivo.sbumpc()) {
        if (Rasgos::eq_int_type(c, Rasgos::eof())) return !linea.empty();
        if (Rasgos::to_char_type(c) == '\n') return true;
        if (linea.size() == kLargoLinea)
            throw ErrorOrden(Limpiar_Ruta(ruta) + ", línea " + std::to_string(numero) +
                             ": la línea pasa de 64 KiB; se espera una línea Hoja!Ref=texto por celda.");
        linea += Rasgos::to_char_type(c);
    }
}

void Leer_Archivo(Libro& libro, const std::string& ruta) {
    std::error_code error;
    if (std::filesystem::is_directory(ruta, error))
        throw ErrorOrden("No se puede leer " + Citar_Ruta(ruta) + ": es una carpeta.");
    std::ifstream archivo(ruta, std::ios::binary);
    if (!archivo) throw ErrorOrden("No se puede leer " + Citar_Ruta(ruta) + ".");
    std::string linea;
    int numero = 0;
    Lote lote(libro);  // un solo recálculo para todo el archivo
    while (Leer_Linea(*archivo.rdbuf(), linea, ruta, numero + 1)) {
        ++numero;
        const auto inicio = Inicio_Linea_Util(linea, numero);
        if (!inicio) continue;
        try {
            Asignar_Celda(libro, linea.substr(*inicio));
        } catch (const ErrorPuente& e) {
            throw ErrorOrden(Limpiar_Ruta(ruta) + ", línea " + std::to_string(numero) + ": " + e.what());
        }
    }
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

// Un porcentaje de las opciones de los estudios, en notación del programa.
double Leer_Porcentaje(const std::string& opcion, const std::string& texto) {
    const auto n = Leer_Numero(texto);
    if (!n) throw std::invalid_argument(opcion + " espera un número (por ejemplo 20 o 2,5), no " + Citar(texto) + ".");
    return *n;
}

void Comprobar(const std::string& opcion, const std::string& aviso) {
    if (!aviso.empty()) throw std::invalid_argument(opcion + ": " + aviso);
}

// Las opciones de --riesgo, de toda la línea: --semilla, --riesgo-config y
// --riesgo-csv valen aunque vengan después de --riesgo.
struct PedidoRiesgo {
    std::optional<std::string> semilla, config, csv;
};

PedidoRiesgo Buscar_Pedido_Riesgo(const std::vector<std::string>& argumentos) {
    PedidoRiesgo p;
    for (std::size_t i = 0; i + 1 < argumentos.size(); ++i) {
        if (argumentos[i] == "--semilla") p.semilla = argumentos[i + 1];
        else if (argumentos[i] == "--riesgo-config") p.config = argumentos[i + 1];
        else if (argumentos[i] == "--riesgo-csv") p.csv = argumentos[i + 1];
    }
    return p;
}

// El texto de --riesgo-config, leído con medida (ver kLargoConfig).
std::string Leer_Config(const std::string& ruta) {
    std::error_code error;
    if (std::filesystem::is_directory(ruta, error))
        throw ErrorOrden("No se puede leer " + Citar_Ruta(ruta) + ": es una carpeta.");
    std::ifstream archivo(ruta, std::ios::binary);
    if (!archivo) throw ErrorOrden("No se puede leer " + Citar_Ruta(ruta) + ".");
    // Un byte más que el máximo dice si el archivo pasa de la medida.
    std::string texto(kLargoConfig + 1, '\0');
    texto.resize(static_cast<std::size_t>(archivo.rdbuf()->sgetn(texto.data(), static_cast<std::streamsize>(texto.size()))));
    if (texto.size() > kLargoConfig)
        throw ErrorOrden(Limpiar_Ruta(ruta) + ": el archivo pasa de 1 MiB; " + kFormaConfig);
    int numero = 1;
    for (std::size_t desde = 0; desde < texto.size(); ++numero) {
        const std::size_t fin = std::min(texto.find('\n', desde), texto.size());
        if (fin - desde > kLargoLinea)
            throw ErrorOrden(Limpiar_Ruta(ruta) + ", línea " + std::to_string(numero) + ": la línea pasa de 64 KiB; " +
                             kFormaConfig);
        desde = fin + 1;
    }
    return texto;
}

// Las opciones que solo toma --riesgo (o --informe) sin él no harían nada: se
// dice antes de empezar, en lugar de terminar bien sin haberlas usado.
void Comprobar_Opciones_Riesgo(const std::vector<std::string>& argumentos) {
    const auto hay = [&](const char* opcion) {
        return std::find(argumentos.begin(), argumentos.end(), opcion) != argumentos.end();
    };
    if (hay("--riesgo-csv") && !hay("--riesgo"))
        throw std::invalid_argument("--riesgo-csv escribe las simulaciones de --riesgo; sin --riesgo no hay nada que escribir.");
    for (const char* opcion : {"--semilla", "--riesgo-config"})
        if (hay(opcion) && !hay("--riesgo") && !hay("--informe") && !hay("--informe-html"))
            throw std::invalid_argument(std::string(opcion) + " es de --riesgo o --informe; sin ellos no se usa.");
}

// Las opciones de partida del caso, con las distribuciones y la semilla de la
// línea (--riesgo-config, --semilla) encima.
OpcionesRiesgo Opciones_Riesgo(const Libro& libro, const PedidoRiesgo& pedido) {
    OpcionesRiesgo opciones = Opciones_Riesgo_Caso(libro);
    if (pedido.config) {
        const std::string texto = Leer_Config(*pedido.config);
        try {
            Leer_Config_Riesgo(texto, opciones);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument(Limpiar_Ruta(*pedido.config) + ", " + e.what());
        }
    }
    if (pedido.semilla) {
        // Leída como entero: un double redondearía sin aviso lo que pasa de 2^53.
        const auto s = Leer_Entero(*pedido.semilla, kMaximaSemilla);
        if (!s)
            throw std::invalid_argument("--semilla espera un número entero de 0 a 9.007.199.254.740.992, no " +
                                        Citar(*pedido.semilla) + ".");
        opciones.semilla = *s;
    }
    return opciones;
}

int Leer_Simulaciones(const std::string& cantidad) {
    const double n = Leer_Porcentaje("--riesgo", cantidad);
    if (n != std::floor(n) || n < kMinimoSimulaciones || n > kMaximoSimulaciones)
        throw std::invalid_argument("--riesgo: la cantidad de simulaciones tiene que ser un entero entre 100 y 1.000.000.");
    return static_cast<int>(n);
}

// Ctrl+C durante las simulaciones: se deja todo como estaba y se sale con 130.
struct SimulacionesInterrumpidas {};

// Desde esta cantidad, en una terminal, se ve cuántas van.
constexpr int kSimulacionesConProgreso = 100000;

Simulaciones Simular_Con_Progreso(const Libro& libro, const OpcionesRiesgo& opciones, std::ostream& errores) {
    const EsperaInterrupcion espera;  // Ctrl+C corta las simulaciones, no el programa
    std::atomic<int> hechas{0};
    auto tarea = std::async(std::launch::async, [&] {
        return Simular(libro, opciones, 0, &hechas, &EsperaInterrupcion::Interrumpido());
    });
    const bool progreso = opciones.simulaciones >= kSimulacionesConProgreso && isatty(STDERR_FILENO);
    const std::string total = Formatear(opciones.simulaciones, "#,##0");
    while (tarea.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready)
        if (progreso) errores << "\rSimulaciones: " << Formatear(hechas.load(), "#,##0") << " de " << total << std::flush;
    Simulaciones s = tarea.get();
    if (progreso) errores << '\r' << std::string(17 + 2 * total.size() + 4, ' ') << '\r' << std::flush;
    if (EsperaInterrupcion::Interrumpido()) throw SimulacionesInterrumpidas{};
    return s;
}

void Correr_Riesgo(const Libro& libro, int simulaciones, const PedidoRiesgo& pedido, std::ostream& salida,
                   std::ostream& errores) {
    OpcionesRiesgo opciones = Opciones_Riesgo(libro, pedido);
    opciones.simulaciones = simulaciones;
    if (const std::string aviso = Validar_Riesgo(opciones); !aviso.empty()) throw std::invalid_argument(aviso);
    // El destino se prueba antes de simular; se escribe aparte y de una vez,
    // así una falla o un Ctrl+C dejan el archivo de antes.
    std::optional<ArchivoAparte> csv;
    if (pedido.csv) csv.emplace(*pedido.csv);
    const Simulaciones s = Simular_Con_Progreso(libro, opciones, errores);
    const Valor van = libro.Valor_Celda(libro.Buscar_Hoja("cash flow"), {18, 3});
    const ResumenRiesgo r = Resumir(s, van.tipo == TipoValor::Numero ? van.numero : std::nan(""));
    salida << "Semilla\t" << opciones.semilla << '\n'
           << Con_Tabuladores(Texto_Resumen_Riesgo(r, SinValor::Error_Modelo)) << '\n'
           << Con_Tabuladores(Texto_Recupero_Riesgo(r));
    if (csv) {
        csv->Escribir(Csv_Simulaciones(s));
        csv->Confirmar();
    }
}

void Mostrar_Equilibrio(const Libro& libro, std::ostream& salida) {
    Estudio estudio(libro);
    salida << Con_Tabuladores(Texto_Equilibrios(Calcular_Equilibrios(estudio)));
}

void Mostrar_Sensibilidad(const Libro& libro, const OpcionesAnalisis& opciones, std::ostream& salida) {
    Estudio estudio(libro);
    const TablaSensibilidad tabla = Calcular_Tabla(estudio, opciones.precio, opciones.rendimiento);
    salida << Con_Tabuladores(Texto_Tabla(tabla, false)) << '\n'
           << Con_Tabuladores(Texto_Tabla(tabla, true, SinValor::Error_Modelo)) << '\n'
           << Con_Tabuladores(Texto_Tornado(Calcular_Tornado(estudio, opciones.variacion)));
}

// Un archivo de casos (.cereza, sin mirar mayúsculas): --input lo lee como
// caso, no como líneas de celdas.
bool Es_Archivo_De_Casos(const std::string& ruta) {
    constexpr std::string_view kExtension = ".cereza";
    if (ruta.size() < kExtension.size()) return false;
    const std::string_view final = std::string_view(ruta).substr(ruta.size() - kExtension.size());
    return std::equal(final.begin(), final.end(), kExtension.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

bool Pide_Ordenes_Completas(const std::vector<std::string>& argumentos) {
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (a == "--caso" || a == "--grafico" || a == "--xlsx" || a == "--comparar" || a == "--informe" ||
            a == "--informe-html" || a == "--copiar-casos" || a == "--exportar-casos" || a == "--importar-casos")
            return true;
        // El caso de un archivo .cereza se arma con la biblioteca de casos.
        if (a == "--input" && i + 1 < argumentos.size() && Es_Archivo_De_Casos(argumentos[i + 1])) return true;
    }
    return false;
}

int Ejecutar_Ordenes(const std::vector<std::string>& argumentos, const std::function<Libro&()>& libro,
                     std::ostream& salida, std::ostream& errores, OrdenesCompletas* completas) {
    // Sin la otra parte, sus opciones se dicen imposibles (cereza-modelo pasa
    // a cereza-modelo-completo cuando las ve).
    const auto completa = [&]() -> OrdenesCompletas& {
        if (!completas) throw ErrorOrden("Esta orden la cumple cereza-modelo-completo.");
        return *completas;
    };
    if (argumentos.empty()) {
        errores << kUso;
        return 2;
    }
    try {
        Comprobar_Opciones_Riesgo(argumentos);
    } catch (const std::invalid_argument& e) {
        errores << "cereza-modelo: " << e.what() << "\n" << kUso;
        return 2;
    }
    std::string base, carpeta;
    OpcionesAnalisis estudios;
    std::optional<std::string> comparada;
    const PedidoRiesgo riesgo = Buscar_Pedido_Riesgo(argumentos);
    std::optional<int> simulaciones;  // las del último --riesgo, para el informe
    std::string nombre_entradas;      // el del último --input; vacío después de un --caso
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& opcion = argumentos[i];
        auto valor = [&]() -> const std::string& {
            if (i + 1 >= argumentos.size()) throw std::invalid_argument("Falta el valor de " + opcion + ".");
            return argumentos[++i];
        };
        // La lista del --comparar de justo antes, para un --xlsx.
        std::optional<std::string> comparados;
        comparados.swap(comparada);
        try {
            // El valor antes que el libro: a una opción sin valor no se le arma el modelo.
            if (opcion == "--set") {
                const std::string& v = valor();
                Asignar_Celda(libro(), v);
            } else if (opcion == "--input") {
                const std::string& v = valor();
                if (Es_Archivo_De_Casos(v)) {
                    // El informe toma el nombre y los datos del caso.
                    completa().Abrir_Archivo_Casos(libro(), v);
                    nombre_entradas.clear();
                } else {
                    Leer_Archivo(libro(), v);
                    nombre_entradas = std::filesystem::path(v).stem().string();
                }
            } else if (opcion == "--get") {
                const std::string& v = valor();
                Mostrar(libro(), v, salida);
            } else if (opcion == "--dump") {
                Volcar(libro(), salida);
            } else if (opcion == "--xlsx") {
                const std::string& v = valor();
                if (comparados) completa().Exportar_Comparacion(*comparados, base, v);
                else completa().Exportar_Planilla(libro(), v);
            } else if (opcion == "--db") {
                base = valor();
            } else if (opcion == "--caso") {
                const std::string& v = valor();
                completa().Abrir_Caso(libro(), v, base, salida, errores);
                nombre_entradas.clear();
            } else if (opcion == "--carpeta") {
                carpeta = valor();
            } else if (opcion == "--grafico") {
                const std::string& v = valor();
                completa().Escribir_Grafico(libro(), v, base, carpeta, salida);
            } else if (opcion == "--equilibrio") {
                Mostrar_Equilibrio(libro(), salida);
            } else if (opcion == "--sensibilidad") {
                Comprobar("--amplitud y --paso", Validar_Recorrido(estudios.precio));
                Mostrar_Sensibilidad(libro(), estudios, salida);
            } else if (opcion == "--amplitud" || opcion == "--paso") {
                // Se comprueban juntos al usarlos: el orden de las dos no importa.
                const double n = Leer_Porcentaje(opcion, valor());
                (opcion == "--paso" ? estudios.precio.paso : estudios.precio.amplitud) = n;
                estudios.rendimiento = estudios.precio;
            } else if (opcion == "--variacion") {
                const double n = Leer_Porcentaje(opcion, valor());
                Comprobar(opcion, Validar_Variacion(n));
                estudios.variacion = n;
            } else if (opcion == "--riesgo") {
                const std::string& v = valor();
                simulaciones = Leer_Simulaciones(v);
                Correr_Riesgo(libro(), *simulaciones, riesgo, salida, errores);
            } else if (opcion == "--informe" || opcion == "--informe-html") {
                const std::string& v = valor();
                Comprobar("--amplitud y --paso", Validar_Recorrido(estudios.precio));
                PedidoInformeLinea pedido{nombre_entradas, estudios, Opciones_Riesgo(libro(), riesgo)};
                if (simulaciones) pedido.riesgo.simulaciones = *simulaciones;
                if (opcion == "--informe") completa().Escribir_Informe(libro(), v, base, pedido, salida);
                else completa().Escribir_Informe_Html(libro(), v, base, pedido, salida);
            } else if (opcion == "--semilla" || opcion == "--riesgo-config" || opcion == "--riesgo-csv") {
                valor();  // las toma --riesgo, vengan antes o después
            } else if (opcion == "--copiar-casos") {
                const std::string desde = valor();
                const std::string hasta = valor();
                std::string lista;
                if (i + 1 < argumentos.size() && argumentos[i + 1] == "--casos") {
                    ++i;
                    lista = valor();
                }
                completa().Copiar_Casos(desde, hasta, lista, salida);
            } else if (opcion == "--exportar-casos") {
                const std::string lista = valor();
                const std::string archivo = valor();
                completa().Exportar_Casos(lista, archivo, base, salida);
            } else if (opcion == "--importar-casos") {
                const std::string& v = valor();
                completa().Importar_Casos(v, base, salida);
            } else if (opcion == "--casos") {
                throw std::invalid_argument("--casos va justo después de --copiar-casos DESDE HASTA.");
            } else if (opcion == "--comparar") {
                const std::string& v = valor();
                completa().Comparar(v, base, salida, errores);
                comparada = v;  // un --xlsx justo después escribe la comparación
            } else if (opcion == "--ayuda" || opcion == "--help" || opcion == "-h") {
                salida << kUso;
            } else {
                throw std::invalid_argument("Opción desconocida: " + Citar(opcion) + ".");
            }
        } catch (const SimulacionesInterrumpidas&) {
            salida.flush();
            errores << "cereza-modelo: se interrumpieron las simulaciones.\n";
            return 130;
        } catch (const std::invalid_argument& e) {
            errores << "cereza-modelo: " << Limpiar_Mensaje(e.what()) << "\n" << kUso;
            return 2;
        } catch (const std::runtime_error& e) {
            errores << "cereza-modelo: " << Limpiar_Mensaje(e.what()) << "\n";
            return 1;
        }
    }
    salida.flush();
    return 0;
}

}  // namespace cereza
