/*
 * Runs the cereza command line in-process through Ejecutar_Ordenes and checks its exit code,
 * standard output and error text for each kind of order. Correr is the one entry point every test
 * uses, with a fresh model from Crear_Modelo for each run. Temporal gives each test a scratch
 * folder, and Base_Con_Ejemplo seeds an SQLite case base with the example case as case 1. Tests
 * that edit a base go through the global Usar_Archivo_Base and Conectar_Base state and close it
 * before calling Correr. Exit code 0 is success, 1 a failure while working, and 2 a badly given
 * command line, which the tests expect to print nothing on standard output.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <signal.h>
#include <sstream>
#include <thread>
#include <tuple>

#include "nucleo/modelo/modelo.h"
#include "ordenes_completas.h"
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <regex>

#include "nucleo/caso/archivo_casos.h"
#include "nucleo/modelo/citar.h"
#include "nucleo/caso/caso.h"
#include "base/casos.h"
#include "base/conexion.h"
#include "base/ejemplo.h"
#include "base/esquema.h"

namespace cereza {
namespace {

namespace fs = std::filesystem;

// Exit code plus the full text of both streams, kept as std::string so tests can compare them
// exactly or search them with find.
struct Resultado {
    int codigo;
    std::string salida, errores;
};

// A new model per call means no --set or --input from an earlier run carries into the next. Both
// streams are string buffers, so nothing reaches the terminal and the whole text is available once
// the call returns.
Resultado Correr(const std::vector<std::string>& args) {
    auto libro = Crear_Modelo();
    std::ostringstream salida, errores;
    int codigo = Ejecutar_Ordenes(args, *libro, salida, errores);
    return {codigo, salida.str(), errores.str()};
}

// Fixture whose folder is named after the process id, so separate test processes don't collide.
// Tests in one process reuse the same name: TearDown removes the folder recursively and SetUp
// creates it again.
class Temporal : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("cereza-ordenes-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // Writes contenido exactly as given, with no newline added, replacing any file of the same
    // name. Returns the path as a string, ready to use as an argument.
    std::string Archivo(const std::string& nombre, const std::string& contenido) {
        const auto ruta = (dir / nombre).string();
        std::ofstream(ruta) << contenido;
        return ruta;
    }
};

// Orders run left to right against one model. datos!B9 reads 0 before --input, 3 after the file
// sets Entrada!C3 to 2,5, and 2 after --set 2,4, so each --get sees the latest value of C3.
TEST_F(Temporal, AplicaEnOrdenYMuestraLasCeldas) {
    // The file checks that the reader skips # comments and blank lines, drops leading blanks,
    // accepts a CRLF ending, and reads 100.000 with the dot as thousands separator, which reaches
    // Inversiones!D22 as 100000.
    const auto entrada = Archivo("caso.txt", "# comentario\n\n  Entrada!C3=2,5\r\nEntrada!C46=100.000\n");
    const auto r = Correr({"--get", "datos!B9", "--input", entrada, "--get", "datos!B9", "--set",
                           "Entrada!C3=2,4", "--get", "datos!B9", "--get", "Inversiones!E49", "--get",
                           "cash flow!C17", "--get", "datos!A8", "--get", "Inversiones!D22"});
    EXPECT_EQ(r.codigo, 0) << r.errores;
    // An empty cell prints nothing after its tab, and a cell whose formula fails prints the
    // spreadsheet error text (#NUM!) instead of a number.
    EXPECT_EQ(r.salida,
              "datos!B9\t0\ndatos!B9\t3\ndatos!B9\t2\nInversiones!E49\t\ncash flow!C17\t#NUM!\n"
              "datos!A8\tSuperficie\nInversiones!D22\t100000\n");
}

// Each --dump line is reference, content, value, separated by tabs. A formula cell shows its
// formula text, a text cell shows the same text twice, and an empty input cell shows 0 for both.
TEST_F(Temporal, VuelcaCadaCeldaConSuContenidoYValor) {
    const auto r = Correr({"--set", "Entrada!C3=2", "--dump"});
    ASSERT_EQ(r.codigo, 0);
    EXPECT_NE(r.salida.find("datos!B8\t=Entrada!C3\t2\n"), std::string::npos);
    EXPECT_NE(r.salida.find("datos!A8\tSuperficie\tSuperficie\n"), std::string::npos);
    EXPECT_NE(r.salida.find("Riego!D21\t=$C$21*(E12+E13+E14+E15+E16+E17+E18+E19+E20)\t0\n"), std::string::npos);
    EXPECT_NE(r.salida.find("Entrada!B183\t0\t0\n"), std::string::npos);
}

// The workbook is a zip archive. The test checks the archive signature and that the part name for
// the 13th sheet appears in the raw bytes, where zip stores entry names uncompressed.
TEST_F(Temporal, EscribeLaPlanilla) {
    const auto ruta = (dir / "modelo.xlsx").string();
    const auto r = Correr({"--set", "Entrada!C3=3", "--xlsx", ruta});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    std::ifstream f(ruta, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_NE(bytes.find("xl/worksheets/sheet13.xml"), std::string::npos);  // las 13 hojas
}

// Seeds a base with the example case and opens case 1 with no --get. The expected text fixes the
// indicator order and the number format: dot thousands, comma decimals, a $ prefix and a minus
// sign ahead of it.
TEST_F(Temporal, AbreUnCasoGuardadoYMuestraSusIndicadores) {
    const std::string base = (dir / "casos.db").string();
    Crear_Base(QString::fromStdString(base));
    Usar_Archivo_Base(QString::fromStdString(base));
    Conectar_Base();
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Ejemplo");
    Cerrar_Base();
    // With only --db and --caso, the run prints the indicator block: one tab-separated label and
    // value per line.
    const auto r = Correr({"--db", base, "--caso", "1"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida,
              "Caso\t1 Ejemplo\n"
              "Inversión total\t$ 288.580,33\n"
              "TIR sin financiamiento\t16,53 %\n"
              "Valor Actual Neto sin financiamiento\t$ 222.978,24\n"
              "Recupero inversión sin financiamiento\tAño 7\n"
              "Máxima exposición sin financiamiento\tAño 2\n"
              "Monto de la máxima exposición sin financiamiento\t-$ 325.887,53\n"
              "Renta anual equivalente sin financiamiento\t$ 26.190,94\n"
              "TIR con financiamiento\t18,18 %\n"
              "Valor Actual Neto con financiamiento\t$ 232.432,88\n"
              "Recupero inversión con financiamiento\tAño 7\n"
              "Máxima exposición con financiamiento\tAño 2\n"
              "Monto de la máxima exposición con financiamiento\t-$ 243.887,53\n"
              "Renta anual equivalente con financiamiento\t$ 27.301,48\n");
    // Los estudios, después del caso: la misma tabla que con el archivo del caso.
    const auto estudios = Correr({"--db", base, "--caso", "1", "--equilibrio", "--variacion", "10", "--sensibilidad"});
    ASSERT_EQ(estudios.codigo, 0) << estudios.errores;
    EXPECT_NE(estudios.salida.find("Variable\tValor del caso\tPunto de equilibrio\tMargen\n"
                                   "Precio exportación\t$ 7,00 / kg\t$ 5,73 / kg\t18,15 %\n"),
              std::string::npos)
        << estudios.salida;
    EXPECT_NE(estudios.salida.find("No hay punto de equilibrio entre $ 0,00 / kg y $ 300,00 / kg"), std::string::npos);
    // The sensitivity row for a 0 % change carries the case VAN (222.978,24) in its last column,
    // the same value as the indicator block above.
    EXPECT_NE(estudios.salida.find("0 %\t-$ 212.694,21\t-$ 67.470,06\t$ 77.754,09\t$ 222.978,24\t"),
              std::string::npos)
        << "la fila del rendimiento del caso, con el VAN del caso en el medio";
    EXPECT_NE(estudios.salida.find("Variable\tVAN con -10 %\tVAN con +10 %\tDiferencia\nPrecio exportación\t"),
              std::string::npos)
        << "el tornado, de la barra más ancha a la más angosta";
    // Lo mismo que da el archivo del caso leído con --input.
    const auto t = Correr({"--input", CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "--get", "cash flow!C18"});
    EXPECT_EQ(t.salida, "cash flow!C18\t222978,238615361\n");

    // Three failures: a case number the base lacks, a base file that doesn't exist, and a case
    // argument that isn't a number. Each must give a nonzero code and its own message.
    for (const auto& [args, mensaje] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--db", base, "--caso", "2"}, "No existe el caso 2"},
             {{"--db", (dir / "otra.db").string(), "--caso", "1"}, "No existe la base de casos"},
             {{"--db", base, "--caso", "uno"}, "no es un número de caso"}}) {
        const auto e = Correr(args);
        EXPECT_NE(e.codigo, 0);
        EXPECT_NE(e.errores.find(mensaje), std::string::npos) << e.errores;
    }
    // A --db path that is missing must not be created as an empty base by the failed run.
    EXPECT_FALSE(fs::exists(dir / "otra.db")) << "una base que falta no se crea";
}

// Una base con el caso de ejemplo como caso 1, con este nombre.
void Base_Con_Ejemplo(const std::string& archivo, const char* nombre) {
    Crear_Base(QString::fromStdString(archivo));
    Usar_Archivo_Base(QString::fromStdString(archivo));
    Conectar_Base();
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", nombre);
    Cerrar_Base();
    // Clears the global base choice, as it was before seeding, so the base file is not left
    // selected for whatever runs next.
    Usar_Archivo_Base({});
}

// Builds three cases: 1 is the example, 2 raises the export price to 8, and 3 sets the discount
// rate to 0.
TEST_F(Temporal, ComparaCasosGuardadosYEscribeSuPlanilla) {
    const std::string base = (dir / "casos.db").string();
    Base_Con_Ejemplo(base, "Ejemplo");
    Usar_Archivo_Base(QString::fromStdString(base));
    Conectar_Base();
    // A copy of case 1. The same object is renamed and saved twice, so case 3 keeps the price of 8
    // from the first change as well as its 0 rate.
    Caso otro = *Leer_Caso_Guardado(1).caso;
    otro.nombre = "Exportación a 8";
    otro.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, "8");
    ASSERT_EQ(Guardar_Caso(otro, ModoGuardado::Nuevo).numero, 2);
    otro.nombre = "Tasa 0";
    otro.Definir_Texto(kTasaDescuento.pagina, kTasaDescuento.indice, "0");
    ASSERT_EQ(Guardar_Caso(otro, ModoGuardado::Nuevo).numero, 3);
    Cerrar_Base();
    Usar_Archivo_Base({});

    const std::string planilla = (dir / "comparacion.xlsx").string();
    // Case 5 doesn't exist. The run warns on standard error, drops it, still exits 0 and compares
    // cases 1 and 2. The last block lists only inputs that differ, here the export price 7,00
    // against 8,00.
    const auto r = Correr({"--db", base, "--comparar", "1,5,2", "--xlsx", planilla});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    EXPECT_NE(r.errores.find("El caso 5 queda fuera: No existe el caso 5"), std::string::npos) << r.errores;
    EXPECT_TRUE(r.salida.starts_with(
        "Indicador\tUnidad\tEjemplo\tExportación a 8\nInversión total\t\t$ 288.580,33\t$ 288.580,33\n"))
        << r.salida;
    EXPECT_TRUE(r.salida.ends_with(
        "Lo que cambia entre los casos\t\t\t\nDatos: Cereza exportación ($ / kg)\t$/kg\t7,00\t8,00\n"))
        << r.salida;
    // Cases 1 and 3 have different discount rates, so a warning line comes before the table
    // header.
    const auto tasas = Correr({"--db", base, "--comparar", "1,3"});
    ASSERT_EQ(tasas.codigo, 0) << tasas.errores;
    EXPECT_TRUE(tasas.salida.starts_with("Los casos usan tasas de descuento distintas: el VAN no se compara a la misma "
                                         "tasa\nIndicador\tUnidad\tEjemplo\tTasa 0\n"))
        << tasas.salida;
    std::ifstream f(planilla, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4)) << "la comparación como planilla";

    // A list outside 2 to 8 items or with the wrong separator gives code 2 before any case is
    // read. A list of two where case 7 is missing gives code 1, because the shortage is only known
    // after reading the base.
    for (const auto& [args, codigo, mensaje] : std::vector<std::tuple<std::vector<std::string>, int, std::string>>{
             {{"--db", base, "--comparar", "1"}, 2, "compara de 2 a 8 casos; la lista tiene 1."},
             {{"--db", base, "--comparar", "1,2,3,4,5,6,7,8,9"}, 2, "la lista tiene 9."},
             {{"--db", base, "--comparar", "1;2"}, 2, "no es una lista de números de caso"},
             {{"--db", base, "--comparar", "1,7"}, 1, "Quedan menos de dos casos para comparar."}}) {
        const auto e = Correr(args);
        EXPECT_EQ(e.codigo, codigo) << mensaje;
        EXPECT_NE(e.errores.find(mensaje), std::string::npos) << e.errores;
    }
}

// Casos llamados como fórmulas por cada salida de cereza-modelo: la planilla
// de la comparación los lleva como texto (nunca una fórmula), la del modelo
// no tiene otras fórmulas que las del libro, y las simulaciones de
// --riesgo-csv son números tal cual (los negativos también, sin apóstrofo).
TEST_F(Temporal, UnNombreComoFormulaNoEsUnaFormulaEnNingunaPlanilla) {
    // Case names are stored as text, but a spreadsheet program could read one starting with = or +
    // as a formula. The test checks that every file the run writes keeps such a name inert.
    const std::string base = (dir / "casos.db").string();
    const std::string formula = "=HYPERLINK(\"http://x.example/\";\"clic\")";
    Base_Con_Ejemplo(base, formula.c_str());
    Usar_Archivo_Base(QString::fromStdString(base));
    Conectar_Base();
    Caso otro = *Leer_Caso_Guardado(1).caso;
    // A second case whose name starts with +, the other leading character a spreadsheet may treat
    // as a formula.
    otro.nombre = "+1";
    ASSERT_EQ(Guardar_Caso(otro, ModoGuardado::Nuevo).numero, 2);
    Cerrar_Base();
    Usar_Archivo_Base({});
    // Uses the external unzip with -p to print one part of the archive. The result is empty if the
    // part is missing or unzip fails, which is why each use first asserts it is not empty.
    const auto hoja = [](const std::string& planilla, const QString& parte) {
        QProcess unzip;
        unzip.start("unzip", {"-p", QString::fromStdString(planilla), parte});
        unzip.waitForFinished();
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };

    const std::string comparacion = (dir / "comparacion.xlsx").string();
    ASSERT_EQ(Correr({"--db", base, "--comparar", "1,2", "--xlsx", comparacion}).codigo, 0);
    const QString primera = hoja(comparacion, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(primera.isEmpty());
    // No <f> element means the comparison sheet holds no formula cells at all.
    EXPECT_FALSE(primera.contains("<f>")) << primera.left(400).toStdString();
    // Cell B1, the first case name in the header, has type "s": it points into the shared strings
    // table instead of holding a formula.
    EXPECT_TRUE(primera.contains(QRegularExpression(R"(<c r="B1" s="\d+" t="s">)"))) << primera.left(400).toStdString();
    EXPECT_TRUE(hoja(comparacion, "xl/sharedStrings.xml").contains("<t>=HYPERLINK(")) << "el nombre, como texto";

    const std::string modelo = (dir / "modelo.xlsx").string();
    // The model workbook for case 1 has 13 sheets. None may contain the name's HYPERLINK, so the
    // case name never reaches a cell as a formula.
    ASSERT_EQ(Correr({"--db", base, "--caso", "1", "--xlsx", modelo}).codigo, 0);
    for (int h = 1; h <= 13; ++h) {
        const QString xml = hoja(modelo, QStringLiteral("xl/worksheets/sheet%1.xml").arg(h));
        ASSERT_FALSE(xml.isEmpty()) << h;
        EXPECT_FALSE(xml.contains("HYPERLINK")) << h;
    }

    const std::string csv = (dir / "simulaciones.csv").string();
    // Case 2 is the one named +1. Its simulations file must have no apostrophe anywhere, and at
    // least one field after a semicolon must start with a minus sign and a digit, so negative
    // numbers stay plain.
    ASSERT_EQ(Correr({"--db", base, "--caso", "2", "--riesgo", "200", "--riesgo-csv", csv}).codigo, 0);
    std::ifstream f(csv, std::ios::binary);
    const std::string texto((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(texto.find('\''), std::string::npos);
    EXPECT_TRUE(std::regex_search(texto, std::regex(";-[0-9]"))) << "alguna simulación con VAN negativo";
}

// --input de un archivo de casos escribe su primer caso como el archivo de
// celdas del mismo caso; los campos vacíos como los guarda la base ("0.00")
// valen 0. La opción, en cualquier mayúscula, pasa a la parte con la
// biblioteca de casos.
TEST_F(Temporal, InputDeUnArchivoDeCasosEscribeSuPrimerCaso) {
    // Loads the example cell file as a Caso and writes it, plus a changed copy, to a case file
    // with an upper-case extension.
    std::ifstream ejemplo(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt");
    std::stringstream lineas;
    lineas << ejemplo.rdbuf();
    Caso caso = Caso_De_Entradas(lineas.str(), "ejemplo");
    Caso otro = caso;
    otro.Definir_Texto(0, 6, "1,00");  // el segundo no se usa
    const std::string archivo = (dir / "Dos.CEREZA").string();
    Escribir_Archivo_Casos(archivo, {caso, otro});
    // An --input naming a case file needs the full set of orders with the case library, even with
    // the extension in capitals. A .cereza name given only as a --get value does not.
    EXPECT_TRUE(Pide_Ordenes_Completas({"--input", archivo}));
    EXPECT_FALSE(Pide_Ordenes_Completas({"--input", "monte.txt", "--get", "x.cereza"}));
    // The case-file run gives the same cash flow value as the cell file, so only the first case
    // was applied and the changed copy was ignored.
    const auto r = Correr({"--input", archivo, "--get", "cash flow!C18"});
    const auto t = Correr({"--input", CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "--get", "cash flow!C18"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, t.salida);

    // Sobre un modelo con otro valor: el campo vacío también se escribe.
    caso.Definir_Texto(0, 0, "0.00");
    const std::string vacio = (dir / "vacio.cereza").string();
    Escribir_Archivo_Casos(vacio, {caso});
    // --set puts 5 in C3 first, then the case file writes its empty field as 0 over it. A field
    // read as empty is still written, not skipped.
    const auto v = Correr({"--set", "Entrada!C3=5", "--input", vacio, "--get", "Entrada!C3"});
    EXPECT_EQ(v.salida, "Entrada!C3\t0\n") << v.errores;

    // A JSON object with no «casos» member is rejected with code 1, and the message names the
    // file.
    const auto malo = Correr({"--input", Archivo("malo.cereza", "{\"formato\": 1}")});
    EXPECT_EQ(malo.codigo, 1);
    EXPECT_NE(malo.errores.find("malo.cereza: falta «casos»."), std::string::npos) << malo.errores;
}

// --exportar-casos y --importar-casos: lo que no pueden hacer lo dicen, y no
// dejan nada a medias (ni el archivo ni un caso en la base).
TEST_F(Temporal, ExportarEImportarCasosDicenLoQueNoPueden) {
    const std::string base = (dir / "casos.db").string();
    Base_Con_Ejemplo(base, "Ejemplo");
    const std::string archivo = (dir / "uno.cereza").string();
    // One failing order: its arguments, the expected code and a part of the expected error
    // message.
    struct Pedido {
        std::vector<std::string> args;
        int codigo;
        std::string mensaje;
    } const pedidos[] = {
        {{"--db", base, "--exportar-casos", "1,x", archivo}, 2, "«1,x» no es una lista de números de caso"},
        {{"--db", base, "--exportar-casos", "1,1", archivo}, 2, "--exportar-casos: el caso 1 está dos veces"},
        {{"--db", base, "--exportar-casos", "1,4", archivo}, 1,
         "No se exportó ningún caso. No existe el caso 4 en la base de casos"},
        {{"--db", base, "--exportar-casos", "1"}, 2, "Falta el valor de --exportar-casos"},
        {{"--db", base, "--exportar-casos", "1", dir.string()}, 1, "es una carpeta"},
        {{"--db", (dir / "falta.db").string(), "--exportar-casos", "1", archivo}, 1, "No existe la base de casos"},
        {{"--db", base, "--importar-casos", (dir / "no-existe.cereza").string()}, 1,
         "No se importó ningún caso. No se puede leer «"},
        {{"--db", base, "--importar-casos", Archivo("vacio.cereza", "")}, 1,
         "No se importó ningún caso. " + (dir / "vacio.cereza").string() + ": el texto JSON termina antes de tiempo"},
        {{"--db", (dir / "falta.db").string(), "--importar-casos", Archivo("x.cereza", "{}")}, 1,
         "No se importó ningún caso. "},
    };
    // Every failing order prints nothing on standard output, whatever its code.
    for (const Pedido& p : pedidos) {
        const auto r = Correr(p.args);
        EXPECT_EQ(r.codigo, p.codigo) << r.errores;
        EXPECT_NE(r.errores.find(p.mensaje), std::string::npos) << r.errores;
        EXPECT_EQ(r.salida, "");
    }
    // No failure may leave the export file or a new base behind, not even the runs that got past
    // argument checking.
    EXPECT_FALSE(fs::exists(archivo));
    EXPECT_FALSE(fs::exists(dir / "falta.db"));

    // El mismo archivo dos veces: cada vez con números nuevos, los nombres iguales.
    const auto e = Correr({"--db", base, "--exportar-casos", "1", archivo});
    ASSERT_EQ(e.codigo, 0) << e.errores;
    EXPECT_EQ(e.salida, "Caso\tNombre\n1\tEjemplo\nArchivo\t" + archivo + "\n");
    // Importing the same file twice adds new cases numbered 2 and then 3. The origin number 1 and
    // the name are reported unchanged each time.
    for (const char* esperado : {"Origen\tDestino\tNombre\n1\t2\tEjemplo\n", "Origen\tDestino\tNombre\n1\t3\tEjemplo\n"}) {
        const auto i = Correr({"--db", base, "--importar-casos", archivo});
        EXPECT_EQ(i.codigo, 0) << i.errores;
        EXPECT_EQ(i.salida, esperado);
    }
    EXPECT_NE(Correr({"--ayuda"}).salida.find("--importar-casos ARCHIVO"), std::string::npos);
}

// A relative --db resolves against the working folder, and the program folder's own base is never
// used in its place.
TEST_F(Temporal, DbRelativaEsDeLaCarpetaDeTrabajoYSiFaltaNadaOcupaSuLugar) {
    // La carpeta del programa trae su base con el ejemplo: nunca reemplaza a la de --db.
    const fs::path programa = dir / "programa", trabajo = dir / "trabajo";
    fs::create_directories(programa / "db");
    fs::create_directories(trabajo);
    Base_Con_Ejemplo((programa / "db" / "data.db").string(), "Ejemplo del programa");
    Base_Con_Ejemplo((trabajo / "mia.db").string(), "Mío");
    // Points the program folder at a fake one whose db/data.db holds a differently named case, so
    // the output shows which base was opened.
    Definir_Carpeta_Programa(QString::fromStdString(programa.string()));
    const fs::path antes = fs::current_path();
    // Changes the process working folder. It is restored at the end, and the checks in between are
    // EXPECT, so a failure doesn't skip the restore.
    fs::current_path(trabajo);

    const auto r = Correr({"--db", "mia.db", "--caso", "1"});
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida.substr(0, r.salida.find('\n')), "Caso\t1 Mío");

    // A missing relative base is reported with its full path under the working folder. It is
    // created neither there nor in the program folder.
    const auto e = Correr({"--db", "falta.db", "--caso", "1"});
    EXPECT_EQ(e.codigo, 1);
    EXPECT_NE(e.errores.find("No existe la base de casos «" + (trabajo / "falta.db").string() + "»"), std::string::npos)
        << e.errores;
    EXPECT_EQ(e.salida, "");
    EXPECT_FALSE(fs::exists(trabajo / "falta.db"));
    EXPECT_FALSE(fs::exists(programa / "falta.db"));
    EXPECT_FALSE(fs::exists(programa / "mia.db"));

    fs::current_path(antes);
    // Puts the program folder back to the real executable's folder for later tests.
    Definir_Carpeta_Programa(QCoreApplication::applicationDirPath());
}

// A stored value that can't be read as a number must stop the run instead of giving indicators
// computed from it.
TEST_F(Temporal, UnCasoConValoresIlegiblesNoDaIndicadores) {
    const std::string base = (dir / "casos.db").string();
    Base_Con_Ejemplo(base, "Dañado");
    Usar_Archivo_Base(QString::fromStdString(base));
    Conectar_Base();
    // Writes text directly into column "2" of TAB1 for case 1. The expected message names this as
    // Inversiones, Otras mejoras.
    QSqlQuery(Base()).exec("UPDATE TAB1 SET \"2\" = 'abc' WHERE ID = 1");
    Cerrar_Base();
    Usar_Archivo_Base({});

    const auto r = Correr({"--db", base, "--caso", "1"});
    EXPECT_EQ(r.codigo, 1);
    // Code 1 with empty standard output: no partial block of indicators is printed before the
    // error.
    EXPECT_EQ(r.salida, "") << "sin indicadores falsos";
    EXPECT_NE(r.errores.find("El caso 1 «Dañado» tiene valores guardados que no se pueden leer"), std::string::npos)
        << r.errores;
    EXPECT_NE(r.errores.find("\nInversiones: Otras mejoras, guardado «abc»\n"), std::string::npos) << r.errores;
}

TEST_F(Temporal, RiesgoConSemillaDaSiempreLoMismoYEscribeCadaSimulacion) {
    const std::string ejemplo = CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt";
    const std::string csv = (dir / "simulaciones.csv").string();
    // 300 simulations with seed 3, also written to a CSV file.
    const auto r = Correr({"--input", ejemplo, "--riesgo", "300", "--semilla", "3", "--riesgo-csv", csv});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    EXPECT_TRUE(r.salida.starts_with("Semilla\t3\nMedida\tVAN sin financiamiento\tTIR sin financiamiento\n"
                                     "Simulaciones\t300\t\nProbabilidad de VAN negativo\t"))
        << r.salida;
    EXPECT_NE(r.salida.find("VAN del caso, sin sortear\t$ 222.978,24\t\n"), std::string::npos);
    // Dicho con palabras, no con el código de error de la planilla.
    EXPECT_NE(r.salida.find("\nSimulaciones sin TIR (ningún descuento hace el VAN igual a 0)\t\t"), std::string::npos)
        << r.salida;
    EXPECT_NE(r.salida.find("Año\tProbabilidad de haber recuperado la inversión\n0\t0,00 %\n"), std::string::npos);
    // The same seed without the CSV gives the same standard output, so the draws depend only on
    // the seed and not on the file.
    EXPECT_EQ(Correr({"--input", ejemplo, "--riesgo", "300", "--semilla", "3"}).salida, r.salida) << "la misma semilla";
    std::ifstream f(csv);
    std::string linea;
    int lineas = 0;
    std::getline(f, linea);
    // The header ends in \r because the CSV uses CRLF line ends and getline only removes the \n.
    EXPECT_EQ(linea, "Simulación;VAN;TIR;Año de recupero\r");
    while (std::getline(f, linea)) ++lineas;
    EXPECT_EQ(lineas, 300);

    const auto config = Archivo("riesgo.txt", "# sin heladas\nhelada=no;10;30;60;90;sin equipo;0,2\nrendimiento=sí;-15;0\n");
    // Too few simulations, a negative seed and a bad config line are command-line errors (code 2).
    // An unreadable config file is a working error (code 1).
    for (const auto& [args, codigo, mensaje] : std::vector<std::tuple<std::vector<std::string>, int, std::string>>{
             {{"--input", ejemplo, "--riesgo", "50"}, 2, "entre 100 y 1.000.000"},
             {{"--input", ejemplo, "--riesgo", "500", "--semilla", "-1"}, 2, "--semilla espera un número entero"},
             {{"--input", ejemplo, "--riesgo", "500", "--riesgo-config", config}, 2, "línea 3: se esperan 5 valores"},
             {{"--input", ejemplo, "--riesgo", "500", "--riesgo-config", (dir / "no.txt").string()}, 1,
              "No se puede leer"}}) {
        const auto e = Correr(args);
        EXPECT_EQ(e.codigo, codigo) << mensaje;
        EXPECT_NE(e.errores.find(mensaje), std::string::npos) << e.errores;
    }
}

// Los mensajes no llevan caracteres de control de afuera: solo los saltos de
// línea que pone el programa.
bool Sin_Control(const std::string& texto) {
    return std::none_of(texto.begin(), texto.end(),
                        [](char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F; });
}

// Text that comes from outside (file names, arguments, file contents, stored case names) must
// appear in messages with control bytes written out. A file is never read past its limits.
TEST_F(Temporal, CitaLoDeAfueraALaVistaYLeeConMedida) {
    const std::string ejemplo = CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt";
    std::string grande;
    while (grande.size() <= 1024 * 1024) grande += "# " + std::string(1000, 'x') + "\n";
    // The file name itself contains an escape byte, so the message must quote the path written out
    // as \x1b.
    const std::string ruta_rara = Archivo("caso\x1b[2J.txt", "Entrada!C3=x\n");
    // Un nombre de caso de la base (una vieja: hoy no se guarda uno así), en
    // un aviso que arma la base de casos.
    const std::string base = (dir / "casos.db").string();
    Base_Con_Ejemplo(base, "Mal");
    Usar_Archivo_Base(QString::fromStdString(base));
    Conectar_Base();
    // Makes the case unreadable so its name shows up in an error message.
    QSqlQuery(Base()).exec("UPDATE TAB1 SET \"2\" = 'abc' WHERE ID = 1");
    // A prepared statement with a bound value stores the escape byte in the name exactly as given.
    QSqlQuery renombrar(Base());
    renombrar.prepare("UPDATE caso SET nombre = ? WHERE id = 1");
    renombrar.addBindValue(QStringLiteral("Mal\x1b[2J"));
    ASSERT_TRUE(renombrar.exec());
    Cerrar_Base();
    Usar_Archivo_Base({});
    struct Caso {
        std::vector<std::string> args;
        int codigo;
        std::string mensaje;
    };
    const Caso casos[] = {
        // --riesgo-config, como --input: ni /dev/zero (no es un archivo común) ni un
        // archivo enorme se leen enteros.
        {{"--input", ejemplo, "--riesgo", "100", "--riesgo-config", "/dev/zero"}, 1,
         "No se puede leer «/dev/zero»: es un dispositivo, no un archivo común."},
        {{"--input", ejemplo, "--riesgo", "100", "--riesgo-config", Archivo("grande.txt", grande)}, 1,
         "grande.txt: el archivo pasa de 1 MiB"},
        {{"--input", ejemplo, "--riesgo", "100", "--riesgo-config",
          Archivo("larga.txt", "# bien\n#" + std::string(70000, 'x') + "\n")},
         1, "larga.txt, línea 2: la línea pasa de 64 KiB; se esperan líneas clave=valor."},
        {{"--input", ejemplo, "--riesgo", "100", "--riesgo-config", dir.string()}, 1, "es una carpeta"},
        // Las secuencias de escape y el NUL, escritos.
        {{"--set", "Entrada!C3=\x1b[2J"}, 1, "«\\x1b[2J» no es un número"},
        {{"--nada\x1b]0;hola\x07"}, 2, "Opción desconocida: «--nada\\x1b]0;hola\\x07»."},
        {{"--caso", std::string("1\0 y más", 9)}, 2, "«1\\0 y más» no es un número de caso."},
        {{"--comparar", "1,\x1b"}, 2, "«1,\\x1b» no es una lista de números de caso"},
        {{"--input", ruta_rara}, 1, "caso\\x1b[2J.txt, línea 1: Entrada!C3: «x» no es un número"},
        {{"--input", (dir / "falta\x1b.txt").string()}, 1, "No se puede leer «" + dir.string() + "/falta\\x1b.txt»."},
        {{"--input", ejemplo, "--riesgo", "100", "--riesgo-config",
          Archivo("escape.txt", "helada=\x1b[31m;10;30;60;90;sin equipo;0,2\n")},
         2, "escape.txt, línea 1: se espera «sí» o «no», no «\\x1b[31m»."},
        {{"--get", "datos!\x1b" + std::string(200, 'B')}, 1, "«\\x1b" + std::string(79, 'B') + "…»"},
        {{"--db", base, "--caso", "1"}, 1, "El caso 1 «Mal\\x1b[2J» tiene valores guardados"},
    };
    // El uso (lo que muestra --ayuda) más una línea de mensaje.
    const std::size_t uso_y_linea = Correr({"--ayuda"}).salida.size() + 500;
    for (const auto& c : casos) {
        // The --get case shows quoting cut to 80 characters: the escape byte counts as one, then
        // 79 B's and an ellipsis.
        const auto r = Correr(c.args);
        EXPECT_EQ(r.codigo, c.codigo) << c.mensaje;
        EXPECT_NE(r.errores.find(c.mensaje), std::string::npos) << r.errores;
        // No raw control byte may reach the error stream, whatever the case passes in.
        EXPECT_TRUE(Sin_Control(r.errores)) << r.errores;
        // The limit is the help text plus 500 bytes, so a message may carry the usage text but
        // never echo the megabyte file or the 70,000-character line.
        EXPECT_LT(r.errores.size(), uso_y_linea) << "el uso y una línea, no el archivo";
    }
}

// Each order here is accepted as syntax but unused, ambiguous, or pointed at the same thing twice.
// All must fail with code 2 before doing anything.
TEST_F(Temporal, DiceLoQueNoUsaOLoQueDuda) {
    const std::string ejemplo = CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt";
    const std::string base = (dir / "casos.db").string();
    Base_Con_Ejemplo(base, "Ejemplo");
    // A symbolic link to the base, so a copy onto it counts as a copy onto the same base.
    fs::create_symlink(base, dir / "enlace.db");
    const std::string csv = (dir / "sim.csv").string();
    struct Caso {
        std::vector<std::string> args;
        std::string mensaje;
    };
    // The seed limit is 2^53 = 9007199254740992. One more is rejected, and so are decimal and
    // exponent forms. The two connection strings differ only in the user part, the letter case of
    // the host and an explicit default port, and still count as one base.
    const Caso casos[] = {
        {{"--input", ejemplo, "--riesgo-csv", csv}, "--riesgo-csv escribe las simulaciones de --riesgo"},
        {{"--input", ejemplo, "--semilla", "3"}, "--semilla es de --riesgo o --informe"},
        {{"--riesgo-config", (dir / "r.txt").string(), "--dump"}, "--riesgo-config es de --riesgo o --informe"},
        // La semilla, entera y exacta: 2^53 + 1 no se redondea a 2^53.
        {{"--input", ejemplo, "--riesgo", "100", "--semilla", "9007199254740993"},
         "--semilla espera un número entero de 0 a 9.007.199.254.740.992, no «9007199254740993»."},
        {{"--input", ejemplo, "--riesgo", "100", "--semilla", "2,0"}, "--semilla espera un número entero"},
        {{"--input", ejemplo, "--riesgo", "100", "--semilla", "1e3"}, "--semilla espera un número entero"},
        // Un caso dos veces, una base sobre sí misma.
        {{"--db", base, "--comparar", "1,2,1"}, "--comparar: el caso 1 está dos veces en la lista."},
        {{"--copiar-casos", base, base}, "el origen y el destino son la misma base"},
        {{"--copiar-casos", base, (dir / "." / "casos.db").string()}, "el origen y el destino son la misma base"},
        {{"--copiar-casos", base, (dir / "enlace.db").string()}, "el origen y el destino son la misma base"},
        {{"--copiar-casos", "postgresql://ana@Servidor.ejemplo:5432/cereza", "postgresql://luis@servidor.ejemplo/cereza"},
         "el origen y el destino son la misma base"},
        {{"--copiar-casos", base, (dir / "otra.db").string(), "--casos", "1,1"}, "--casos: el caso 1 está dos veces"},
    };
    // Every case fails with code 2 and empty standard output.
    for (const auto& c : casos) {
        const auto r = Correr(c.args);
        EXPECT_EQ(r.codigo, 2) << c.mensaje;
        EXPECT_NE(r.errores.find(c.mensaje), std::string::npos) << r.errores;
        EXPECT_EQ(r.salida, "") << "nada a medias";
    }
    // None of the rejected orders created the CSV or the copy target, and the base still holds its
    // single case.
    EXPECT_FALSE(fs::exists(csv));
    EXPECT_FALSE(fs::exists(dir / "otra.db"));
    Usar_Archivo_Base(QString::fromStdString(base));
    Conectar_Base();
    EXPECT_EQ(Listar_Casos().size(), 1u) << "la base no se copió sobre sí misma";
    Cerrar_Base();
    Usar_Archivo_Base({});

    // A seed written with dot thousands separators is accepted and echoed back without them.
    const auto r = Correr({"--input", ejemplo, "--riesgo", "100", "--semilla", "9.007.199.254.740.992"});
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_TRUE(r.salida.starts_with("Semilla\t9007199254740992\n")) << r.salida;
}

// A case whose VAN can't be computed must say so and skip the risk study's probability instead of
// printing numbers.
TEST_F(Temporal, UnCasoSinVanDiceElErrorYNoUnaProbabilidad) {
    const std::string base = (dir / "casos.db").string();
    Base_Con_Ejemplo(base, "Ejemplo");
    Usar_Archivo_Base(QString::fromStdString(base));
    Conectar_Base();
    Caso caso = *Leer_Caso_Guardado(1).caso;
    caso.nombre = "Tasa -100";
    // A discount rate of -100 %. The expected lines show the VAN indicators coming out as
    // spreadsheet errors beginning with #.
    caso.Definir_Texto(kTasaDescuento.pagina, kTasaDescuento.indice, "-100");
    ASSERT_EQ(Guardar_Caso(caso, ModoGuardado::Nuevo).numero, 2);
    Cerrar_Base();
    Usar_Archivo_Base({});

    // The run still exits 0: the error is reported in the output, not as a failure code.
    const auto r = Correr({"--db", base, "--caso", "2", "--riesgo", "100"});
    ASSERT_EQ(r.codigo, 0) << r.errores;
    for (const char* linea : {"\nValor Actual Neto sin financiamiento\t#", "\nValor Actual Neto con financiamiento\t#",
                              "\nRenta anual equivalente sin financiamiento\t#",
                              "\nEl caso no tiene VAN: revise sus datos\t\t\n"})
        EXPECT_NE(r.salida.find(linea), std::string::npos) << linea << "\n" << r.salida;
    // No placeholder $ 0,00 may stand in for the missing VAN, and no probability of a negative VAN
    // is printed.
    EXPECT_EQ(r.salida.find("$ 0,00"), std::string::npos) << r.salida;
    EXPECT_EQ(r.salida.find("Probabilidad de VAN negativo"), std::string::npos) << r.salida;
}

// Plain test with no fixture: it needs no files of its own, only the example case.
TEST(Estudios, OpcionesMalDadasSeExplican) {
    const std::string ejemplo = CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt";
    for (const auto& [args, mensaje] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--paso", "0", "--sensibilidad"}, "El paso tiene que ser mayor que 0 %."},
             {{"--paso", "1", "--sensibilidad"}, "tendría 61 valores por lado; el máximo es 21."},
             {{"--amplitud", "120", "--sensibilidad"}, "no puede pasar de 100 %"},
             {{"--variacion", "-5"}, "La variación tiene que estar entre 0 y 100 %."},
             {{"--variacion", "mucho"}, "--variacion espera un número"}}) {
        // Each bad option follows --input with the example, so the run has a case and fails only
        // because of the option.
        std::vector<std::string> todo{"--input", ejemplo};
        todo.insert(todo.end(), args.begin(), args.end());
        const auto r = Correr(todo);
        EXPECT_EQ(r.codigo, 2) << mensaje;
        EXPECT_NE(r.errores.find(mensaje), std::string::npos) << r.errores;
        EXPECT_EQ(r.salida, "") << "nada a medias";
    }
    // El orden de --paso y --amplitud no importa: se comprueban al usarlos.
    const auto r = Correr({"--input", ejemplo, "--paso", "1", "--amplitud", "10", "--sensibilidad"});
    EXPECT_EQ(r.codigo, 0) << r.errores;
}

TEST_F(Temporal, ExplicaLoQueNoPuedeHacer) {
    struct Caso {
        std::vector<std::string> args;
        int codigo;
        std::string mensaje;
    };
    const Caso casos[] = {
        {{"--get", "Cashflow!C17"}, 1, "No existe la hoja «Cashflow»"},
        {{"--set", "Entrada!AA3=1"}, 1, "AA3"},
        {{"--set", "Entrada!C3=dos"}, 1, "Entrada!C3: «dos» no es un número"},
        {{"--set", "Entrada!C3=0.75"}, 1, "use la coma para los decimales (0,75)"},
        {{"--set", "Entrada!C3"}, 1, "Hoja!Ref=texto"},
        {{"--set", "cash flow!C17=0,2"}, 1, "cash flow!C17 tiene una fórmula"},
        {{"--input", Archivo("formula.txt", "Inversiones!E47=1\n")}, 1, "línea 1: Inversiones!E47 tiene una fórmula"},
        {{"--get", "Inversiones!E999"}, 1, "Inversiones!E999 está fuera de la hoja «Inversiones»"},
        {{"--input", dir.string()}, 1, "es una carpeta"},
        {{"--get", "datos!3B"}, 1, "«3B»"},
        {{"--get", "B8"}, 1, "Hoja!Ref"},
        {{"--input", (dir / "no-existe.txt").string()}, 1, "No se puede leer"},
        {{"--input", Archivo("malo.txt", "Entrada!C3=1\nEntrada!C4=x\n")}, 1, "malo.txt, línea 2"},
        {{"--xlsx", (dir / "no" / "existe" / "m.xlsx").string()}, 1, "No se puede escribir"},
        {{"--get"}, 2, "Falta el valor de --get"},
        {{"--nada"}, 2, "Opción desconocida"},
        {{}, 2, "Uso:"},
    };
    // Problems with a cell, a value or a file give code 1. A missing option value, an unknown
    // option or an empty command line give code 2, and the empty one prints the usage.
    for (const auto& c : casos) {
        const auto r = Correr(c.args);
        EXPECT_EQ(r.codigo, c.codigo) << r.errores;
        EXPECT_NE(r.errores.find(c.mensaje), std::string::npos) << r.errores;
    }
}

TEST_F(Temporal, LeeLineasConMedida) {
    // La marca de orden de bytes de los editores de Windows no es parte de la celda.
    const auto bom = Archivo("bom.txt", "\xEF\xBB\xBF" "Entrada!C3=2,5\r\n");
    auto r = Correr({"--input", bom, "--get", "datos!B8"});
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, "datos!B8\t2,5\n");

    // Hasta 64 KiB por línea (los blancos al final del número no cuentan); más, no.
    const std::string linea = "Entrada!C3=4";
    // "Entrada!C3=4" is 12 bytes, plus 65524 spaces, makes a line of exactly 65536 bytes without
    // its newline. That is the largest accepted, and the trailing spaces don't spoil the number.
    const auto justa = Archivo("justa.txt", linea + std::string(65536 - linea.size(), ' ') + "\n");
    r = Correr({"--input", justa, "--get", "datos!B8"});
    EXPECT_EQ(r.salida, "datos!B8\t4\n") << r.errores;
    const auto larga = Archivo("larga.txt", "# bien\n" + linea + std::string(65537 - linea.size(), ' ') + "\n");
    r = Correr({"--input", larga});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.errores.find("larga.txt, línea 2: la línea pasa de 64 KiB"), std::string::npos) << r.errores;
    // /dev/zero never ends and has no newlines. It is refused as a device before any byte is read.
    r = Correr({"--input", "/dev/zero"});  // sin saltos de línea ni fin: ni se abre
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.errores.find("No se puede leer «/dev/zero»: es un dispositivo, no un archivo común."),
              std::string::npos)
        << r.errores;
    // Un archivo común de más de 1 MiB, aunque sus líneas sean cortas.
    std::string grande;
    while (grande.size() <= 1024 * 1024) grande += "# " + std::string(1000, 'x') + "\n";
    // Each comment line is 1003 bytes. The loop stops at 1046 lines (1,049,138 bytes), just over 1
    // MiB, so the file is refused as a whole even though every line is short.
    r = Correr({"--input", Archivo("grande.txt", grande)});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.errores.find("grande.txt: el archivo pasa de 1 MiB; se espera una línea Hoja!Ref=texto por celda."),
              std::string::npos)
        << r.errores;

    // Una línea mala se cita recortada, en --input y en --set.
    const std::string mala = "Entrada!C3=" + std::string(5000, 'x');
    // The same 5011-character value through --input and through --set. Both quote only 80 x's and
    // an ellipsis, and keep the whole error under 500 bytes.
    for (const auto& args : {std::vector<std::string>{"--input", Archivo("mala.txt", mala + "\n")},
                             std::vector<std::string>{"--set", mala}}) {
        r = Correr(args);
        EXPECT_EQ(r.codigo, 1);
        EXPECT_NE(r.errores.find("«" + std::string(80, 'x') + "…» no es un número"), std::string::npos) << r.errores;
        EXPECT_LT(r.errores.size(), 500u);
    }
}

// The whole file as a binary string. A file that can't be opened gives an empty string.
std::string Bytes(const fs::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Los archivos de una carpeta (con sus subcarpetas), para ver que nada cambió.
std::vector<std::string> Contenido(const fs::path& carpeta) {
    // Each entry is its path relative to carpeta. Regular files add = and their full bytes, and
    // is_regular_file follows links, so a link to a file carries its target's bytes. Sorting makes
    // the result independent of the folder's listing order.
    std::vector<std::string> v;
    for (const auto& x : fs::recursive_directory_iterator(carpeta))
        v.push_back(fs::relative(x.path(), carpeta).string() + (x.is_regular_file() ? "=" + Bytes(x.path()) : ""));
    std::sort(v.begin(), v.end());
    return v;
}

// Cada salida de la línea de órdenes contra la base de casos que la corrida
// tiene abierta, llegando al mismo archivo de cada forma: ni se escribe ni se
// toca la base, y el mensaje nombra las dos.
TEST_F(Temporal, UnaSalidaNuncaReemplazaLaBase) {
    // Every output option, pointed at the open base in four ways, must be refused with code 2. The
    // base must stay byte for byte as it was, and the output folder must keep no extra file.
    const fs::path modelo_base = dir / "modelo.db";
    Base_Con_Ejemplo(modelo_base.string(), "Ejemplo");
    // The seeded base's bytes, for comparing each copy after its run.
    const std::string bytes_base = Bytes(modelo_base);
    struct Salida {
        const char* nombre;
        const char* archivo;  // el nombre con que la salida cae en su carpeta
        // Builds the command line from the base path and the output path as given. Some options
        // take the output's folder instead of the file.
        std::function<std::vector<std::string>(const std::string& base, const fs::path& salida)> linea;
    };
    const std::string ejemplo = CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt";
    const Salida salidas[] = {
        {"--xlsx", "planilla.xlsx",
         [](const std::string& b, const fs::path& s) { return std::vector<std::string>{"--db", b, "--caso", "1", "--xlsx", s}; }},
        {"--comparar y --xlsx", "comparacion.xlsx",
         [](const std::string& b, const fs::path& s) {
             return std::vector<std::string>{"--db", b, "--comparar", "1,2", "--xlsx", s};
         }},
        {"--informe", "informe.pdf",
         [](const std::string& b, const fs::path& s) { return std::vector<std::string>{"--db", b, "--caso", "1", "--informe", s}; }},
        {"--informe-html", "informe.html",
         [](const std::string& b, const fs::path& s) {
             // --informe-html writes into a folder, so its parent is passed. The base then sits
             // where informe.html (or, in the next entry, the chart file fondos0.xml) would be
             // written.
             return std::vector<std::string>{"--db", b, "--caso", "1", "--informe-html", s.parent_path()};
         }},
        {"--informe-html (un archivo de sus gráficos)", "fondos0.xml",
         [](const std::string& b, const fs::path& s) {
             return std::vector<std::string>{"--db", b, "--caso", "1", "--informe-html", s.parent_path()};
         }},
        {"--riesgo-csv", "riesgo.csv",
         [](const std::string& b, const fs::path& s) {
             return std::vector<std::string>{"--db", b, "--caso", "1", "--riesgo", "100", "--riesgo-csv", s};
         }},
        {"--exportar-casos", "casos.cereza",
         [](const std::string& b, const fs::path& s) { return std::vector<std::string>{"--db", b, "--exportar-casos", "1", s}; }},
        {"--grafico", "data.xml",
         [](const std::string& b, const fs::path& s) {
             // --grafico writes data.xml into the folder given by --carpeta.
             return std::vector<std::string>{"--db", b, "--caso", "1", "--carpeta", s.parent_path(), "--grafico", "fondos0"};
         }},
    };
    // How the output path reaches the base file: the same path, a symbolic link, a hard link, or a
    // relative path with a detour through "..".
    enum class Forma { MismaRuta, Enlace, EnlaceDuro, RutaRelativa };
    const std::pair<Forma, const char*> formas[] = {{Forma::MismaRuta, "la misma ruta"},
                                                    {Forma::Enlace, "un enlace a la base"},
                                                    {Forma::EnlaceDuro, "un enlace duro a la base"},
                                                    {Forma::RutaRelativa, "otra ruta relativa"}};
    const fs::path antes = fs::current_path();
    for (const Salida& s : salidas) {
        for (const auto& [forma, que] : formas) {
            SCOPED_TRACE(std::string(s.nombre) + ", " + que);
            const fs::path caso = dir / "caso";
            fs::remove_all(caso);
            fs::create_directories(caso / "salida");
            fs::path base = caso / "base.db";
            fs::path salida = caso / "salida" / s.archivo;
            std::string salida_dada = salida.string();
            // For the same path and the relative path, the base file is placed at the output path
            // itself.
            if (forma == Forma::MismaRuta || forma == Forma::RutaRelativa) base = salida;
            fs::copy_file(modelo_base, base);
            // The output name is a symbolic link to the base. For the hard link, both names share
            // the same file data.
            if (forma == Forma::Enlace) fs::create_symlink(base, salida);
            if (forma == Forma::EnlaceDuro) fs::create_hard_link(base, salida);
            fs::current_path(caso);
            // Relative to the case folder, now the working folder: salida/../salida/<archivo>
            // names the same file by another spelling.
            if (forma == Forma::RutaRelativa) salida_dada = (fs::path("salida") / ".." / "salida" / s.archivo).string();
            const auto r = Correr(s.linea(base.string(), salida_dada));
            // Restores the working folder before any check, so a failed expectation can't leave
            // later iterations in the wrong place.
            fs::current_path(antes);
            EXPECT_EQ(r.codigo, 2) << r.errores;
            EXPECT_EQ(r.salida, "") << "nada hecho antes de decirlo";
            // The message quotes the output path as given and the base path, both formatted by
            // Citar_Ruta.
            EXPECT_NE(r.errores.find(Citar_Ruta(salida_dada) + " es la base de casos " + Citar_Ruta(base.string())),
                      std::string::npos)
                << r.errores;
            EXPECT_EQ(Bytes(base), bytes_base) << "la base quedó como estaba";
            std::vector<std::string> quedan;
            // Only the single expected name may be left in the output folder: the base itself or
            // the link to it, with no temporary file beside it.
            for (const auto& x : fs::directory_iterator(caso / "salida")) quedan.push_back(x.path().filename().string());
            EXPECT_EQ(quedan, std::vector<std::string>{s.archivo}) << "ni temporales ni otros archivos";
        }
    }
}

// Las otras entradas de una corrida (el diario de la base, la base del
// programa, --input, --riesgo-config, --importar-casos, la entrada estándar)
// tampoco se reemplazan.
TEST_F(Temporal, UnaSalidaNuncaReemplazaOtraEntrada) {
    // Outputs aimed at any other input of the run (the base's journal files, the program's base,
    // the --input file, the risk config, the import file, standard input) are refused with code 2,
    // and nothing in the folder changes.
    const std::string ejemplo = CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt";
    const fs::path programa = dir / "programa";
    fs::create_directories(programa / "db");
    const std::string del_programa = (programa / "db" / "data.db").string();
    Base_Con_Ejemplo(del_programa, "Del programa");
    const std::string base = (dir / "casos.db").string();
    Base_Con_Ejemplo(base, "Ejemplo");
    const std::string entrada = Archivo("caso.txt", "Entrada!C3=2\n");
    const std::string config = Archivo("riesgo.txt", "# nada\n");
    const std::string exportado = (dir / "uno.cereza").string();
    // Exports case 1 first so there is a case file to name as --importar-casos input.
    ASSERT_EQ(Correr({"--db", base, "--exportar-casos", "1", exportado}).codigo, 0);
    fs::create_symlink(entrada, dir / "enlace.txt");
    // With this program folder, a --caso without --db reads programa/db/data.db, which the third
    // case below then targets.
    Definir_Carpeta_Programa(QString::fromStdString(programa.string()));
    struct Caso {
        std::vector<std::string> args;
        std::string mensaje;
    };
    const Caso casos[] = {
        {{"--db", base, "--caso", "1", "--xlsx", base + "-journal"},
         "--xlsx «" + base + "-journal» es el diario de la base de casos «" + base + "-journal»"},
        {{"--db", base, "--exportar-casos", "1", base + "-wal"}, "es el diario de la base de casos"},
        {{"--caso", "1", "--xlsx", del_programa}, "--xlsx «" + del_programa + "» es la base de casos «" + del_programa + "»"},
        {{"--input", entrada, "--xlsx", (dir / "enlace.txt").string()},
         "--xlsx «" + (dir / "enlace.txt").string() + "» es el archivo de --input «" + entrada + "»"},
        {{"--input", ejemplo, "--riesgo", "100", "--riesgo-config", config, "--riesgo-csv", config},
         "--riesgo-csv «" + config + "» es el archivo de --riesgo-config «" + config + "»"},
        {{"--db", base, "--importar-casos", exportado, "--exportar-casos", "1", exportado},
         "--exportar-casos «" + exportado + "» es el archivo de --importar-casos «" + exportado + "»"},
        {{"--copiar-casos", base, (dir / "otra.db").string(), "--xlsx", base},
         "es la base de origen de --copiar-casos"},
    };
    // Snapshot of every file and its bytes in the scratch folder, compared after each refused run.
    const std::vector<std::string> antes = Contenido(dir);
    for (const Caso& c : casos) {
        const auto r = Correr(c.args);
        EXPECT_EQ(r.codigo, 2) << c.mensaje;
        EXPECT_NE(r.errores.find(c.mensaje), std::string::npos) << r.errores;
        // Every refusal ends with the same closing sentence, whichever input was hit.
        EXPECT_NE(r.errores.find("una salida nunca reemplaza lo que la orden lee. No se escribió nada."),
                  std::string::npos)
            << r.errores;
        EXPECT_EQ(r.salida, "");
        EXPECT_EQ(Contenido(dir), antes) << "nada escrito ni copiado: " << c.mensaje;
    }
    // La entrada estándar, si viene de un archivo, también es una entrada.
    const int guardada = dup(STDIN_FILENO);
    const int archivo = open(entrada.c_str(), O_RDONLY);
    dup2(archivo, STDIN_FILENO);
    close(archivo);
    const auto r = Correr({"--input", "-", "--xlsx", entrada});
    dup2(guardada, STDIN_FILENO);
    close(guardada);
    EXPECT_EQ(r.codigo, 2);
    EXPECT_NE(r.errores.find("es el archivo de --input «/dev/stdin»"), std::string::npos) << r.errores;
    EXPECT_EQ(Contenido(dir), antes);
    // Puts the program folder back for later tests.
    Definir_Carpeta_Programa(QCoreApplication::applicationDirPath());
}

// Una opción que no haría nada (sola, dada dos veces o después de la que la
// usa) se dice antes de hacer nada: ni se escribe ni se copia.
TEST_F(Temporal, OpcionesQueNoHarianNadaSeRechazanAntesDeEmpezar) {
    const std::string ejemplo = CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt";
    const std::string base = (dir / "casos.db").string();
    Base_Con_Ejemplo(base, "Ejemplo");
    const std::string otra = (dir / "otra.db").string();
    Base_Con_Ejemplo(otra, "Otra");
    const std::string g = (dir / "g").string(), h = (dir / "h").string();
    const std::string x = (dir / "x.xlsx").string(), a = (dir / "a.csv").string(), b = (dir / "b.csv").string();
    const std::string nueva = (dir / "nueva.db").string();
    struct Caso {
        std::vector<std::string> args;
        std::string mensaje;
    };
    const Caso casos[] = {
        {{"--amplitud", "50"}, "--amplitud no haría nada: va antes de --sensibilidad, --informe o --informe-html, y después no viene ninguna."},
        {{"--paso", "5"}, "--paso no haría nada"},
        {{"--variacion", "10"}, "--variacion no haría nada"},
        {{"--carpeta", g}, "--carpeta no haría nada: va antes de --grafico, y después no viene ninguna."},
        {{"--db", base}, "--db no haría nada: va antes de una opción que lea la base de casos"},
        {{"--db", base, "--copiar-casos", base, nueva}, "--db no haría nada"},
        {{"--input", ejemplo, "--riesgo", "100", "--riesgo-csv", a, "--riesgo-csv", b},
         "--riesgo-csv se da dos veces; vale para toda la línea y se da una sola."},
        {{"--input", ejemplo, "--riesgo", "100", "--semilla", "1", "--semilla", "2"}, "--semilla se da dos veces"},
        {{"--input", ejemplo, "--riesgo", "100", "--riesgo-config", a, "--riesgo-config", b},
         "--riesgo-config se da dos veces"},
        {{"--db", base, "--db", otra, "--caso", "1"}, "--db se da dos veces antes de una opción que lea la base de casos"},
        {{"--input", ejemplo, "--amplitud", "10", "--amplitud", "20", "--sensibilidad"}, "--amplitud se da dos veces"},
        {{"--input", ejemplo, "--sensibilidad", "--amplitud", "50"}, "--amplitud no haría nada"},
        {{"--input", ejemplo, "--xlsx", x, "--sensibilidad", "--variacion", "5"}, "--variacion no haría nada"},
        {{"--input", ejemplo, "--carpeta", g, "--grafico", "fondos0", "--carpeta", h}, "--carpeta no haría nada"},
        {{"--input", ejemplo, "--carpeta", g, "--carpeta", h, "--grafico", "fondos0"}, "--carpeta se da dos veces"},
        {{"--copiar-casos", base, nueva, "--casos", "1", "--casos", "1"},
         "--casos va justo después de --copiar-casos DESDE HASTA."},
        {{"--input", ejemplo, "--xlsx", x, "--nada"}, "Opción desconocida: «--nada»."},
        {{"--input", ejemplo, "--xlsx", x, "--get"}, "Falta el valor de --get."},
        // El número mal dado se dice como tal, aunque la opción no se use.
        {{"--amplitud", "mucho"}, "--amplitud espera un número"},
    };
    // Every rejection has code 2, empty standard output and an unchanged folder, so it happened
    // before anything was written or copied.
    const std::vector<std::string> antes = Contenido(dir);
    for (const Caso& c : casos) {
        const auto r = Correr(c.args);
        EXPECT_EQ(r.codigo, 2) << c.mensaje;
        EXPECT_NE(r.errores.find(c.mensaje), std::string::npos) << r.errores;
        EXPECT_EQ(r.salida, "") << c.mensaje;
        EXPECT_EQ(Contenido(dir), antes) << "nada escrito ni copiado: " << c.mensaje;
    }

    // Las formas de siempre siguen andando.
    const std::string csv = (dir / "sim.csv").string();
    // Repeats are fine when each one is used before the next: two --sensibilidad with their own
    // --amplitud, two --db each followed by --caso, two --carpeta each followed by --grafico. A
    // trailing --ayuda still exits 0.
    const std::vector<std::vector<std::string>> validas = {
        {"--input", ejemplo, "--equilibrio", "--amplitud", "20", "--paso", "5", "--variacion", "15", "--sensibilidad"},
        {"--input", ejemplo, "--amplitud", "10", "--sensibilidad", "--amplitud", "20", "--sensibilidad"},
        {"--input", ejemplo, "--riesgo", "100", "--semilla", "3", "--riesgo-csv", csv},
        {"--riesgo-config", Archivo("r.txt", "# nada\n"), "--input", ejemplo, "--riesgo", "100"},
        {"--db", base, "--caso", "1", "--db", otra, "--caso", "1"},
        {"--db", base, "--input", ejemplo, "--carpeta", g, "--grafico", "fondos0", "--carpeta", h, "--grafico",
         "ingresos0"},
        {"--copiar-casos", base, nueva, "--casos", "1"},
        {"--db", base, "--caso", "1", "--xlsx", x, "--ayuda"},
    };
    for (const auto& args : validas) {
        const auto r = Correr(args);
        // args[2] is printed to show which command line failed.
        EXPECT_EQ(r.codigo, 0) << args[2] << ": " << r.errores;
    }
    // The valid lines really wrote their outputs: the CSV, the copied base, the workbook, and one
    // data.xml in each chart folder.
    EXPECT_TRUE(fs::exists(csv) && fs::exists(nueva) && fs::exists(x));
    EXPECT_TRUE(fs::exists(dir / "g" / "data.xml") && fs::exists(dir / "h" / "data.xml"));
}

// --input y las otras entradas: una tubería o un dispositivo no se abren (una
// tubería sin quien escriba dejaría esperando sin fin); la entrada estándar
// es "-", con la misma medida.
TEST_F(Temporal, LasEntradasSonArchivosComunesConMedida) {
    const std::string ejemplo = CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt";
    const std::string base = (dir / "casos.db").string();
    Base_Con_Ejemplo(base, "Ejemplo");
    // Two named pipes with no writer. Opening one for reading would block forever, so the program
    // must refuse them by file type before opening.
    for (const char* nombre : {"tubo.txt", "tubo.cereza"}) ASSERT_EQ(mkfifo((dir / nombre).c_str(), 0600), 0);
    const std::string tubo = (dir / "tubo.txt").string(), tubo_casos = (dir / "tubo.cereza").string();
    struct Caso {
        std::vector<std::string> args;
        std::string mensaje;
    };
    const Caso casos[] = {
        {{"--input", tubo}, "No se puede leer «" + tubo + "»: es una tubería, no un archivo común."},
        {{"--input", tubo_casos}, "No se puede leer «" + tubo_casos + "»: es una tubería"},
        {{"--db", base, "--importar-casos", tubo_casos}, "No se puede leer «" + tubo_casos + "»: es una tubería"},
        {{"--input", ejemplo, "--riesgo", "100", "--riesgo-config", tubo}, "«" + tubo + "»: es una tubería"},
        {{"--input", "/dev/null"}, "«/dev/null»: es un dispositivo"},
    };
    for (const Caso& c : casos) {
        const auto r = Correr(c.args);
        EXPECT_EQ(r.codigo, 1) << c.mensaje;
        EXPECT_NE(r.errores.find(c.mensaje), std::string::npos) << r.errores;
    }

    // "-": la entrada estándar, también de una tubería; más de 1 MiB no se lee entero.
    const auto sigpipe = signal(SIGPIPE, SIG_IGN);  // el escritor ve que nadie lee más
    // Feeds texto to the run through a pipe placed on standard input and returns its result. The
    // real standard input is restored before returning.
    const auto desde_estandar = [&](const std::string& texto) {
        int tubo_estandar[2];
        EXPECT_EQ(pipe(tubo_estandar), 0);
        const int guardada = dup(STDIN_FILENO);
        dup2(tubo_estandar[0], STDIN_FILENO);
        close(tubo_estandar[0]);
        // Quien escribe, aparte: lo que no cabe en el tubo espera a que se lea.
        std::thread escritor([&texto, fd = tubo_estandar[1]] {
            for (std::size_t hecho = 0; hecho < texto.size();) {
                const ssize_t n = write(fd, texto.data() + hecho, texto.size() - hecho);
                // Zero or an error (for example after the read end closes) ends the loop, so the
                // thread never spins.
                if (n <= 0) break;
                hecho += static_cast<std::size_t>(n);
            }
            close(fd);
        });
        const auto r = Correr({"--input", "-", "--get", "datos!B8"});
        // The pipe's own read descriptor was closed at 1139, so replacing descriptor 0 drops the
        // last read end. join must come after this or it could wait forever.
        dup2(guardada, STDIN_FILENO);  // cierra el extremo de lectura: el escritor termina
        close(guardada);
        escritor.join();
        return r;
    };
    auto r = desde_estandar("Entrada!C3=2,5\n");
    EXPECT_EQ(r.codigo, 0) << r.errores;
    EXPECT_EQ(r.salida, "datos!B8\t2,5\n");
    // 3 MiB of '#' with no newline. Reading stops past 1 MiB, and the error uses "-" as the file
    // name.
    r = desde_estandar(std::string(3 * 1024 * 1024, '#'));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_NE(r.errores.find("-: el archivo pasa de 1 MiB"), std::string::npos) << r.errores;
    // Restores the SIGPIPE handler that was in place before the test.
    signal(SIGPIPE, sigpipe);
}

}  // namespace
}  // namespace cereza
