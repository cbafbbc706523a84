#include "ordenes_modelo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <future>
#include <filesystem>
#include <list>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "nucleo/analisis/textos.h"
#include "nucleo/modelo/citar.h"
#include "nucleo/modelo/escritura.h"
#include "nucleo/modelo/lineas.h"
#include "nucleo/modelo/mismo_archivo.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/puente.h"

namespace cereza {
namespace {

constexpr const char* kUso =
    "Uso: cereza-modelo [opciones]   (se aplican en el orden dado)\n"
    "  --set 'Hoja!Ref=texto'   escribe un número (0,5 o 1.234,5) en una celda\n"
    "  --input ARCHIVO          una línea Hoja!Ref=texto por celda; # comenta (hasta 1 MiB; - lee la\n"
    "                           entrada estándar). De un archivo de casos (.cereza), su primer caso\n"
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
    "  --ayuda                  muestra esta ayuda\n"
    "Antes de hacer nada se revisa la línea entera. --db, --carpeta, --amplitud, --paso y --variacion\n"
    "van antes de la opción que usan (y una vez por cada una); --semilla, --riesgo-config y --riesgo-csv,\n"
    "una sola vez. Ninguna salida puede ser un archivo que la orden lee (la base de casos y su diario,\n"
    "--input, --riesgo-config, --importar-casos), tampoco por otra ruta o un enlace. Los archivos de\n"
    "entrada son archivos comunes, no tuberías ni dispositivos.\n";

// Una línea de --input o de --riesgo-config no pasa de 64 KiB, ni el archivo
// de 1 MiB: uno sin saltos de línea o sin fin no se lee entero a la memoria.
constexpr std::size_t kLargoLinea = 64 * 1024;
constexpr std::size_t kLargoArchivo = 1024 * 1024;

constexpr const char* kFormaEntradas = "se espera una línea Hoja!Ref=texto por celda.";
constexpr const char* kFormaConfig = "se esperan líneas clave=valor.";

// Lo que es un archivo que no es común, para los mensajes.
std::string Tipo_No_Comun(mode_t modo) {
    if (S_ISFIFO(modo)) return "es una tubería, no un archivo común";
    if (S_ISCHR(modo) || S_ISBLK(modo)) return "es un dispositivo, no un archivo común";
    if (S_ISSOCK(modo)) return "es un socket, no un archivo común";
    return "no es un archivo común";
}

// Un archivo de entrada tiene que ser un archivo común: una tubería o un
// dispositivo pueden no terminar nunca, o dejar esperando sin fin a quien
// abre una tubería sin nadie que escriba. Lo que no existe lo dice quien lee.
void Comprobar_Archivo_Comun(const std::string& ruta) {
    struct stat st;
    if (stat(ruta.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        throw ErrorOrden("No se puede leer " + Citar_Ruta(ruta) + ": " + Tipo_No_Comun(st.st_mode) + ".");
}

// Un archivo de entrada entero, de hasta 1 MiB (`forma` dice qué se espera en
// él). Solo un archivo común: se mira antes de abrirlo y se abre sin esperar,
// así una tubería no deja nada colgado. "-" (si `estandar`) es la entrada
// estándar, leída con la misma medida.
std::string Leer_Entrada(const std::string& ruta, const char* forma, bool estandar = false) {
    int fd = STDIN_FILENO;
    const bool de_estandar = estandar && ruta == "-";
    if (!de_estandar) {
        struct stat st {};
        if (stat(ruta.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) throw ErrorOrden("No se puede leer " + Citar_Ruta(ruta) + ": es una carpeta.");
            Comprobar_Archivo_Comun(ruta);
        }
        fd = open(ruta.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) throw ErrorOrden("No se puede leer " + Citar_Ruta(ruta) + ".");
        // Lo abierto es lo que se miró (nadie lo cambió por una tubería en el medio).
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            throw ErrorOrden("No se puede leer " + Citar_Ruta(ruta) + ": " + Tipo_No_Comun(st.st_mode) + ".");
        }
    }
    // Un byte más que el máximo dice si el archivo pasa de la medida.
    std::string texto(kLargoArchivo + 1, '\0');
    std::size_t leidos = 0;
    int error = 0;
    while (leidos < texto.size()) {
        const ssize_t n = read(fd, texto.data() + leidos, texto.size() - leidos);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        leidos += static_cast<std::size_t>(n);
    }
    if (!de_estandar) close(fd);
    if (error != 0) throw ErrorOrden("No se puede leer " + Citar_Ruta(ruta) + ": falló la lectura.");
    texto.resize(leidos);
    if (texto.size() > kLargoArchivo)
        throw ErrorOrden(Limpiar_Ruta(ruta) + ": el archivo pasa de 1 MiB; " + forma);
    return texto;
}

// Las líneas del texto, sin el salto, a `hacer(linea, numero)`; una de más de
// 64 KiB se rechaza.
template <typename Hacer>
void Por_Lineas(const std::string& texto, const std::string& ruta, const char* forma, Hacer hacer) {
    int numero = 1;
    for (std::size_t desde = 0; desde < texto.size(); ++numero) {
        const std::size_t fin = std::min(texto.find('\n', desde), texto.size());
        if (fin - desde > kLargoLinea)
            throw ErrorOrden(Limpiar_Ruta(ruta) + ", línea " + std::to_string(numero) + ": la línea pasa de 64 KiB; " +
                             forma);
        hacer(texto.substr(desde, fin - desde), numero);
        desde = fin + 1;
    }
}

void Leer_Archivo(Libro& libro, const std::string& ruta) {
    const std::string texto = Leer_Entrada(ruta, kFormaEntradas, true);
    Lote lote(libro);  // un solo recálculo para todo el archivo
    Por_Lineas(texto, ruta, kFormaEntradas, [&](std::string linea, int numero) {
        const auto inicio = Inicio_Linea_Util(linea, numero);
        if (!inicio) return;
        try {
            Asignar_Celda(libro, linea.substr(*inicio));
        } catch (const ErrorPuente& e) {
            throw ErrorOrden(Limpiar_Ruta(ruta) + ", línea " + std::to_string(numero) + ": " + e.what());
        }
    });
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

// Cada opción con la cantidad de valores que lleva.
struct FormaOpcion {
    std::string_view nombre;
    int valores;
};
constexpr FormaOpcion kFormas[] = {
    {"--set", 1},          {"--input", 1},         {"--get", 1},           {"--dump", 0},
    {"--xlsx", 1},         {"--db", 1},            {"--caso", 1},          {"--carpeta", 1},
    {"--grafico", 1},      {"--equilibrio", 0},    {"--sensibilidad", 0},  {"--amplitud", 1},
    {"--paso", 1},         {"--variacion", 1},     {"--riesgo", 1},        {"--semilla", 1},
    {"--riesgo-config", 1}, {"--riesgo-csv", 1},   {"--informe", 1},       {"--informe-html", 1},
    {"--comparar", 1},     {"--copiar-casos", 2},  {"--casos", 1},         {"--exportar-casos", 2},
    {"--importar-casos", 1}, {"--ayuda", 0},       {"--help", 0},          {"-h", 0},
};

// Una opción de la línea con sus valores (--copiar-casos lleva el de su
// --casos como tercero).
struct Paso {
    std::string opcion;
    std::vector<std::string> valores;
    bool Es(std::initializer_list<std::string_view> nombres) const {
        return std::find(nombres.begin(), nombres.end(), opcion) != nombres.end();
    }
};

// La línea en pasos. Una opción que no existe, un valor que falta o un
// --casos fuera de lugar se dicen antes de hacer nada.
std::vector<Paso> Separar_Pasos(const std::vector<std::string>& argumentos) {
    std::vector<Paso> pasos;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& opcion = argumentos[i];
        const auto forma = std::find_if(std::begin(kFormas), std::end(kFormas),
                                        [&](const FormaOpcion& f) { return f.nombre == opcion; });
        if (forma == std::end(kFormas)) throw std::invalid_argument("Opción desconocida: " + Citar(opcion) + ".");
        Paso paso{opcion, {}};
        for (int k = 0; k < forma->valores; ++k) {
            if (i + 1 >= argumentos.size()) throw std::invalid_argument("Falta el valor de " + opcion + ".");
            paso.valores.push_back(argumentos[++i]);
        }
        if (opcion == "--casos") {
            if (pasos.empty() || pasos.back().opcion != "--copiar-casos" || pasos.back().valores.size() != 2)
                throw std::invalid_argument("--casos va justo después de --copiar-casos DESDE HASTA.");
            pasos.back().valores.push_back(paso.valores.front());
            continue;
        }
        pasos.push_back(std::move(paso));
    }
    return pasos;
}

// El valor de la opción en la línea, si está (se dan una sola vez).
std::optional<std::string> Valor_De(const std::vector<Paso>& pasos, std::string_view opcion) {
    for (const Paso& p : pasos)
        if (p.opcion == opcion) return p.valores.front();
    return std::nullopt;
}

// Las opciones de --riesgo, de toda la línea: --semilla, --riesgo-config y
// --riesgo-csv valen aunque vengan después de --riesgo.
struct PedidoRiesgo {
    std::optional<std::string> semilla, config, csv;
};

PedidoRiesgo Buscar_Pedido_Riesgo(const std::vector<Paso>& pasos) {
    return {Valor_De(pasos, "--semilla"), Valor_De(pasos, "--riesgo-config"), Valor_De(pasos, "--riesgo-csv")};
}

// El texto de --riesgo-config, leído con medida (ver Leer_Entrada).
std::string Leer_Config(const std::string& ruta) {
    std::string texto = Leer_Entrada(ruta, kFormaConfig);
    Por_Lineas(texto, ruta, kFormaConfig, [](const std::string&, int) {});
    return texto;
}

// Las opciones que solo toma --riesgo (o --informe) sin él no harían nada: se
// dice antes de empezar, en lugar de terminar bien sin haberlas usado. Valen
// en toda la línea: dadas dos veces, una no haría nada.
void Comprobar_Opciones_Riesgo(const std::vector<Paso>& pasos) {
    const auto cuantas = [&](std::string_view opcion) {
        return std::count_if(pasos.begin(), pasos.end(), [&](const Paso& p) { return p.opcion == opcion; });
    };
    if (cuantas("--riesgo-csv") && !cuantas("--riesgo"))
        throw std::invalid_argument("--riesgo-csv escribe las simulaciones de --riesgo; sin --riesgo no hay nada que escribir.");
    for (const char* opcion : {"--semilla", "--riesgo-config"})
        if (cuantas(opcion) && !cuantas("--riesgo") && !cuantas("--informe") && !cuantas("--informe-html"))
            throw std::invalid_argument(std::string(opcion) + " es de --riesgo o --informe; sin ellos no se usa.");
    for (const char* opcion : {"--semilla", "--riesgo-config", "--riesgo-csv"})
        if (cuantas(opcion) > 1)
            throw std::invalid_argument(std::string(opcion) + " se da dos veces; vale para toda la línea y se da una sola.");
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

// Las que leen la base de casos de --db.
bool Usa_Base(const Paso& p) {
    return p.Es({"--caso", "--comparar", "--grafico", "--informe", "--informe-html", "--exportar-casos",
                 "--importar-casos"});
}

// Las opciones que cambian lo que hacen las que siguen: alguna siguiente tiene
// que usarlas antes de que se den otra vez o termine la línea; si no, no
// harían nada y se dice antes de empezar.
struct Ajuste {
    std::string_view opcion;
    bool (*usa)(const Paso&);
    const char* quienes;
};

bool Usa_Estudios(const Paso& p) { return p.Es({"--sensibilidad", "--informe", "--informe-html"}); }
bool Usa_Carpeta(const Paso& p) { return p.opcion == "--grafico"; }

constexpr const char* kUsanBase =
    "una opción que lea la base de casos (--caso, --comparar, --grafico, --informe, --informe-html, --exportar-casos "
    "o --importar-casos)";
constexpr const char* kUsanEstudios = "--sensibilidad, --informe o --informe-html";
constexpr Ajuste kAjustes[] = {
    {"--db", Usa_Base, kUsanBase},
    {"--carpeta", Usa_Carpeta, "--grafico"},
    {"--amplitud", Usa_Estudios, kUsanEstudios},
    {"--paso", Usa_Estudios, kUsanEstudios},
    {"--variacion", Usa_Estudios, kUsanEstudios},
};

void Comprobar_Ajustes(const std::vector<Paso>& pasos) {
    // Los números primero: el que está mal se dice como tal.
    for (const Paso& p : pasos) {
        if (p.Es({"--amplitud", "--paso"})) Leer_Porcentaje(p.opcion, p.valores.front());
        if (p.opcion == "--variacion") Comprobar(p.opcion, Validar_Variacion(Leer_Porcentaje(p.opcion, p.valores.front())));
    }
    for (std::size_t i = 0; i < pasos.size(); ++i) {
        for (const Ajuste& a : kAjustes) {
            if (pasos[i].opcion != a.opcion) continue;
            std::size_t j = i + 1;
            while (j < pasos.size() && !a.usa(pasos[j]) && pasos[j].opcion != a.opcion) ++j;
            // El valor no se repite: una dirección de servidor no se muestra entera.
            const std::string& dada = pasos[i].opcion;
            if (j == pasos.size())
                throw std::invalid_argument(dada + " no haría nada: va antes de " + a.quienes +
                                            ", y después no viene ninguna.");
            if (!a.usa(pasos[j]))
                throw std::invalid_argument(dada + " se da dos veces antes de " + a.quienes +
                                            ": el primero no haría nada.");
        }
    }
}

// Lo que una corrida lee o tiene abierto, y lo que escribe (opción y ruta).
struct ArchivosCorrida {
    std::vector<Entrada> entradas;
    std::vector<std::pair<std::string, std::string>> salidas;
};

ArchivosCorrida Archivos_Corrida(const std::vector<Paso>& pasos, OrdenesCompletas* completas) {
    ArchivosCorrida a;
    const auto base = [&](const std::string& texto, const std::string& que) {
        if (!completas) return;
        const std::string archivo = completas->Ruta_Base(texto);
        if (archivo.empty()) return;  // un servidor
        const std::vector<std::string> archivos = Archivos_Base_Sqlite(archivo);
        for (const std::string& r : archivos)
            a.entradas.push_back({r, (r.ends_with("-journal") || r.ends_with("-wal") || r.ends_with("-shm"))
                                         ? "el diario de " + que
                                         : que});
    };
    std::string db;
    std::optional<std::string> carpeta;
    for (const Paso& p : pasos) {
        const auto valor = [&](std::size_t k = 0) -> const std::string& { return p.valores[k]; };
        if (p.opcion == "--db") db = valor();
        else if (p.opcion == "--carpeta") carpeta = valor();
        if (Usa_Base(p)) base(db, "la base de casos");
        if (p.opcion == "--input") {
            a.entradas.push_back({valor() == "-" ? "/dev/stdin" : valor(), "el archivo de --input"});
        } else if (p.Es({"--riesgo-config", "--importar-casos"})) {
            a.entradas.push_back({valor(), "el archivo de " + p.opcion});
        } else if (p.opcion == "--copiar-casos") {
            base(valor(0), "la base de origen de --copiar-casos");
            base(valor(1), "la base de destino de --copiar-casos");
        } else if (p.Es({"--xlsx", "--informe", "--riesgo-csv"})) {
            a.salidas.emplace_back(p.opcion, valor());
        } else if (p.opcion == "--exportar-casos") {
            a.salidas.emplace_back(p.opcion, valor(1));
        } else if (p.opcion == "--informe-html") {
            // La página y, de los demás (sus nombres salen del caso), los que ya
            // están en la carpeta: solo uno que ya está puede llevar a una entrada.
            const std::filesystem::path carpeta_informe(valor());
            a.salidas.emplace_back(p.opcion, (carpeta_informe / "informe.html").string());
            for (const auto& sub : {carpeta_informe, carpeta_informe / "vendor"}) {
                std::error_code error;
                for (const auto& x : std::filesystem::directory_iterator(sub, error))
                    if (!x.is_directory(error)) a.salidas.emplace_back(p.opcion, x.path().string());
            }
        } else if (p.opcion == "--grafico" && carpeta) {
            for (const char* nombre : {"data.xml", "settings.xml", "resultado.html"})
                a.salidas.emplace_back(p.opcion, (std::filesystem::path(*carpeta) / nombre).string());
        }
    }
    return a;
}

// Ninguna salida es un archivo que la corrida lee: se dice antes de escribir nada.
void Comprobar_Salidas(const ArchivosCorrida& archivos) {
    for (const auto& [opcion, salida] : archivos.salidas)
        if (const auto entrada = Entrada_En(salida, archivos.entradas))
            throw std::invalid_argument(opcion + " " + Citar_Ruta(salida) + " es " + entrada->que + " " +
                                        Citar_Ruta(entrada->ruta) +
                                        ": una salida nunca reemplaza lo que la orden lee. No se escribió nada.");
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
    // Toda la línea se revisa antes de hacer nada: lo que está mal dado, lo
    // que no haría nada y una salida que reemplazaría una entrada.
    std::vector<Paso> pasos;
    ArchivosCorrida archivos;
    try {
        pasos = Separar_Pasos(argumentos);
        Comprobar_Opciones_Riesgo(pasos);
        Comprobar_Ajustes(pasos);
        archivos = Archivos_Corrida(pasos, completas);
        Comprobar_Salidas(archivos);
    } catch (const std::invalid_argument& e) {
        errores << "cereza-modelo: " << Limpiar_Mensaje(e.what()) << "\n" << kUso;
        return 2;
    }
    // Mientras corre, ningún archivo que escriba puede ser uno de los que lee
    // (también los que se escriben con nombres que no están en la línea: los
    // de una carpeta).
    std::list<EntradaProtegida> protegidas;
    for (const Entrada& e : archivos.entradas) protegidas.emplace_back(e.ruta, e.que);

    std::string base, carpeta;
    OpcionesAnalisis estudios;
    const PedidoRiesgo riesgo = Buscar_Pedido_Riesgo(pasos);
    std::optional<int> simulaciones;  // las del último --riesgo, para el informe
    std::string nombre_entradas;      // el del último --input; vacío después de un --caso
    for (std::size_t i = 0; i < pasos.size(); ++i) {
        const std::string& opcion = pasos[i].opcion;
        const std::vector<std::string>& valores = pasos[i].valores;
        const std::string v = valores.empty() ? std::string() : valores.front();
        try {
            if (opcion == "--set") {
                Asignar_Celda(libro(), v);
            } else if (opcion == "--input") {
                if (Es_Archivo_De_Casos(v)) {
                    Comprobar_Archivo_Comun(v);
                    // El informe toma el nombre y los datos del caso.
                    completa().Abrir_Archivo_Casos(libro(), v);
                    nombre_entradas.clear();
                } else {
                    Leer_Archivo(libro(), v);
                    nombre_entradas = std::filesystem::path(v).stem().string();
                }
            } else if (opcion == "--get") {
                Mostrar(libro(), v, salida);
            } else if (opcion == "--dump") {
                Volcar(libro(), salida);
            } else if (opcion == "--xlsx") {
                // Justo después de --comparar, la comparación.
                if (i > 0 && pasos[i - 1].opcion == "--comparar")
                    completa().Exportar_Comparacion(pasos[i - 1].valores.front(), base, v);
                else completa().Exportar_Planilla(libro(), v);
            } else if (opcion == "--db") {
                base = v;
            } else if (opcion == "--caso") {
                completa().Abrir_Caso(libro(), v, base, salida, errores);
                nombre_entradas.clear();
            } else if (opcion == "--carpeta") {
                carpeta = v;
            } else if (opcion == "--grafico") {
                completa().Escribir_Grafico(libro(), v, base, carpeta, salida);
            } else if (opcion == "--equilibrio") {
                Mostrar_Equilibrio(libro(), salida);
            } else if (opcion == "--sensibilidad") {
                Comprobar("--amplitud y --paso", Validar_Recorrido(estudios.precio));
                Mostrar_Sensibilidad(libro(), estudios, salida);
            } else if (opcion == "--amplitud" || opcion == "--paso") {
                // Se comprueban juntos al usarlos: el orden de las dos no importa.
                const double n = Leer_Porcentaje(opcion, v);
                (opcion == "--paso" ? estudios.precio.paso : estudios.precio.amplitud) = n;
                estudios.rendimiento = estudios.precio;
            } else if (opcion == "--variacion") {
                const double n = Leer_Porcentaje(opcion, v);
                Comprobar(opcion, Validar_Variacion(n));
                estudios.variacion = n;
            } else if (opcion == "--riesgo") {
                simulaciones = Leer_Simulaciones(v);
                Correr_Riesgo(libro(), *simulaciones, riesgo, salida, errores);
            } else if (opcion == "--informe" || opcion == "--informe-html") {
                Comprobar("--amplitud y --paso", Validar_Recorrido(estudios.precio));
                PedidoInformeLinea pedido{nombre_entradas, estudios, Opciones_Riesgo(libro(), riesgo)};
                if (simulaciones) pedido.riesgo.simulaciones = *simulaciones;
                if (opcion == "--informe") completa().Escribir_Informe(libro(), v, base, pedido, salida);
                else completa().Escribir_Informe_Html(libro(), v, base, pedido, salida);
            } else if (opcion == "--semilla" || opcion == "--riesgo-config" || opcion == "--riesgo-csv") {
                // las toma --riesgo, vengan antes o después
            } else if (opcion == "--copiar-casos") {
                completa().Copiar_Casos(valores[0], valores[1], valores.size() > 2 ? valores[2] : std::string(), salida);
            } else if (opcion == "--exportar-casos") {
                completa().Exportar_Casos(valores[0], valores[1], base, salida);
            } else if (opcion == "--importar-casos") {
                Comprobar_Archivo_Comun(v);
                completa().Importar_Casos(v, base, salida);
            } else if (opcion == "--comparar") {
                completa().Comparar(v, base, salida, errores);
            } else if (opcion == "--ayuda" || opcion == "--help" || opcion == "-h") {
                salida << kUso;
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
