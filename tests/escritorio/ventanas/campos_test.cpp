// Los campos de verdad, con teclado y ratón sin pantalla: el foco, el filtro y
// el modelo.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include "comun/esperas.h"
#include "escritorio/paginas/caja_campo.h"
#include "escritorio/resultados/area_graficos.h"
#include "escritorio/resultados/ventana_tablas.h"
#include "escritorio/ventanas/aplicacion.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/referencia.h"
#include "nucleo/modelo/puente.h"
#include "escritorio/ventanas/barra_progreso.h"
#include "escritorio/ventanas/ventana_lista.h"
#include "escritorio/ventanas/ventana_caso.h"
#include "escritorio/ventanas/tira_comandos.h"
#include "base/ejemplo.h"
#include "base/sentencias.h"
#include "ventanas_temporales.h"

namespace cereza {
namespace {

// Fixture for field tests on a real case window driven by simulated keyboard and mouse. The list
// window, the session and the helpers Nuevo, Caja and Modelo come from ConLista.
class Campos : public ConLista {
protected:
    // Clicks a field and waits until it really has focus, so that keys typed next land in it
    // already fully selected.
    void Tomar(CajaCampo* caja) {
        QTest::mouseClick(caja, Qt::LeftButton);
        ESPERAR(caja->hasFocus());
        QApplication::processEvents();  // la selección de todo se hace al terminar el clic
    }
};

TEST_F(Campos, EscribirEIntroPasaAlSiguienteYLlegaAlModelo) {
    VentanaCaso& p = Nuevo();
    CajaCampo* superficie = Caja(p, 0, 0);
    Tomar(superficie);
    // A new case shows zero with two decimals in this field, and clicking selects it all so typing
    // replaces it.
    EXPECT_EQ(superficie->text(), "0,00");
    EXPECT_EQ(superficie->selectedText(), "0,00") << "al entrar se selecciona todo";
    EXPECT_EQ(superficie->palette().color(QPalette::Base), CajaCampo::Color_Foco());
    // The filter drops the minus sign and the letter as they are typed, so "-2,5a" leaves "2,5".
    QTest::keyClicks(superficie, "-2,5a");
    EXPECT_EQ(superficie->text(), "2,5") << "ni el signo ni las letras entran";
    // Return both commits and moves focus to the next field. After that the field shows "2,50",
    // and the model cell holds "2,5" without the trailing zero.
    QTest::keyClick(superficie, Qt::Key_Return);
    ESPERAR(Caja(p, 0, 1)->hasFocus());
    EXPECT_EQ(superficie->text(), "2,50");
    EXPECT_EQ(Texto_Celda_Nombrada(Modelo(), "Entrada!C3"), "2,5");
    // The help label now describes the field that received focus, not the one that was left.
    EXPECT_EQ(p.Rotulo_Ayuda()->text(), "Colocar la distancia entre surcos, lo habitual en Vastel es 5 metros.");
    QTest::keyClick(Caja(p, 0, 1), Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Caja(p, 0, 2)->hasFocus(); })) << "Tab pasa al siguiente, como Intro";
}

TEST_F(Campos, LoPegadoPasaPorElMismoFiltro) {
    VentanaCaso& p = Nuevo();
    CajaCampo* caja = Caja(p, 0, 4);
    Tomar(caja);
    // Pegar (con el teclado, el menú o arrastrando) entra por el mismo camino
    // que insert(): un número del programa entra entero, con su valor; un
    // importe copiado de los resultados, sin su "$" ni sus blancos, con el
    // cursor al final de lo que entró.
    caja->insert(QString::fromUtf8("$\u00A01.500,00 "));
    EXPECT_EQ(caja->text(), "1.500,00");
    EXPECT_EQ(caja->cursorPosition(), 8);
    caja->selectAll();
    caja->insert(QStringLiteral("1.234,50"));
    EXPECT_EQ(caja->text(), "1.234,50");
    // Lo que no es un número no entra ni se recorta a otro número.
    for (const char* pegado : {"x-1.234,5 kg", "-7", "12,5 %"}) {
        caja->selectAll();
        caja->insert(QString::fromUtf8(pegado));
        EXPECT_EQ(caja->text(), "1.234,50") << pegado;
    }
    QTest::keyClick(caja, Qt::Key_Return);
    ESPERAR(Caja(p, 0, 5)->hasFocus());
    EXPECT_EQ(caja->text(), "1.234,50");
    // The model receives the plain value: no thousands separator and no trailing zero, so
    // "1.234,50" becomes "1234,5".
    EXPECT_EQ(Texto_Celda_Nombrada(Modelo(), "Entrada!C7"), "1234,5");
}

TEST_F(Campos, ElPuntoEsElDeMilesYLaTeclaDecimalDaLaComa) {
    VentanaCaso& p = Nuevo();
    struct Caso {
        int indice;
        QList<QPair<Qt::Key, Qt::KeyboardModifiers>> teclas;
        const char* celda;
        const char* en_modelo;
    } casos[] = {
        {0, {{Qt::Key_1, {}}, {Qt::Key_Period, {}}, {Qt::Key_5, {}}, {Qt::Key_0, {}}, {Qt::Key_0, {}}}, "Entrada!C3", "1500"},
        {1,
         {{Qt::Key_1, {}}, {Qt::Key_Period, {}}, {Qt::Key_2, {}}, {Qt::Key_3, {}}, {Qt::Key_4, {}}, {Qt::Key_Comma, {}},
          {Qt::Key_5, {}}},
         "Entrada!C4", "1234,5"},
        {2, {{Qt::Key_2, Qt::KeypadModifier}, {Qt::Key_Period, Qt::KeypadModifier}, {Qt::Key_5, Qt::KeypadModifier}},
         "Entrada!C5", "2,5"},
    };
    // Only the first field is clicked; afterwards Return moves focus along fields 0, 1 and 2,
    // which is why the loop never clicks.
    Tomar(Caja(p, 0, 0));
    for (const auto& c : casos) {
        // Intro deja cada campo con su texto elegido, listo para escribir encima.
        CajaCampo* caja = Caja(p, 0, c.indice);
        EXPECT_EQ(caja->selectedText(), caja->text());
        for (const auto& [tecla, mod] : c.teclas) QTest::keyClick(caja, tecla, mod);
        QTest::keyClick(caja, Qt::Key_Return);
        ESPERAR(Caja(p, 0, c.indice + 1)->hasFocus());
        EXPECT_EQ(Texto_Celda_Nombrada(Modelo(), c.celda), c.en_modelo) << c.celda;
    }
    // No dialog may have appeared during the three entries; any that did is reported as a failure
    // with its text.
    for (const auto& m : Dialogos::Tomar_Mostrados()) ADD_FAILURE() << m.texto.toStdString();
    // "0.75" no es 75: se dice y el campo conserva lo que tenía.
    CajaCampo* caja = Caja(p, 0, 0);
    Tomar(caja);
    // "0.75" is not read as 75: Return shows one dialog asking for the decimal comma, and both the
    // field and the model keep 1500.
    QTest::keyClicks(caja, "0.75");
    QTest::keyClick(caja, Qt::Key_Return);
    ESPERAR(Caja(p, 0, 1)->hasFocus());
    const auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].texto.contains("use la coma para los decimales")) << m[0].texto.toStdString();
    EXPECT_EQ(caja->text(), "1.500,00");
    EXPECT_EQ(Texto_Celda_Nombrada(Modelo(), "Entrada!C3"), "1500");
}

TEST_F(Campos, UnPorcentajeDeMasSeAvisaAlEscribirlo) {
    VentanaCaso& p = Nuevo();
    // Switching to page 1 puts focus on its first field, so the test waits for that before
    // clicking field 35.
    p.Solapas()->setCurrentIndex(1);
    ESPERAR(Caja(p, 1, 0)->hasFocus());  // el cambio de página pone el foco en el primer campo
    CajaCampo* galpon = Caja(p, 1, 35);
    Tomar(galpon);
    // The check happens while typing, before any Return: "150" raises one critical dialog, and the
    // field goes back to "0".
    QTest::keyClicks(galpon, "150");
    const auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].texto, "El porcentaje no puede superar el 100%, por favor revise los valores");
    EXPECT_EQ(m[0].icono, Icono::Critico);
    EXPECT_EQ(galpon->text(), "0");
}

TEST_F(Campos, GuardarDesdeElMenuYAbrirDesdeLaLista) {
    VentanaCaso& p = Nuevo();
    Tomar(Caja(p, 0, 0));
    QTest::keyClicks(Caja(p, 0, 0), "3");
    QTest::keyClick(Caja(p, 0, 0), Qt::Key_Return);
    ESPERAR(Caja(p, 0, 1)->hasFocus());
    // The first save of a new case assigns number 1 and shows a single confirmation.
    p.Tira_Comandos()->Elegir("guardar");
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].texto, "Los datos se guardaron satisfactoriamente !!");
    EXPECT_EQ(p.Numero_Caso(), "1");
    ASSERT_EQ(Leer_Caso(1)->nombre, "De prueba");

    // Yes to the close question sends the window back to the list, where the saved case appears as
    // the only row.
    Dialogos::Responder(QMessageBox::Yes);
    p.Tira_Comandos()->Elegir("cerrar");
    Dialogos::Tomar_Mostrados();
    ASSERT_EQ(lista->Grilla_Casos()->rowCount(), 1);
    EXPECT_EQ(lista->Grilla_Casos()->item(0, 1)->text(), "De prueba");

    // The model cell is changed on purpose so the next checks prove that opening the case rewrites
    // it from the database.
    Asignar_Celda(Modelo(), "Entrada!C3=99");  // lo que quedó en el modelo no importa: abrir lo reescribe
    // Selecting row "1" and then giving order "op1" opens the selected case in a new window,
    // distinct from the one closed earlier.
    ASSERT_TRUE(lista->Elegir_Caso("1"));
    lista->Orden("op1");
    VentanaCaso* abierta = sesion->Ventana_Caso();
    ASSERT_NE(abierta, nullptr);
    EXPECT_NE(abierta, &p);
    EXPECT_TRUE(abierta->isVisible());
    EXPECT_EQ(abierta->Formulario_Caso().Campo_En(0, 0)->Texto(), "3,00");
    EXPECT_EQ(Texto_Celda_Nombrada(Modelo(), "Entrada!C3"), "3");
    EXPECT_EQ(abierta->Tira_Comandos()->Variable("nombre"), "De prueba");
    // The reopened case starts on the first page, and the list's progress bar ends at 100.
    EXPECT_EQ(abierta->Solapas()->currentIndex(), 0);
    EXPECT_EQ(lista->Progreso()->Porcentaje(), 100);
}

TEST_F(Campos, AbrirUnCasoBorradoAvisaYLaListaSigue) {
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Ejemplo");
    lista->Llenar_Grilla();
    ASSERT_TRUE(lista->Elegir_Caso("1"));
    // The case is deleted after it is selected but before it is opened. The open then fails with a
    // dialog, leaves no case window, and refills the list, which is now empty.
    Borrar_Caso(1);  // desde otra copia del programa, por ejemplo
    lista->Orden("op1");
    const auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 1);
    EXPECT_TRUE(m[0].texto.startsWith("No existe el caso 1")) << m[0].texto.toStdString();
    EXPECT_EQ(sesion->Ventana_Caso(), nullptr);
    EXPECT_TRUE(lista->isVisible());
    EXPECT_EQ(lista->Grilla_Casos()->rowCount(), 0) << "la lista se vuelve a llenar";
}

TEST_F(Campos, ResultadosMuestraLosIndicadoresDelCaso) {
    VentanaCaso* p = &Abrir_Ejemplo();
    p->Solapas()->setCurrentIndex(7);
    // On the results page (index 7) the help box is hidden, and the output labels show the
    // example's figures.
    EXPECT_FALSE(p->Recuadro_Ayuda()->isVisible());
    EXPECT_EQ(p->Paginas_Caso().salidas[1]->text(), "$ 288.580,33");
    EXPECT_EQ(p->Paginas_Caso().salidas[2]->text(), "16,53 %");
    EXPECT_EQ(p->Paginas_Caso().salidas[6]->text(), "Año 7");
    EXPECT_EQ(p->Paginas_Caso().salidas[9]->text(), "Año 2");
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

TEST_F(Campos, LaVentanaDeTablasSigueAlUltimoResultado) {
    VentanaCaso* p = &Abrir_Ejemplo();
    VentanaTablas& t = sesion->Tablas();
    // Antes de elegir un resultado no se arma nada.
    t.Abrir();
    EXPECT_EQ(t.Titulo()->text(), "Generando tabla");
    EXPECT_EQ(p->Solapas()->currentIndex(), 7);
    p->Solapas()->setCurrentIndex(0);
    p->Area_Graficos()->Elegir_Resultado("costos3");
    // The window is first moved away so the check below proves that Abrir(p) centers it over the
    // case (within 4 px, Manhattan distance).
    t.move(0, 0);
    t.Abrir(p);
    EXPECT_LE((t.frameGeometry().center() - p->frameGeometry().center()).manhattanLength(), 4)
        << "centrada sobre la ventana del caso";
    EXPECT_EQ(t.Titulo()->text(), "Costos de labores y manejo (año estabilizado)");
    EXPECT_EQ(t.Tabla()->rowCount(), 9);
    EXPECT_EQ(t.Tabla()->item(1, 0)->text(), "Atado ramas");
    // Opening again without a window follows the newly chosen result: "ingresos0" has 22 rows
    // instead of 9.
    p->Area_Graficos()->Elegir_Resultado("ingresos0");
    t.Abrir();
    EXPECT_EQ(t.Tabla()->rowCount(), 22);
    EXPECT_EQ(t.Tabla()->item(1, 0)->text(), "0");
    // Closing with its button brings the case window back to page 7, even though page 2 was
    // selected meanwhile.
    p->Solapas()->setCurrentIndex(2);
    QTest::mouseClick(t.Boton_Cerrar(), Qt::LeftButton);
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(p->Solapas()->currentIndex(), 7);
}

// La ventana de tablas se agranda, copia lo elegido (Ctrl+A, Ctrl+C) como una
// grilla con sus encabezados, con números que vuelven a dar los del modelo, y
// exporta; a una carpeta que no existe avisa y no deja nada.
TEST_F(Campos, LaTablaSeCopiaYSeExporta) {
    VentanaCaso* p = &Abrir_Ejemplo();
    p->Area_Graficos()->Elegir_Resultado("fondos0");
    VentanaTablas& t = sesion->Tablas();
    t.Abrir(p);
    EXPECT_LT(t.minimumWidth(), t.maximumWidth()) << "se puede agrandar";
    t.resize(t.width() + 200, t.height() + 100);
    EXPECT_GT(t.Tabla()->width(), 0);

    // Ctrl+A then Ctrl+C copies the whole table as lines of tab-separated cells, the header line
    // included.
    QTest::keyClick(t.Tabla(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(t.Tabla(), Qt::Key_C, Qt::ControlModifier);
    const QStringList lineas = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 22) << "encabezados y los 21 periodos";
    EXPECT_EQ(lineas[0].split('\t').size(), t.Tabla()->columnCount());
    for (int anio = 0; anio <= 20; ++anio) {
        const QStringList celdas = lineas[anio + 1].split('\t');
        EXPECT_EQ(celdas[0], QString::number(anio));
        const auto numero = Leer_Numero(celdas[1].toStdString());
        ASSERT_TRUE(numero) << celdas[1].toStdString();
        // Year n is read from column 'C'+n of row 13 on "cash flow": year 0 is C13 and year 20 is
        // W13. Copied numbers must match within half a cent.
        const std::string celda = std::string(1, static_cast<char>('C' + anio)) + "13";
        EXPECT_NEAR(*numero, Modelo().Valor_Celda(Modelo().Buscar_Hoja("cash flow"), *Leer_Posicion(celda)).numero, 0.005)
            << "año " << anio;
    }

    // A path in a missing folder shows two dialogs, the save prompt and the error, and writes
    // nothing.
    Dialogos::Responder_Texto(Ruta("no/existe/tabla.csv"));
    t.Exportar();
    auto m = Dialogos::Tomar_Mostrados();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[1].texto.startsWith("No se puede escribir")) << m[1].texto.toStdString();
    Dialogos::Responder_Texto(Ruta("tabla.csv"));
    t.Exportar();
    QFile csv(Ruta("tabla.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // After skipping the first three bytes, the CSV must hold exactly 22 CR LF line ends, one per
    // row including the header.
    EXPECT_EQ(QString::fromUtf8(csv.readAll().mid(3)).count("\r\n"), 22);
    Dialogos::Responder_Texto(Ruta("tabla.xlsx"));
    t.Exportar();
    EXPECT_TRUE(QFile::exists(Ruta("tabla.xlsx")));
    // Escape hides the tables window.
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_FALSE(t.isVisible());
}

}  // namespace
}  // namespace cereza
