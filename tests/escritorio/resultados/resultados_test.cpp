/*
 * Tests for the results side that need no case window. They check that preparing the chart browser
 * as root sets an environment variable and says so once on stderr, and that a single chart exports
 * its data, settings and page files. They check that the report folder holds exactly the pages and
 * files the core builds, plus the chart pieces copied from the charts folder. They also check how
 * the origin of a result is worded. Each test writes into its own QTemporaryDir and reads files
 * back through Leer.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "comun/modelo_ejemplo.h"
#include "nucleo/modelo/modelo.h"
#include "escritorio/resultados/exportar_grafico.h"
#include "escritorio/resultados/informe.h"
#include "escritorio/resultados/navegador_raiz.h"
#include "escritorio/resultados/origen_resultados.h"

#include <unistd.h>

namespace cereza {
namespace {

// Returns the whole file, or an empty QByteArray if it cannot be opened, so a missing file fails
// as a content mismatch rather than an error.
QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Como administrador, el navegador de los gráficos corre sin su aislamiento
// (si no, termina el programa entero) y se avisa una sola vez en castellano;
// lo que ya decidió quien arrancó el programa no se toca.
TEST(NavegadorRaiz, ComoAdministradorApagaElAislamientoYLoDiceUnaVez) {
    // The variable is unset first so that what follows depends only on the effective uid, not on
    // how the tests were launched.
    const char* variable = "QTWEBENGINE_DISABLE_SANDBOX";
    qunsetenv(variable);
    testing::internal::CaptureStderr();
    // Called twice on purpose: the captured stderr must hold the notice only once.
    Preparar_Navegador_Como_Raiz();
    Preparar_Navegador_Como_Raiz();
    std::string dicho = testing::internal::GetCapturedStderr();
    // The expected outcome depends on whether the test process itself runs with effective uid 0.
    if (geteuid() == 0) {
        EXPECT_EQ(qgetenv(variable), "1");
        EXPECT_EQ(dicho, "Cereza corre como administrador: los gráficos se dibujan sin el aislamiento del navegador.\n");
    } else {
        EXPECT_FALSE(qEnvironmentVariableIsSet(variable));
        EXPECT_EQ(dicho, "");
    }
    // A value already set (here "0") must be kept as is, with nothing printed, even when running
    // as root.
    qputenv(variable, "0");
    testing::internal::CaptureStderr();
    Preparar_Navegador_Como_Raiz();
    dicho = testing::internal::GetCapturedStderr();
    EXPECT_EQ(qgetenv(variable), "0");
    EXPECT_EQ(dicho, "");
    // Leaves the environment without the variable so later tests start from the same state.
    qunsetenv(variable);
}

TEST(Graficos, EscribeLosTresArchivosEnUtf8ConCrLf) {
    QTemporaryDir dir;
    auto libro = Modelo_Con_Ejemplo();
    // The settings and page strings are written as given, with a CR LF appended, as the two file
    // checks below show.
    const auto e = Exportar_Grafico(*libro, *Buscar_Grafico("costos6"), "<settings/>", "<html>página</html>",
                                    dir.filePath("flash"));
    EXPECT_EQ(e.titulo, "Comercialización (año estabilizado)");
    EXPECT_TRUE(e.con_total);
    EXPECT_TRUE(e.total.startsWith("Costo Total:\r\n$ "));
    const QByteArray datos = Leer(dir.filePath("flash/data.xml"));
    // The three bytes EF BB BF would be a UTF-8 byte order mark; data.xml must not start with
    // them.
    EXPECT_FALSE(datos.startsWith("\xEF\xBB\xBF")) << "sin BOM";
    EXPECT_TRUE(datos.contains("Comisi\xC3\xB3n empacadora")) << "la ó en dos bytes";
    EXPECT_EQ(Leer(dir.filePath("flash/settings.xml")), "<settings/>\r\n");
    EXPECT_EQ(Leer(dir.filePath("flash/resultado.html")), "<html>p\xC3\xA1gina</html>\r\n");

    // An empty model still produces a total, formatted as "$ 0,00", while "fondos0" reports no
    // total at all.
    auto vacio = Crear_Modelo();
    const auto t = Exportar_Grafico(*vacio, *Buscar_Grafico("inversiones0"), "s", "h", dir.filePath("flash"));
    EXPECT_EQ(t.total, "Costo Total:\r\n$ 0,00");
    const auto c = Exportar_Grafico(*vacio, *Buscar_Grafico("fondos0"), "s", "h", dir.filePath("flash"));
    EXPECT_FALSE(c.con_total);
}

TEST(Graficos, AvisaLoQueNoPuedeHacer) {
    QTemporaryDir dir;
    auto libro = Crear_Modelo();
    // With an empty page string and the temporary folder itself as target, the export throws
    // ErrorGrafico.
    EXPECT_THROW(Exportar_Grafico(*libro, *Buscar_Grafico("costos1"), "s", "", dir.path()), ErrorGrafico);
    // Creates a plain file so the target path exists but is not a directory.
    QFile bloqueo(dir.filePath("archivo"));
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    // Una "carpeta" que es un archivo no se puede usar.
    EXPECT_THROW(Exportar_Grafico(*libro, *Buscar_Grafico("costos1"), "s", "h", dir.filePath("archivo")), ErrorGrafico);
    // Chart ids are matched exactly, so a change of case finds nothing and returns nullptr.
    EXPECT_EQ(Buscar_Grafico("Costos1"), nullptr) << "los identificadores se comparan tal cual";
}

// La carpeta del informe: la página y los archivos de los gráficos tal como
// los armó el núcleo, y las piezas de Chart.js y los ajustes del tornado y
// del riesgo copiados de la carpeta de los gráficos. Una carpeta que no existe
// o una de gráficos sin sus piezas se dice.
TEST(Informe, LaCarpetaLlevaLasPaginasYLasPiezasDeLosGraficos) {
    auto libro = Modelo_Con_Ejemplo();
    PedidoInforme pedido;
    pedido.nombre = "Ejemplo";
    pedido.fecha = Fecha_Informe(QDate(2026, 12, 14));
    pedido.riesgo = Opciones_Riesgo_Caso(*libro);
    // Only 100 risk simulations, so the report's risk section runs quickly.
    pedido.riesgo->simulaciones = 100;
    // The settings callback returns nothing for "costos0", so that chart gets no page in the
    // report (checked by the missing grafico-costos0.html below).
    const AjustesGrafico ajustes = [](const std::string& id) {
        return id == "costos0" ? std::nullopt : std::optional<std::string>("<grafico/>");
    };
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QDir graficos(CEREZA_DIR_DATOS "/graficos");
    // The folder is built and the pages are computed separately from the same inputs, so the
    // folder can be compared file by file against what the core produced.
    const InformeArmado armado = Armar_Informe(*libro, pedido, ajustes, graficos.path(), carpeta.path());
    const PaginasInforme paginas = Armar_Paginas_Informe(*libro, pedido, ajustes);
    EXPECT_EQ(armado.pagina, QDir(carpeta.path()).filePath("informe.html"));
    EXPECT_EQ(armado.hojas, paginas.hojas);
    EXPECT_EQ(Leer(armado.pagina).toStdString(), paginas.html);
    const QDir destino(carpeta.path());
    for (const ArchivoInforme& a : paginas.archivos) {
        const QByteArray escrito = Leer(destino.filePath(QString::fromStdString(a.nombre)));
        // A file with an empty copia_de is written from its text; any other file must be
        // byte-identical to the named source in the charts folder.
        if (a.copia_de.empty()) EXPECT_EQ(escrito.toStdString(), a.texto) << a.nombre;
        else EXPECT_EQ(escrito, Leer(graficos.filePath(QString::fromStdString(a.copia_de)))) << a.nombre;
    }
    for (const char* pieza : kPiezasGraficos) {
        const QByteArray copiada = Leer(destino.filePath(pieza));
        EXPECT_FALSE(copiada.isEmpty()) << pieza;
        EXPECT_EQ(copiada, Leer(graficos.filePath(pieza))) << pieza;
    }
    // Settings go into the report verbatim, unlike Exportar_Grafico, which appends CR LF.
    EXPECT_EQ(Leer(destino.filePath("fondos0.settings.xml")), "<grafico/>") << "sin CR LF agregado";
    EXPECT_FALSE(QFile::exists(destino.filePath("grafico-costos0.html")));

    // A destination that does not exist throws ErrorInforme, and its message names the full path.
    try {
        Armar_Informe(*libro, pedido, ajustes, graficos.path(), destino.filePath("no-existe"));
        ADD_FAILURE() << "una carpeta que no existe";
    } catch (const ErrorInforme& e) {
        EXPECT_EQ(e.mensaje(), "La carpeta del informe no existe: " + destino.filePath("no-existe").toStdString());
    }
    QTemporaryDir vacia, otra;
    try {
        Armar_Informe(*libro, pedido, ajustes, vacia.path(), otra.path());
        ADD_FAILURE() << "sin las piezas de los gráficos";
    } catch (const ErrorInforme& e) {
        EXPECT_EQ(e.mensaje(), "No se pudo copiar " + QDir(vacia.path()).filePath("vendor/chart.umd.min.js").toStdString() +
                                   " para los gráficos del informe.");
    }
}

TEST(Resultados, ElOrigenDiceElCasoElMomentoYSiQuedoViejo) {
    const QDateTime momento(QDate(2026, 12, 14), QTime(4, 55));
    // A saved case shows its number in the text, and the moment is formatted as dd/MM/yyyy and
    // hh:mm.
    EXPECT_EQ(Texto_Origen({{"2", "Ejemplo"}, momento, false}, "vuelva a simular"),
              "Caso 2 «Ejemplo», calculado el 14/12/2026 a las 04:55.");
    // An empty number reads "sin guardar". With the stale flag set, the Desactualizado sentence is
    // added, and the given phrase is inserted into it.
    EXPECT_EQ(Texto_Origen({{"", "Modelo 14 dic 2026"}, momento, true}, "vuelva a simular"),
              "Caso sin guardar «Modelo 14 dic 2026», calculado el 14/12/2026 a las 04:55. Desactualizado: el caso "
              "cambió después de este cálculo; vuelva a simular para verlo con los datos nuevos.");
    // A name made only of blanks is shown as «sin nombre».
    EXPECT_EQ(Texto_Caso({"", " "}), "Caso sin guardar «sin nombre»");
}

}  // namespace
}  // namespace cereza
