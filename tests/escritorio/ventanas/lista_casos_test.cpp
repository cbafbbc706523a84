/*
 * Tests for the window that lists the stored cases, plus one test of the progress bar's drawing.
 * The fixture fills a temporary database with the given cases, creates a new Sesion, and loads and
 * shows its list. The tests then drive that list through Orden words, mouse clicks and key
 * presses. Answers queued with Dialogos::Responder and Responder_Texto are used up in order by the
 * dialogs the code opens, and Tomar_Mostrados hands back the dialogs shown since the previous
 * call, so each assertion sees only the latest ones. Startup failures are checked through
 * terminado, which each such test sets to -1 beforehand.
 */
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "nucleo/caso/archivo_casos.h"
#include "comun/esperas.h"
#include "escritorio/resultados/escritura_qt.h"
#include "escritorio/ventanas/barra_progreso.h"
#include "escritorio/ventanas/sesion.h"
#include "escritorio/ventanas/sin_congelar.h"
#include "escritorio/ventanas/ventana_caso.h"
#include "escritorio/ventanas/ventana_comparacion.h"
#include "escritorio/ventanas/ventana_lista.h"
#include "escritorio/ventanas/tira_comandos.h"
#include "escritorio/ventanas/ventana_ayuda.h"
#include "base/casos.h"
#include "base/ejemplo.h"
#include "base/sentencias.h"
#include "ventanas_temporales.h"
#include "comun/direcciones_con_secreto.h"

namespace cereza {
namespace {

// Fixture on top of VentanasTemporales that builds a list window over a seeded database and keeps
// the session that owns it.
class ListaCasos : public VentanasTemporales {
protected:
    // Una base con estos casos, y la lista de una sesión nueva cargada y visible.
    VentanaLista* Abrir_Lista(const std::vector<std::pair<int, QString>>& casos = {}) {
        // The database must be connected before any insert; the Sesion created below is only made
        // after the rows exist, so Cargar reads them.
        Conectar_Base();
        // Each case gets one row in each of the seven tabs, so deleting, copying or exporting a
        // case has rows to act on in every table.
        for (const auto& [id, nombre] : casos) {
            Insertar_Caso(id, nombre, QStringLiteral("10"));
            // Each tab row holds ultima + 1 values, all "0.00"; if a tab's ultima were 4, its row
            // would get five values.
            for (int t = 0; t < 7; ++t)
                Insertar_Fila_Tab(t, id, QStringList(Tablas_Caso()[static_cast<std::size_t>(t)].ultima + 1, "0.00"));
        }
        // A fresh Sesion for each call replaces any earlier one, so Ventana_Caso and
        // Comparacion_Abierta start out empty.
        sesion = std::make_unique<Sesion>();
        VentanaLista* lista = &sesion->Lista();
        // Loading can fail; the check is only an expectation so the list is still returned and the
        // test can go on to inspect it.
        EXPECT_TRUE(lista->Cargar());
        lista->show();
        return lista;
    }
    // Clicks the centre of the column-1 cell of that row. The click goes to the viewport because
    // that is the widget that receives a table's mouse events.
    void Tocar(VentanaLista& lista, int fila) {
        const QRect r = lista.Grilla_Casos()->visualItemRect(lista.Grilla_Casos()->item(fila, 1));
        QTest::mouseClick(lista.Grilla_Casos()->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Owns the session so its windows live for the whole test; the tests reach the case and
    // comparison windows through it.
    std::unique_ptr<Sesion> sesion;
};

TEST_F(ListaCasos, SinCasosMuestraSoloElEncabezadoYNoAbreNada) {
    auto lista = Abrir_Lista();
    EXPECT_EQ(lista->Grilla_Casos()->rowCount(), 0);
    EXPECT_EQ(lista->Grilla_Casos()->horizontalHeaderItem(1)->text(), "Nombre");
    // With an empty grid op1 cannot open anything: the test expects exactly one information
    // message and no case window.
    lista->Orden("op1");
    const auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].texto, "No hay casos guardados.");
    EXPECT_EQ(m[0].icono, Icono::Informacion);
    EXPECT_EQ(m[0].titulo, "Modelo de simulación económico para producción de cerezas");
    EXPECT_EQ(sesion->Ventana_Caso(), nullptr);
    lista->Orden("op3");  // no hay caso que borrar: nada pasa
    EXPECT_TRUE(Dialogos::Tomar_Mostrados().isEmpty());
    // Exporting with no cases shows the same message instead of a file dialog.
    lista->Orden("exportar");
    const auto e = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].texto, "No hay casos guardados.");
}

TEST_F(ListaCasos, MuestraLosCasosEnOrdenConSusNombresTalCual) {
    // Mixes double and single quotes, a semicolon and an SQL comment marker; the grid must show it
    // exactly as stored.
    const QString raro = QStringLiteral("Caso \"grande\" de l'Abbé; '); DROP TABLE caso; --");
    auto lista = Abrir_Lista({{7, "Siete"}, {2, raro}, {3, "Tres"}});
    ASSERT_EQ(lista->Grilla_Casos()->rowCount(), 3);
    // The cases were inserted as 7, 2, 3 but are listed by number, so row 0 is case 2 and row 2 is
    // case 7.
    EXPECT_EQ(lista->Grilla_Casos()->item(0, 0)->text(), "2");
    EXPECT_EQ(lista->Grilla_Casos()->item(0, 1)->text(), raro);
    EXPECT_EQ(lista->Grilla_Casos()->item(2, 0)->text(), "7");
    EXPECT_EQ(lista->Grilla_Casos()->currentRow(), 0) << "tras llenar queda elegida la primera fila";
    EXPECT_EQ(lista->Caso_Elegido(), "2");
    EXPECT_EQ(lista->Titulo()->text(), "Modelo de simulación económico para producción de cerezas");
}

TEST_F(ListaCasos, LasFlechasEligenEIntroAbreLaFilaQueSeVe) {
    auto lista = Abrir_Lista({{1, "Uno"}, {4, "Cuatro"}, {9, "Nueve"}});
    lista->Grilla_Casos()->setFocus();
    // From row 0, Down, Down, Up moves to row 2 and back to row 1, which holds case 4.
    QTest::keyClick(lista->Grilla_Casos(), Qt::Key_Down);
    QTest::keyClick(lista->Grilla_Casos(), Qt::Key_Down);
    QTest::keyClick(lista->Grilla_Casos(), Qt::Key_Up);
    ASSERT_EQ(lista->Grilla_Casos()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(lista->Grilla_Casos()->selectionModel()->selectedRows()[0].row(), 1) << "la fila que se ve elegida";
    QTest::keyClick(lista->Grilla_Casos(), Qt::Key_Return);
    ASSERT_NE(sesion->Ventana_Caso(), nullptr);
    EXPECT_EQ(sesion->Ventana_Caso()->Numero_Caso(), "4") << "es la que se abre";
    EXPECT_TRUE(Dialogos::Tomar_Mostrados().isEmpty());
}

TEST_F(ListaCasos, DobleClicAbreEseCasoEnSuVentana) {
    auto lista = Abrir_Lista({{1, "Uno"}, {4, "Cuatro"}, {9, "Nueve"}});
    // Row 1 is case 4; the cell in column 1 is used so the click lands on the name.
    const QRect r = lista->Grilla_Casos()->visualItemRect(lista->Grilla_Casos()->item(1, 1));
    // Un doble clic de verdad: el primer clic y el segundo, que llega como doble.
    QTest::mouseClick(lista->Grilla_Casos()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(lista->Grilla_Casos()->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_NE(sesion->Ventana_Caso(), nullptr);
    EXPECT_EQ(sesion->Ventana_Caso()->Numero_Caso(), "4");
    EXPECT_TRUE(sesion->Ventana_Caso()->isVisible());
    // Opening a case hides the list, and the test expects its progress bar to have reached 100.
    EXPECT_FALSE(lista->isVisible());
    EXPECT_EQ(lista->Progreso()->Porcentaje(), 100);
}

TEST_F(ListaCasos, BorrarQuitaElCasoYSusFilasEnLasSieteTablas) {
    auto lista = Abrir_Lista({{1, "Uno"}, {2, "Dos"}});
    // Row 0 is case 1, "Uno".
    Tocar(*lista, 0);
    EXPECT_EQ(lista->Caso_Elegido(), "1");
    // Borrar no se deshace: pregunta, y Intro (el botón por defecto) dice No.
    lista->Orden("op3");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].texto, "¿Borrar el caso «Uno»? No se puede deshacer.");
    EXPECT_EQ(m[0].botones, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(m[0].predeterminado, QMessageBox::No);
    EXPECT_EQ(m[0].rotulos.value(QMessageBox::Yes), "Borrar");
    EXPECT_EQ(m[0].rotulos.value(QMessageBox::No), "No borrar");
    EXPECT_EQ(lista->Grilla_Casos()->rowCount(), 2);
    EXPECT_TRUE(Leer_Caso(1).has_value());
    // Queued Yes is used up by the next confirmation, so this op3 really deletes.
    Dialogos::Responder(QMessageBox::Yes);
    lista->Orden("op3");
    // Drains the confirmation so later checks of the dialog list start empty.
    Dialogos::Tomar_Mostrados();
    ASSERT_EQ(lista->Grilla_Casos()->rowCount(), 1);
    EXPECT_EQ(lista->Grilla_Casos()->item(0, 1)->text(), "Dos");
    EXPECT_FALSE(Leer_Caso(1).has_value());
    // Case 1 must be gone from all seven tabs while case 2 keeps its rows in each.
    for (int t = 0; t < 7; ++t) {
        EXPECT_FALSE(Leer_Fila_Tab(t, 1).has_value()) << "TAB" << t;
        EXPECT_TRUE(Leer_Fila_Tab(t, 2).has_value()) << "TAB" << t;
    }
}

TEST_F(ListaCasos, NuevoPideElNombreConLaFechaDeHoyYAceptaQueSeCancele) {
    auto lista = Abrir_Lista();
    // A null text answer acts as cancelling the name box.
    Dialogos::Responder_Texto(std::nullopt);
    lista->Orden("op2");
    const auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].es_entrada);
    EXPECT_EQ(m[0].titulo, "Modelo de simulación Cereza");
    EXPECT_EQ(m[0].texto, "Ingrese el nombre del caso");
    // La fecha en castellano con cualquier idioma del sistema (LANG=C da "14 Dec 2026").
    const QDate hoy = QDate::currentDate();
    // Spanish short month names, indexed by month - 1; on the fifth day of month 9 the expected
    // default reads "Modelo 5 sept" followed by the year.
    const char* meses[] = {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"};
    EXPECT_EQ(m[0].defecto, QString("Modelo %1 %2 %3").arg(hoy.day()).arg(meses[hoy.month() - 1]).arg(hoy.year()));
    EXPECT_EQ(sesion->Ventana_Caso(), nullptr) << "cancelar no crea nada";
    EXPECT_TRUE(lista->isVisible());

    Dialogos::Responder_Texto(QStringLiteral("Monte norte"));
    lista->Orden("op2");
    VentanaCaso* ventana = sesion->Ventana_Caso();
    ASSERT_NE(ventana, nullptr);
    EXPECT_TRUE(ventana->isVisible());
    // A newly created case has no number yet; only its name is set in the window's command strip.
    EXPECT_TRUE(ventana->Numero_Caso().isEmpty());
    EXPECT_EQ(ventana->Tira_Comandos()->Variable("nombre"), "Monte norte");
    EXPECT_FALSE(ventana->Modificado()) << "un caso recién creado no tiene cambios";
}

// Varios casos con el teclado (Mayúsculas+flecha, Ctrl+A) y Comparar: de dos
// a ocho; uno borrado mientras tanto se nombra y queda fuera.
TEST_F(ListaCasos, VariosCasosSeEligenConElTecladoYSeComparan) {
    auto lista = Abrir_Lista({{1, "Uno"}, {2, "Dos"}, {3, "Tres"}});
    QTableWidget* grilla = lista->Grilla_Casos();
    // One selected case is below the minimum of two, so Comparar only warns and opens no window.
    Tocar(*lista, 0);
    EXPECT_EQ(lista->Casos_Seleccionados(), QStringList({"1"}));
    lista->Orden("comparar");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].texto.startsWith("Elija de dos a ocho casos para compararlos")) << m[0].texto.toStdString();
    EXPECT_EQ(sesion->Comparacion_Abierta(), nullptr);

    // Shift+Down extends the selection from case 1 to case 2; Ctrl+A then takes all three rows.
    QTest::keyClick(grilla, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(lista->Casos_Seleccionados(), QStringList({"1", "2"}));
    QTest::keyClick(grilla, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(lista->Casos_Seleccionados(), QStringList({"1", "2", "3"}));

    // El caso 2 se borra por otro camino antes de comparar.
    Borrar_Caso(2);
    lista->Orden("comparar");
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].texto.startsWith("El caso 2 queda fuera: No existe el caso 2")) << m[0].texto.toStdString();
    EXPECT_TRUE(m[0].texto.endsWith("Se comparan los demás."));
    VentanaComparacion* comparacion = sesion->Comparacion_Abierta();
    ASSERT_NE(comparacion, nullptr);
    QTableWidget* tabla = comparacion->Tabla();
    // Four columns: indicator, unit, and one per case that still exists (Uno and Tres).
    EXPECT_EQ(tabla->columnCount(), 4);
    EXPECT_EQ(tabla->horizontalHeaderItem(1)->text(), "Unidad");
    EXPECT_EQ(tabla->horizontalHeaderItem(2)->text(), "Uno");
    EXPECT_EQ(tabla->horizontalHeaderItem(3)->text(), "Tres");
    EXPECT_EQ(grilla->rowCount(), 2) << "la lista ya no muestra el borrado";

    // Exportar: a una carpeta que no existe se avisa; a una que existe, se escribe.
    Dialogos::Responder_Texto(Ruta("no/existe/comparacion.xlsx"));
    // Two dialogs are expected, the queued file-name prompt and then the result; the missing
    // folder turns the second into a warning.
    comparacion->Exportar_Planilla();
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[1].texto.startsWith("No se puede escribir")) << m[1].texto.toStdString();
    Dialogos::Responder_Texto(Ruta("comparacion.csv"));
    comparacion->Exportar_Csv();
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    // The success message gives the path with the platform's native separators.
    EXPECT_EQ(m[1].texto, "El archivo CSV quedó en " + QDir::toNativeSeparators(Ruta("comparacion.csv")) + ".");
    EXPECT_TRUE(QFile::exists(Ruta("comparacion.csv")));

    // Ctrl+C copia la tabla entera con tabuladores; Esc cierra la ventana.
    QTest::keyClick(tabla, Qt::Key_C, Qt::ControlModifier);
    // The copied text starts with the header row, its cells separated by tabs and ended by a
    // newline.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Indicador\tUnidad\tUno\tTres\n"));
    QTest::keyClick(comparacion, Qt::Key_Escape);
    EXPECT_EQ(sesion->Comparacion_Abierta(), nullptr);
}

// Duplicar copia el caso elegido con un número nuevo y el nombre que se da;
// Esc no escribe nada.
TEST_F(ListaCasos, DuplicarCopiaElCasoConOtroNumero) {
    auto lista = Abrir_Lista({{1, "Uno"}, {4, "Cuatro"}});
    Tocar(*lista, 0);
    Dialogos::Responder_Texto(std::nullopt);
    // The first attempt is cancelled, so the case count must stay at two.
    lista->Orden("duplicar");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].texto, "Ingrese el nombre de la copia");
    EXPECT_EQ(m[0].defecto, "Copia de «Uno»");
    // "Copia de «" is 10 characters, so with 60 x's and the closing guillemet the box must accept
    // at least 71 characters.
    EXPECT_GE(m[0].caracteres, QString("Copia de «%1»").arg(QString(60, 'x')).size()) << "un nombre largo entra entero";
    EXPECT_EQ(Listar_Casos().size(), 2u) << "Esc no escribe nada";

    Dialogos::Responder_Texto(QStringLiteral("Uno con riego"));
    lista->Orden("duplicar");
    // With cases 1 and 4 present, the copy gets number 5, one past the highest number rather than
    // the count plus one.
    ASSERT_EQ(Listar_Casos().size(), 3u);
    EXPECT_EQ(Leer_Caso(5)->nombre, "Uno con riego");
    EXPECT_EQ(lista->Caso_Elegido(), "5") << "queda elegida la copia";
    const Lectura copia = Leer_Caso_Guardado(5), original = Leer_Caso_Guardado(1);
    ASSERT_TRUE(copia.caso && original.caso);
    // The copy's stored texts must equal the original's; only the number and the name differ.
    EXPECT_EQ(copia.caso->textos, original.caso->textos);
}

// Un nombre con un carácter de control no se acepta al crear un caso ni al
// nombrar una copia: el aviso dice cuál y dónde, y la caja vuelve sin él. Los
// de una base vieja se ven en la lista con el carácter escrito.
TEST_F(ListaCasos, UnNombreConUnCaracterDeControlNoSeAceptaYUnoViejoSeVeEscrito) {
    // Stored directly in the database, one name holds an escape character and the other an
    // embedded NUL byte (6 bytes in total).
    auto lista = Abrir_Lista({{1, QStringLiteral("\x1b[31mrojo")}, {2, QString::fromUtf8("Lote\0B", 6)}});
    // The grid spells the control character out as a backslash sequence instead of showing it raw.
    EXPECT_EQ(lista->Grilla_Casos()->item(0, 1)->text(), "\\x1b[31mrojo");
    EXPECT_EQ(lista->Grilla_Casos()->item(1, 1)->text(), "Lote\\0B");

    // Two answers are queued: the name with a tab is rejected, then the reopened box is cancelled.
    // This gives three dialogs: prompt, warning, prompt.
    Dialogos::Responder_Texto(QStringLiteral("Monte\tnorte"));
    Dialogos::Responder_Texto(std::nullopt);
    lista->Orden("op2");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[1].icono, Icono::Advertencia);
    // The tab sits at index 5 of "Monte\tnorte", so the message counts from 1 and says position 6.
    EXPECT_EQ(m[1].texto, "El nombre «Monte\\tnorte» tiene un carácter de control (\\t, tabulador) en la posición 6; "
                          "un nombre de caso no puede tenerlos.");
    EXPECT_TRUE(m[2].es_entrada);
    EXPECT_EQ(m[2].defecto, "Montenorte") << "la caja vuelve sin el carácter";
    EXPECT_EQ(sesion->Ventana_Caso(), nullptr) << "cancelar después no crea nada";

    // La copia de un caso viejo: el nombre propuesto lo arrastra.
    Tocar(*lista, 0);
    // The escape follows the 10 characters of "Copia de «", so it is reported at position 11. The
    // box reopens with only that character removed.
    Dialogos::Responder_Texto(QStringLiteral("Copia de «\x1b[31mrojo»"));
    Dialogos::Responder_Texto(QStringLiteral("Copia roja"));
    lista->Orden("duplicar");
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 3);
    EXPECT_TRUE(m[1].texto.contains("(\\x1b, escape) en la posición 11")) << m[1].texto.toStdString();
    EXPECT_EQ(m[2].defecto, "Copia de «[31mrojo»");
    ASSERT_EQ(Listar_Casos().size(), 3u);
    // With cases 1 and 2, the accepted copy is numbered 3.
    EXPECT_EQ(Leer_Caso(3)->nombre, "Copia roja");
}

// Exportar casos escribe los elegidos en un archivo .cereza y dice dónde
// quedó; Importar casos los agrega con números nuevos y los deja elegidos; un
// archivo con un caso malo no agrega ninguno. Un archivo dado al programa se
// importa y se abre su primer caso.
TEST_F(ListaCasos, ExportarEImportarCasosPorElCuadroDeArchivos) {
    auto lista = Abrir_Lista({{1, "Uno"}, {2, "Dos"}, {3, "Tres «3»"}});
    EXPECT_EQ(lista->Tira_Archivos()->Palabras(), QStringList({"exportar", "importar"}));
    Tocar(*lista, 0);
    QTableWidget* grilla = lista->Grilla_Casos();
    // Adds row 2 to the selection made by the click on row 0, giving cases 1 and 3.
    grilla->selectionModel()->select(grilla->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_EQ(lista->Casos_Seleccionados(), QStringList({"1", "3"}));

    Dialogos::Responder_Texto(std::nullopt);
    lista->Orden("exportar");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].titulo, "Exportar casos");
    // The file dialog's filter is recorded as its text, and its default file name is casos.cereza.
    EXPECT_EQ(m[0].texto, "Casos de Cereza (*.cereza)");
    EXPECT_TRUE(m[0].defecto.endsWith("/casos.cereza")) << m[0].defecto.toStdString();

    // Sin extensión se le pone la de los archivos de casos.
    Dialogos::Responder_Texto(Ruta("dos"));
    lista->Orden("exportar");
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    const QString archivo = Ruta("dos.cereza");
    EXPECT_EQ(m[1].texto, "El archivo de casos quedó en " + QDir::toNativeSeparators(archivo) + ".");
    // The written file holds only the two selected cases, in list order.
    const std::vector<Caso> escritos = Leer_Archivo_Casos(Ruta_Local(archivo));
    ASSERT_EQ(escritos.size(), 2u);
    EXPECT_EQ(escritos[0].nombre, "Uno");
    EXPECT_EQ(escritos[1].nombre, "Tres «3»");

    Dialogos::Responder_Texto(archivo);
    lista->Orden("importar");
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].titulo, "Importar casos");
    // The highest existing number is 3, so the two imported cases become 4 and 5.
    EXPECT_EQ(m[1].texto, "Se importaron 2 casos, con los números 4 a 5.");
    EXPECT_EQ(lista->Grilla_Casos()->rowCount(), 5);
    EXPECT_EQ(lista->Casos_Seleccionados(), QStringList({"4", "5"})) << "quedan elegidos los importados";
    EXPECT_EQ(lista->Caso_Elegido(), "4");
    EXPECT_EQ(Leer_Caso(5)->nombre, "Tres «3»");
    EXPECT_EQ(Leer_Caso_Guardado(5).caso->textos, Leer_Caso_Guardado(3).caso->textos);

    // El segundo caso del archivo, con un texto que no es número: no entra ninguno.
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray texto = f.readAll();
    f.close();
    // 15 is the length of the quoted key, the colon, the space and the opening quote. The x is
    // thus put at the start of the last Entrada!C3 value, which belongs to the second case in the
    // file.
    texto.insert(texto.lastIndexOf("\"Entrada!C3\": \"") + 15, "x");
    const QString malo = Ruta("malo.cereza");
    Escribir_Archivo(malo, texto);
    Dialogos::Responder_Texto(malo);
    lista->Orden("importar");
    m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[1].icono, Icono::Advertencia);
    // The import is all or nothing: one bad case means none is added, and the count stays at five.
    EXPECT_TRUE(m[1].texto.startsWith("No se importó ningún caso.\r\n")) << m[1].texto.toStdString();
    // The error names the file, the case's place in the file and its saved number, the sheet and
    // cell, the field, and the stored text.
    EXPECT_TRUE(m[1].texto.contains("malo.cereza, caso 2 (número 3): Datos, Entrada!C3: Superficie (ha), guardado «x"))
        << m[1].texto.toStdString();
    EXPECT_EQ(Listar_Casos().size(), 5u);

    // Con doble clic en el escritorio: se importa y se abre el primero, sin preguntar nada.
    ASSERT_TRUE(lista->Abrir_Archivo_Casos(archivo));
    EXPECT_TRUE(Dialogos::Tomar_Mostrados().isEmpty());
    ASSERT_NE(sesion->Ventana_Caso(), nullptr);
    EXPECT_EQ(sesion->Ventana_Caso()->Numero_Caso(), "6");
    EXPECT_TRUE(sesion->Ventana_Caso()->isVisible());
}

TEST_F(ListaCasos, LaTiraLlevaLaPalabraEnLaOrdenYSalirTermina) {
    auto lista = Abrir_Lista();
    EXPECT_EQ(lista->Tira_Opciones()->Palabras(),
              QStringList({"op1", "op2", "duplicar", "comparar", "op3", "op4", "op5", "op6"}));
    QString orden, argumento;
    // Captures the word and argument the strip sends when one of its buttons is clicked.
    QObject::connect(lista->Tira_Opciones(), &TiraComandos::Comando, [&](const QString& o, const QString& a) {
        orden = o;
        argumento = a;
    });
    // The button is found by its object name, which is "boton_" followed by the word.
    QTest::mouseClick(lista->Tira_Opciones()->findChild<QWidget*>("boton_op6"), Qt::LeftButton);
    EXPECT_EQ(orden, "op6");
    EXPECT_EQ(argumento, "");
    EXPECT_EQ(terminado, 0);
    EXPECT_TRUE(Dialogos::Tomar_Mostrados().isEmpty()) << "salir no pregunta nada";
}

TEST_F(ListaCasos, LasLetrasSubrayadasFuncionanConAlt) {
    auto lista = Abrir_Lista({{1, "Uno"}});
    // Alt shortcuts only reach an active window, so the test waits for activation before typing.
    lista->activateWindow();
    QApplication::setActiveWindow(lista);
    ASSERT_TRUE(QTest::qWaitForWindowActive(lista));
    Dialogos::Responder_Texto(std::nullopt);
    QTest::keyClick(lista, Qt::Key_N, Qt::AltModifier);  // &Nuevo
    const auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].texto, "Ingrese el nombre del caso");
    // No answer is queued, so the confirmation takes its default and case 1 stays.
    QTest::keyClick(lista, Qt::Key_B, Qt::AltModifier);  // &Borrar pregunta, y No es lo de siempre
    EXPECT_EQ(Dialogos::Tomar_Mostrados().size(), 1);
    EXPECT_TRUE(Leer_Caso(1).has_value());
}

TEST_F(ListaCasos, AyudaAbreElManualEnSuTemaInicial) {
    auto lista = Abrir_Lista();
    lista->Orden("op4");
    // The help window is created as a child of the list, so findChild finds it.
    auto* ayuda = lista->findChild<VentanaAyuda*>();
    ASSERT_NE(ayuda, nullptr);
    EXPECT_TRUE(ayuda->isVisible());
    EXPECT_TRUE(ayuda->Pagina_Actual().endsWith("help/index.html")) << ayuda->Pagina_Actual().toStdString();
}

TEST_F(ListaCasos, SinBaseAvisaYTermina) {
    // This local Caso, a label plus a setup step, hides cereza::Caso inside this test.
    struct Caso {
        const char* que;
        std::function<void(const QString&)> preparar;
    };
    const Caso casos[] = {
        {"no es una base", [](const QString& ruta) {
             QDir().mkpath(QFileInfo(ruta).absolutePath());
             QFile f(ruta);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // 4096 bytes of x's give a file that exists at the database path but is not a
             // database.
             f.write(QByteArray(4096, 'x'));
         }},
        {"es una carpeta", [](const QString& ruta) { QDir().mkpath(ruta); }},
    };
    for (const auto& c : casos) {
        QTemporaryDir otra;
        const QString ruta = otra.filePath("db/data.db");
        c.preparar(ruta);
        // Points the program's settings at the prepared path before the session is built.
        QSettings().setValue("base/archivo", ruta);
        terminado = -1;
        Sesion otra_sesion;
        VentanaLista& lista = otra_sesion.Lista();
        EXPECT_FALSE(lista.Cargar()) << c.que;
        const auto m = Dialogos::Tomar_Mostrados();
        ASSERT_EQ(m.size(), 1) << c.que;
        EXPECT_EQ(m[0].titulo, "Conexion ODBC.");
        EXPECT_EQ(m[0].icono, Icono::Advertencia);
        EXPECT_TRUE(m[0].texto.startsWith("(")) << m[0].texto.toStdString();
        // The expected ending is rebuilt from the text's own first line after the first ") ". The
        // check holds only if the advice line follows that line directly and ends the message.
        EXPECT_TRUE(m[0].texto.endsWith(") " + m[0].texto.section(") ", 1).section("\r\n", 0, 0) +
                                         "\r\nConsulte con el Programador."))
            << m[0].texto.toStdString();
        EXPECT_EQ(terminado, 1) << c.que;
    }
}

// Un servidor que no contesta al empezar: la lista lo dice y ofrece probar de
// nuevo, trabajar con la base de esta computadora o salir.
TEST_F(ListaCasos, ConElServidorCaidoOfreceReintentarOUsarLaBaseLocal) {
    Conectar_Base();
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Local");
    Cerrar_Base();
    // Un puerto donde nadie escucha: el servidor "caído" contesta enseguida que no.
    QSettings().setValue("base/servidor", "postgresql://cereza@127.0.0.1:1/cereza?connect_timeout=2");
    {
        Sesion sesion_salir;
        // Two answers for two attempts: Retry fails again, and Cancel gives up, so Cargar returns
        // false and terminado becomes 1.
        Dialogos::Responder(QMessageBox::Retry);
        Dialogos::Responder(QMessageBox::Cancel);
        EXPECT_FALSE(sesion_salir.Lista().Cargar());
        const auto m = Dialogos::Tomar_Mostrados();
        ASSERT_EQ(m.size(), 2) << "una vez por intento";
        EXPECT_TRUE(m[0].texto.contains("No se pudo conectar con el servidor de la base de casos")) << m[0].texto.toStdString();
        EXPECT_TRUE(m[0].texto.contains("127.0.0.1:1/cereza"));
        EXPECT_EQ(m[0].botones, QMessageBox::Retry | QMessageBox::Open | QMessageBox::Cancel);
        EXPECT_EQ(terminado, 1);
    }
    terminado = -1;
    // A new session without the scoped one; Open switches to the local database file, which holds
    // the one imported case, and the program does not end.
    Sesion sesion_local;
    Dialogos::Responder(QMessageBox::Open);
    ASSERT_TRUE(sesion_local.Lista().Cargar());
    EXPECT_FALSE(Base_En_Servidor());
    EXPECT_EQ(sesion_local.Lista().Grilla_Casos()->rowCount(), 1) << "los casos de la base local";
    EXPECT_EQ(terminado, -1);
    Usar_Archivo_Base({});
}

// Una dirección de servidor con un secreto (en los ajustes o en CEREZA_BASE),
// mal escrita o que no conecta: ningún mensaje que muestra la lista lo repite.
TEST_F(ListaCasos, UnSecretoEnLaDireccionDelServidorNoSeMuestra) {
    for (const DireccionConSecreto& d : Direcciones_Con_Secreto()) {
        for (const bool entorno : {false, true}) {
            SCOPED_TRACE(std::string(d.que) + (entorno ? " (CEREZA_BASE)" : " (ajustes)"));
            // Each address is tried once through the settings and once through the environment
            // variable.
            if (entorno) qputenv("CEREZA_BASE", d.direccion.toUtf8());
            else QSettings().setValue("base/servidor", d.direccion);
            terminado = -1;
            {
                // The session is destroyed at the end of this scope, before the address is cleared
                // and the dialogs are read.
                Sesion sesion_secreta;
                EXPECT_FALSE(sesion_secreta.Lista().Cargar());
            }
            // Both sources are cleared so the next iteration sees only its own address.
            qunsetenv("CEREZA_BASE");
            QSettings().remove("base/servidor");
            const auto mostrados = Dialogos::Tomar_Mostrados();
            ASSERT_FALSE(mostrados.isEmpty());
            for (const Dialogos::Mostrado& m : mostrados) {
                EXPECT_FALSE(m.texto.contains(kSecreto)) << m.texto.toStdString();
                EXPECT_FALSE(m.titulo.contains(kSecreto)) << m.titulo.toStdString();
            }
            // A well-formed address fails when connecting; a malformed one is rejected while being
            // read, before any connection.
            EXPECT_TRUE(mostrados[0].texto.contains(d.bien_escrita ? "No se pudo conectar con el servidor"
                                                                   : "La dirección del servidor no es válida: "))
                << mostrados[0].texto.toStdString();
            EXPECT_EQ(terminado, 1);
        }
    }
}

// Un trabajo con la base que tarda (un servidor lento) corre en otro hilo con
// su propia conexión: la ventana sigue atendiendo sus eventos, a poco de empezar
// se ve la barra avanzando, y lo que el trabajo lanza vuelve a la ventana.
TEST_F(ListaCasos, UnTrabajoLentoNoCongelaLaVentanaYMuestraLaBarra) {
    auto lista = Abrir_Lista({{1, "Uno"}});
    auto* barra = lista->findChild<BarraProgreso*>("progreso");
    ASSERT_NE(barra, nullptr);
    // Hidden first, so seeing it visible proves that Sin_Congelar showed it.
    barra->hide();
    int latidos = 0;
    bool barra_vista = false;
    QTimer latido;
    // Ticks every 50 ms while the work sleeps 900 ms; at least 8 ticks show the event loop kept
    // running.
    QObject::connect(&latido, &QTimer::timeout, [&] {
        ++latidos;
        barra_vista = barra_vista || barra->isVisible();
    });
    latido.start(50);
    std::size_t casos = 0;
    Sin_Congelar(
        [&] {
            QThread::msleep(900);
            // Runs off the window's thread, so it needs the work's own connection to read the one
            // case.
            casos = Listar_Casos().size();
        },
        barra);
    latido.stop();
    EXPECT_EQ(casos, 1u) << "con su propia conexión a la misma base";
    EXPECT_GE(latidos, 8) << "la ventana siguió atendiendo sus eventos";
    EXPECT_TRUE(barra_vista);
    EXPECT_FALSE(barra->isVisible());
    EXPECT_NO_THROW(Listar_Casos()) << "la conexión de las ventanas sigue abierta";
    // An ErrorBase thrown inside the work comes back out of Sin_Congelar to the caller.
    EXPECT_THROW(Sin_Congelar([] { throw ErrorBase("lejos"); }), ErrorBase);
}

TEST_F(ListaCasos, SinElArchivoDeLaBaseOfreceUnaNuevaConElEjemplo) {
    QTemporaryDir otra;
    const QString ruta = otra.filePath("casos/oficina.db");
    QSettings().setValue("base/archivo", ruta);
    {
        Sesion rechazada;  // No: el programa termina y no se crea nada
        VentanaLista& lista = rechazada.Lista();
        // Answering No ends the program (terminado becomes 1) and no database file is created at
        // the path.
        Dialogos::Responder(QMessageBox::No);
        EXPECT_FALSE(lista.Cargar());
        const auto m = Dialogos::Tomar_Mostrados();
        ASSERT_EQ(m.size(), 1);
        EXPECT_TRUE(m[0].texto.startsWith(QString("No existe la base de casos «%1».").arg(QDir::toNativeSeparators(ruta))))
            << m[0].texto.toStdString();
        EXPECT_EQ(m[0].predeterminado, QMessageBox::Yes);
        EXPECT_EQ(m[0].rotulos.value(QMessageBox::Yes), "Crear la base");
        EXPECT_EQ(m[0].rotulos.value(QMessageBox::No), "Salir del programa");
        EXPECT_EQ(terminado, 1);
        EXPECT_FALSE(QFileInfo::exists(ruta));
    }
    terminado = -1;
    Sesion aceptada;
    VentanaLista& lista = aceptada.Lista();
    // Yes creates the file and seeds it with the example case, which then fills the grid.
    Dialogos::Responder(QMessageBox::Yes);
    ASSERT_TRUE(lista.Cargar());
    Dialogos::Tomar_Mostrados();
    EXPECT_EQ(terminado, -1);
    EXPECT_TRUE(QFileInfo::exists(ruta));
    ASSERT_EQ(lista.Grilla_Casos()->rowCount(), 1);
    EXPECT_EQ(lista.Grilla_Casos()->item(0, 1)->text(), "Ejemplo: monte de 3 ha en Vastel");
}

TEST_F(ListaCasos, AvisaLasFilasSinCaso) {
    Abrir_Lista({{1, "Uno"}});
    QSqlQuery q(Base());
    // SQLite's foreign key checks are turned off so that deleting the case leaves its rows in the
    // other tables.
    ASSERT_TRUE(q.exec("PRAGMA foreign_keys = OFF"));
    ASSERT_TRUE(q.exec("DELETE FROM caso WHERE id = 1"));
    // The base is closed so the new session opens and checks it afresh.
    Cerrar_Base();
    Sesion otra;
    ASSERT_TRUE(otra.Lista().Cargar());
    const auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].texto.startsWith("La base de casos tiene datos sueltos de los casos 1:")) << m[0].texto.toStdString();
}

TEST(BarraProgreso, EscribeElPorcentajeEInvierteLaParteCubierta) {
    // At zero only the percent sign is written.
    EXPECT_EQ(Texto_Barra(0), "%");
    EXPECT_EQ(Texto_Barra(45), "45%");
    EXPECT_EQ(Texto_Barra(100), "100%");
    BarraProgreso barra;
    barra.resize(200, 30);
    // The bar is 200 wide, so at 50 the covered part ends near x = 100: (3, 3) lies inside it and
    // (196, 3) outside.
    barra.Mostrar_Porcentaje(50);
    const QImage& img = barra.Imagen();
    const QColor fondo = barra.palette().color(QPalette::Window);
    // Dentro de lo cubierto, el fondo queda NOT(frente XOR fondo); fuera, intacto.
    const QColor cubierto = img.pixelColor(3, 3);
    // With a window red of 240, 128 ^ 240 is 112 and 255 - 112 gives 143 for the covered pixel.
    EXPECT_EQ(cubierto.red(), 255 - (128 ^ fondo.red()));
    EXPECT_EQ(cubierto.green(), 255 - (0 ^ fondo.green()));
    EXPECT_EQ(img.pixelColor(196, 3), fondo);
}

}  // namespace
}  // namespace cereza
