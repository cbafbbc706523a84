// La ventana del caso con teclado, ratón y cuadros contestados por la prueba:
// guardar, guardar con otro número, cerrar con cambios, un caso nuevo después
// de otro, y los resultados que siguen al modelo. Se mira la base y el modelo.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QWindow>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWebEngineView>
#include <functional>
#include <unistd.h>
#include <QTableWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "comun/esperas.h"
#include "escritorio/paginas/caja_campo.h"
#include "comun/modelo_ejemplo.h"
#include "comun/pdf.h"
#include "nucleo/modelo/exportar_xlsx.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"
#include "escritorio/resultados/area_graficos.h"
#include "escritorio/resultados/imagen_grafico.h"
#include "escritorio/resultados/ventana_analisis.h"
#include "escritorio/resultados/ventana_riesgo.h"
#include "escritorio/resultados/ventana_tablas.h"
#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/archivo_guardado.h"
#include "escritorio/ventanas/ventana_libro_vivo.h"
#include "escritorio/ventanas/ventana_lista.h"
#include "escritorio/ventanas/medidas.h"
#include "escritorio/ventanas/textos.h"
#include "escritorio/ventanas/ventana_caso.h"
#include "escritorio/ventanas/tira_comandos.h"
#include "base/casos.h"
#include "base/ejemplo.h"
#include "base/sentencias.h"
#include "ventanas_temporales.h"

namespace cereza {
namespace {

class TrabajoEnElCaso : public ConLista {
protected:
    // Las ventanas a la vista (su clase; la de un cuadro de progreso, con su
    // texto), ordenadas y separadas por comas.
    static QString Ventanas_A_La_Vista() {
        QStringList vistas;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            const auto* progreso = qobject_cast<QProgressDialog*>(w);
            vistas << (progreso ? QStringLiteral("QProgressDialog: ") + progreso->labelText()
                                : QString::fromLatin1(w->metaObject()->className()));
        }
        vistas.sort();
        vistas.removeDuplicates();
        return vistas.join(", ");
    }
    // Todas las que estuvieron a la vista mientras corría `hacer`.
    static QString Ventanas_Durante(const std::function<void()>& hacer) {
        QStringList vistas;
        QTimer muestreo;
        muestreo.setInterval(5);
        QObject::connect(&muestreo, &QTimer::timeout, [&] { vistas << Ventanas_A_La_Vista().split(", "); });
        muestreo.start();
        hacer();
        vistas.sort();
        vistas.removeDuplicates();
        return vistas.join(", ");
    }
    // Escribe en el campo y lo deja con Intro, como el usuario.
    void Escribir(VentanaCaso& p, int pagina, int indice, const char* texto) {
        if (p.Solapas()->currentIndex() != pagina) p.Solapas()->setCurrentIndex(pagina);
        CajaCampo* caja = Caja(p, pagina, indice);
        QApplication::processEvents();
        QTest::mouseClick(caja, Qt::LeftButton);
        ESPERAR(caja->hasFocus());
        QApplication::processEvents();
        caja->selectAll();
        QTest::keyClicks(caja, texto);
        // Salir del campo: el foco va a la tira de arriba.
        p.Tira_Comandos()->setFocus();
        ESPERAR(!caja->hasFocus());
    }
    static QString Campo_Guardado(int caso, int tabla, int indice) { return Leer_Fila_Tab(tabla, caso)->textos[indice]; }
    static std::string Celda(const char* c) { return Texto_Celda_Nombrada(Modelo(), c); }
};

TEST_F(TrabajoEnElCaso, GuardarConOtroNumeroDejaLaVentanaEnElCasoNuevo) {
    VentanaCaso& p = Nuevo("Original");
    Escribir(p, 0, 0, "3");
    QTest::keyClick(&p, Qt::Key_S, Qt::ControlModifier);  // Ctrl+S guarda, como Ctrl+G
    Dialogos::Tomar_Mostrados();
    ASSERT_EQ(p.Numero_Caso(), "1");

    // Esc en la pregunta de sobrescribir: no pasa nada.
    Escribir(p, 0, 0, "4");
    Dialogos::Responder(QMessageBox::Cancel);
    p.Tira_Comandos()->Elegir("guardar");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].texto, "Desea sobrescribir el caso");
    EXPECT_EQ(Campo_Guardado(1, 0, 0), "3,00");

    // No y Cancelar en el nombre: nada se guarda y el nombre queda.
    Dialogos::Responder(QMessageBox::No);
    Dialogos::Responder_Texto(std::nullopt);
    p.Tira_Comandos()->Elegir("guardar");
    Dialogos::Tomar_Mostrados();
    EXPECT_EQ(p.Nombre(), "Original");
    EXPECT_EQ(Listar_Casos().size(), 1u);

    // No y un nombre con un carácter de control: el aviso dice cuál y dónde, y
    // la caja vuelve sin él; cancelarla no guarda nada.
    Dialogos::Responder(QMessageBox::No);
    Dialogos::Responder_Texto(QStringLiteral("Copia\x1b[2J"));
    Dialogos::Responder_Texto(std::nullopt);
    p.Tira_Comandos()->Elegir("guardar");
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 4);  // sobrescribir, el nombre, el aviso y el nombre otra vez
    EXPECT_EQ(m[2].texto, "El nombre «Copia\\x1b[2J» tiene un carácter de control (\\x1b, escape) en la posición 6; "
                          "un nombre de caso no puede tenerlos.");
    EXPECT_EQ(m[3].defecto, "Copia[2J");
    EXPECT_EQ(Listar_Casos().size(), 1u);

    // No y un nombre: la copia es ahora el caso de la ventana.
    Dialogos::Responder(QMessageBox::No);
    Dialogos::Responder_Texto(QStringLiteral("Copia"));
    QTest::keyClick(&p, Qt::Key_G, Qt::ControlModifier);
    Dialogos::Tomar_Mostrados();
    EXPECT_EQ(p.Numero_Caso(), "2");
    EXPECT_EQ(p.Nombre(), "Copia");
    EXPECT_FALSE(p.Modificado());

    // El siguiente "Sí" sobrescribe la copia; el original sigue como estaba.
    Escribir(p, 0, 0, "5");
    Dialogos::Responder(QMessageBox::Yes);
    p.Tira_Comandos()->Elegir("guardar");
    Dialogos::Tomar_Mostrados();
    EXPECT_EQ(Campo_Guardado(1, 0, 0), "3,00");
    EXPECT_EQ(Leer_Caso(1)->nombre, "Original");
    EXPECT_EQ(Campo_Guardado(2, 0, 0), "5,00");
    EXPECT_EQ(Leer_Caso(2)->nombre, "Copia");
}

// Cada pregunta de la ventana del caso conserva su texto y sus respuestas,
// pero cada botón dice lo que hace; el nombre de una copia entra entero.
TEST_F(TrabajoEnElCaso, LasPreguntasDicenEnCadaBotonLoQueHace) {
    VentanaCaso& p = Abrir_Ejemplo();
    Escribir(p, 0, 0, "4");
    using B = QMessageBox;
    struct Caso {
        const char* orden;
        QString texto;
        QMap<B::StandardButton, QString> rotulos;
    } casos[] = {
        {"cerrar", "Desea volver al listado de casos.",
         {{B::Yes, "Volver al listado"}, {B::No, "Salir del programa"}, {B::Cancel, "Cancelar"}}},
        {"guardar", "Desea sobrescribir el caso",
         {{B::Yes, "Sobrescribir"}, {B::No, "Guardar como copia"}, {B::Cancel, "Cancelar"}}},
    };
    for (const Caso& c : casos) {
        Dialogos::Responder(B::Cancel);
        p.Tira_Comandos()->Elegir(c.orden);
        const auto m = Dialogos::Tomar_Mostrados();
        ASSERT_EQ(m.size(), 1) << c.orden;
        EXPECT_EQ(m[0].texto, c.texto);
        EXPECT_EQ(m[0].rotulos, c.rotulos) << c.orden;
        EXPECT_TRUE(p.isVisible());
    }
    // "Volver al listado" con cambios: la pregunta por ellos.
    Dialogos::Responder(B::Yes);
    Dialogos::Responder(B::Cancel);
    p.Tira_Comandos()->Elegir("cerrar");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[1].texto, "¿Guardar los cambios del caso «Ejemplo»?");
    const QMap<B::StandardButton, QString> cambios = {{B::Save, "Guardar"}, {B::Discard, "No guardar"}, {B::Cancel, "Cancelar"}};
    EXPECT_EQ(m[1].rotulos, cambios);
    // "Guardar como copia": la caja del nombre deja ver "Copia de «…»" con 60 letras.
    Dialogos::Responder(B::No);
    Dialogos::Responder_Texto(std::nullopt);
    p.Tira_Comandos()->Elegir("guardar");
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[1].es_entrada);
    EXPECT_GE(m[1].caracteres, QString("Copia de «%1»").arg(QString(60, 'x')).size());
}

// La caja de un nombre de verdad (sin el modo de prueba): "Copia de «…»" con
// un nombre de 60 caracteres entra sin correrse.
TEST_F(VentanasTemporales, LaCajaDelNombreMuestraUnaCopiaConNombreLargo) {
    Dialogos::Modo_Prueba(false);
    const QString largo = QString("Copia de «%1»").arg(QString("Monte de cerezas Vastel de la chacra norte, plantado en 2026"));
    ASSERT_EQ(largo.size(), 71);
    int cabe = -1, hace_falta = 0;
    QTimer::singleShot(0, [&] {
        auto* caja = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(caja, nullptr);
        auto* linea = caja->findChild<QLineEdit*>();
        ASSERT_NE(linea, nullptr);
        caja->show();
        QApplication::processEvents();
        // Lo que se ve del texto: el ancho de la caja menos sus márgenes.
        cabe = linea->contentsRect().width() - linea->textMargins().left() - linea->textMargins().right();
        hace_falta = linea->fontMetrics().horizontalAdvance(largo);
        caja->reject();
    });
    EXPECT_EQ(Dialogos::Pedir_Texto(nullptr, "Modelo de simulación Cereza", "Ingrese el nombre de la copia", largo,
                                    kCaracteresNombre),
              std::nullopt);
    EXPECT_GE(cabe, hace_falta);
}

// El cuadro de archivos de Qt en castellano con cualquier idioma del sistema:
// el tipo de una carpeta ("Carpeta", no "Folder") y las fechas.
TEST_F(VentanasTemporales, ElCuadroDeArchivosHablaCastellano) {
    Dialogos::Modo_Prueba(false);
    QDir().mkpath(Ruta("datos/cosecha"));
    QString tipo, fecha, esperada;
    QTimer::singleShot(0, [&] {
        auto* caja = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(caja, nullptr);
        auto* arbol = caja->findChild<QTreeView*>();
        ASSERT_NE(arbol, nullptr);
        // Los archivos se leen en otro hilo: se espera a que aparezca la carpeta.
        for (int i = 0; i < 200 && tipo.isEmpty(); ++i) {
            QTest::qWait(20);
            const QAbstractItemModel* m = arbol->model();
            for (int f = 0; f < m->rowCount(arbol->rootIndex()); ++f) {
                if (m->index(f, 0, arbol->rootIndex()).data().toString() != "cosecha") continue;
                tipo = m->index(f, 2, arbol->rootIndex()).data().toString();
                fecha = m->index(f, 3, arbol->rootIndex()).data().toString();
            }
        }
        esperada = Idioma_Programa().toString(QFileInfo(Ruta("datos/cosecha")).lastModified(), QLocale::ShortFormat);
        caja->reject();
    });
    EXPECT_EQ(Dialogos::Pedir_Archivo_Guardar(nullptr, "Exportar planilla", Ruta("datos/Ejemplo.xlsx"), "Planilla (*.xlsx)"),
              std::nullopt);
    EXPECT_EQ(tipo, "Carpeta");
    EXPECT_EQ(fecha, esperada);
}

TEST_F(TrabajoEnElCaso, GuardarConLoQueSeEstaEscribiendo) {
    VentanaCaso& p = Nuevo("A medio escribir");
    CajaCampo* caja = Caja(p, 0, 0);
    QTest::mouseClick(caja, Qt::LeftButton);
    ESPERAR(caja->hasFocus());
    QApplication::processEvents();
    caja->selectAll();
    QTest::keyClicks(caja, "7");
    QTest::keyClick(&p, Qt::Key_G, Qt::ControlModifier);  // sin dejar el campo
    Dialogos::Tomar_Mostrados();
    EXPECT_EQ(Campo_Guardado(1, 0, 0), "7,00");
    EXPECT_EQ(Celda("Entrada!C3"), "7");
}

TEST_F(TrabajoEnElCaso, CerrarConCambiosPreguntaYCancelarLaDeja) {
    VentanaCaso& p = Nuevo("Chacra");
    EXPECT_FALSE(p.Modificado());
    // Sin cambios, volver al listado no pregunta por ellos.
    Dialogos::Responder(QMessageBox::Cancel);
    p.Tira_Comandos()->Elegir("cerrar");
    EXPECT_EQ(Dialogos::Tomar_Mostrados().size(), 1);

    Escribir(p, 0, 0, "2");
    EXPECT_TRUE(p.Modificado());
    // El botón de cierre de la barra de título (o Alt+F4).
    Dialogos::Responder(QMessageBox::Cancel);
    p.close();
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].texto, "¿Guardar los cambios del caso «Chacra»?");
    EXPECT_EQ(m[0].botones, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    EXPECT_TRUE(p.isVisible()) << "Cancelar deja la ventana como estaba";
    EXPECT_EQ(p.Formulario_Caso().Campo_En(0, 0)->Texto(), "2,00");

    // "Volver al listado" y No (terminar): también pregunta; Cancelar no termina.
    Dialogos::Responder(QMessageBox::No);
    Dialogos::Responder(QMessageBox::Cancel);
    p.Tira_Comandos()->Elegir("cerrar");
    EXPECT_EQ(Dialogos::Tomar_Mostrados().size(), 2);
    EXPECT_EQ(terminado, -1);
    EXPECT_TRUE(p.isVisible());

    // Guardar: se guarda y la ventana vuelve a la lista.
    Dialogos::Responder(QMessageBox::Save);
    p.close();
    Dialogos::Tomar_Mostrados();
    EXPECT_EQ(Campo_Guardado(1, 0, 0), "2,00");
    EXPECT_TRUE(lista->isVisible()) << "cerrar la ventana del caso vuelve a la lista";
    EXPECT_EQ(lista->Grilla_Casos()->rowCount(), 1);
}

TEST_F(TrabajoEnElCaso, DescartarNoGuardaYVuelveALaLista) {
    VentanaCaso& p = Nuevo("Descartable");
    Escribir(p, 0, 0, "2");
    Dialogos::Responder(QMessageBox::Discard);
    p.close();
    Dialogos::Tomar_Mostrados();
    EXPECT_TRUE(Listar_Casos().empty());
    EXPECT_TRUE(lista->isVisible());
}

TEST_F(TrabajoEnElCaso, UnCasoNuevoMuestraSusResultadosYNoLosDelAnterior) {
    VentanaCaso* ejemplo = &Abrir_Ejemplo();
    ejemplo->Solapas()->setCurrentIndex(7);
    ASSERT_EQ(ejemplo->Paginas_Caso().salidas[1]->text(), "$ 288.580,33");
    QStringList del_ejemplo;  // la ventana se descarta al volver a la lista
    for (int i = 1; i <= 9; ++i) del_ejemplo << ejemplo->Paginas_Caso().salidas[i]->text();
    Dialogos::Responder(QMessageBox::Yes);
    ejemplo->Tira_Comandos()->Elegir("cerrar");
    Dialogos::Tomar_Mostrados();

    VentanaCaso& p = Nuevo("Vacío");
    EXPECT_EQ(Celda("Entrada!C3"), "0") << "nada del caso anterior queda en el modelo";
    EXPECT_EQ(Celda("Entrada!C77"), "0,2") << "el modelo tiene lo que muestran los campos";
    p.Solapas()->setCurrentIndex(7);
    for (int i = 1; i <= 9; ++i) EXPECT_NE(p.Paginas_Caso().salidas[i]->text(), del_ejemplo[i - 1]) << i;
}

TEST_F(TrabajoEnElCaso, LaVentanaDelCasoApareceDondeEstabaLaLista) {
    lista->move(300, 200);
    VentanaCaso& p = Nuevo("Centrado");
    EXPECT_LE((p.frameGeometry().center() - QPoint(300, 200) - lista->rect().center()).manhattanLength(), 4);
}

// Abrir y cerrar un caso muchas veces no corre las ventanas: la del caso
// vuelve donde el usuario dejó la anterior, la lista donde estaba, y las de
// estudios y la de tablas donde se las dejó.
TEST_F(TrabajoEnElCaso, AbrirYCerrarMuchasVecesNoCorreLasVentanas) {
    const QPoint en_lista = lista->pos();
    VentanaCaso* p = &Abrir_Ejemplo();
    const auto cerrar = [&] {
        Dialogos::Responder(QMessageBox::Yes);
        p->Tira_Comandos()->Elegir("cerrar");
        Dialogos::Tomar_Mostrados();
        EXPECT_TRUE(lista->isVisible());
    };
    const auto abrir = [&] {
        lista->Orden("op1");
        p = &Activa(sesion->Ventana_Caso());
    };
    // La primera, centrada sobre la lista (salvo el marco, que no se conoce antes de mostrarla).
    EXPECT_LE((p->geometry().center() - lista->geometry().center()).manhattanLength(), 8);
    const QPoint caso = p->pos();
    cerrar();
    EXPECT_EQ(lista->pos(), en_lista);
    for (int i = 0; i < 12; ++i) {
        abrir();
        EXPECT_EQ(p->pos(), caso) << "vuelta " << i;
        cerrar();
        EXPECT_EQ(lista->pos(), en_lista) << "vuelta " << i;
    }
    // Donde el usuario deja la ventana del caso, ahí vuelve la próxima.
    abrir();
    p->move(150, 120);
    cerrar();
    EXPECT_EQ(lista->pos(), en_lista);
    abrir();
    EXPECT_EQ(p->pos(), QPoint(150, 120));

    // La de estudios y la de tablas: donde se las dejó.
    p->Solapas()->setCurrentIndex(7);
    ASSERT_TRUE(p->Tira_Resultados()->Elegir(QStringLiteral("analisis")));
    VentanaAnalisis* analisis = sesion->Analisis_Abierta();
    ASSERT_NE(analisis, nullptr);
    analisis->move(30, 40);
    analisis->hide();
    p->Area_Graficos()->Elegir_Resultado("fondos0");
    VentanaTablas& tablas = sesion->Tablas();
    tablas.Abrir(p);
    tablas.move(60, 70);
    tablas.Boton_Cerrar()->click();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(p->Tira_Resultados()->Elegir(QStringLiteral("analisis")));
        EXPECT_EQ(analisis->pos(), QPoint(30, 40));
        analisis->hide();
        tablas.Abrir(p);
        EXPECT_EQ(tablas.pos(), QPoint(60, 70));
        tablas.Boton_Cerrar()->click();
    }
}

// La ventana de tablas es una herramienta de la ventana del caso (queda
// delante de ella) y muestra el flujo de fondos entero, sin barras, en una
// pantalla de 1000 px.
TEST_F(TrabajoEnElCaso, LaTablaQuedaDelanteDelCasoYMuestraElFlujoEntero) {
    VentanaCaso& p = Abrir_Ejemplo();
    p.Solapas()->setCurrentIndex(7);
    p.Area_Graficos()->Elegir_Resultado("fondos0");
    VentanaTablas& tablas = sesion->Tablas();
    tablas.Abrir(&p);
    QApplication::processEvents();
    EXPECT_EQ(tablas.parentWidget(), &p);
    EXPECT_EQ(tablas.windowType(), Qt::Tool);
    ASSERT_EQ(tablas.Tabla()->rowCount(), 22);
    EXPECT_EQ(tablas.Tabla()->verticalScrollBar()->maximum(), 0) << "las 21 filas sin desplazarse";
    EXPECT_LE(tablas.frameGeometry().bottom(), 1000);
    EXPECT_GE(tablas.frameGeometry().top(), 0);

    // Al volver a la lista se va con su caso; el caso siguiente la vuelve a tener delante.
    Dialogos::Responder(QMessageBox::Yes);
    p.Tira_Comandos()->Elegir("cerrar");
    Dialogos::Tomar_Mostrados();
    EXPECT_FALSE(tablas.isVisible());
    lista->activateWindow();
    ESPERAR(sesion->Ventana_Caso() == nullptr);
    EXPECT_EQ(tablas.parentWidget(), nullptr) << "no se borra con la ventana del caso";
    lista->Orden("op1");
    VentanaCaso& otra = Activa(sesion->Ventana_Caso());
    otra.Solapas()->setCurrentIndex(7);
    otra.Area_Graficos()->Elegir_Resultado("fondos0");
    tablas.Abrir(&otra);
    EXPECT_EQ(tablas.parentWidget(), &otra);
    EXPECT_TRUE(tablas.isVisible());
}

TEST_F(TrabajoEnElCaso, GraficoTablaEInspeccionSiguenAlModelo) {
    VentanaCaso& p = Abrir_Ejemplo();
    p.Solapas()->setCurrentIndex(7);
    p.Area_Graficos()->Elegir_Resultado("costos0");
    const QString datos = QDir(Carpeta_Flash()).filePath("data.xml");
    auto leer = [&] {
        QFile f(datos);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    const QByteArray antes = leer();
    VentanaTablas& tabla = sesion->Tablas();
    tabla.Abrir(&p);
    const QString celda_antes = tabla.Tabla()->item(1, 1)->text();
    VentanaLibroVivo& inspeccion = sesion->Inspeccion();
    inspeccion.show();
    inspeccion.Hojas()->setCurrentIndex(12);  // Entrada
    ModeloHoja* hoja = inspeccion.Modelo_Hoja();
    const QModelIndex superficie = hoja->index(2, 2);  // C3
    ASSERT_EQ(hoja->data(superficie, Qt::DisplayRole).toString(), "3");

    // Una entrada en otra página y vuelta a Resultados.
    QApplication::processEvents();  // las otras ventanas terminan de activarse
    Activa(&p);
    Escribir(p, 0, 0, "6");
    QApplication::processEvents();
    ASSERT_EQ(Celda("Entrada!C3"), "6");
    EXPECT_EQ(hoja->data(superficie, Qt::DisplayRole).toString(), "6") << "la inspección muestra el modelo vivo";
    EXPECT_NE(tabla.Tabla()->item(1, 1)->text(), celda_antes) << "la tabla abierta se rearma";
    p.Solapas()->setCurrentIndex(7);
    QApplication::processEvents();
    EXPECT_NE(leer(), antes) << "el gráfico a la vista se vuelve a exportar";

    // Esc cierra la ventana de tablas.
    tabla.activateWindow();
    QTest::keyClick(&tabla, Qt::Key_Escape);
    EXPECT_FALSE(tabla.isVisible());
    inspeccion.hide();
}

// El análisis se abre desde el menú de resultados, sigue al caso cuando cambia
// un campo, rechaza una opción sin sentido dejando la anterior y no toca el
// modelo que se ve.
TEST_F(TrabajoEnElCaso, ElAnalisisSigueAlCaso) {
    VentanaCaso& p = Abrir_Ejemplo();
    p.Solapas()->setCurrentIndex(7);
    ASSERT_TRUE(p.Tira_Resultados()->Elegir(QStringLiteral("analisis")));
    VentanaAnalisis* analisis = sesion->Analisis_Abierta();
    ASSERT_NE(analisis, nullptr);
    EXPECT_EQ(analisis->Tabla_Cifras()->item(2, 0)->text(), "$ 222.978,24");
    EXPECT_EQ(analisis->Tabla_Equilibrios()->item(0, 1)->text(), "$ 5,73 / kg");
    QTableWidget* grilla = analisis->Tabla_Sensibilidad();
    ASSERT_EQ(grilla->rowCount(), 7);
    EXPECT_EQ(grilla->item(3, 3)->text(), p.Paginas_Caso().salidas[3]->text()) << "la celda del caso";
    EXPECT_EQ(p.Paginas_Caso().salidas[10]->text(), "-$ 325.887,53");
    EXPECT_EQ(p.Paginas_Caso().salidas[12]->text(), "$ 26.190,94");

    // Un campo del caso cambia: el análisis se rehace con el modelo nuevo.
    QApplication::processEvents();
    Activa(&p);
    Escribir(p, 0, 6, "8");  // exportación
    QApplication::processEvents();
    p.Solapas()->setCurrentIndex(7);
    QApplication::processEvents();
    EXPECT_EQ(grilla->item(3, 3)->text(), p.Paginas_Caso().salidas[3]->text());
    EXPECT_NE(grilla->item(3, 3)->text(), "$ 222.978,24");

    // Un paso de 0 no se toma: aviso y el valor anterior en el campo.
    const std::string van_vivo = Celda("cash flow!C18");
    QLineEdit* paso = analisis->Campo_Opcion(OpcionAnalisis::Paso_Precio);
    paso->setText("0");
    emit paso->editingFinished();
    EXPECT_EQ(paso->text(), "10");
    EXPECT_EQ(analisis->Aviso()->text(), "El paso tiene que ser mayor que 0 %.");
    paso->setText("5");
    emit paso->editingFinished();
    EXPECT_EQ(grilla->columnCount(), 13);
    EXPECT_TRUE(analisis->Aviso()->text().isEmpty());
    EXPECT_EQ(Celda("cash flow!C18"), van_vivo) << "el modelo a la vista no cambia";

    // Esc la cierra.
    QTest::keyClick(analisis, Qt::Key_Escape);
    EXPECT_EQ(sesion->Analisis_Abierta(), nullptr);
}

// La hoja de cada planilla, leída con unzip.
QByteArray Hoja_Planilla(const QString& ruta, int hoja) {
    QProcess unzip;
    unzip.start("unzip", {"-p", ruta, QStringLiteral("xl/worksheets/sheet%1.xml").arg(hoja)});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

// "Exportar planilla…" escribe lo mismo que cereza-modelo --xlsx con el mismo
// caso; a una carpeta que no existe avisa y no deja nada.
TEST_F(TrabajoEnElCaso, ExportarPlanillaEsLaDelModeloSinVentanas) {
    VentanaCaso& p = Abrir_Ejemplo();
    Dialogos::Responder_Texto(Ruta("no/existe/Ejemplo.xlsx"));
    p.Tira_Comandos()->Elegir("planilla");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].defecto.endsWith("/Ejemplo.xlsx")) << m[0].defecto.toStdString();
    EXPECT_TRUE(m[1].texto.contains("la carpeta no existe")) << m[1].texto.toStdString();
    EXPECT_FALSE(QFile::exists(Ruta("no/existe/Ejemplo.xlsx")));

    Dialogos::Responder_Texto(Ruta("Ejemplo.xlsx"));
    p.Tira_Comandos()->Elegir("planilla");
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2) << "sin avisos de error";
    EXPECT_EQ(m[1].texto, "La planilla quedó en " + QDir::toNativeSeparators(Ruta("Ejemplo.xlsx")) + ".");
    const auto sin_ventanas = Modelo_Con_Ejemplo();
    Exportar_Xlsx(*sin_ventanas, Ruta("sin-ventanas.xlsx").toStdString());
    for (int hoja = 1; hoja <= 13; ++hoja) {
        const QByteArray de_la_ventana = Hoja_Planilla(Ruta("Ejemplo.xlsx"), hoja);
        ASSERT_FALSE(de_la_ventana.isEmpty()) << "hoja " << hoja;
        EXPECT_EQ(de_la_ventana, Hoja_Planilla(Ruta("sin-ventanas.xlsx"), hoja)) << "hoja " << hoja;
    }
    EXPECT_EQ(QDir(carpeta.path()).entryList({".*.xlsx*"}, QDir::Files | QDir::Hidden), QStringList())
        << "no quedan temporales";
}

// "Informe…": el PDF lleva el nombre y la TIR que muestra la página
// "Resultados" y el pie en cada hoja; no se abre solo: dice dónde quedó. Un
// destino imposible avisa antes de armar nada. Mientras se hace, lo único
// nuevo a la vista es el cuadro "Preparando el informe…" (ningún navegador).
TEST_F(TrabajoEnElCaso, ElInformeLlevaLoQueMuestraLaVentana) {
    VentanaCaso& p = Abrir_Ejemplo();
    Dialogos::Responder_Texto(Ruta("no/existe/Ejemplo.pdf"));
    p.Tira_Comandos()->Elegir("informe");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].defecto.endsWith("/Ejemplo.pdf")) << m[0].defecto.toStdString();
    EXPECT_TRUE(m[1].texto.contains("la carpeta no existe")) << m[1].texto.toStdString();

    p.Solapas()->setCurrentIndex(kPaginaResultados);
    const QString tir = p.Paginas_Caso().salidas[2]->text();
    ASSERT_FALSE(tir.isEmpty());
    Dialogos::Responder_Texto(Ruta("Ejemplo.pdf"));
    const QString antes = Ventanas_A_La_Vista();
    EXPECT_EQ(Ventanas_Durante([&] { p.Tira_Comandos()->Elegir("informe"); }),
              "QProgressDialog: Preparando el informe…, " + antes);
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[1].texto, "El informe quedó en " + QDir::toNativeSeparators(Ruta("Ejemplo.pdf")) + ".");
    EXPECT_EQ(m[1].botones, kBotonAbrir | kBotonAbrirCarpeta | QMessageBox::Close);
    const PdfLeido leido = Leer_Pdf(Ruta("Ejemplo.pdf"));
    ASSERT_GT(leido.hojas, 1);
    const QString todo = Sin_Columnas(leido.textos.join(' '));
    EXPECT_TRUE(todo.contains("Ejemplo")) << todo.toStdString();
    EXPECT_TRUE(todo.contains("Tasa Interna de Retorno " + tir)) << todo.toStdString();
    for (int i = 0; i < leido.textos.size(); ++i)
        EXPECT_TRUE(Sin_Columnas(leido.textos[i]).contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(leido.hojas)));
    EXPECT_EQ(QDir(carpeta.path()).entryList({"*.pdf*"}, QDir::Files | QDir::Hidden), QStringList({"Ejemplo.pdf"}));
}

// "Cancelar" en "Preparando el informe…": ningún archivo, ni el PDF ni los
// temporales, y ningún aviso.
TEST_F(TrabajoEnElCaso, CancelarElInformeNoDejaNada) {
    VentanaCaso& p = Abrir_Ejemplo();
    const QString temporales = Ruta("temporales");
    QDir().mkpath(temporales);
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporales.toUtf8());
    bool cancelado = false;
    QTimer cancelar;
    cancelar.setInterval(5);
    QObject::connect(&cancelar, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progreso = qobject_cast<QProgressDialog*>(w); progreso && progreso->isVisible() && !cancelado) {
                // Como el usuario: el botón "Cancelar".
                for (QPushButton* boton : progreso->findChildren<QPushButton*>())
                    if (boton->text() == "Cancelar") {
                        cancelado = true;
                        boton->click();
                    }
            }
    });
    cancelar.start();
    Dialogos::Responder_Texto(Ruta("Cancelado.pdf"));
    p.Tira_Comandos()->Elegir("informe");
    cancelar.stop();
    if (tmpdir.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", tmpdir);
    EXPECT_TRUE(cancelado);
    EXPECT_EQ(Dialogos::Tomar_Mostrados().size(), 1) << "solo el cuadro de guardar";
    EXPECT_FALSE(QFile::exists(Ruta("Cancelado.pdf")));
    EXPECT_EQ(QDir(temporales).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Lo guardado (planilla, tabla, imagen de un gráfico) se dice con "Abrir" y
// "Abrir carpeta"; si el escritorio no puede abrirlo, se avisa.
TEST_F(TrabajoEnElCaso, LoGuardadoSeAbreOSeMuestraSuCarpeta) {
    VentanaCaso& p = Abrir_Ejemplo();
    const QString planilla = Ruta("Ejemplo.xlsx");
    Dialogos::Responder_Texto(planilla);
    Dialogos::Responder(kBotonAbrir);
    p.Tira_Comandos()->Elegir("planilla");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[1].texto, "La planilla quedó en " + QDir::toNativeSeparators(planilla) + ".");
    EXPECT_EQ(m[2].titulo, "Abrir");
    EXPECT_EQ(m[2].texto, planilla);
    EXPECT_TRUE(m[3].texto.startsWith("No se pudo abrir " + QDir::toNativeSeparators(planilla))) << m[3].texto.toStdString();

    Dialogos::Responder_Texto(planilla);
    Dialogos::Responder(kBotonAbrirCarpeta);
    p.Tira_Comandos()->Elegir("planilla");
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 4);
    EXPECT_EQ(m[2].texto, QFileInfo(planilla).absolutePath()) << "la carpeta";
    EXPECT_TRUE(m[3].texto.startsWith("No se pudo abrir la carpeta")) << m[3].texto.toStdString();

    p.Solapas()->setCurrentIndex(kPaginaResultados);
    p.Area_Graficos()->Elegir_Resultado("fondos0");
    VentanaTablas& tabla = sesion->Tablas();
    tabla.Abrir(&p);
    Dialogos::Responder_Texto(Ruta("tabla.csv"));
    tabla.Exportar();
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[1].texto, "La tabla quedó en " + QDir::toNativeSeparators(Ruta("tabla.csv")) + ".");
    tabla.hide();
}

// Ningún cuadro de guardar acepta la base de casos abierta, llegue a ella
// como llegue: lo dice nombrando las dos, vuelve a preguntar y la base queda
// como estaba.
TEST_F(TrabajoEnElCaso, NadaSeGuardaSobreLaBaseAbierta) {
    VentanaCaso& p = Abrir_Ejemplo();
    const QString base = Ruta("db/data.db");
    QFile::link(base, Ruta("enlace.xlsx"));
    ASSERT_EQ(::link(QFile::encodeName(base).constData(), QFile::encodeName(Ruta("duro.pdf")).constData()), 0);
    const auto bytes = [&] {
        QFile f(base);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QByteArray antes = bytes();
    p.Solapas()->setCurrentIndex(kPaginaResultados);
    p.Area_Graficos()->Elegir_Resultado("fondos0");
    VentanaTablas& tabla = sesion->Tablas();
    tabla.Abrir(&p);
    struct Guardado {
        const char* que;
        QString ruta;
        std::function<void()> pedir;
    };
    const Guardado guardados[] = {
        {"planilla", base, [&] { p.Tira_Comandos()->Elegir("planilla"); }},
        {"planilla por un enlace", Ruta("enlace.xlsx"), [&] { p.Tira_Comandos()->Elegir("planilla"); }},
        {"informe por un enlace duro", Ruta("duro.pdf"), [&] { p.Tira_Comandos()->Elegir("informe"); }},
        {"diario de la base", base + "-journal", [&] { p.Tira_Comandos()->Elegir("informe"); }},
        {"tabla", Ruta("db/../db/data.db"), [&] { tabla.Exportar(); }},
    };
    for (const Guardado& g : guardados) {
        SCOPED_TRACE(g.que);
        Dialogos::Responder_Texto(g.ruta);
        Dialogos::Responder_Texto(std::nullopt);  // la segunda vez, cancela
        g.pedir();
        const auto m = Dialogos::Tomar_Mostrados();
        ASSERT_EQ(m.size(), 3);
        EXPECT_EQ(m[1].icono, Icono::Critico);
        EXPECT_EQ(m[1].texto, "No se puede guardar en «" + QDir::toNativeSeparators(g.ruta) +
                                  "»: es la base de casos abierta («" + QDir::toNativeSeparators(base) +
                                  "»). Elija otro nombre.");
        EXPECT_TRUE(m[2].es_entrada) << "vuelve a preguntar";
        EXPECT_EQ(bytes(), antes);
        EXPECT_FALSE(QFile::exists(base + "-journal"));
    }
    tabla.hide();
    EXPECT_EQ(Listar_Casos().size(), 1u) << "la base sigue entera";
}

// Con el navegador de verdad (la página dibujada): fuera de las pruebas con
// sanitizadores, que abortan dentro de la biblioteca del navegador al soltarla.
TEST_F(TrabajoEnElCaso, LaImagenDelGraficoDiceDondeQuedoConNavegador) {
    VentanaCaso& p = Abrir_Ejemplo();
    p.Solapas()->setCurrentIndex(kPaginaResultados);
    p.Area_Graficos()->Elegir_Resultado("fondos0");
    QWebEngineView* vista = p.Area_Graficos()->Navegador();
    ASSERT_NE(vista, nullptr);
    ESPERAR_HASTA(vista->title() == "Evolución del flujo de fondos", 20000);
    Dialogos::Responder_Texto(Ruta("grafico.png"));
    Guardar_Imagen_Grafico(vista);
    ESPERAR_HASTA(QFile::exists(Ruta("grafico.png")), 10000);
    const auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[1].texto, "La imagen quedó en " + QDir::toNativeSeparators(Ruta("grafico.png")) + ".");
    EXPECT_EQ(m[1].botones, kBotonAbrir | kBotonAbrirCarpeta | QMessageBox::Close);
}

// Agrandada, la ventana del caso centra las páginas de datos (sin cambiar su
// disposición) y le da todo lo que sobra al gráfico de los resultados; no se
// achica por debajo de su tamaño de siempre.
TEST_F(TrabajoEnElCaso, AgrandadaCentraLosDatosYLeDaLugarAlGrafico) {
    VentanaCaso& p = Abrir_Ejemplo();
    const QSize base = p.size();
    EXPECT_EQ(p.minimumSize(), base);
    p.Solapas()->setCurrentIndex(kPaginaResultados);
    QApplication::processEvents();
    QWidget* lugar = p.findChild<QWidget*>("lugar_grafico");
    ASSERT_NE(lugar, nullptr);
    const QSize grafico_base = lugar->size();

    p.resize(base + QSize(400, 300));
    p.Solapas()->setCurrentIndex(0);
    QApplication::processEvents();
    QWidget* marco = p.findChild<QWidget*>("marco_pagina_0");
    ASSERT_NE(marco, nullptr);
    EXPECT_EQ(marco->size(), kTamanoContenidoPagina);
    const QWidget* pagina = p.Solapas()->widget(0);
    const QPoint en_pagina = marco->mapTo(pagina, QPoint(0, 0));
    EXPECT_NEAR(en_pagina.x(), (pagina->width() - marco->width()) / 2, 1) << "centrada a lo ancho";
    EXPECT_GT(en_pagina.y(), 150) << "y a lo alto";
    EXPECT_EQ(p.Recuadro_Ayuda()->geometry().topLeft() - QPoint(200, 150),
              Rect_Twips(8460, 6240, 2895, 1335).topLeft()) << "la ayuda sigue a la página";

    p.Solapas()->setCurrentIndex(kPaginaResultados);
    QApplication::processEvents();
    EXPECT_EQ(lugar->size(), grafico_base + QSize(400, 300)) << "todo lo que sobra va al gráfico";
}

// Un caso guardado que no cumple las reglas entre campos (de una base vieja):
// al abrirlo, el aviso nombra el campo y aparece sobre la ventana del caso; el
// campo toma el máximo restante, y el caso queda con cambios: cerrar pregunta,
// y lo guardado no cambia hasta que se guarde.
TEST_F(TrabajoEnElCaso, UnCasoGuardadoFueraDeLasReglasSeCorrigeAlAbrirYQuedaConCambios) {
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Viejo");
    Lectura viejo = Leer_Caso_Guardado(1);
    ASSERT_TRUE(viejo.caso);
    viejo.caso->Definir_Texto(5, 36, "90");
    viejo.caso->Definir_Texto(5, 37, "50");
    viejo.caso->Definir_Texto(5, 38, "10");
    ASSERT_TRUE(cereza::Guardar_Caso(*viejo.caso, ModoGuardado::Sobrescribir, viejo.version).Ok());
    Dialogos::Tomar_Mostrados();
    lista->Llenar_Grilla();
    lista->Orden("op1");
    VentanaCaso& p = Activa(sesion->Ventana_Caso());
    ASSERT_TRUE(QTest::qWaitFor([] { return Dialogos::Cuantos_Mostrados() >= 2; }));
    const auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].texto.startsWith("Costos operativos, «Exportación»: El porcentaje no puede superar el 100%"))
        << m[0].texto.toStdString();
    EXPECT_TRUE(m[0].texto.contains("Máximo restante es 10%")) << m[0].texto.toStdString();
    EXPECT_TRUE(m[1].texto.startsWith("Costos operativos, «Industria»")) << m[1].texto.toStdString();
    for (const auto& aviso : m) EXPECT_TRUE(aviso.sobre_dueno_visible) << "sobre la ventana del caso";
    EXPECT_EQ(Caja(p, 5, 37)->text(), "10 %");
    EXPECT_EQ(Celda("Entrada!C167"), "0,1");
    EXPECT_EQ(Celda("Entrada!C168"), "0");
    EXPECT_TRUE(p.Modificado());
    Dialogos::Responder(QMessageBox::Discard);  // no guardar
    EXPECT_TRUE(p.close());
    const auto pregunta = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(pregunta.size(), 1) << "cerrar pregunta";
    EXPECT_EQ(Leer_Caso_Guardado(1).caso->Texto(5, 37), "50") << "lo guardado sigue igual";
}

// Cada caja de entrada lleva su unidad a la derecha, en la misma fila, y la
// unidad entra en su página sin quedar debajo del recuadro de la ayuda.
TEST_F(TrabajoEnElCaso, CadaCajaMuestraSuUnidadYEntraEnLaPagina) {
    VentanaCaso& p = Abrir_Ejemplo();
    QTabWidget* internas = p.Paginas_Caso().subpaginas_inversiones;
    for (const DefCampo& def : Catalogo()) {
        p.Solapas()->setCurrentIndex(def.pagina);
        if (def.pagina == 1) internas->setCurrentIndex(Subpagina(def));
        QApplication::processEvents();
        const std::string nombre = Titulo_Completo(def) + " (" + std::to_string(def.pagina) + ", " +
                                   std::to_string(def.indice) + ")";
        CajaCampo* caja = Caja(p, def.pagina, def.indice);
        auto* unidad = p.findChild<QLabel*>(QStringLiteral("unidad_%1_%2").arg(def.pagina).arg(def.indice));
        ASSERT_NE(unidad, nullptr) << nombre;
        EXPECT_EQ(unidad->text().toStdString(), def.unidad) << nombre;
        EXPECT_TRUE(unidad->isVisible()) << nombre;
        // En la ventana: el texto de la unidad, no el lugar que le deja su columna.
        const QRect texto(unidad->mapTo(&p, QPoint(0, 0)),
                          QSize(unidad->fontMetrics().horizontalAdvance(unidad->text()), unidad->height()));
        const QRect de_caja(caja->mapTo(&p, QPoint(0, 0)), caja->size());
        EXPECT_GE(texto.left(), de_caja.right()) << nombre << ": a la derecha de la caja";
        EXPECT_LE(texto.left() - de_caja.right(), 12) << nombre << ": pegada a la caja";
        EXPECT_TRUE(texto.top() < de_caja.bottom() && de_caja.top() < texto.bottom()) << nombre << ": en su fila";
        QWidget* pagina = p.Solapas()->widget(def.pagina);
        const QRect de_pagina(pagina->mapTo(&p, QPoint(0, 0)), pagina->size());
        EXPECT_TRUE(de_pagina.contains(texto)) << nombre << ": dentro de la página";
        if (def.pagina != kPaginaResultados) {
            ASSERT_TRUE(p.Recuadro_Ayuda()->isVisible());
            EXPECT_FALSE(p.Recuadro_Ayuda()->geometry().intersects(texto)) << nombre << ": bajo la ayuda";
            EXPECT_FALSE(p.Recuadro_Ayuda()->geometry().intersects(de_caja)) << nombre << ": caja bajo la ayuda";
        }
    }
}

// Guardar encima de un caso que otra persona guardó o borró después de abrirlo:
// se pregunta antes de pisar lo suyo, y uno borrado se ofrece como caso nuevo.
TEST_F(TrabajoEnElCaso, GuardarEncimaDeLoQueOtroCambioOBorroPregunta) {
    VentanaCaso& p = Abrir_Ejemplo();
    // Otro programa guarda el mismo caso con otro nombre.
    Lectura suya = Leer_Caso_Guardado(1);
    ASSERT_TRUE(suya.caso);
    suya.caso->nombre = "De otra persona";
    ASSERT_TRUE(cereza::Guardar_Caso(*suya.caso, ModoGuardado::Sobrescribir, suya.version).Ok());

    Dialogos::Responder(QMessageBox::Yes);  // sobrescribir
    Dialogos::Responder(QMessageBox::No);   // pero no encima de lo del otro
    EXPECT_FALSE(p.Guardar_Caso());
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[1].texto.startsWith("Otra persona guardó el caso 1 después de que usted lo abrió.")) << m[1].texto.toStdString();
    EXPECT_EQ(m[1].predeterminado, QMessageBox::No);
    EXPECT_EQ(m[1].rotulos.value(QMessageBox::Yes), "Reemplazar");
    EXPECT_EQ(m[1].rotulos.value(QMessageBox::No), "No guardar");
    EXPECT_EQ(Leer_Caso_Guardado(1).caso->nombre, "De otra persona");

    Dialogos::Responder(QMessageBox::Yes);
    Dialogos::Responder(QMessageBox::Yes);
    EXPECT_TRUE(p.Guardar_Caso());
    Dialogos::Tomar_Mostrados();
    EXPECT_EQ(Leer_Caso_Guardado(1).caso->nombre, "Ejemplo");
    // Ahora la ventana tiene la última versión: guardar de nuevo no pregunta por otros.
    Dialogos::Responder(QMessageBox::Yes);
    EXPECT_TRUE(p.Guardar_Caso());
    EXPECT_EQ(Dialogos::Tomar_Mostrados().size(), 2) << "sobrescribir y el aviso de guardado";

    Borrar_Caso(1);
    Dialogos::Responder(QMessageBox::Yes);  // sobrescribir
    Dialogos::Responder(QMessageBox::Yes);  // guardarlo como nuevo
    EXPECT_TRUE(p.Guardar_Caso());
    m = Dialogos::Tomar_Mostrados();
    ASSERT_GE(m.size(), 2);
    EXPECT_TRUE(m[1].texto.startsWith("El caso 1 ya no existe en la base de casos: otra persona lo borró.")) << m[1].texto.toStdString();
    EXPECT_EQ(m[1].rotulos.value(QMessageBox::Yes), "Guardar como caso nuevo");
    EXPECT_EQ(m[1].rotulos.value(QMessageBox::No), "No guardar");
    EXPECT_EQ(p.Numero_Caso(), "1") << "uno más que el más alto: la base quedó vacía";
    EXPECT_EQ(Listar_Casos().size(), 1u);
}

// El riesgo: lo que no tiene sentido no corre; una corrida da su resumen sin
// tocar el modelo del caso; una cancelada no muestra nada de ella.
TEST_F(TrabajoEnElCaso, ElRiesgoCorreSobreUnaCopiaYSeCancela) {
    VentanaCaso& p = Abrir_Ejemplo();
    p.Solapas()->setCurrentIndex(7);
    ASSERT_TRUE(p.Tira_Resultados()->Elegir(QStringLiteral("riesgo")));
    VentanaRiesgo* riesgo = sesion->Riesgo_Abierta();
    ASSERT_NE(riesgo, nullptr);
    EXPECT_TRUE(riesgo->Opciones().helada.con_antiheladas) << "el ejemplo tiene equipo antiheladas";

    auto Escribir_Campo = [&](const char* nombre, const char* texto) {
        QLineEdit* campo = riesgo->Campo(nombre);
        ASSERT_NE(campo, nullptr) << nombre;
        campo->setText(texto);
        emit campo->editingFinished();
    };
    Escribir_Campo("minimo_exportacion", "10");
    EXPECT_FALSE(riesgo->Simular());
    EXPECT_TRUE(riesgo->Aviso()->text().startsWith("Precio exportación: el mínimo (10 %) no puede ser mayor"));
    Escribir_Campo("minimo_exportacion", "-20");
    // Lo que no es un número no se toma, y se dice: el aviso queda en su
    // línea (los botones no se mueven) y "Simular" no corre con el valor de antes.
    QPushButton* simular = riesgo->findChild<QPushButton*>("boton_simular");
    QApplication::processEvents();
    const QPoint boton = simular->mapTo(riesgo, QPoint());
    Escribir_Campo("simulaciones", "mil");
    QApplication::processEvents();
    EXPECT_EQ(riesgo->Aviso()->text(), "«mil» no es un número; se escribe con coma decimal (2,5).");
    EXPECT_EQ(simular->mapTo(riesgo, QPoint()), boton) << "el aviso no empuja los botones";
    EXPECT_FALSE(riesgo->Simular());
    EXPECT_EQ(riesgo->Aviso()->text(), "«mil» no es un número; se escribe con coma decimal (2,5).");
    EXPECT_EQ(riesgo->Opciones().simulaciones, 10000);
    Escribir_Campo("simulaciones", "500");
    EXPECT_EQ(riesgo->Aviso()->text(), "");

    const std::string van = Celda("cash flow!C18");
    ASSERT_TRUE(riesgo->Simular());
    riesgo->Esperar();
    ASSERT_TRUE(riesgo->Resumen());
    EXPECT_EQ(riesgo->Resumen()->simulaciones, 500u);
    EXPECT_EQ(riesgo->Tabla_Resumen()->item(0, 0)->text(), "500");
    EXPECT_EQ(riesgo->Tabla_Resumen()->verticalHeaderItem(7)->text(),
              "Simulaciones sin TIR (ningún descuento hace el VAN igual a 0)");
    EXPECT_EQ(Celda("cash flow!C18"), van) << "el modelo del caso no cambia";

    // Una corrida larga cancelada enseguida: queda el resumen de antes.
    Escribir_Campo("simulaciones", "1.000.000");
    ASSERT_TRUE(riesgo->Simular());
    riesgo->Cancelar();
    riesgo->Esperar();
    EXPECT_EQ(riesgo->Resumen()->simulaciones, 500u);
    EXPECT_EQ(riesgo->findChild<QLabel*>("estado_riesgo")->text(), "Simulación cancelada: no se muestra nada de ella.");
    // Un pedido rechazado después ya no habla de esa corrida cancelada.
    Escribir_Campo("simulaciones", "50");
    EXPECT_FALSE(riesgo->Simular());
    EXPECT_EQ(riesgo->Estado()->text(), "500 simulaciones con la semilla 1.");
}

// Un caso sin VAN (tasa de descuento de -100 %): el resumen lo dice en lugar
// de una probabilidad de VAN negativo de 0 %.
TEST_F(TrabajoEnElCaso, ElRiesgoDeUnCasoSinVanLoDice) {
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Ejemplo");
    Caso caso = *Leer_Caso_Guardado(1).caso;
    caso.Definir_Texto(kTasaDescuento.pagina, kTasaDescuento.indice, "-100");
    ASSERT_EQ(Guardar_Caso(caso, ModoGuardado::Sobrescribir).error, "");
    lista->Llenar_Grilla();
    ASSERT_TRUE(lista->Elegir_Caso("1"));
    lista->Orden("op1");
    VentanaCaso& p = Activa(sesion->Ventana_Caso());
    p.Solapas()->setCurrentIndex(7);
    ASSERT_TRUE(p.Tira_Resultados()->Elegir(QStringLiteral("riesgo")));
    VentanaRiesgo& riesgo = sesion->Ventana_Riesgo();
    riesgo.Campo("simulaciones")->setText("100");
    emit riesgo.Campo("simulaciones")->editingFinished();
    ASSERT_TRUE(riesgo.Simular());
    riesgo.Esperar();
    ASSERT_TRUE(riesgo.Resumen());
    EXPECT_EQ(riesgo.Tabla_Resumen()->verticalHeaderItem(1)->text(), "El caso no tiene VAN: revise sus datos");
    EXPECT_FALSE(riesgo.Texto_Copia().contains("Probabilidad de VAN negativo")) << riesgo.Texto_Copia().toStdString();
}

// El equipo antiheladas de partida es el que dice el núcleo para el caso, y
// lo sigue cuando el caso cambia; una vez que el usuario lo elige, queda.
TEST_F(TrabajoEnElCaso, ElRiesgoDePartidaSigueAlCasoHastaQueSeElige) {
    VentanaCaso& p = Nuevo("Sin equipo");
    p.Solapas()->setCurrentIndex(kPaginaResultados);
    ASSERT_TRUE(p.Tira_Resultados()->Elegir(QStringLiteral("riesgo")));
    VentanaRiesgo& riesgo = sesion->Ventana_Riesgo();
    auto* casilla = riesgo.findChild<QCheckBox*>("con_antiheladas");
    ASSERT_NE(casilla, nullptr);
    const auto Partida = [&] { return Opciones_Riesgo_Caso(Modelo()).helada.con_antiheladas; };
    EXPECT_FALSE(Partida());
    EXPECT_FALSE(riesgo.Opciones().helada.con_antiheladas);
    EXPECT_FALSE(casilla->isChecked());
    Activa(&p);
    Escribir(p, 3, 1, "1000");  // el piletón del equipo antiheladas
    QApplication::processEvents();  // las ventanas de resultados siguen al modelo después
    ASSERT_TRUE(Partida());
    EXPECT_TRUE(riesgo.Opciones().helada.con_antiheladas);
    EXPECT_TRUE(casilla->isChecked());
    casilla->setChecked(false);  // lo elige el usuario
    Escribir(p, 3, 2, "500");
    QApplication::processEvents();
    EXPECT_FALSE(riesgo.Opciones().helada.con_antiheladas);
    EXPECT_FALSE(casilla->isChecked());
}

// Un caso que no vende nada (los tres precios en 0) no tiene TIR ni recupero:
// las cajas de "Resultados", la tabla del análisis y el resumen del riesgo lo
// dicen con las palabras del núcleo, y el porqué al dejar el puntero encima.
TEST_F(TrabajoEnElCaso, SinTirNiRecuperoLoDiceConPalabras) {
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Sin precios");
    Caso caso = *Leer_Caso_Guardado(1).caso;
    for (ClaveCampo precio : kPreciosFruta) caso.Definir_Texto(precio.pagina, precio.indice, "0");
    ASSERT_EQ(Guardar_Caso(caso, ModoGuardado::Sobrescribir).error, "");
    lista->Llenar_Grilla();
    ASSERT_TRUE(lista->Elegir_Caso("1"));
    lista->Orden("op1");
    VentanaCaso& p = Activa(sesion->Ventana_Caso());
    p.Solapas()->setCurrentIndex(kPaginaResultados);
    ASSERT_TRUE(p.Tira_Resultados()->Elegir(QStringLiteral("analisis")));
    VentanaAnalisis* analisis = sesion->Analisis_Abierta();
    ASSERT_NE(analisis, nullptr);
    analisis->Indicador_Tabla()->setCurrentIndex(1);  // la grilla de la TIR
    QTableWidget* grilla = analisis->Tabla_Sensibilidad();
    ASSERT_TRUE(p.Tira_Resultados()->Elegir(QStringLiteral("riesgo")));
    VentanaRiesgo& riesgo = sesion->Ventana_Riesgo();
    riesgo.Campo("simulaciones")->setText("100");
    emit riesgo.Campo("simulaciones")->editingFinished();
    ASSERT_TRUE(riesgo.Simular());
    riesgo.Esperar();

    const QString sin_signo = QString::fromStdString(Ayuda_Sin_Tir(SinTir::Sin_Cambio_De_Signo));
    const QString no_recupera = QString::fromUtf8(kAyudaNoSeRecupera);
    const auto& salidas = p.Paginas_Caso().salidas;
    const struct {
        const char* donde;
        QString texto, ayuda, esperado, ayuda_esperada;
    } filas[] = {
        {"TIR sin financiamiento", salidas[2]->text(), salidas[2]->toolTip(), kSinTir, sin_signo},
        {"TIR con financiamiento", salidas[4]->text(), salidas[4]->toolTip(), kSinTir, sin_signo},
        {"Recupero sin financiamiento", salidas[6]->text(), salidas[6]->toolTip(), kNoSeRecupera, no_recupera},
        {"Recupero con financiamiento", salidas[7]->text(), salidas[7]->toolTip(), kNoSeRecupera, no_recupera},
        {"Análisis: TIR", analisis->Tabla_Cifras()->item(1, 0)->text(), analisis->Tabla_Cifras()->item(1, 0)->toolTip(),
         kSinTir, sin_signo},
        {"Análisis: recupero", analisis->Tabla_Cifras()->item(3, 1)->text(),
         analisis->Tabla_Cifras()->item(3, 1)->toolTip(), kNoSeRecupera, no_recupera},
        {"Análisis: grilla de la TIR", grilla->item(0, 0)->text(), grilla->item(0, 0)->toolTip(), kSinTir, sin_signo},
        {"Riesgo: media de la TIR", riesgo.Tabla_Resumen()->item(2, 1)->text(),
         riesgo.Tabla_Resumen()->item(2, 1)->toolTip(), kSinTir,
         QString::fromStdString(Ayuda_Sin_Tir(SinTir::Sin_Decidir))},
    };
    for (const auto& f : filas) {
        EXPECT_EQ(f.texto, f.esperado) << f.donde;
        EXPECT_EQ(f.ayuda, f.ayuda_esperada) << f.donde;
    }
    EXPECT_EQ(riesgo.Tabla_Resumen()->verticalHeaderItem(2)->text(), "Media");
    // La caja que explica siempre lo suyo vuelve a eso cuando tiene valor.
    EXPECT_TRUE(salidas[10]->toolTip().startsWith("Monto de la máxima exposición")) << salidas[10]->toolTip().toStdString();
}

// Los resultados de los estudios son de un caso: se muestran con su número,
// su nombre y el momento del cálculo; otro caso los borra; un cambio del
// mismo caso los marca, también en lo que se copia.
TEST_F(TrabajoEnElCaso, LosResultadosDeLosEstudiosSonDeUnCaso) {
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Ejemplo");
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Segundo");
    lista->Llenar_Grilla();
    const auto Abrir_Caso = [&](const char* numero) -> VentanaCaso& {
        EXPECT_TRUE(lista->Elegir_Caso(numero));
        lista->Orden("op1");
        VentanaCaso& p = Activa(sesion->Ventana_Caso());
        p.Solapas()->setCurrentIndex(7);
        return p;
    };
    const auto Volver = [&](VentanaCaso& p) {
        Dialogos::Responder(QMessageBox::Yes);
        p.Tira_Comandos()->Elegir("cerrar");
        Dialogos::Tomar_Mostrados();
        QApplication::processEvents();
    };
    const auto Simular = [&](VentanaCaso& p) -> VentanaRiesgo& {
        EXPECT_TRUE(p.Tira_Resultados()->Elegir(QStringLiteral("riesgo")));
        VentanaRiesgo& riesgo = sesion->Ventana_Riesgo();
        riesgo.Campo("simulaciones")->setText("100");
        emit riesgo.Campo("simulaciones")->editingFinished();
        EXPECT_TRUE(riesgo.Simular());
        riesgo.Esperar();
        return riesgo;
    };

    VentanaCaso* p = &Abrir_Caso("2");
    VentanaRiesgo* riesgo = &Simular(*p);
    ASSERT_TRUE(riesgo->Resumen());
    EXPECT_TRUE(riesgo->Origen()->text().startsWith("Resultados: Caso 2 «Segundo», calculado el "))
        << riesgo->Origen()->text().toStdString();
    EXPECT_TRUE(riesgo->Texto_Copia().startsWith("Riesgo. Caso 2 «Segundo», calculado el "));
    ASSERT_TRUE(p->Tira_Resultados()->Elegir(QStringLiteral("analisis")));
    VentanaAnalisis* analisis = sesion->Analisis_Abierta();
    ASSERT_NE(analisis, nullptr);
    EXPECT_TRUE(analisis->Texto_Copia().startsWith("Indicadores. Caso 2 «Segundo», calculado el "));
    Volver(*p);

    // Otro caso: nada de lo del caso 2 queda a la vista.
    p = &Abrir_Caso("1");
    EXPECT_FALSE(riesgo->Resumen()) << "la simulación era del caso 2";
    EXPECT_EQ(riesgo->Tabla_Resumen()->rowCount(), 0);
    EXPECT_TRUE(riesgo->Texto_Copia().isEmpty());
    ASSERT_TRUE(p->Tira_Resultados()->Elegir(QStringLiteral("riesgo")));
    EXPECT_EQ(riesgo->findChild<QLabel*>("titulo_riesgo")->text(), "Riesgo: Caso 1 «Ejemplo»");
    EXPECT_EQ(riesgo->Origen()->text(), "");
    ASSERT_TRUE(p->Tira_Resultados()->Elegir(QStringLiteral("analisis")));
    EXPECT_TRUE(analisis->Texto_Copia().startsWith("Indicadores. Caso 1 «Ejemplo», calculado el "));

    // Un cambio del mismo caso: lo simulado queda marcado, también en la copia.
    riesgo = &Simular(*p);
    Activa(p);
    Escribir(*p, 0, 6, "8");
    QApplication::processEvents();
    EXPECT_TRUE(riesgo->Resumen());
    EXPECT_TRUE(riesgo->Origen()->text().contains("Desactualizado: el caso cambió después de este cálculo"));
    EXPECT_TRUE(riesgo->Texto_Copia().startsWith("Riesgo. Caso 1 «Ejemplo», calculado el "));
    EXPECT_TRUE(riesgo->Texto_Copia().contains("Desactualizado: el caso cambió después de este cálculo"));
    Dialogos::Responder(QMessageBox::Yes);      // volver al listado
    Dialogos::Responder(QMessageBox::Discard);  // sin guardar el cambio
    p->Tira_Comandos()->Elegir("cerrar");
    Dialogos::Tomar_Mostrados();
    QApplication::processEvents();

    // Un caso nuevo, sin guardar, tampoco hereda nada.
    VentanaCaso& nuevo = Nuevo("Nuevo");
    EXPECT_FALSE(riesgo->Resumen());
    nuevo.Solapas()->setCurrentIndex(7);
    riesgo = &Simular(nuevo);
    EXPECT_TRUE(riesgo->Origen()->text().startsWith("Resultados: Caso sin guardar «Nuevo», calculado el "));
}

// Un caso nuevo, simulado y estudiado antes de guardarlo: al guardarlo como
// caso nuevo, lo que muestran Riesgo y Análisis es de él, con el número y el
// nombre que recibió, a la vista y al volver a abrir la ventana.
TEST_F(TrabajoEnElCaso, LoEstudiadoEnUnCasoNuevoLlevaElNumeroConQueSeGuarda) {
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Ejemplo");
    lista->Llenar_Grilla();
    VentanaCaso& p = Nuevo("Finca nueva");
    p.Solapas()->setCurrentIndex(7);
    p.Tira_Resultados()->setFocus();  // como el clic del usuario en la tira
    QApplication::processEvents();
    ASSERT_TRUE(p.Tira_Resultados()->Elegir(QStringLiteral("riesgo")));
    VentanaRiesgo& riesgo = sesion->Ventana_Riesgo();
    riesgo.Campo("simulaciones")->setText("100");
    emit riesgo.Campo("simulaciones")->editingFinished();
    ASSERT_TRUE(riesgo.Simular());
    riesgo.Esperar();
    ASSERT_TRUE(p.Tira_Resultados()->Elegir(QStringLiteral("analisis")));
    VentanaAnalisis* analisis = sesion->Analisis_Abierta();
    ASSERT_NE(analisis, nullptr);
    const QString sin_guardar = "Resultados: Caso sin guardar «Finca nueva», calculado el ";
    ASSERT_TRUE(riesgo.Origen()->text().startsWith(sin_guardar)) << riesgo.Origen()->text().toStdString();
    ASSERT_TRUE(analisis->Origen()->text().startsWith(sin_guardar)) << analisis->Origen()->text().toStdString();

    p.Tira_Comandos()->Elegir("guardar");
    Dialogos::Tomar_Mostrados();
    ASSERT_EQ(p.Numero_Caso(), "2");
    const QString guardado = "Resultados: Caso 2 «Finca nueva», calculado el ";
    const auto sin_aviso = [](const QLabel* l) { return !l->text().contains("Desactualizado"); };
    EXPECT_TRUE(riesgo.Origen()->text().startsWith(guardado)) << riesgo.Origen()->text().toStdString();
    EXPECT_TRUE(sin_aviso(riesgo.Origen()));
    EXPECT_EQ(riesgo.findChild<QLabel*>("titulo_riesgo")->text(), "Riesgo: Caso 2 «Finca nueva»");
    EXPECT_TRUE(analisis->Origen()->text().startsWith(guardado)) << analisis->Origen()->text().toStdString();
    EXPECT_TRUE(riesgo.Texto_Copia().startsWith("Riesgo. Caso 2 «Finca nueva», calculado el "));

    // Cerrada y vuelta a abrir desde el caso, dice lo mismo.
    riesgo.hide();
    ASSERT_TRUE(p.Tira_Resultados()->Elegir(QStringLiteral("riesgo")));
    EXPECT_TRUE(riesgo.Origen()->text().startsWith(guardado)) << riesgo.Origen()->text().toStdString();
    EXPECT_TRUE(riesgo.Resumen()) << "lo simulado sigue a la vista";
}

// Un cambio del caso cuyo nuevo cálculo falla: lo que queda a la vista es de
// antes del cambio y lo dice («Desactualizado»), junto con el motivo.
TEST(VentanaAnalisisSola, UnRecalculoQueFallaMarcaLoQueQuedaDesactualizado) {
    const std::unique_ptr<Libro> libro = Modelo_Con_Ejemplo();
    QTemporaryDir carpeta;
    VentanaAnalisis analisis(*libro, carpeta.filePath("analisis"), [] { return CasoVisto{"3", "Ejemplo"}; });
    analisis.Recalcular();
    ASSERT_TRUE(analisis.Origen()->text().startsWith("Resultados: Caso 3 «Ejemplo», calculado el "))
        << analisis.Origen()->text().toStdString();
    ASSERT_FALSE(analisis.Origen()->text().contains("Desactualizado"));
    const QString cifra = analisis.Tabla_Cifras()->item(0, 0)->text();
    ASSERT_FALSE(cifra.isEmpty());

    *libro = Libro();  // el modelo ya no se puede estudiar
    analisis.Recalcular();
    EXPECT_TRUE(analisis.Origen()->text().startsWith("Resultados: Caso 3 «Ejemplo», calculado el "))
        << analisis.Origen()->text().toStdString();
    EXPECT_TRUE(analisis.Origen()->text().contains("Desactualizado: el caso cambió después de este cálculo"))
        << analisis.Origen()->text().toStdString();
    EXPECT_EQ(analisis.Tabla_Cifras()->item(0, 0)->text(), cifra) << "lo de antes sigue a la vista";
    EXPECT_FALSE(analisis.Aviso()->isHidden());
    EXPECT_FALSE(analisis.Aviso()->text().isEmpty());
    EXPECT_TRUE(analisis.Texto_Copia().contains("Desactualizado")) << analisis.Texto_Copia().toStdString();
}

// Con la tasa de descuento en 0 el VAN no descuenta nada: la página de
// resultados lo dice junto a él, y deja de decirlo con otra tasa.
TEST_F(TrabajoEnElCaso, UnaTasaDeCeroLoDiceJuntoAlVan) {
    VentanaCaso& p = Nuevo("Sin tasa");
    p.Solapas()->setCurrentIndex(7);
    QApplication::processEvents();
    QLabel* nota = p.findChild<QLabel*>("nota_tasa");
    ASSERT_NE(nota, nullptr);
    EXPECT_EQ(nota->text(), "Tasa de descuento 0 %: el VAN es la suma simple de los flujos");
    EXPECT_TRUE(nota->isVisible());
    Escribir(p, 7, 0, "12");
    Activa(&p);
    QTest::mouseClick(Caja(p, 7, 0), Qt::LeftButton);
    QTest::keyClick(Caja(p, 7, 0), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(nota->text(), "");
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

// El foco movido mientras la ventana estaba inactiva (otra ventana adelante)
// llegaba al volver sin pasar por la entrada del campo: un porcentaje se
// convertía dos veces (la tasa de descuento quedaba en 0 %, una exportación
// de 65 daba el aviso de más de 100 y quedaba en 0).
TEST_F(TrabajoEnElCaso, ElFocoMovidoConLaVentanaInactivaNoConvierteDosVeces) {
    VentanaCaso& p = Nuevo("Foco");
    Escribir(p, 5, 37, "65");
    Escribir(p, 7, 0, "12");
    CajaCampo* tasa = Caja(p, 7, 0);
    QTest::mouseClick(tasa, Qt::LeftButton);
    ESPERAR(tasa->hasFocus());
    QApplication::processEvents();

    QWidget otra;  // otra ventana pasa adelante
    otra.show();
    otra.activateWindow();
    QApplication::setActiveWindow(&otra);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&otra));
    Caja(p, 5, 37)->setFocus();  // un cambio de foco pendiente, con la ventana inactiva
    otra.hide();
    Activa(&p);
    QApplication::processEvents();
    QTest::mouseClick(tasa, Qt::LeftButton);
    ESPERAR(tasa->hasFocus());
    p.Tira_Comandos()->setFocus();
    ESPERAR(!tasa->hasFocus());

    EXPECT_TRUE(Dialogos::Tomar_Mostrados().isEmpty());
    EXPECT_EQ(p.Formulario_Caso().Campo_En(7, 0)->Texto(), "12 %");
    EXPECT_EQ(p.Formulario_Caso().Campo_En(5, 37)->Texto(), "65 %");
    EXPECT_EQ(Celda("Entrada!B183"), "0,12");
    EXPECT_EQ(Celda("Entrada!C167"), "0,65");
}

// Tab pasa al campo siguiente como Intro (Mayús+Tab, al anterior) y no se
// escribe: 7, Tab, 5, Intro son dos números en dos campos.
TEST_F(TrabajoEnElCaso, TabPasaDeCampoYNoJuntaDosNumeros) {
    VentanaCaso& p = Nuevo("Tab");
    CajaCampo* superficie = Caja(p, 0, 0);
    QTest::mouseClick(superficie, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return superficie->hasFocus(); }));
    QApplication::processEvents();
    superficie->selectAll();
    QTest::keyClicks(superficie, "7");
    QTest::keyClick(superficie, Qt::Key_Tab);
    CajaCampo* surco = Caja(p, 0, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return surco->hasFocus(); }));
    QApplication::processEvents();
    QTest::keyClicks(surco, "5");
    QTest::keyClick(surco, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Caja(p, 0, 2)->hasFocus(); }));
    EXPECT_EQ(superficie->text(), "7,00");
    EXPECT_EQ(surco->text(), "5,00");
    EXPECT_EQ(Celda("Entrada!C3"), "7");
    EXPECT_EQ(Celda("Entrada!C4"), "5");
    QTest::keyClick(Caja(p, 0, 2), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return surco->hasFocus(); }));
    EXPECT_EQ(surco->text(), "5,00");
    EXPECT_TRUE(Dialogos::Tomar_Mostrados().isEmpty());
}

// Con el programa ocupado, las teclas esperan en la cola y llegan todas
// juntas: cada una tiene que caer en el campo donde el usuario ya está (Tab,
// Intro y Mayús+Tab mueven el foco en el momento) y la primera tecla del campo
// nuevo reemplaza lo seleccionado sin que una selección tardía la borre.
// Las teclas van a la ventana, que las da a la caja con el foco al atenderlas.
TEST_F(TrabajoEnElCaso, LasTeclasEnColaLleganAlCampoDondeVaElUsuario) {
    struct Caso {
        int pagina, indice;
        const char* teclas;  // \t Tab, < Mayús+Tab, \n Intro
        std::vector<std::pair<const char*, const char*>> celdas;
        std::pair<int, int> foco_final;
        int avisos;
    };
    const Caso casos[] = {
        {5, 11, "7\t5\t", {{"Entrada!B137", "0,07"}, {"Entrada!C137", "0,05"}}, {5, 13}, 0},
        {0, 0, "400\t300\n", {{"Entrada!C3", "400"}, {"Entrada!C4", "300"}}, {0, 2}, 0},
        {0, 4, "2401\n", {{"Entrada!C7", "2401"}}, {0, 5}, 0},
        {0, 5, "25\t45\t", {{"Entrada!C12", "25"}, {"Entrada!C13", "45"}}, {0, 7}, 0},
        {0, 2, "3<9\t8\t", {{"Entrada!C4", "9"}, {"Entrada!C5", "8"}}, {0, 3}, 0},
        // 60 + 50 pasa de 100: el aviso, el campo vuelve a 0 seleccionado y
        // lo que sigue en la cola sigue su camino desde ahí.
        {5, 36, "60\t50\t7\n", {{"Entrada!C166", "0,6"}, {"Entrada!C167", "0"}, {"Entrada!C168", "0,07"}}, {5, 38}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        VentanaCaso& p = Nuevo(QStringLiteral("En cola"));
        p.Solapas()->setCurrentIndex(c.pagina);
        CajaCampo* inicio = Caja(p, c.pagina, c.indice);
        QTest::mouseClick(inicio, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return inicio->hasFocus(); }));
        QApplication::processEvents();
        EXPECT_EQ(inicio->selectedText(), inicio->text()) << "al entrar con un clic se selecciona todo";
        Dialogos::Tomar_Mostrados();
        QWindow* ventana = p.windowHandle();
        ASSERT_NE(ventana, nullptr);
        for (const char* t = c.teclas; *t; ++t) {
            int tecla = 0;
            Qt::KeyboardModifiers mod = Qt::NoModifier;
            QString texto(QChar::fromLatin1(*t));
            if (*t == '\t') tecla = Qt::Key_Tab;
            else if (*t == '<') tecla = Qt::Key_Backtab, mod = Qt::ShiftModifier, texto.clear();
            else if (*t == '\n') tecla = Qt::Key_Return, texto = QStringLiteral("\r");
            else if (*t == ',') tecla = Qt::Key_Comma;
            else tecla = Qt::Key_0 + (*t - '0');
            QCoreApplication::postEvent(ventana, new QKeyEvent(QEvent::KeyPress, tecla, mod, texto));
            QCoreApplication::postEvent(ventana, new QKeyEvent(QEvent::KeyRelease, tecla, mod, texto));
        }
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_TRUE(Caja(p, c.foco_final.first, c.foco_final.second)->hasFocus());
        p.Tira_Comandos()->setFocus();  // se deja el último campo
        QApplication::processEvents();
        for (const auto& [celda, valor] : c.celdas) EXPECT_EQ(Celda(celda), valor) << celda;
        EXPECT_EQ(Dialogos::Tomar_Mostrados().size(), c.avisos);
        Dialogos::Responder(QMessageBox::Discard);
        EXPECT_TRUE(p.close());
        Dialogos::Tomar_Mostrados();
    }
}

// "Industria" 10 %, se escribe 40: el aviso de siempre, el campo vuelve a 10
// seleccionado y con el foco, y al dejarlo el modelo (el VAN) sigue igual.
TEST_F(TrabajoEnElCaso, UnPorcentajeRechazadoVuelveAlQueTeniaYElVanNoCambia) {
    VentanaCaso& p = Abrir_Ejemplo();
    const std::string van = Celda("cash flow!C18");
    p.Solapas()->setCurrentIndex(5);
    CajaCampo* industria = Caja(p, 5, 38);
    EXPECT_EQ(industria->text(), "10 %");
    QTest::mouseClick(industria, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return industria->hasFocus(); }));
    QApplication::processEvents();
    industria->selectAll();
    QTest::keyClicks(industria, "40");
    const auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].texto, "El porcentaje no puede superar el 100%, por favor revise los valores\r\nMáximo restante es 10%");
    QApplication::processEvents();
    EXPECT_TRUE(industria->hasFocus());
    EXPECT_EQ(industria->text(), "10");
    EXPECT_EQ(industria->selectedText(), "10");
    p.Tira_Comandos()->setFocus();  // un clic en otro lado
    ASSERT_TRUE(QTest::qWaitFor([&] { return !industria->hasFocus(); }));
    EXPECT_EQ(industria->text(), "10 %");
    EXPECT_EQ(Celda("Entrada!C168"), "0,1");
    EXPECT_EQ(Celda("cash flow!C18"), van);
    EXPECT_TRUE(Dialogos::Tomar_Mostrados().isEmpty());
}

// Un marco que no da las plantas por hectárea escritas lo dice junto al
// campo; "Usar" las pone como si se las escribiera.
TEST_F(TrabajoEnElCaso, ElMarcoDiceLasPlantasQueCorrespondenYUsarLasPone) {
    VentanaCaso& p = Nuevo("Marco");
    QLabel* pista = p.Paginas_Caso().pista_marco;
    QPushButton* usar = p.Paginas_Caso().usar_marco;
    ASSERT_TRUE(pista && usar);
    Escribir(p, 0, 3, "2667");
    Escribir(p, 0, 1, "5");
    EXPECT_FALSE(pista->isVisible()) << "sin distancia entre plantas no hay marco";
    Escribir(p, 0, 2, "0,75");
    EXPECT_FALSE(pista->isVisible()) << "5 × 0,75 da 2.667";
    Escribir(p, 0, 1, "4");
    EXPECT_TRUE(pista->isVisible());
    EXPECT_TRUE(usar->isVisible());
    EXPECT_EQ(pista->text(), "Con este marco corresponden 3.333 plantas / ha");
    EXPECT_EQ(Celda("Entrada!C6"), "2667") << "el modelo sigue con las plantas escritas";
    QTest::mouseClick(usar, Qt::LeftButton);
    EXPECT_EQ(Caja(p, 0, 3)->text(), "3.333,00");
    EXPECT_EQ(Celda("Entrada!C6"), "3333");
    EXPECT_FALSE(pista->isVisible());
    EXPECT_FALSE(usar->isVisible());
    EXPECT_TRUE(Dialogos::Tomar_Mostrados().isEmpty());
}

// En un caso nuevo, el costo de la maquinaria propia sigue a sus datos en
// cuanto se los deja, como en un caso abierto.
TEST_F(TrabajoEnElCaso, ElCostoDeLaMaquinariaPropiaSigueASusDatosEnUnCasoNuevo) {
    VentanaCaso& p = Nuevo("Maquinaria");
    QLabel* costo = p.Paginas_Caso().rotulo_costo_maquinaria;
    const QString al_crear = costo->text();
    Escribir(p, 0, 0, "3");
    Escribir(p, 0, 16, "1,5");
    Escribir(p, 1, 22, "100000");
    Escribir(p, 1, 24, "20000");
    EXPECT_EQ(costo->text().toStdString(), Costo_Maquinaria_Propia(Modelo()));
    EXPECT_NE(costo->text(), al_crear);
    EXPECT_FALSE(costo->text().isEmpty());
}

// El recuadro de ayuda muestra la de la página aunque ningún campo tome el
// foco (un caso nuevo, la fertilización sin método elegido).
TEST_F(TrabajoEnElCaso, LaAyudaEsLaDeLaPaginaAunqueNingunCampoTengaElFoco) {
    VentanaCaso& p = Nuevo("Ayuda");
    EXPECT_EQ(p.Rotulo_Ayuda()->text().toStdString(), Ayuda(0, 0));
    Escribir(p, 1, 23, "5");
    p.Solapas()->setCurrentIndex(4);
    QApplication::processEvents();
    EXPECT_TRUE(p.Recuadro_Ayuda()->isVisible());
    EXPECT_EQ(p.Rotulo_Ayuda()->text().toStdString(), Ayuda(4, 0));
}

}  // namespace
}  // namespace cereza
