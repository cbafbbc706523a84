// El navegador de los gráficos de verdad (sin pantalla): la página del
// resultado se carga y un vínculo que termina en "tabla" no navega, pide la tabla.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include "model/modelo.h"
#include "results/area_graficos.h"

namespace cereza {
namespace {

QString Leer_Texto(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Navegador, MuestraElGraficoYLosVinculosTablaPidenLaVentana) {
    QTemporaryDir dir;
    const QString flash = dir.filePath("flash");
    QDir().mkpath(flash + "/vendor");
    QFile::copy(CEREZA_DIR_DATOS "/graficos/vendor/chart.umd.min.js", flash + "/vendor/chart.umd.min.js");
    QFile::copy(CEREZA_DIR_DATOS "/graficos/cereza-graficos.js", flash + "/cereza-graficos.js");
    auto libro = Crear_Modelo();
    QStringList avisos;
    // Una página propia con dos vínculos: el de la tabla y uno que solo se le parece.
    const QString html = "<html><body><p id='p'>ok</p><a id='t' href='ver.tabla'>Ver tabla</a>"
                         "<a id='o' href='otra.Tabla'>otra</a></body></html>";
    AreaGraficos area(
        *libro,
        [&](const QString& id) -> std::optional<std::pair<QString, QString>> {
            if (id == "costos1") return std::make_pair(Leer_Texto(CEREZA_DIR_DATOS "/graficos/costos1.settings.xml"), html);
            return std::nullopt;
        },
        [&](const QString& t) { avisos << t; }, flash);
    area.resize(600, 400);
    area.show();

    area.Elegir_Resultado("Costos1");  // con mayúscula no es un resultado
    EXPECT_EQ(area.Resultado_Elegido(), "Costos1");
    EXPECT_EQ(area.Navegador(), nullptr);
    EXPECT_FALSE(QFile::exists(flash + "/data.xml"));

    area.Elegir_Resultado("costos1");
    ASSERT_NE(area.Navegador(), nullptr);
    QSignalSpy cargada(area.Navegador(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(cargada.wait(20000));
    EXPECT_TRUE(cargada.takeFirst().at(0).toBool());
    EXPECT_EQ(area.Titulo()->text(), "Principales Costos Fijos (año Estabilizado)");
    EXPECT_TRUE(area.Recuadro_Total()->isVisible());
    EXPECT_TRUE(area.Rotulo_Total()->text().startsWith("Costo Total:\r\n$ "));

    QSignalSpy tabla(&area, &AreaGraficos::Pedir_Tabla);
    area.Navegador()->page()->runJavaScript("document.getElementById('t').click();");
    ASSERT_TRUE(tabla.wait(10000));
    QTest::qWait(200);
    EXPECT_TRUE(area.Navegador()->url().toString().endsWith("resultado.html")) << "la página no cambia";

    area.Navegador()->page()->runJavaScript("document.getElementById('o').click();");
    QTRY_VERIFY_WITH_TIMEOUT(area.Navegador()->url().toString().endsWith("otra.Tabla"), 10000);
    EXPECT_EQ(tabla.count(), 1);

    area.Elegir_Resultado("fondos0");  // la base no trae su plantilla
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains("fondos0"));
}

}  // namespace
}  // namespace cereza

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Solo para las pruebas: como root el navegador no arranca con su caja de arena.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
