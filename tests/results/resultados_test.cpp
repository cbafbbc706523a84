/*
 * Checks the results layer against the example case and an empty model. It covers the root-user
 * browser setup, the payback and exposure years, chart XML and its export to files, tables, and
 * the printed report's sheets and case data. It also covers the origin and discount-rate notes.
 * Each test builds its own model with Crear_Modelo or Modelo_Con_Ejemplo, so no model state passes
 * from one test to another. Tests that write files use a QTemporaryDir, which is deleted when it
 * goes out of scope. The sandbox test sets and clears QTWEBENGINE_DISABLE_SANDBOX itself and
 * leaves it unset.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <tuple>

#include "model/cargador.h"
#include "comun/modelo_ejemplo.h"
#include "model/modelo.h"
#include "model/puente.h"
#include "results/exportar_grafico.h"
#include "results/indicadores.h"
#include "results/informe.h"
#include "results/navegador_raiz.h"
#include "results/origen_resultados.h"

#include <unistd.h>

namespace cereza {
namespace {

// Reads the whole file as raw bytes and returns an empty array if the file cannot be opened, so a
// missing file shows up as a content mismatch.
QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Como administrador, el navegador de los gráficos corre sin su aislamiento
// (si no, termina el programa entero) y se avisa una sola vez en castellano;
// lo que ya decidió quien arrancó el programa no se toca.
TEST(NavegadorRaiz, ComoAdministradorApagaElAislamientoYLoDiceUnaVez) {
    const char* variable = "QTWEBENGINE_DISABLE_SANDBOX";
    // Starting with the variable unset means nobody has decided yet; two calls under one stderr
    // capture then prove the message is printed only once.
    qunsetenv(variable);
    testing::internal::CaptureStderr();
    Preparar_Navegador_Como_Raiz();
    Preparar_Navegador_Como_Raiz();
    std::string dicho = testing::internal::GetCapturedStderr();
    // The outcome depends on the effective uid: as root the variable becomes "1" and the message
    // is printed, otherwise nothing is set and nothing is printed.
    if (geteuid() == 0) {
        EXPECT_EQ(qgetenv(variable), "1");
        EXPECT_EQ(dicho, "Cereza corre como administrador: los gráficos se dibujan sin el aislamiento del navegador.\n");
    } else {
        EXPECT_FALSE(qEnvironmentVariableIsSet(variable));
        EXPECT_EQ(dicho, "");
    }
    // A value the caller already chose, even "0", must stay untouched and print nothing, whatever
    // the uid.
    qputenv(variable, "0");
    testing::internal::CaptureStderr();
    Preparar_Navegador_Como_Raiz();
    dicho = testing::internal::GetCapturedStderr();
    EXPECT_EQ(qgetenv(variable), "0");
    EXPECT_EQ(dicho, "");
    // Unset again so later tests in this process do not inherit the value.
    qunsetenv(variable);
}

TEST(Indicadores, AniosDeRecuperoYMaximaExposicion) {
    struct Caso {
        std::vector<double> serie;
        int recupero, exposicion;
    } casos[] = {
        {{-1000, -1500, -1500, -200, 300, 900}, 4, 1},
        {{50, 10, -5}, 0, 2},
        {std::vector<double>(19, -10), -1, 0},
        {{-10, -20, 0, 0}, -1, 1},
    };
    // The expected values fit two rules. Recupero is the first index whose value is above zero, or
    // -1 if there is none, and zero does not count ({-10,-20,0,0} gives -1). Exposicion is the
    // first index of the lowest value, so ties keep the earliest index (19 equal values give 0).
    for (auto& c : casos) {
        const auto r = Anios_Serie(c.serie);
        EXPECT_EQ(r.recupero, c.recupero);
        EXPECT_EQ(r.maxima_exposicion, c.exposicion);
    }
    std::vector<double> tarde(20, -5);
    tarde[19] = 1;
    // With 20 values and only the last one positive, payback is year 19, the last year that is
    // read.
    EXPECT_EQ(Anios_Serie(tarde).recupero, 19);
    // Del flujo se miran los años 0 a 19: el 20 recupera (sin préstamos) y es
    // la mayor exposición (con préstamos), y ninguno de los dos cuenta.
    auto flujo = Crear_Libro("[cash flow]\nC14:V14 -5\nW14 10\nC23:V23 -5\nW23 -100\n");
    CajasIndicadores cajas;
    // Columns C to V are twenty columns, years 0 to 19, and W is year 20. Row 14 would pay back
    // only in W, so its box stays empty. Row 23's -100 sits in W, so the lowest value among the
    // equal -5s falls at the first year.
    Calcular_Recupero_Y_Exposicion(*flujo, cajas);
    EXPECT_EQ(cajas[6].toStdString(), "") << "recupero sin préstamos";
    EXPECT_EQ(cajas[9].toStdString(), "Año 0") << "exposición con préstamos";
}

TEST(Indicadores, DelCasoDeEjemploYDeUnModeloVacio) {
    auto libro = Modelo_Con_Ejemplo();
    CajasIndicadores cajas;
    Calcular_Indicadores(*libro, cajas);
    // Amounts and percentages use a dot for thousands and a comma for decimals.
    EXPECT_EQ(cajas[1], "$ 288.580,33");
    EXPECT_EQ(cajas[2], "16,53 %");
    EXPECT_EQ(cajas[3], "$ 222.978,24");
    EXPECT_EQ(cajas[4], "18,18 %");
    EXPECT_EQ(cajas[6], "Año 7");
    EXPECT_EQ(cajas[8], "Año 2");

    auto vacio = Crear_Modelo();
    // The same boxes are reused after the example case, so the empty checks below also prove that
    // stale values are overwritten.
    Calcular_Indicadores(*vacio, cajas);
    EXPECT_EQ(cajas[1], "$ 0,00") << "un error del modelo se muestra como 0";
    // Zero percent is written without a leading digit before the comma.
    EXPECT_EQ(cajas[2], ",00 %");
    EXPECT_EQ(cajas[6], "") << "sin año que califique, la caja queda vacía: nunca el año del caso anterior";
    EXPECT_EQ(cajas[8], "");
}

TEST(Graficos, TortaConErroresYConValores) {
    auto vacio = Crear_Modelo();
    const QString sin_datos = Datos_Grafico(*vacio, *Buscar_Grafico("inversiones0"));
    // Model errors go into the slice as text instead of dropping the slice; lines use four-space
    // indents and CRLF.
    EXPECT_EQ(sin_datos,
              "<pie>\r\n"
              "    <slice title=\"Inversiones en chacra\">#DIV/0!</slice>\r\n"
              "    <slice title=\"Inversiones en monte de cereza\">#DIV/0!</slice>\r\n"
              "    <slice title=\"Inversiones comerciales\">0</slice>\r\n"
              "    <slice title=\"Intangibles\">#DIV/0!</slice>\r\n"
              "</pie>\r\n");
    auto libro = Modelo_Con_Ejemplo();
    const QString c6 = Datos_Grafico(*libro, *Buscar_Grafico("costos6"));
    EXPECT_TRUE(c6.startsWith("<pie>\r\n    <slice title=\"Cajas de 5 kilos\">")) << c6.toStdString();
    const QString c5 = Datos_Grafico(*libro, *Buscar_Grafico("costos5"));
    EXPECT_TRUE(c5.contains("<slice title=\"Reposición anual de cajones \">")) << "el blanco final queda";
    // Slice counts are checked here per chart; the costos3 table below has the same eight rows.
    EXPECT_EQ(Datos_Grafico(*libro, *Buscar_Grafico("costos3")).count("<slice "), 8);
    EXPECT_EQ(Datos_Grafico(*libro, *Buscar_Grafico("costos4")).count("<slice "), 2);
}

TEST(Graficos, EvolucionConSusEjesYRedondeos) {
    auto libro = Crear_Modelo();
    Asignar_Celda(*libro, "Plantación!D9=0");  // cualquier celda; lo que importa es la forma
    const QString c0 = Datos_Grafico(*libro, *Buscar_Grafico("costos0"));
    EXPECT_TRUE(c0.startsWith("<chart>\r\n    <xaxis>\r\n        <value xid=\"0\">1</value>\r\n"));
    // The x axis lists years 1 to 20 under xid 0 to 19, and the graph values come after it.
    EXPECT_TRUE(c0.contains("        <value xid=\"19\">20</value>\r\n    </xaxis>\r\n    <graphs>\r\n        <graph gid=\"1\">\r\n"));
    EXPECT_EQ(c0.count("<graph gid="), 3);
    // Three graphs times twenty years gives 60 value lines at the twelve-space indent. The axis
    // values use eight spaces, so they are not counted.
    EXPECT_EQ(c0.count("            <value xid="), 60);
    EXPECT_TRUE(c0.endsWith("        </graph>\r\n    </graphs>\r\n</chart>\r\n"));
    const QString f0 = Datos_Grafico(*libro, *Buscar_Grafico("fondos0"));
    EXPECT_TRUE(f0.contains("    <series>\r\n        <value xid=\"0\">0</value>\r\n"));
    EXPECT_TRUE(f0.contains("        <value xid=\"20\">20</value>\r\n    </series>"));
    // The series runs from xid 0 to 20, which is 21 points, and 42 value lines fit two graphs of
    // 21 points.
    EXPECT_EQ(f0.count("            <value xid="), 42);
    // 0 se escribe 0 y 12,49 da 12 (el ingreso del año 1).
    const QString i0 = Datos_Grafico(*libro, *Buscar_Grafico("ingresos0"));
    EXPECT_TRUE(i0.contains("            <value xid=\"0\">0</value>"));
    // These inputs and C12 are set before the income chart is read again, so that year 1 carries
    // the 12,49 that must print as 12.
    for (const char* e : {"Entrada!C3=1", "Entrada!C6=1", "Entrada!C7=1", "Entrada!B136=1", "Entrada!C166=1"})
        Asignar_Celda(*libro, e);
    Asignar_Celda(*libro, "Entrada!C12=12,49");
    EXPECT_TRUE(Datos_Grafico(*libro, *Buscar_Grafico("ingresos0")).contains("<value xid=\"1\">12</value>"));
}

TEST(Graficos, EscribeLosTresArchivosEnUtf8ConCrLf) {
    QTemporaryDir dir;
    auto libro = Modelo_Con_Ejemplo();
    // Writes data.xml, settings.xml and resultado.html into the given folder and returns the title
    // and the total box contents.
    const auto e = Exportar_Grafico(*libro, *Buscar_Grafico("costos6"), "<settings/>", "<html>página</html>",
                                    dir.filePath("flash"));
    EXPECT_EQ(e.titulo, "Comercialización (año estabilizado)");
    EXPECT_TRUE(e.con_total);
    EXPECT_TRUE(e.total.startsWith("Costo Total:\r\n$ "));
    const QByteArray datos = Leer(dir.filePath("flash/data.xml"));
    // The files are UTF-8 without a byte-order mark, and each given text ends with an added CRLF.
    EXPECT_FALSE(datos.startsWith("\xEF\xBB\xBF")) << "sin BOM";
    EXPECT_TRUE(datos.contains("Comisi\xC3\xB3n empacadora")) << "la ó en dos bytes";
    EXPECT_EQ(Leer(dir.filePath("flash/settings.xml")), "<settings/>\r\n");
    EXPECT_EQ(Leer(dir.filePath("flash/resultado.html")), "<html>p\xC3\xA1gina</html>\r\n");

    auto vacio = Crear_Modelo();
    const auto t = Exportar_Grafico(*vacio, *Buscar_Grafico("inversiones0"), "s", "h", dir.filePath("flash"));
    // On the empty model the total still has its label and is formatted as zero.
    EXPECT_EQ(t.total, "Costo Total:\r\n$ 0,00");
    const auto c = Exportar_Grafico(*vacio, *Buscar_Grafico("fondos0"), "s", "h", dir.filePath("flash"));
    // This chart carries no total box at all.
    EXPECT_FALSE(c.con_total);
}

TEST(Graficos, AvisaLoQueNoPuedeHacer) {
    QTemporaryDir dir;
    auto libro = Crear_Modelo();
    // An empty page text is refused with ErrorGrafico before anything is written.
    EXPECT_THROW(Exportar_Grafico(*libro, *Buscar_Grafico("costos1"), "s", "", dir.path()), ErrorGrafico);
    QFile bloqueo(dir.filePath("archivo"));
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    // Una "carpeta" que es un archivo no se puede usar.
    EXPECT_THROW(Exportar_Grafico(*libro, *Buscar_Grafico("costos1"), "s", "h", dir.filePath("archivo")), ErrorGrafico);
    EXPECT_EQ(Buscar_Grafico("Costos1"), nullptr) << "los identificadores se comparan tal cual";
}

TEST(Tablas, RubrosYAnios) {
    auto libro = Modelo_Con_Ejemplo();
    const Grilla c3 = Armar_Tabla(*libro, *Buscar_Tabla("costos3"));
    EXPECT_EQ(c3.filas.size(), 8);
    EXPECT_EQ(c3.filas[0][0], "Atado ramas");
    EXPECT_EQ(c3.encabezados, QStringList({"Costo de labores y manejo", "Importe ($)"}));
    const Grilla c0 = Armar_Tabla(*libro, *Buscar_Tabla("costos0"));
    EXPECT_EQ(c0.filas.size(), 20);
    EXPECT_EQ(c0.filas[0][0], "1");
    EXPECT_EQ(c0.filas[19][0], "20");
    EXPECT_EQ(c0.filas[0].size(), 4);
    // The fourth column must match cell F9 of the operativos sheet read with the same number
    // format.
    EXPECT_EQ(c0.filas[0][3], QString::fromStdString(Leer_Celda(*libro, "F9", "operativos", false, false, "###,###,##0.00")));
    const Grilla i0 = Armar_Tabla(*libro, *Buscar_Tabla("ingresos0"));
    // The income table runs 21 rows from year 0, while the costs table runs 20 rows from year 1.
    EXPECT_EQ(i0.filas.size(), 21);
    EXPECT_EQ(i0.filas[0][0], "0");
    auto vacio = Crear_Modelo();
    const Grilla v = Armar_Tabla(*vacio, *Buscar_Tabla("inversiones0"));
    EXPECT_EQ(v.filas[0][1], "0,00") << "un error del modelo se muestra como 0,00";
    EXPECT_EQ(v.ancho, 5350);
}

// "Datos del caso" lleva solo lo que el caso usa: los datos del método de
// preplantación elegido (ninguno sin elegir) y, según la casilla, el costo de
// la hora contratada o las horas y el costo de la maquinaria propia.
TEST(Informe, LosDatosDelCasoSonLosQueUsaSegunSusElecciones) {
    // A metodo of -1 stands for no method chosen, and the report then shows "Sin elegir" with no
    // method inputs.
    struct Eleccion {
        int metodo;
        bool propia;
        std::vector<const char*> estan, faltan;
    } casos[] = {
        {0, false, {"Glifosato", "Costo de hora máquina ($ / ha)"}, {"Semilla vicia", "Horas maquinaria propia", "Costo maquinaria propia"}},
        {1, true, {"Semilla vicia", "Semilla avena", "Glifosato", "Horas maquinaria propia para labores", "Costo maquinaria propia"},
         {"Costo de hora máquina ($ / ha)"}},
        {-1, false, {"Costo de hora máquina ($ / ha)", "Sin elegir"}, {"Glifosato", "Semilla vicia", "Semilla avena"}},
    };
    auto libro = Modelo_Con_Ejemplo();
    for (const Eleccion& e : casos) {
        QTemporaryDir carpeta;
        PedidoInforme pedido;
        pedido.fecha = QDate(2026, 12, 14);
        pedido.caso = Caso{};
        pedido.caso->metodo = e.metodo;
        pedido.caso->maquinaria_propia = e.propia;
        pedido.riesgo.simulaciones = 100;
        const InformeArmado armado = Armar_Informe(*libro, pedido, {}, CEREZA_DIR_DATOS "/graficos", carpeta.path());
        const QString html = QString::fromUtf8(Leer(armado.pagina));
        // Searching from the heading on keeps matches elsewhere in the page from counting.
        const QString datos = html.mid(html.indexOf("<h2>Datos del caso"));
        ASSERT_FALSE(datos.isEmpty());
        for (const char* t : e.estan) EXPECT_TRUE(datos.contains(QString::fromUtf8(t))) << e.metodo << " " << t;
        for (const char* t : e.faltan) EXPECT_FALSE(datos.contains(QString::fromUtf8(t))) << e.metodo << " " << t;
    }
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

// Las hojas del informe del ejemplo: cada sección empieza una hoja (su título
// es lo primero de la hoja), salvo las dos de la primera, bajo la portada.
TEST(Informe, CadaSeccionEmpiezaUnaHoja) {
    auto libro = Modelo_Con_Ejemplo();
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    PedidoInforme pedido;
    pedido.fecha = QDate(2026, 12, 14);
    pedido.riesgo.simulaciones = 100;
    const InformeArmado armado = Armar_Informe(*libro, pedido, {}, CEREZA_DIR_DATOS "/graficos", carpeta.path());
    const QString html = QString::fromUtf8(Leer(armado.pagina));
    // Splitting on the sheet marker leaves the header first and then one piece per sheet.
    QStringList hojas = html.split(QStringLiteral("<section class=\"hoja\">"));
    hojas.removeFirst();  // la cabecera
    // The number of sheets the report claims must match the number of markers in the page.
    ASSERT_EQ(hojas.size(), armado.hojas);
    // Cada título de sección: en qué hoja está y si es lo primero de ella.
    std::vector<std::tuple<std::string, int, bool>> titulos;
    for (int i = 0; i < hojas.size(); ++i) {
        qsizetype desde = 0;
        // For each h2, this records its text, the sheet number counted from 1, and whether it sits
        // at offset 0, directly after the marker. Resuming at fin keeps the loop moving forward.
        while ((desde = hojas[i].indexOf(QStringLiteral("<h2>"), desde)) >= 0) {
            const qsizetype fin = hojas[i].indexOf(QStringLiteral("</h2>"), desde);
            titulos.emplace_back(hojas[i].mid(desde + 4, fin - desde - 4).toStdString(), i + 1, desde == 0);
            desde = fin;
        }
    }
    const std::vector<std::tuple<std::string, int, bool>> esperados = {
        {"Indicadores", 1, false},
        {"Punto de equilibrio", 1, false},
        {"Gráficos", 2, true},  // inversiones y costos; en la 3, los ingresos
        {"Flujo de fondos", 4, true},
        {"Sensibilidad", 5, true},  // las grillas; en la 6, el tornado
        {"Riesgo", 7, true},
        {"Datos del caso", 8, true},
        {"Datos del caso (continuación)", 9, true},
        {"Datos del caso (continuación)", 10, true},
    };
    EXPECT_EQ(titulos, esperados);
}

TEST(Resultados, ElOrigenDiceElCasoElMomentoYSiQuedoViejo) {
    const QDateTime momento(QDate(2026, 12, 14), QTime(4, 55));
    // The date prints as dd/MM/yyyy and the time as hh:mm; the second argument is placed inside
    // the outdated sentence.
    EXPECT_EQ(Texto_Origen({{"2", "Ejemplo"}, momento, false}, "vuelva a simular"),
              "Caso 2 «Ejemplo», calculado el 14/12/2026 a las 04:55.");
    EXPECT_EQ(Texto_Origen({{"", "Modelo 14 dic 2026"}, momento, true}, "vuelva a simular"),
              "Caso sin guardar «Modelo 14 dic 2026», calculado el 14/12/2026 a las 04:55. Desactualizado: el caso "
              "cambió después de este cálculo; vuelva a simular para verlo con los datos nuevos.");
    // An empty number reads as "sin guardar", and a name that is only blanks reads as "sin
    // nombre".
    EXPECT_EQ(Texto_Caso({"", " "}), "Caso sin guardar «sin nombre»");
}

TEST(Resultados, ConTasaCeroElVanEsLaSumaDeLosFlujos) {
    EXPECT_EQ(Nota_Tasa(0), "Tasa de descuento 0 %: el VAN es la suma simple de los flujos");
    // Only a rate of exactly zero gets the note; tiny and negative rates get none.
    for (double tasa : {0.1, 0.0001, -0.02}) EXPECT_EQ(Nota_Tasa(tasa), "") << tasa;
    auto libro = Crear_Modelo();
    CajasIndicadores cajas;
    EXPECT_EQ(Calcular_Indicadores(*libro, cajas).tasa, 0) << "un caso nuevo empieza con tasa 0";
}

// "Datos del caso" lleva, justo debajo de "Plantas / ha", las plantas que da
// el marco cuando se apartan más del 1 % de las escritas (como la ventana).
TEST(Informe, LaPistaDelMarcoVaDebajoDeLasPlantas) {
    // The count in the hint is written with a dot for thousands.
    const QString pista = QStringLiteral("<span class=\"rotulo\">Con este marco corresponden 2.667 plantas / ha</span>");
    // 2000 plants differ from the 2667 the spacing gives by more than 1 %, so the hint appears;
    // 2667 matches it, so the hint does not.
    for (const auto& [plantas, con_pista] : {std::pair{"2000", true}, std::pair{"2667", false}}) {
        SCOPED_TRACE(plantas);
        auto libro = Modelo_Con_Ejemplo();
        Asignar_Celda(*libro, std::string("Entrada!C6=") + plantas);
        QTemporaryDir carpeta;
        ASSERT_TRUE(carpeta.isValid());
        PedidoInforme pedido;
        pedido.riesgo.simulaciones = 100;
        const InformeArmado armado = Armar_Informe(*libro, pedido, {}, CEREZA_DIR_DATOS "/graficos", carpeta.path());
        const QString html = QString::fromUtf8(Leer(armado.pagina));
        const qsizetype fila = html.indexOf(QStringLiteral("<span class=\"rotulo\">Plantas / ha</span>"));
        ASSERT_GE(fila, 0);
        EXPECT_EQ(html.contains(pista), con_pista);
        if (con_pista) {
            // El renglón que sigue al de las plantas.
            const qsizetype siguiente = html.indexOf(QStringLiteral("<div class=\"renglon"), fila);
            // The hint must be the first span of the row that directly follows the plants row.
            EXPECT_EQ(html.indexOf(pista, fila), html.indexOf(QStringLiteral("<span"), siguiente));
        }
    }
}

}  // namespace
}  // namespace cereza
