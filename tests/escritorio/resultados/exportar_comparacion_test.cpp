// La comparación en la planilla y en el CSV (results): lo que necesita el lado Qt.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "nucleo/analisis/comparacion.h"
#include "comun/caso_ejemplo.h"
#include "nucleo/modelo/exportar_xlsx.h"
#include "escritorio/resultados/exportar_comparacion.h"

namespace cereza {
namespace {

Caso Ejemplo(const std::string& nombre) { return Caso_Ejemplo(nombre); }

// Lo que guarda una hoja de la planilla: se lee el XML de adentro con unzip.
QString Hoja_Planilla(const QString& ruta, int hoja) {
    QProcess unzip;
    unzip.start("unzip", {"-p", ruta, QStringLiteral("xl/worksheets/sheet%1.xml").arg(hoja)});
    unzip.waitForFinished();
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

// El texto de una celda de texto de la hoja: el índice de <c r="..." t="s"><v>n</v> en sharedStrings.xml.
QString Texto_Celda_Planilla(const QString& ruta, const QString& hoja, const char* celda) {
    const auto m = QRegularExpression(QStringLiteral("<c r=\"%1\"[^>]*t=\"s\"[^>]*><v>(\\d+)</v>").arg(celda)).match(hoja);
    if (!m.hasMatch()) return {};
    QProcess unzip;
    unzip.start("unzip", {"-p", ruta, "xl/sharedStrings.xml"});
    unzip.waitForFinished();
    const QString compartidos = QString::fromUtf8(unzip.readAllStandardOutput());
    QStringList textos;
    for (const auto& t : QRegularExpression(QStringLiteral("<si><t[^>]*>([^<]*)</t></si>")).globalMatch(compartidos))
        textos << t.captured(1);
    const int i = m.captured(1).toInt();
    return i < textos.size() ? textos[i] : QString();
}

// En la planilla, la casilla vacía del caso sin exposición lleva la marca del
// mejor, como la inversión más baja (fila 2, la primera; los casos desde la
// columna C, después de la unidad).
TEST(Comparacion, LaPlanillaMarcaLosMejores) {
    Caso a = Ejemplo("A"), b = Ejemplo("Terreno más caro"), c = Ejemplo("Con un préstamo que lo cubre");
    b.Definir_Texto(1, 0, "100000");  // Emplazamiento (terreno); el ejemplo no lo cobra
    // Un préstamo del año 0 sin interés, en 10 cuotas: el acumulado con
    // financiamiento no baja de 0 ningún año.
    const std::pair<int, const char*> prestamo[] = {{0, "2000000"}, {1, "0"}, {2, "10"}, {3, "0"}};
    for (const auto& [indice, texto] : prestamo) c.Definir_Texto(6, indice, texto);
    const Comparacion comparacion = Comparar_Casos({a, b, c});
    QTemporaryDir dir;
    const QString planilla = dir.filePath("comparacion.xlsx");
    Exportar_Comparacion_Xlsx(comparacion, false, planilla);
    const QString hoja = Hoja_Planilla(planilla, 1);
    int fila = 2;
    while (comparacion.indicadores[static_cast<std::size_t>(fila - 2)].rotulo !=
           "Monto de la máxima exposición con financiamiento")
        ++fila;
    const auto Estilo = [&](const QString& celda) {
        const auto m = QRegularExpression(QStringLiteral("<c r=\"%1\" s=\"(\\d+)\"").arg(celda)).match(hoja);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    EXPECT_FALSE(Estilo("C2").isEmpty());
    EXPECT_NE(Estilo("C2"), Estilo("D2"));
    EXPECT_EQ(Estilo(QStringLiteral("E%1").arg(fila)), Estilo("C2"));
}

// A tasas de descuento distintas el aviso va arriba de la tabla también en el
// CSV y en la planilla.
TEST(Comparacion, TasasDistintasEnCsvYPlanilla) {
    QTemporaryDir dir;
    Caso otro = Ejemplo("A otra tasa");
    otro.Definir_Texto(kTasaDescuento.pagina, kTasaDescuento.indice, "4");
    otro.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, "8");
    const Comparacion c = Comparar_Casos({Ejemplo("Ejemplo"), otro});
    ASSERT_TRUE(c.tasas_distintas);
    const std::string aviso = "Los casos usan tasas de descuento distintas: el VAN no se compara a la misma tasa";

    const QString csv = dir.filePath("c.csv");
    Exportar_Comparacion_Csv(c, false, csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll().mid(3));
    EXPECT_TRUE(texto.startsWith(QString::fromStdString(aviso) + "\r\nIndicador;")) << texto.left(200).toStdString();
    const QString planilla = dir.filePath("c.xlsx");
    Exportar_Comparacion_Xlsx(c, false, planilla);
    const QString hoja = Hoja_Planilla(planilla, 1);
    EXPECT_TRUE(hoja.contains(QRegularExpression(R"(<c r="C6" s="\d+"><v>222978\.238)"))) << "la tabla, dos filas más abajo";
    QProcess unzip;
    unzip.start("unzip", {"-p", planilla, "xl/sharedStrings.xml"});
    unzip.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(unzip.readAllStandardOutput()).contains(QString::fromStdString(aviso)));
}

TEST(Comparacion, PlanillaConNumerosYCsvConLaTabla) {
    QTemporaryDir dir;
    Caso otro = Ejemplo("Otro; con \"comillas\"");
    otro.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, "8");
    const Comparacion c = Comparar_Casos({Ejemplo("Ejemplo"), otro});
    const QString planilla = dir.filePath("comparacion.xlsx");
    Exportar_Comparacion_Xlsx(c, false, planilla);
    const QString hoja = Hoja_Planilla(planilla, 1);
    ASSERT_FALSE(hoja.isEmpty()) << "unzip no pudo leer la planilla";
    // El VAN del ejemplo (fila 4, columna C) es un número, no un texto.
    EXPECT_TRUE(hoja.contains(QRegularExpression(R"(<c r="C4" s="\d+"><v>222978\.238)"))) << hoja.toStdString();
    EXPECT_TRUE(hoja.contains(QRegularExpression(R"(<c r="D17" s="\d+"><v>8</v>)"))) << "el precio que cambia";
    // La columna B: su título y la unidad del dato que cambia.
    EXPECT_EQ(Texto_Celda_Planilla(planilla, hoja, "B1"), "Unidad");
    EXPECT_EQ(Texto_Celda_Planilla(planilla, hoja, "B17"), "$/kg");
    EXPECT_EQ(Texto_Celda_Planilla(planilla, hoja, "B4"), "") << "los indicadores, sin unidad";
    EXPECT_TRUE(Hoja_Planilla(planilla, 2).contains(QRegularExpression(R"(<c r="B2" s="\d+"><v>-288580\.3)")))
        << "el beneficio acumulado del año 0";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"comparacion.xlsx"})
        << "no queda el temporal";

    const QString csv = dir.filePath("comparacion.csv");
    Exportar_Comparacion_Csv(c, false, csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "con la marca de UTF-8";
    const QString texto = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Indicador;Unidad;Ejemplo;\"Otro; con \"\"comillas\"\"\"\r\n")))
        << texto.left(80).toStdString();
    EXPECT_TRUE(texto.contains("Valor Actual Neto sin financiamiento;;$ 222.978,24;"));
    EXPECT_TRUE(texto.endsWith("Datos: Cereza exportación ($ / kg);$/kg;7,00;8,00\r\n")) << texto.right(120).toStdString();

    EXPECT_THROW(Exportar_Comparacion_Xlsx(c, false, dir.filePath("no/existe/c.xlsx")), ErrorExportacion);
}

// Casos llamados como fórmulas, por cada exportación: en el CSV, con un
// apóstrofo delante (los números negativos, sin él); en la planilla, celdas de
// texto (t="s"), nunca fórmulas.
TEST(Comparacion, UnNombreComoFormulaSaleComoTexto) {
    QTemporaryDir dir;
    const std::string formula = "=HYPERLINK(\"http://x.example/\";\"clic\")";
    const Comparacion c = Comparar_Casos({Ejemplo(formula), Ejemplo("+1")});
    const QString csv = dir.filePath("c.csv");
    Exportar_Comparacion_Csv(c, false, csv);
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll().mid(3));
    EXPECT_TRUE(texto.startsWith("Indicador;Unidad;\"'=HYPERLINK(\"\"http://x.example/\"\";\"\"clic\"\")\";'+1\r\n"))
        << texto.left(120).toStdString();
    EXPECT_TRUE(texto.contains(";-$ ")) << "el importe negativo va como número";

    const QString planilla = dir.filePath("c.xlsx");
    Exportar_Comparacion_Xlsx(c, false, planilla);
    for (int hoja = 1; hoja <= 2; ++hoja) {
        const QString xml = Hoja_Planilla(planilla, hoja);
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_FALSE(xml.contains("<f>")) << "ninguna fórmula en la hoja " << hoja;
        EXPECT_TRUE(xml.contains(QRegularExpression(R"(<c r="B1" s="\d+" t="s">)"))) << xml.left(600).toStdString();
        EXPECT_TRUE(xml.contains(QRegularExpression(R"(<c r="C1" s="\d+" t="s">)"))) << xml.left(600).toStdString();
    }

    // La tabla de la ventana de tablas, por los dos caminos.
    const QStringList encabezados{"Año", "=1+1"};
    const QVector<QStringList> filas{{"0", "-288.580,30"}, {"@SUMA(A1)", "+1"}};
    const QString tabla_csv = dir.filePath("t.csv");
    Exportar_Tabla("Flujo", encabezados, filas, tabla_csv);
    QFile t(tabla_csv);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(t.readAll().mid(3)), "Año;'=1+1\r\n0;-288.580,30\r\n'@SUMA(A1);'+1\r\n");
    const QString tabla_xlsx = dir.filePath("t.xlsx");
    Exportar_Tabla("Flujo", encabezados, filas, tabla_xlsx);
    const QString xml = Hoja_Planilla(tabla_xlsx, 1);
    EXPECT_FALSE(xml.contains("<f>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QRegularExpression(R"(<c r="B1" s="\d+" t="s">)"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QRegularExpression(R"(<c r="A3" t="s">)"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QRegularExpression(R"(<c r="B2" s="\d+"><v>-288580\.3)"))) << xml.toStdString();
}

}  // namespace
}  // namespace cereza
