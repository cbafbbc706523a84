// Saca las capturas de pantalla del README sin pantalla (plataforma offscreen):
// la lista de casos, la ventana del caso, el "Acerca de" y la inspección.
// Uso: cereza-capturas CARPETA_DEL_PROGRAMA CARPETA_DE_SALIDA
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTableWidget>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>
#include <cstdio>

#include "nucleo/caso/marco.h"
#include "nucleo/modelo/modelo.h"
#include "escritorio/resultados/area_graficos.h"
#include "escritorio/resultados/ventana_analisis.h"
#include "escritorio/resultados/ventana_riesgo.h"
#include "escritorio/resultados/ventana_tablas.h"
#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/tira_comandos.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/sesion.h"
#include "escritorio/ventanas/ventana_libro_vivo.h"
#include "escritorio/ventanas/ventana_acerca.h"
#include "escritorio/ventanas/ventana_lista.h"
#include "escritorio/ventanas/ventana_caso.h"
#include "escritorio/ventanas/ventana_comparacion.h"
#include "base/casos.h"
#include "base/conexion.h"

using namespace cereza;

// Returns 2 when it is not given exactly two folders. It returns 1 if the case list does not load.
// After the event loop ends, it returns 0 only if the fallas counter stayed at zero.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Uso: cereza-capturas CARPETA_DEL_PROGRAMA CARPETA_DE_SALIDA\n");
        return 2;
    }
    // The platform is read when QApplication is built, so it must be set before the object on the
    // next lines exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("CerezaCapturas"));
    Aplicar_Estilo();
    Definir_Carpeta_Programa(QString::fromLocal8Bit(argv[1]));
    const QDir salida(QString::fromLocal8Bit(argv[2]));
    Dialogos::Modo_Prueba(true);

    Sesion sesion;
    VentanaLista& lista = sesion.Lista();
    if (!lista.Cargar()) return 1;
    // Dos alternativas del ejemplo, para la lista y la comparación.
    if (const Lectura ejemplo = Leer_Caso_Guardado(1); ejemplo.caso) {
        const struct {
            const char* nombre;
            const char* exportacion;
            const char* rendimiento;
        } alternativas[] = {{"Exportación a $ 8", "8", "6"}, {"Menos rendimiento, exportación a $ 7,50", "7,5", "5"}};
        for (const auto& a : alternativas) {
            Caso caso = *ejemplo.caso;
            caso.nombre = a.nombre;
            caso.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, a.exportacion);
            caso.Definir_Texto(kRendimientoMaximo.pagina, kRendimientoMaximo.indice, a.rendimiento);
            // The returned Guardado is not checked. A name rejected by Falla_Nombre_Caso, or a
            // database error, simply leaves that alternative out of the list and the comparison.
            Guardar_Caso(caso, ModoGuardado::Nuevo);
        }
        // The grid is refilled so the new cases appear in lista.png.
        lista.Llenar_Grilla();
    }
    lista.show();
    int fallas = 0;
    // A failed save does not stop the run. It only increments fallas, which decides the exit code
    // at the end.
    auto guardar = [&](QWidget* w, const char* nombre) {
        if (!w->grab().save(salida.filePath(QString::fromLatin1(nombre)))) ++fallas;
    };
    QTimer::singleShot(200, [&] {
        guardar(&lista, "lista.png");
        // The About window lives on this lambda's stack and is gone when the lambda returns.
        VentanaAcerca acerca(&lista);
        acerca.show();
        guardar(&acerca, "acerca.png");
        acerca.hide();
        // El caso de ejemplo, abierto como lo abre el usuario.
        lista.Elegir_Caso(QStringLiteral("1"));
        // The case is opened through the same command the user triggers. The 300 ms timer below
        // gives the case window time to appear before Ventana_Caso is asked for it.
        lista.Orden(QStringLiteral("op1"));
        QTimer::singleShot(300, [&] {
            VentanaCaso* ventana = sesion.Ventana_Caso();
            if (!ventana) {
                std::fprintf(stderr, "cereza-capturas: no se pudo abrir el caso 1\n");
                // This ends the event loop, so main returns without taking any more captures.
                app.exit(1);
                return;
            }
            guardar(ventana, "principal.png");
            // Tabs 0 to 7 are captured in turn. processEvents after each tab change paints the new
            // page before the grab.
            for (int p = 0; p < 8; ++p) {
                ventana->Solapas()->setCurrentIndex(p);
                QApplication::processEvents();
                guardar(ventana, qPrintable(QStringLiteral("pagina-%1.png").arg(p)));
            }
            ventana->Solapas()->setCurrentIndex(1);
            // This shows page 1 with its second investments sub-page, instead of the default one.
            ventana->Paginas_Caso().subpaginas_inversiones->setCurrentIndex(1);
            guardar(ventana, "pagina-1-otras.png");
            // Otro marco de plantación: la página dice cuántas plantas le corresponden.
            {
                Formulario& formulario = ventana->Formulario_Caso();
                Campo& surco = *formulario.Campo_En(kMetrosSurco);
                const std::string antes = surco.Texto();
                ventana->Solapas()->setCurrentIndex(0);
                // Applying the new value through Foco_Campo makes the page recompute. The original
                // text is then put back the same way, so the later captures show the example's own
                // figures.
                surco.Definir_Texto("4");
                formulario.Foco_Campo('L', surco);
                QApplication::processEvents();
                guardar(ventana, "pagina-0-marco.png");
                surco.Definir_Texto(antes);
                formulario.Foco_Campo('L', surco);
                ventana->Marcar_Guardado();
            }
            ventana->Solapas()->setCurrentIndex(7);
            guardar(ventana, "resultados.png");
            // Un gráfico: se espera a que la página termine de dibujarse.
            ventana->Tira_Resultados()->Elegir(QStringLiteral("fondos0"));
            QWebEngineView* vista = ventana->Area_Graficos()->Navegador();
            // One loop is reused for every wait. Each wait connects a quit trigger and blocks in
            // exec. The 15000 ms timer caps a page that never reports loadFinished.
            QEventLoop espera;
            QObject::connect(vista, &QWebEngineView::loadFinished, &espera, &QEventLoop::quit);
            QTimer::singleShot(15000, &espera, &QEventLoop::quit);
            espera.exec();
            // The second exec waits a fixed 1.5 s after the load so the chart's animation has
            // finished.
            QTimer::singleShot(1500, &espera, &QEventLoop::quit);  // la animación del gráfico
            espera.exec();
            guardar(ventana, "grafico.png");
            ventana->Tira_Resultados()->Elegir(QStringLiteral("costos1"));
            QObject::connect(vista, &QWebEngineView::loadFinished, &espera, &QEventLoop::quit);
            espera.exec();
            QTimer::singleShot(1500, &espera, &QEventLoop::quit);
            espera.exec();
            guardar(ventana, "grafico-torta.png");
            // La ventana agrandada: lo que sobra va al gráfico.
            ventana->resize(1240, 820);
            QTimer::singleShot(1500, &espera, &QEventLoop::quit);
            espera.exec();
            guardar(ventana, "grafico-grande.png");
            ventana->resize(ventana->minimumSize());
            QApplication::processEvents();
            VentanaTablas& tablas = sesion.Tablas();
            tablas.Abrir();
            guardar(&tablas, "tabla.png");
            tablas.hide();
            // El análisis: una captura por solapa; el tornado espera a su página.
            ventana->Tira_Resultados()->Elegir(QStringLiteral("analisis"));
            VentanaAnalisis& analisis = sesion.Ventana_Analisis();
            const char* solapas[] = {"analisis-indicadores.png", "analisis-equilibrio.png", "analisis-tabla.png"};
            // Tabs 0 to 2 need no wait. Tab 3 is the tornado, which waits for its page only when
            // Navegador returns a view. If it returns none, the tab is captured as it is.
            for (int s = 0; s < 3; ++s) {
                analisis.Solapas()->setCurrentIndex(s);
                QApplication::processEvents();
                guardar(&analisis, solapas[s]);
            }
            analisis.Solapas()->setCurrentIndex(3);
            if (QWebEngineView* tornado = analisis.Navegador()) {
                QObject::connect(tornado, &QWebEngineView::loadFinished, &espera, &QEventLoop::quit);
                QTimer::singleShot(15000, &espera, &QEventLoop::quit);
                espera.exec();
                QTimer::singleShot(1500, &espera, &QEventLoop::quit);
                espera.exec();
            }
            guardar(&analisis, "analisis-tornado.png");
            analisis.hide();
            // El riesgo: una corrida con la semilla 1 y sus gráficos.
            ventana->Tira_Resultados()->Elegir(QStringLiteral("riesgo"));
            VentanaRiesgo& riesgo = sesion.Ventana_Riesgo();
            riesgo.Simular();
            // The capture is taken only after Esperar returns, after the run started by Simular.
            riesgo.Esperar();
            guardar(&riesgo, "riesgo.png");
            // findChild returns the first QTabWidget it finds among the window's children. Index 1
            // of it is the tab with the charts.
            riesgo.findChild<QTabWidget*>()->setCurrentIndex(1);
            if (QWebEngineView* grafico = riesgo.Navegador()) {
                QObject::connect(grafico, &QWebEngineView::loadFinished, &espera, &QEventLoop::quit);
                QTimer::singleShot(15000, &espera, &QEventLoop::quit);
                espera.exec();
                QTimer::singleShot(1500, &espera, &QEventLoop::quit);
                espera.exec();
            }
            guardar(&riesgo, "riesgo-graficos.png");
            riesgo.hide();
            VentanaLibroVivo& inspeccion = sesion.Inspeccion();
            inspeccion.resize(1000, 600);
            inspeccion.show();
            guardar(&inspeccion, "modelo-vivo.png");
            inspeccion.hide();
            // La comparación de los tres casos, desde la lista.
            ventana->hide();
            lista.show();
            // Selecting every row compares all the listed cases: the example plus the alternatives
            // saved above.
            lista.Grilla_Casos()->selectAll();
            lista.Orden(QStringLiteral("comparar"));
            if (VentanaComparacion* comparacion = sesion.Comparacion_Abierta()) {
                // Each of the two charts is waited for in turn, each one capped at 15 s.
                for (QWebEngineView* vista : {comparacion->Grafico_Acumulado(), comparacion->Grafico_Van()}) {
                    QObject::connect(vista, &QWebEngineView::loadFinished, &espera, &QEventLoop::quit);
                    QTimer::singleShot(15000, &espera, &QEventLoop::quit);
                    espera.exec();
                }
                QTimer::singleShot(1500, &espera, &QEventLoop::quit);
                espera.exec();
                guardar(comparacion, "comparacion.png");
            } else {
                // A comparison window that does not open counts as a failed capture.
                ++fallas;
            }
            app.quit();
        });
    });
    app.exec();
    return fallas == 0 ? 0 : 1;
}
