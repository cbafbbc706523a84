/*
 * Drives the case window, the session, the inspection form, the About box and the manual through
 * their public hooks. Dialogs are answered in advance through Dialogos, and the end of the program
 * is recorded in the fixture's terminado. Each test queues answers, then fires a command, key or
 * mouse event. It then drains the shown dialogs with Tomar_Mostrados to check their text, title,
 * icon, mask and buttons. The manual tests also read the built help folder directly, checking
 * links and search across every page.
 */
#include <QKeyEvent>
#include <QDir>
#include <QFileInfo>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QTabBar>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "comun/esperas.h"
#include "nucleo/modelo/modelo.h"
#include "escritorio/resultados/ventana_tablas.h"
#include "escritorio/ventanas/ventana_libro_vivo.h"
#include "escritorio/ventanas/sesion.h"
#include "escritorio/ventanas/ventana_acerca.h"
#include "escritorio/ventanas/ventana_lista.h"
#include "escritorio/ventanas/ventana_caso.h"
#include "escritorio/ventanas/tira_comandos.h"
#include "escritorio/ventanas/ventana_ayuda.h"
#include "base/sentencias.h"
#include "ventanas_temporales.h"

namespace cereza {
namespace {

// SetUp leaves a fresh case window open, and the order of steps matters. The base is connected
// before case 5 is inserted and the list loads. The name answer is queued before "op2" asks for
// it, and ventana is read from the session only after that command has run.
class MarcoDelCaso : public VentanasTemporales {
protected:
    void SetUp() override {
        VentanasTemporales::SetUp();
        Conectar_Base();
        Insertar_Caso(5, QStringLiteral("Cinco"), QStringLiteral("10"));
        sesion = std::make_unique<Sesion>();
        lista = &sesion->Lista();
        ASSERT_TRUE(lista->Cargar());
        lista->show();
        Dialogos::Responder_Texto(QStringLiteral("Caso nuevo"));
        lista->Orden("op2");
        // Drains the name prompt so each test starts with an empty record of shown dialogs; the
        // tests that expect exactly one dialog depend on this.
        Dialogos::Tomar_Mostrados();
        ventana = sesion->Ventana_Caso();
        ASSERT_NE(ventana, nullptr);
    }
    // Ctrl+P goes to the tab bar, so tests first choose the current tab: only index 7, Resultados,
    // leads to the password prompt.
    void Pulsar_Ctrl_P() { QTest::keyClick(ventana->Solapas()->tabBar(), Qt::Key_P, Qt::ControlModifier); }

    std::unique_ptr<Sesion> sesion;
    VentanaLista* lista = nullptr;
    VentanaCaso* ventana = nullptr;
};

TEST_F(MarcoDelCaso, TieneSuTituloSusSolapasYSuMenu) {
    EXPECT_EQ(ventana->windowTitle(),
              "Modelo de simulación económico para producción de cerezas bajo el Sistema de Conducción Vastel");
    QStringList titulos;
    for (int i = 0; i < ventana->Solapas()->count(); ++i) titulos << ventana->Solapas()->tabText(i);
    EXPECT_EQ(titulos, QStringList({"Datos", "Inversiones", "Cálculo costo riego", "Cálculo costo antiheladas",
                                    "Cálculo costo fertilización", "Costos operativos", "Costos finacieros",
                                    "Resultados"}));
    // Las ocho solapas entran sin flechas de desplazamiento.
    const QRect ultima = ventana->Solapas()->tabBar()->tabRect(7);
    // Tab 7 is the last of the eight, so its right edge within the widget width means no scroll
    // arrows were needed.
    EXPECT_LE(ultima.right(), ventana->Solapas()->width());
    EXPECT_EQ(ventana->Tira_Comandos()->Palabras(), QStringList({"guardar", "cerrar", "planilla", "informe", "manual", "min"}));
    // Los doce resultados, el análisis y el riesgo, que entran sin salirse de la página.
    const QStringList resultados = ventana->Tira_Resultados()->Palabras();
    // Indices 0 to 11 are the twelve results, so mid(12) takes exactly the last two words.
    EXPECT_EQ(resultados.size(), 14);
    EXPECT_EQ(resultados.mid(12), QStringList({"analisis", "riesgo"}));
    const QWidget* tira = ventana->Tira_Resultados();
    // Maps the strip's bottom-left corner into window coordinates; a y past the window height
    // would mean the strip is clipped.
    EXPECT_LE(tira->mapTo(ventana, QPoint(0, tira->height())).y(), ventana->height());
    auto* nombre = ventana->Tira_Comandos()->findChild<QLabel*>("variable_nombre");
    ASSERT_NE(nombre, nullptr);
    EXPECT_TRUE(nombre->text().contains("Caso nuevo"));
}

TEST_F(MarcoDelCaso, VolverAlListadoSegunLaRespuesta) {
    // Cancel keeps the case window and ends nothing. No records exit code 0 without showing the
    // list. Yes shows the list and hides the case window without ending.
    struct Caso {
        QMessageBox::StandardButton respuesta;
        bool lista_visible, caso_visible;
        int terminado;
    } casos[] = {
        {QMessageBox::Cancel, false, true, -1},
        {QMessageBox::No, false, true, 0},
        {QMessageBox::Yes, true, false, -1},
    };
    for (const auto& c : casos) {
        // Reset each round because only the No row sets it; a leftover 0 would make the following
        // Yes row fail its -1 check.
        terminado = -1;
        Dialogos::Responder(c.respuesta);
        ventana->Tira_Comandos()->Elegir("cerrar");
        const auto m = Dialogos::Tomar_Mostrados();
        // Each answer gets the same single question, so the dialog checks are identical across
        // rows.
        ASSERT_EQ(m.size(), 1);
        EXPECT_EQ(m[0].texto, "Desea volver al listado de casos.");
        EXPECT_EQ(m[0].titulo, "Modelos de simulación");
        EXPECT_EQ(m[0].icono, Icono::Pregunta);
        EXPECT_EQ(m[0].botones, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(lista->isVisible(), c.lista_visible);
        EXPECT_EQ(ventana->isVisible(), c.caso_visible);
        EXPECT_EQ(terminado, c.terminado);
    }
    // Con la lista activa otra vez, la ventana del caso se descarga.
    QApplication::processEvents();
    // The case window is released only after pending events run and the list is active again, so
    // the check waits on the condition rather than testing it once.
    QTest::qWait(50);
    lista->activateWindow();
    ESPERAR(sesion->Ventana_Caso() == nullptr);
}

TEST_F(MarcoDelCaso, LasPalabrasSinUsoNoHacenNadaYMinMinimiza) {
    // Words outside the command set, including the near miss "guardarx", must neither raise
    // dialogs nor hide the window.
    for (const char* palabra : {"help", "mail", "web", "move", "otra", "guardarx"})
        ventana->Orden("cualquiera", palabra);
    EXPECT_TRUE(Dialogos::Tomar_Mostrados().isEmpty());
    EXPECT_TRUE(ventana->isVisible());
    ventana->Orden("menu", "min");
    EXPECT_TRUE(ventana->isMinimized());
}

TEST_F(MarcoDelCaso, SeArrastraDesdeElFondo) {
    ventana->move(100, 100);
    const QPoint antes = ventana->pos();
    // Press at (700, 500), a background point, move to (730, 520) with the left button held, then
    // release; the window must shift by exactly (30, 20).
    QTest::mousePress(ventana, Qt::LeftButton, {}, QPoint(700, 500));
    // The move event carries LeftButton in its held buttons, so the window treats it as a drag in
    // progress.
    QMouseEvent mover(QEvent::MouseMove, QPointF(730, 520), ventana->mapToGlobal(QPointF(730, 520)), Qt::NoButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(ventana, &mover);
    QTest::mouseRelease(ventana, Qt::LeftButton, {}, QPoint(730, 520));
    EXPECT_EQ(ventana->pos(), antes + QPoint(30, 20));
}

TEST_F(MarcoDelCaso, CtrlPSoloEnResultadosYConLaClaveExacta) {
    // Index 2 is "Cálculo costo riego", outside Resultados.
    ventana->Solapas()->setCurrentIndex(2);
    Pulsar_Ctrl_P();
    EXPECT_TRUE(Dialogos::Tomar_Mostrados().isEmpty()) << "fuera de Resultados no pide nada";

    ventana->Solapas()->setCurrentIndex(7);
    // The uppercase answer is refused, yet the masked prompt is still shown; only the lowercase
    // form opens the form.
    Dialogos::Responder_Texto(QStringLiteral("POMU7391REX"));
    Pulsar_Ctrl_P();
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].texto, "Ingrese la contraseña");
    EXPECT_EQ(m[0].titulo, "Modelo de simulación");
    EXPECT_EQ(m[0].mascara, QChar('*'));
    EXPECT_FALSE(sesion->Inspeccion().isVisible()) << "la clave distingue mayúsculas";

    Dialogos::Responder_Texto(QStringLiteral("pomu7391rex"));
    Pulsar_Ctrl_P();
    Dialogos::Tomar_Mostrados();
    VentanaLibroVivo& f = sesion->Inspeccion();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), "Form1");
    // The inspection form shows 13 sheets of its book.
    EXPECT_EQ(f.Hojas()->count(), 13);
    // The button hides the form rather than closing it for good; the same instance keeps being
    // returned by Inspeccion().
    QTest::mouseClick(f.Boton_Ocultar(), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(MarcoDelCaso, LaClaveDeInspeccionSaleDeLaConfiguracion) {
    // The key stored under inspeccion/clave replaces the built-in one, so the default answer is
    // refused. This stays local to the test because the fixture clears QSettings in SetUp and
    // TearDown.
    QSettings().setValue("inspeccion/clave", "otra-clave");
    ventana->Solapas()->setCurrentIndex(7);
    Dialogos::Responder_Texto(QStringLiteral("pomu7391rex"));
    Pulsar_Ctrl_P();
    EXPECT_FALSE(sesion->Inspeccion().isVisible());
    Dialogos::Responder_Texto(QStringLiteral("otra-clave"));
    Pulsar_Ctrl_P();
    EXPECT_TRUE(sesion->Inspeccion().isVisible());
    sesion->Inspeccion().hide();
}

class SesionConLista : public ConLista {};

TEST_F(SesionConLista, InspeccionYTablasSonUnaCadaUnaYCuentanAbiertasSoloALaVista) {
    // Checks the contract shared by Inspeccion and Tablas. Repeated requests return the same
    // object, and the matching *_Abierta accessor returns it only while it is visible, and nullptr
    // otherwise.
    const auto probar = [](auto pedir, auto abierta, const char* que) {
        auto& ventana = pedir();
        EXPECT_EQ(&pedir(), &ventana) << que;
        EXPECT_EQ(abierta(), nullptr) << que;
        ventana.show();
        EXPECT_EQ(abierta(), &ventana) << que;
        ventana.hide();
        EXPECT_EQ(abierta(), nullptr) << que;
    };
    probar([&]() -> VentanaLibroVivo& { return sesion->Inspeccion(); }, [&] { return sesion->Inspeccion_Abierta(); },
           "inspección");
    probar([&]() -> VentanaTablas& { return sesion->Tablas(); }, [&] { return sesion->Tablas_Abierta(); }, "tablas");
}

// Una ventana de caso descartada espera su borrado con tareas pendientes (el
// refresco de resultados) que usan la sesión: no puede quedar viva sin ella.
TEST_F(SesionConLista, LaVentanaDelCasoDescartadaSeVaConSuSesion) {
    // QPointer becomes null when the window is deleted, which lets the test watch its lifetime
    // without owning it.
    QPointer<VentanaCaso> descartada = &Nuevo();
    sesion->Descartar_Ventana_Caso();
    EXPECT_EQ(sesion->Ventana_Caso(), nullptr);
    EXPECT_FALSE(descartada.isNull()) << "se borra al volver al ciclo de eventos";
    EXPECT_FALSE(descartada->isVisible());
    // lista points into the session, so it is cleared before the reset. Destroying the session
    // must delete the pending window at once, with no pass of the event loop.
    lista = nullptr;
    sesion.reset();
    EXPECT_TRUE(descartada.isNull());
}

// Builds the model directly, without a session or a base.
TEST(Inspeccion, MuestraElLibroVivoConFormatosYFormulas) {
    auto libro = Crear_Modelo();
    VentanaLibroVivo f(*libro);
    f.show();
    ModeloHoja* m = f.Modelo_Hoja();
    f.Hojas()->setCurrentIndex(7);  // c tractor
    EXPECT_EQ(m->data(m->index(2, 0), Qt::DisplayRole).toString(), "$/hora maquina y equip propio");
    EXPECT_EQ(m->Contenido(m->index(2, 1)), "=$E$8/B2");
    // The cell keeps its formula text through Contenido. Its displayed value is #DIV/0!, so the
    // divisor evaluates to zero in the fresh model.
    EXPECT_EQ(m->data(m->index(2, 1), Qt::DisplayRole).toString(), "#DIV/0!");
    std::string t = "3";
    libro->Seleccionar_Hoja(13);
    libro->Poner_Entrada(3, 3, "3");
    libro->Poner_Entrada(22, 3, "1,5");
    f.hide();
    // Rows 1 and 2 of the still-selected sheet now show values computed from the two new entries
    // on sheet 13.
    f.show();  // al volver a mostrarse, los valores del momento
    EXPECT_EQ(m->data(m->index(1, 1), Qt::DisplayRole).toString(), "45");
    EXPECT_EQ(m->data(m->index(2, 1), Qt::DisplayRole).toString(), "27") << "formato \"0\"";
}

TEST(AcercaDe, TextosYEscCierra) {
    VentanaAcerca acerca;
    EXPECT_EQ(acerca.windowTitle(), "Acerca de Modelo de simulación");
    EXPECT_EQ(acerca.Titulo()->text(),
              "Modelo de simulación económico para producción de cerezas bajo el sistema de conducción vastel.");
    EXPECT_EQ(acerca.Boton_Cita()->text(), "Para sitar este trabajo presione aqui");
    EXPECT_EQ(acerca.Boton_Informacion_Sistema()->text(), "&Info. del sistema...");
    EXPECT_EQ(acerca.Boton_Aceptar()->text(), "Aceptar");
    const QStringList lineas = VentanaAcerca::Cita().split("\r\n");
    ASSERT_EQ(lineas.size(), 8);
    EXPECT_TRUE(lineas[3].isEmpty());
    EXPECT_TRUE(lineas[4].startsWith("ISBN"));
    EXPECT_TRUE(lineas[5].isEmpty());
    // show() is repeated each round because the previous key has already hidden the box.
    for (int tecla : {Qt::Key_Escape, Qt::Key_Return}) {
        acerca.show();
        QTest::keyClick(&acerca, static_cast<Qt::Key>(tecla));
        EXPECT_FALSE(acerca.isVisible());
    }
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

TEST_F(MarcoDelCaso, ManualAbreElTemaInicial) {
    ventana->Tira_Comandos()->Elegir("manual");
    // The help window is created as a child of the case window, so findChild locates it.
    auto* ayuda = ventana->findChild<VentanaAyuda*>();
    ASSERT_NE(ayuda, nullptr);
    EXPECT_TRUE(ayuda->isVisible());
    EXPECT_TRUE(ayuda->Pagina_Actual().endsWith("help/index.html"));
    EXPECT_TRUE(ayuda->Navegador()->toPlainText().contains("Cereza"));
}

// Todos los vínculos del manual llevan a una página, un ancla o una imagen que existen.
TEST(Manual, TodosLosVinculosLlevanAAlgo) {
    const QDir dir(CEREZA_CARPETA_CONSTRUIDA "/help");
    const QStringList paginas = dir.entryList({"*.html"}, QDir::Files);
    ASSERT_GE(paginas.size(), 10);
    QHash<QString, QSet<QString>> anclas;
    QHash<QString, QString> textos;
    // Every id= or name= value on a page counts as an anchor target of that page.
    const QRegularExpression id(QStringLiteral(R"re((?:id|name)\s*=\s*"([^"]+)")re"));
    for (const QString& p : paginas) {
        QFile f(dir.filePath(p));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        textos[p] = QString::fromUtf8(f.readAll());
        for (auto m = id.globalMatch(textos[p]); m.hasNext();) anclas[p].insert(m.next().captured(1));
    }
    // Both href and src are checked, so images are covered as well as pages.
    const QRegularExpression vinculo(QStringLiteral(R"re((?:href|src)\s*=\s*"([^"]+)")re"));
    int vistos = 0;
    for (const QString& p : paginas) {
        for (auto m = vinculo.globalMatch(textos[p]); m.hasNext();) {
            const QString destino = m.next().captured(1);
            if (destino.startsWith("http:") || destino.startsWith("https:") || destino.startsWith("mailto:")) continue;
            // An empty part before '#' means the same page. "#top" in a.html checks a.html for
            // top, while "b.html#x" checks that b.html exists and has x.
            const QString archivo = destino.section('#', 0, 0).isEmpty() ? p : destino.section('#', 0, 0);
            const QString ancla = destino.section('#', 1);
            EXPECT_TRUE(QFileInfo::exists(dir.filePath(archivo))) << p.toStdString() << " → " << destino.toStdString();
            if (!ancla.isEmpty()) {
                EXPECT_TRUE(anclas[archivo].contains(ancla)) << p.toStdString() << " → " << destino.toStdString();
            }
            ++vistos;
        }
    }
    // Needing more than 50 local links guards against the pattern silently matching nothing.
    EXPECT_GT(vistos, 50);
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

TEST(Aspecto, LosBotonesDeLosCuadrosVanEnCastellano) {
    QMessageBox caja;
    caja.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The & accelerator markers are stripped before comparing the translated texts.
    EXPECT_EQ(caja.button(QMessageBox::Yes)->text().remove('&'), "Sí");
    EXPECT_EQ(caja.button(QMessageBox::Cancel)->text().remove('&'), "Cancelar");
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

TEST(Manual, LaBusquedaRecorreTodasLasPaginas) {
    VentanaAyuda ayuda;
    ASSERT_TRUE(ayuda.Abrir(CEREZA_CARPETA_CONSTRUIDA "/help"));
    ayuda.Buscar_En_Todo("años de gracia");
    const QString lista = ayuda.Navegador()->toPlainText();
    // The result list repeats the query between guillemets and names a page about financing; a
    // query found nowhere gives the "Ninguna página" message instead.
    EXPECT_TRUE(lista.contains("Búsqueda: «años de gracia»"));
    EXPECT_TRUE(lista.contains("financiamiento", Qt::CaseInsensitive)) << lista.toStdString();
    ayuda.Buscar_En_Todo("palabra que no está zzz");
    EXPECT_TRUE(ayuda.Navegador()->toPlainText().contains("Ninguna página del manual"));
}

}  // namespace
}  // namespace cereza
