// El navegador de los gráficos de verdad (sin pantalla): la página del
// resultado se carga y un vínculo que termina en "tabla" no navega, pide la tabla.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <sys/types.h>

#include "comun/esperas.h"
#include "nucleo/modelo/modelo.h"
#include "comun/modelo_ejemplo.h"
#include "escritorio/resultados/area_graficos.h"
#include "escritorio/resultados/imagen_grafico.h"
#include "escritorio/resultados/navegador_raiz.h"

namespace cereza {
namespace {

QString Leer_Texto(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Una carpeta flash/ con las piezas fijas de las páginas de los gráficos.
QString Preparar_Flash(const QTemporaryDir& dir) {
    const QString flash = dir.filePath("flash");
    QDir().mkpath(flash + "/vendor");
    QFile::copy(CEREZA_DIR_DATOS "/graficos/vendor/chart.umd.min.js", flash + "/vendor/chart.umd.min.js");
    QFile::copy(CEREZA_DIR_DATOS "/graficos/cereza-graficos.js", flash + "/cereza-graficos.js");
    return flash;
}

// La forma y la página de un gráfico, como las trae la base: las de data/.
std::optional<std::pair<QString, QString>> Grafico_De_Datos(const QString& id) {
    return std::make_pair(Leer_Texto(CEREZA_DIR_DATOS "/graficos/" + id + ".settings.xml"),
                          Leer_Texto(CEREZA_DIR_DATOS "/graficos/" + id + ".html"));
}

TEST(Navegador, MuestraElGraficoYLosVinculosTablaPidenLaVentana) {
    QTemporaryDir dir;
    const QString flash = Preparar_Flash(dir);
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
    // Mientras el navegador arranca y dibuja, el área lo dice.
    auto* dibujando = area.findChild<QLabel*>("dibujando");
    ASSERT_NE(dibujando, nullptr);
    EXPECT_TRUE(dibujando->isVisible());
    EXPECT_EQ(dibujando->text(), "Dibujando el gráfico…");
    QSignalSpy cargada(area.Navegador(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(cargada.wait(20000));
    EXPECT_TRUE(cargada.takeFirst().at(0).toBool());
    // Se va cuando la página dibujó (y puso el título de su gráfico); esta,
    // que no lo pone, poco después de cargada.
    ESPERAR_HASTA(!dibujando->isVisible(), 10000);
    EXPECT_EQ(area.Titulo()->text(), "Principales Costos Fijos (año Estabilizado)");
    EXPECT_TRUE(area.Recuadro_Total()->isVisible());
    EXPECT_TRUE(area.Rotulo_Total()->text().startsWith("Costo Total:\r\n$ "));

    QSignalSpy tabla(&area, &AreaGraficos::Pedir_Tabla);
    area.Navegador()->page()->runJavaScript("document.getElementById('t').click();");
    ASSERT_TRUE(tabla.wait(10000));
    QTest::qWait(200);
    EXPECT_TRUE(area.Navegador()->url().toString().endsWith("resultado.html")) << "la página no cambia";

    area.Navegador()->page()->runJavaScript("document.getElementById('o').click();");
    ESPERAR_HASTA(area.Navegador()->url().toString().endsWith("otra.Tabla"), 10000);
    EXPECT_EQ(tabla.count(), 1);

    area.Elegir_Resultado("fondos0");  // la base no trae su plantilla
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains("fondos0"));
}

// Si el proceso que dibuja se cae, el área lo dice en castellano y el
// programa sigue: el mismo gráfico se vuelve a pedir y se dibuja.
TEST(Navegador, SiElNavegadorSeCaeElAreaLoDiceYSigue) {
    QTemporaryDir dir;
    const QString flash = Preparar_Flash(dir);
    auto libro = Modelo_Con_Ejemplo();
    AreaGraficos area(*libro, Grafico_De_Datos, [](const QString&) {}, flash);
    area.resize(600, 400);
    area.show();
    area.Elegir_Resultado("costos1");
    ASSERT_NE(area.Navegador(), nullptr);
    QSignalSpy cargada(area.Navegador(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(cargada.wait(20000));
    auto* aviso = area.findChild<QLabel*>("dibujando");
    ASSERT_NE(aviso, nullptr);
    ESPERAR(!aviso->isVisible());

    QSignalSpy terminada(area.Navegador()->page(), &QWebEnginePage::renderProcessTerminated);
    const qint64 proceso = area.Navegador()->page()->renderProcessPid();
    ASSERT_GT(proceso, 0);
    ::kill(static_cast<pid_t>(proceso), SIGKILL);
    ASSERT_TRUE(terminada.wait(20000));
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_TRUE(aviso->text().startsWith("El navegador de los gráficos se detuvo")) << aviso->text().toStdString();

    area.Elegir_Resultado("costos1");
    ESPERAR_HASTA(!aviso->isVisible(), 20000);
    EXPECT_EQ(area.Titulo()->text(), "Principales Costos Fijos (año Estabilizado)");
}

// El botón derecho sobre un gráfico: la imagen es la del gráfico al doble de
// la pantalla; se guarda como PNG donde se pidió, se copia al portapapeles, y
// una carpeta que no existe se avisa sin dejar nada.
TEST(Navegador, LaImagenDelGraficoSeGuardaYSeCopiaAlDoble) {
    QTemporaryDir dir;
    const QString flash = Preparar_Flash(dir);
    auto libro = Modelo_Con_Ejemplo();
    AreaGraficos area(*libro, Grafico_De_Datos, [](const QString&) {}, flash);
    area.resize(600, 400);
    area.show();
    area.Elegir_Resultado("costos1");
    ASSERT_NE(area.Navegador(), nullptr);
    QWebEngineView* vista = area.Navegador();
    EXPECT_EQ(vista->contextMenuPolicy(), Qt::CustomContextMenu);
    QSignalSpy cargada(vista, &QWebEngineView::loadFinished);
    ASSERT_TRUE(cargada.wait(20000));
    ESPERAR_HASTA(vista->title() == "Principales Costos Fijos (año Estabilizado)", 10000);

    QImage imagen;
    bool llego = false;
    Pedir_Imagen_Grafico(vista, 2, [&](const QImage& i) {
        imagen = i;
        llego = true;
    });
    ESPERAR_HASTA(llego, 10000);
    ASSERT_FALSE(imagen.isNull());
    EXPECT_EQ(imagen.size(), vista->size() * 2);
    // No es una hoja en blanco: el lienzo y la leyenda tienen color.
    int pintados = 0;
    for (int y = 0; y < imagen.height(); y += 4)
        for (int x = 0; x < imagen.width(); x += 4)
            if (imagen.pixelColor(x, y) != QColor(Qt::white)) ++pintados;
    EXPECT_GT(pintados, imagen.width() * imagen.height() / 16 / 20);

    QStringList sugeridos, avisos;
    QStringList respuestas = {dir.filePath("no/existe/x.png"), dir.filePath("costos.png")};
    Definir_Dialogos_Imagen(
        [&](QWidget*, const QString& sugerido) -> std::optional<QString> {
            sugeridos << sugerido;
            return respuestas.takeFirst();
        },
        [&](QWidget*, const QString& texto) { avisos << texto; });
    Guardar_Imagen_Grafico(vista);
    ESPERAR_HASTA((avisos.size()) == (1), 10000);
    EXPECT_TRUE(avisos[0].contains("la carpeta no existe")) << avisos[0].toStdString();
    EXPECT_TRUE(sugeridos[0].endsWith("/Principales Costos Fijos (año Estabilizado).png")) << sugeridos[0].toStdString();
    Guardar_Imagen_Grafico(vista);
    ESPERAR_HASTA(QFile::exists(dir.filePath("costos.png")), 10000);
    EXPECT_EQ(QImage(dir.filePath("costos.png")).size(), vista->size() * 2);

    QApplication::clipboard()->clear();
    Copiar_Imagen_Grafico(vista);
    ESPERAR_HASTA(!QApplication::clipboard()->image().isNull(), 10000);
    EXPECT_EQ(QApplication::clipboard()->image().size(), vista->size() * 2);
    EXPECT_EQ(avisos.size(), 1);
    Definir_Dialogos_Imagen({}, {});
}

}  // namespace
}  // namespace cereza

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Como el programa: como root, el navegador sin su aislamiento.
    cereza::Preparar_Navegador_Como_Raiz();
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
