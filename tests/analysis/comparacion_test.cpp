/*
 * Tests the comparison of cases. Each case is built from the bundled example text, then chosen
 * fields are changed before Comparar_Casos runs. The tests check which data differ, the formatted
 * indicator texts and the "best" flags per row, and then the text table, the CSV and the xlsx
 * exports. Spreadsheet contents are read by extracting the sheet XML with the external unzip
 * program, so those checks need it installed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "analysis/comparacion.h"
#include "model/exportar_xlsx.h"
#include "results/exportar_comparacion.h"

namespace cereza {
namespace {

// EXPECT rather than ASSERT: a missing file fails the test but still yields a case built from
// empty text.
Caso Ejemplo(const QString& nombre) {
    QFile f(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    Caso caso = Caso_De_Entradas(QString::fromUtf8(f.readAll()), "ejemplo");
    caso.nombre = nombre;
    return caso;
}

// Throws rather than returning, so an unknown label fails the test with that label in the message.
const IndicadorComparado& Indicador(const Comparacion& c, const char* rotulo) {
    for (const IndicadorComparado& i : c.indicadores)
        if (i.rotulo == QString::fromUtf8(rotulo)) return i;
    throw std::runtime_error(std::string("no está ") + rotulo);
}

// Two copies of the example must differ in nothing, and a tie marks no case as best.
TEST(Comparacion, UnCasoConSigoMismoNoTieneDiferencias) {
    const Comparacion c = Comparar_Casos({Ejemplo("A"), Ejemplo("B")});
    ASSERT_EQ(c.casos.size(), 2u);
    EXPECT_EQ(c.Distintos(), 0u);
    for (const IndicadorComparado& i : c.indicadores) {
        EXPECT_EQ(i.textos[0], i.textos[1]) << i.rotulo.toStdString();
        EXPECT_EQ(i.mejores, (std::vector<bool>{false, false})) << "ninguno es mejor: " << i.rotulo.toStdString();
    }
    // Money is shown with a thousands dot and a decimal comma.
    EXPECT_EQ(Indicador(c, "Valor Actual Neto sin financiamiento").textos[0], "$ 222.978,24");
    EXPECT_EQ(c.casos[0].acumulado_sin.size(), 21u);
    const TablaTexto t = Tabla_Comparacion(c, false);
    // With no differing data, the data heading is the last row of the table.
    EXPECT_EQ(t.filas.back()[0], kTituloDatosComparados) << "sin datos debajo";
}

// Prices 8, 6 and 7 make the export price the only differing datum, and the VAN follows the price:
// case 0 (8) beats case 2 (7), which beats case 1 (6), so only case 0 is best.
TEST(Comparacion, UnPrecioDistintoEsLoUnicoQueCambiaYOrdenaElVan) {
    std::vector<Caso> casos;
    for (const char* precio : {"8", "6", "7"}) {
        Caso caso = Ejemplo(QStringLiteral("Exportación a %1").arg(precio));
        caso.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, QString::fromLatin1(precio));
        casos.push_back(caso);
    }
    const Comparacion c = Comparar_Casos(casos);
    ASSERT_EQ(c.Distintos(), 1u);
    const auto distinto = std::find_if(c.datos.begin(), c.datos.end(), [](const DatoComparado& d) { return d.distinto; });
    EXPECT_EQ(distinto->pagina, "Datos");
    EXPECT_EQ(distinto->titulo, "Cereza exportación ($ / kg)");
    EXPECT_EQ(distinto->textos, (QStringList{"8,00", "6,00", "7,00"}));
    const IndicadorComparado& van = Indicador(c, "Valor Actual Neto sin financiamiento");
    EXPECT_GT(van.valores[0].numero, van.valores[2].numero);
    EXPECT_GT(van.valores[2].numero, van.valores[1].numero);
    EXPECT_EQ(van.mejores, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Indicador(c, "Inversión total").mejores, (std::vector<bool>{false, false, false})) << "igual en todos";
    EXPECT_EQ(Tabla_Comparacion(c, false).filas.back(),
              (std::vector<std::string>{"Datos: Cereza exportación ($ / kg)", "8,00", "6,00", "7,00"}));
    // Asking for all data, not only the differing ones, makes the table exceed 200 rows.
    EXPECT_GT(Tabla_Comparacion(c, true).filas.size(), 200u) << "con todos los datos";
}

// Lo que guarda una hoja de la planilla: se lee el XML de adentro con unzip.
QString Hoja_Planilla(const QString& ruta, int hoja) {
    // unzip -p writes the member to standard output; no error is checked, so a failure shows up as
    // an empty string.
    QProcess unzip;
    unzip.start("unzip", {"-p", ruta, QStringLiteral("xl/worksheets/sheet%1.xml").arg(hoja)});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// Los mejores de cada fila: la inversión más baja (las empatadas, todas); en
// la exposición, un caso que nunca queda debajo de 0 no tiene exposición, y
// eso es lo mejor.
TEST(Comparacion, LosMejoresDeCadaFila) {
    // Three variants of the example: plain, with a land cost, and with a loan.
    Caso a = Ejemplo("A"), b = Ejemplo("Terreno más caro"), c = Ejemplo("Con un préstamo que lo cubre");
    b.Definir_Texto(1, 0, QStringLiteral("100000"));  // Emplazamiento (terreno); el ejemplo no lo cobra
    // Un préstamo del año 0 sin interés, en 10 cuotas: el acumulado con
    // financiamiento no baja de 0 ningún año.
    const std::pair<int, const char*> prestamo[] = {{0, "2000000"}, {1, "0"}, {2, "10"}, {3, "0"}};
    for (const auto& [indice, texto] : prestamo) c.Definir_Texto(6, indice, QString::fromLatin1(texto));
    const Comparacion comparacion = Comparar_Casos({a, b, c});
    // ASSERT because the exposure expectations below rely on case c never going below zero.
    for (double v : comparacion.casos[2].acumulado_con) ASSERT_GE(v, 0);
    // The land cost lowers the year-0 accumulated benefit of case b.
    EXPECT_LT(comparacion.casos[1].acumulado_sin[0], comparacion.casos[0].acumulado_sin[0]);
    // Cases a and c tie on the lowest investment, so both are marked; only c is best on exposure
    // with financing, since it has none.
    const struct {
        const char* rotulo;
        std::vector<bool> mejores;
    } filas[] = {
        {"Inversión total", {true, false, true}},
        {"Monto de la máxima exposición sin financiamiento", {true, false, true}},
        {"Monto de la máxima exposición con financiamiento", {false, false, true}},
        {"Valor Actual Neto sin financiamiento", {true, false, true}},
    };
    for (const auto& f : filas) {
        const IndicadorComparado& i = Indicador(comparacion, f.rotulo);
        EXPECT_EQ(i.mejores, f.mejores) << f.rotulo << ": " << i.textos.join(" | ").toStdString();
    }
    // En la planilla, la casilla vacía del caso sin exposición lleva la marca
    // del mejor, como la inversión más baja (fila 2, la primera).
    QTemporaryDir dir;
    const QString planilla = dir.filePath("comparacion.xlsx");
    Exportar_Comparacion_Xlsx(comparacion, false, planilla);
    const QString hoja = Hoja_Planilla(planilla, 1);
    // Row 2 holds the first indicator, so the row of an indicator is its index plus 2.
    int fila = 2;
    while (comparacion.indicadores[static_cast<std::size_t>(fila - 2)].rotulo !=
           QStringLiteral("Monto de la máxima exposición con financiamiento"))
        ++fila;
    // Returns the cell's style index from the sheet XML, or an empty string if the cell has no
    // style attribute.
    const auto Estilo = [&](const QString& celda) {
        const auto m = QRegularExpression(QStringLiteral("<c r=\"%1\" s=\"(\\d+)\"").arg(celda)).match(hoja);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    // B2 is case a's investment (best) and C2 is case b's (not best), so their styles must differ;
    // case c's empty exposure cell in column D must share the best style.
    EXPECT_FALSE(Estilo("B2").isEmpty());
    EXPECT_NE(Estilo("B2"), Estilo("C2"));
    EXPECT_EQ(Estilo(QStringLiteral("D%1").arg(fila)), Estilo("B2"));
}

// Each page and index key gets a title that tells it apart, such as a year suffix on per-year
// fields.
TEST(Comparacion, RotulosQueDistinguenCadaCampo) {
    const struct {
        ClaveCampo campo;
        const char* titulo;
    } casos[] = {
        {{0, 6}, "Cereza exportación ($ / kg)"},
        {{1, 1}, "Otras mejoras (%)"},
        {{1, 2}, "Otras mejoras ($)"},
        {{2, 2}, "Bomba de riego (Cant.)"},
        {{2, 3}, "Bomba de riego ($ unit.)"},
        {{5, 3}, "Capacidad productiva del monte (%), año 3"},
        {{6, 5}, "Periodo 1 o Año 1: Interés (%)"},
        {{5, 27}, "Gastos de control de heladas"},
    };
    for (const auto& c : casos) EXPECT_EQ(Titulo_Completo(*Buscar_Campo(c.campo)), c.titulo);
}

// A comma list with optional spaces is accepted; an empty list, an empty item, another separator,
// a word, zero or a negative number all give an empty result.
TEST(Comparacion, ListaDeCasos) {
    EXPECT_EQ(Leer_Lista_Casos("1,4,7"), (std::vector<qlonglong>{1, 4, 7}));
    EXPECT_EQ(Leer_Lista_Casos(" 2 , 3"), (std::vector<qlonglong>{2, 3}));
    for (const char* malo : {"", "1,,2", "1;2", "uno,2", "0,1", "-1,2"})
        EXPECT_TRUE(Leer_Lista_Casos(malo).empty()) << malo;
}

// A tasas de descuento distintas los VAN son cuentas distintas: se dice arriba
// de la tabla (ventana, copia, CSV, planilla) y ninguno es "el mejor".
TEST(Comparacion, TasasDistintasLoDicenYNoEligenMejorVan) {
    QTemporaryDir dir;
    // Case "otro" uses a 4% rate and price 8, so the VAN no longer compares at a single rate.
    Caso otro = Ejemplo("A otra tasa");
    otro.Definir_Texto(kTasaDescuento.pagina, kTasaDescuento.indice, "4");
    otro.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, "8");
    const Comparacion c = Comparar_Casos({Ejemplo("Ejemplo"), otro});
    ASSERT_TRUE(c.tasas_distintas);
    const std::string aviso = "Los casos usan tasas de descuento distintas: el VAN no se compara a la misma tasa";
    EXPECT_EQ(Aviso_Comparacion(c), aviso);
    for (const char* rotulo : {"Valor Actual Neto sin financiamiento", "Valor Actual Neto con financiamiento",
                               "Renta anual equivalente sin financiamiento", "Renta anual equivalente con financiamiento"})
        EXPECT_EQ(Indicador(c, rotulo).mejores, (std::vector<bool>{false, false})) << rotulo;
    // The IRR ignores the rate, so the higher-priced case still wins.
    EXPECT_EQ(Indicador(c, "TIR sin financiamiento").mejores, (std::vector<bool>{false, true}))
        << "la TIR no depende de la tasa";
    EXPECT_TRUE(Texto_Comparacion(c, false).starts_with(aviso + "\nIndicador\tEjemplo\tA otra tasa\n"));

    const QString csv = dir.filePath("c.csv");
    Exportar_Comparacion_Csv(c, false, csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The first three bytes are the UTF-8 mark checked in the CSV test below.
    const QString texto = QString::fromUtf8(f.readAll().mid(3));
    EXPECT_TRUE(texto.startsWith(QString::fromStdString(aviso) + "\r\nIndicador;")) << texto.left(200).toStdString();
    const QString planilla = dir.filePath("c.xlsx");
    Exportar_Comparacion_Xlsx(c, false, planilla);
    const QString hoja = Hoja_Planilla(planilla, 1);
    // The warning line pushes the table two rows down, so the VAN sits at B6 instead of B4.
    EXPECT_TRUE(hoja.contains(QRegularExpression(R"(<c r="B6" s="\d+"><v>222978\.238)"))) << "la tabla, dos filas más abajo";
    QProcess unzip;
    unzip.start("unzip", {"-p", planilla, "xl/sharedStrings.xml"});
    unzip.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(unzip.readAllStandardOutput()).contains(QString::fromStdString(aviso)));

    // A la misma tasa no hay aviso.
    EXPECT_EQ(Aviso_Comparacion(Comparar_Casos({Ejemplo("A"), Ejemplo("B")})), "");
}

// "Lo que cambia" nombra cada dato de una sola manera: el glifosato de cada
// método y los otros gastos de cosecha y de comercialización, con su grupo.
TEST(Comparacion, CadaDatoConSuPropioRotulo) {
    // Every first-column label of the full table must be unique.
    const Comparacion c = Comparar_Casos({Ejemplo("A"), Ejemplo("B")});
    const TablaTexto t = Tabla_Comparacion(c, true);
    std::set<std::string> rotulos;
    // insert reports a repeat through second being false.
    for (const auto& fila : t.filas) EXPECT_TRUE(rotulos.insert(fila[0]).second) << fila[0];
    for (const char* rotulo : {"Cálculo costo fertilización: Glifosato (Pre plantación Round Up)",
                               "Cálculo costo fertilización: Glifosato (Pre plantación verdeo)",
                               "Costos operativos: Otros gastos (Gastos de cosecha y postcosecha)",
                               "Costos operativos: Otros gastos (Gastos de comercialización)"})
        EXPECT_TRUE(rotulos.count(rotulo)) << rotulo;
}

TEST(Comparacion, PlanillaConNumerosYCsvConLaTabla) {
    QTemporaryDir dir;
    // A name with a semicolon and quotes exercises CSV quoting.
    Caso otro = Ejemplo("Otro; con \"comillas\"");
    otro.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, "8");
    const Comparacion c = Comparar_Casos({Ejemplo("Ejemplo"), otro});
    const QString planilla = dir.filePath("comparacion.xlsx");
    Exportar_Comparacion_Xlsx(c, false, planilla);
    const QString hoja = Hoja_Planilla(planilla, 1);
    ASSERT_FALSE(hoja.isEmpty()) << "unzip no pudo leer la planilla";
    // El VAN del ejemplo (fila 4, columna B) es un número, no un texto.
    EXPECT_TRUE(hoja.contains(QRegularExpression(R"(<c r="B4" s="\d+"><v>222978\.238)"))) << hoja.toStdString();
    // C17 holds the changed price, 8, stored as a number.
    EXPECT_TRUE(hoja.contains(QRegularExpression(R"(<c r="C17" s="\d+"><v>8</v>)"))) << "el precio que cambia";
    // Sheet 2 holds the accumulated benefit per year, with year 0 in row 2.
    EXPECT_TRUE(Hoja_Planilla(planilla, 2).contains(QRegularExpression(R"(<c r="B2" s="\d+"><v>-288580\.3)")))
        << "el beneficio acumulado del año 0";
    // Hidden files included, so a leftover temporary file would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"comparacion.xlsx"})
        << "no queda el temporal";

    const QString csv = dir.filePath("comparacion.csv");
    Exportar_Comparacion_Csv(c, false, csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "con la marca de UTF-8";
    const QString texto = QString::fromUtf8(bytes.mid(3));
    // The field with a semicolon is quoted, and its inner quotes are doubled.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Indicador;Ejemplo;\"Otro; con \"\"comillas\"\"\"\r\n")))
        << texto.left(80).toStdString();
    EXPECT_TRUE(texto.contains("Valor Actual Neto sin financiamiento;$ 222.978,24;"));
    // Rows end in CRLF; the differing price is the last row.
    EXPECT_TRUE(texto.endsWith("Datos: Cereza exportación ($ / kg);7,00;8,00\r\n")) << texto.right(120).toStdString();

    // A path in a folder that does not exist must throw ErrorExportacion.
    EXPECT_THROW(Exportar_Comparacion_Xlsx(c, false, dir.filePath("no/existe/c.xlsx")), ErrorExportacion);
}

}  // namespace
}  // namespace cereza
