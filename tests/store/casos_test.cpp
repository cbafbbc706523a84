// Guardar y abrir casos de punta a punta: campos → base → campos y modelo.
#include <QSqlQuery>

#include "base_temporal.h"
#include "input/formulario.h"
#include "model/modelo.h"
#include "model/puente.h"
#include "store/casos.h"
#include "store/ejemplo.h"
#include "store/sentencias.h"

namespace cereza {
namespace {

// La ventana oculta del caso: registra preguntas y avisos, contesta lo preparado.
class VentanaFalsa : public VentanaCaso, public Vista {
public:
    // Tests set `numero` before Cargar_Caso to pick the case to open, and read it after
    // Guardar_Caso to see which number the save assigned.
    QString Numero() const override { return numero; }
    void Definir_Numero(const QString& n) override { numero = n; }
    QString Nombre() const override { return nombre; }
    void Definir_Nombre(const QString& n) override { nombre = n; }
    // Records the prompt in `preguntas` and returns the prepared `sobrescribir` answer, so a test
    // can check whether the overwrite and copy-name prompts appeared, and in what order.
    Respuesta Preguntar_Sobrescribir() override {
        preguntas << "Desea sobrescribir el caso";
        return sobrescribir;
    }
    // An empty optional stands for the user cancelling the name prompt.
    // SobrescribirOGuardarUnaCopia also passes a blank "  " and expects the same outcome.
    std::optional<QString> Pedir_Nombre_Copia() override {
        preguntas << "nombre";
        return nombre_copia;
    }
    // Notices and errors are kept in separate lists, so a test can require that no errors occurred
    // while confirmation notices are still allowed.
    void Informar(const QString& t) override { avisos << t; }
    void Avisar_Error(const QString& t) override { errores << t; }
    // Values are appended in call order. AbrirDevuelveCamposYModelo expects exactly 30, 45, 60,
    // 75, 80, 90 for one load.
    void Progreso(int p) override { progreso << p; }
    void Mostrar_Primera_Pagina() override { primera_pagina = true; }
    // Vista: la ventana está oculta mientras se carga; el foco no se mueve.
    void Mensaje_Critico(const QString& t) override { errores << t; }
    // Critical messages from the Vista side land in `errores` along with Avisar_Error, so one size
    // check covers both channels. The window always reports itself hidden and ignores focus and
    // subpage requests.
    void Dar_Foco(Campo&) override {}
    bool Visible() const override { return false; }
    void Mostrar_Subpagina_Inversiones(int) override {}

    // Public state that tests prepare before a call and inspect after it.
    QString numero, nombre;
    // Because the default is Si, a repeated save overwrites unless a test changes the answer.
    Respuesta sobrescribir = Respuesta::Si;
    std::optional<QString> nombre_copia;
    QStringList preguntas, avisos, errores;
    QList<int> progreso;
    bool primera_pagina = false;
};

// Every test starts from a freshly created, empty database in BaseTemporal's temporary folder.
class Casos : public BaseTemporal {
protected:
    void SetUp() override {
        BaseTemporal::SetUp();
        Abrir_Base_Nueva();
    }
    // Un caso en una ventana nueva, con su propio modelo.
    struct Abierto {
        // Member order matters: `libro` and `ventana` are initialised before `formulario`, which
        // is built on references to both, and declaration order decides initialisation order.
        std::unique_ptr<Libro> libro = Crear_Modelo();
        VentanaFalsa ventana;
        Formulario formulario{*libro, ventana};
        // Simulates typing: focus gained ('G'), text set, focus lost ('L'). Whatever the form does
        // when a field loses focus runs as it would for a real edit, unlike a bare Definir_Texto.
        void Poner(int p, int i, const QString& texto) {  // como lo deja el usuario
            Campo& c = *formulario.Campo_En(p, i);
            formulario.Foco_Campo('G', c);
            c.Definir_Texto(texto);
            formulario.Foco_Campo('L', c);
        }
        QString Texto(int p, int i) { return formulario.Campo_En(p, i)->Texto(); }
        // Reads a named model cell such as "Entrada!C3" as text, so the form's fields can be
        // compared with the model's values.
        std::string Celda(const char* c) { return Texto_Celda_Nombrada(*libro, c); }
    };
    // Counts the rows of one table that carry this case ID. A correct save leaves exactly one row
    // per table.
    static int Filas(const QString& tabla, int id) {
        return Consultar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2").arg(tabla).arg(id))[0].toInt();
    }
};

// Numbering is highest plus one, not count plus one. The first case in an empty base gets 1 with
// no prompt. After id 5 is inserted directly, the next case gets 6 (a count would give 3), and
// each of TAB0..TAB6 gets one row for it.
TEST_F(Casos, NumeraUnoMasQueElMasAlto) {
    Abierto a;
    a.ventana.nombre = "Primero";
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(a.ventana.numero, "1");
    EXPECT_EQ(a.ventana.avisos, QStringList({"Los datos se guardaron satisfactoriamente !!"}));
    EXPECT_TRUE(a.ventana.preguntas.isEmpty()) << "la primera vez no pregunta";
    Insertar_Caso(5, "Cinco", "10");
    Abierto b;
    ASSERT_TRUE(Guardar_Caso(b.formulario, b.ventana));
    EXPECT_EQ(b.ventana.numero, "6");
    for (const char* t : {"TAB0", "TAB1", "TAB2", "TAB3", "TAB4", "TAB5", "TAB6"}) EXPECT_EQ(Filas(t, 6), 1) << t;
}

// Stored texts are formatted with two decimals, so "1234,567" becomes "1.234,57". An emptied field
// is stored as "0.00", and the percent field on page 2 is stored as the bare "20" from its default
// "20 %".
TEST_F(Casos, LosTextosGuardados) {
    Abierto a;
    a.ventana.nombre = "Chacra norte";
    a.Poner(0, 0, "1234,567");
    a.Poner(7, 0, "12");
    // This field gains focus but never loses it, to check that saving still takes text typed into
    // the focused field.
    Campo& enfocado = *a.formulario.Campo_En(0, 1);
    a.formulario.Foco_Campo('G', enfocado);
    enfocado.Definir_Texto("1234,567");  // todavía con el foco
    // Emptied without any focus cycle; the expected stored text is "0.00", with a dot, unlike the
    // other formatted values.
    a.formulario.Campo_En(0, 2)->Definir_Texto("");
    a.formulario.Elegir_Metodo(0);
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(Leer_Caso(1)->van, "12");
    EXPECT_EQ(Leer_Caso(1)->nombre, "Chacra norte");
    const auto tab0 = Leer_Fila_Tab(0, 1);
    EXPECT_EQ(tab0->textos[0], "1.234,57");
    EXPECT_EQ(tab0->textos[1], "1.234,57");
    EXPECT_EQ(tab0->textos[2], "0.00");
    EXPECT_EQ(Leer_Fila_Tab(2, 1)->textos[0], "20") << "«20 %» se guarda como 20";
    EXPECT_EQ(Leer_Fila_Tab(4, 1)->extra, 0);
    EXPECT_EQ(Consultar("SELECT ch_maquinaria FROM TAB0 WHERE ID = 1"), QStringList({"0"}));
    // Changing only the method and saving again over case 1 (the answer is still Si) must update
    // TAB4's extra column from 0 to 1.
    a.formulario.Elegir_Metodo(1);
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(Leer_Fila_Tab(4, 1)->extra, 1);
}

// The example text is imported as case 1. For each checkbox state the test loads the case, sets
// own machinery, takes a snapshot and saves. It then reopens the case in a fresh window and
// expects the same snapshot, field (0,8) enabled only when the box is unchecked, and no errors.
TEST_F(Casos, LaMaquinariaPropiaVuelveConElCasoYDaLosMismosResultados) {
    Importar_Texto_Caso(QString::fromUtf8(Texto_Caso_Ejemplo().data(), static_cast<qsizetype>(Texto_Caso_Ejemplo().size())),
                        "ejemplo", "Ejemplo");
    struct Estado {
        bool marcada;
        std::string c23, tractor, tir, van;
    };
    // The snapshot holds the checkbox plus four model cells. Matching cells after reopening show
    // that the model recomputes the same results from the stored case.
    const auto estado = [](Abierto& x) {
        return Estado{x.formulario.Maquinaria_Propia(), x.Celda("Entrada!C23"), x.Celda("c tractor!B3"),
                      x.Celda("cash flow!C17"), x.Celda("cash flow!C18")};
    };
    for (const bool marcada : {true, false}) {
        SCOPED_TRACE(marcada ? "marcada" : "sin marcar");
        Estado antes;
        {
            // This scope destroys the first window and model before the reopen, so the second load
            // cannot reuse in-memory state.
            Abierto a;
            a.ventana.numero = "1";
            ASSERT_TRUE(Cargar_Caso(a.formulario, a.ventana));
            a.formulario.Elegir_Maquinaria_Propia(marcada);
            antes = estado(a);
            ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
        }
        // The checkbox is stored in TAB0's ch_maquinaria column as "1" or "0".
        EXPECT_EQ(Consultar("SELECT ch_maquinaria FROM TAB0 WHERE ID = 1"), QStringList({marcada ? "1" : "0"}));
        if (marcada) {
            EXPECT_NE(antes.c23, "0") << "C23 lleva el costo de la maquinaria propia";
        }

        Abierto b;
        b.ventana.numero = "1";
        ASSERT_TRUE(Cargar_Caso(b.formulario, b.ventana));
        const Estado despues = estado(b);
        EXPECT_EQ(despues.marcada, marcada);
        EXPECT_EQ(despues.c23, antes.c23);
        EXPECT_EQ(despues.tractor, antes.tractor);
        EXPECT_EQ(despues.tir, antes.tir);
        EXPECT_EQ(despues.van, antes.van);
        EXPECT_EQ(b.formulario.Campo_En(0, 8)->Habilitado(), !marcada);
        EXPECT_TRUE(b.ventana.errores.isEmpty()) << b.ventana.errores.join('\n').toStdString();
    }
}

// One window goes through overwrite, two kinds of cancel and a save-as-copy. Case 1 must keep its
// last accepted text "4,00" throughout, while the copy becomes case 2.
TEST_F(Casos, SobrescribirOGuardarUnaCopia) {
    Abierto a;
    a.ventana.nombre = "Original";
    a.Poner(0, 0, "3");
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));

    a.Poner(0, 0, "4");
    // The second save asks the overwrite question once, and a Si keeps a single case with one TAB3
    // row.
    a.ventana.sobrescribir = Respuesta::Si;
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(a.ventana.preguntas, QStringList({"Desea sobrescribir el caso"}));
    EXPECT_EQ(Listar_Casos().size(), 1u);
    EXPECT_EQ(Filas("TAB3", 1), 1);
    EXPECT_EQ(Leer_Fila_Tab(0, 1)->textos[0], "4,00");

    // Esc en la pregunta: no se guarda nada, ni se pide un nombre.
    a.ventana.preguntas.clear();
    // Cancelar returns false before any name is asked for, and the stored text stays "4,00".
    a.ventana.sobrescribir = Respuesta::Cancelar;
    a.Poner(0, 0, "5");
    EXPECT_FALSE(Guardar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(a.ventana.preguntas, QStringList({"Desea sobrescribir el caso"}));
    EXPECT_EQ(Leer_Fila_Tab(0, 1)->textos[0], "4,00");

    // Cancelar el nombre de la copia no guarda nada y deja el nombre.
    for (const std::optional<QString>& cancelado : {std::optional<QString>(), std::optional<QString>("  ")}) {
        a.ventana.preguntas.clear();
        // No leads to the name prompt. Both a missing and a whitespace-only name count as
        // cancelled: the save returns false after both prompts, and the name and case count are
        // unchanged.
        a.ventana.sobrescribir = Respuesta::No;
        a.ventana.nombre_copia = cancelado;
        EXPECT_FALSE(Guardar_Caso(a.formulario, a.ventana));
        EXPECT_EQ(a.ventana.preguntas, QStringList({"Desea sobrescribir el caso", "nombre"}));
        EXPECT_EQ(a.ventana.nombre, "Original");
        EXPECT_EQ(Listar_Casos().size(), 1u);
    }

    // La copia: la ventana pasa a ser la del caso nuevo, y el siguiente "Sí"
    // sobrescribe la copia, nunca el original.
    a.ventana.nombre_copia = QString("La copia");
    // With No still the answer and a real name given, the save creates case 2, and the window
    // takes its number and name.
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    auto casos = Listar_Casos();
    ASSERT_EQ(casos.size(), 2u);
    EXPECT_EQ(casos[1].id, 2);
    EXPECT_EQ(casos[1].nombre, "La copia");
    EXPECT_EQ(a.ventana.numero, "2");
    EXPECT_EQ(a.ventana.nombre, "La copia");
    a.Poner(0, 0, "6");
    // From here Si overwrites case 2, so "6,00" goes to case 2 and case 1 keeps "4,00".
    a.ventana.sobrescribir = Respuesta::Si;
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    casos = Listar_Casos();
    ASSERT_EQ(casos.size(), 2u);
    EXPECT_EQ(casos[0].nombre, "Original");
    EXPECT_EQ(Leer_Fila_Tab(0, 1)->textos[0], "4,00") << "el original no se toca";
    EXPECT_EQ(Leer_Fila_Tab(0, 2)->textos[0], "6,00");
}

// A trigger aborts every insert into TAB5, so the second save fails partway. The test expects one
// error starting "El caso no se guardó." and the stored case exactly as before: same name, same
// text, one row in each checked table.
TEST_F(Casos, UnaFallaAMitadDejaElCasoComoEstaba) {
    Abierto a;
    a.ventana.nombre = "Valioso";
    a.Poner(0, 0, "3");
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    QSqlQuery q(Base());
    // Created on the same connection the program uses. RAISE(ABORT) makes the failing insert
    // statement return an error with the given message.
    ASSERT_TRUE(q.exec("CREATE TRIGGER falla BEFORE INSERT ON TAB5 BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    a.Poner(0, 0, "9");
    EXPECT_FALSE(Guardar_Caso(a.formulario, a.ventana));
    ASSERT_EQ(a.ventana.errores.size(), 1);
    EXPECT_TRUE(a.ventana.errores[0].startsWith("El caso no se guardó.")) << a.ventana.errores[0].toStdString();
    EXPECT_EQ(Leer_Caso(1)->nombre, "Valioso");
    EXPECT_EQ(Leer_Fila_Tab(0, 1)->textos[0], "3,00");
    for (const char* t : {"TAB0", "TAB4", "TAB5", "TAB6"}) EXPECT_EQ(Filas(t, 1), 1) << t;
}

TEST_F(Casos, NoPasaDel16Bits) {
    // Otro programa pudo guardar números más grandes: leídos como int darían
    // la vuelta a un número chico o negativo, y el caso nuevo se guardaría con él.
    for (const qlonglong mayor : {qlonglong{kMaxNumeroCaso}, 40000LL, 2147483647LL, 1LL << 40}) {
        SCOPED_TRACE(mayor);
        // Clearing caso each round keeps earlier values from being the highest.
        Consultar("DELETE FROM caso");
        Insertar_Caso(mayor, "El último", "0");
        Abierto a;
        a.ventana.nombre = "Uno más";
        EXPECT_FALSE(Guardar_Caso(a.formulario, a.ventana));
        ASSERT_EQ(a.ventana.errores.size(), 1);
        EXPECT_TRUE(a.ventana.errores[0].contains("32767"));
        const auto casos = Listar_Casos();
        ASSERT_EQ(casos.size(), 1u);
        EXPECT_EQ(casos[0].id, mayor);
        EXPECT_EQ(a.ventana.numero, "");
    }
}

// A case whose number exceeds the 32-bit range can still be opened by that number: its name comes
// back and "Entrada!C3" reads "2".
TEST_F(Casos, UnCasoConNumeroGrandeSeAbre) {
    const qlonglong numero = 1LL << 40;
    Insertar_Caso(numero, "Grande", "10");
    // `ultima + 1` values of "2" fill a whole row for table t.
    for (int t = 0; t < 7; ++t)
        Insertar_Fila_Tab(t, numero, QStringList(kTablasCaso[static_cast<std::size_t>(t)].ultima + 1, "2"));
    Abierto a;
    a.ventana.numero = QString::number(numero);
    ASSERT_TRUE(Cargar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(a.ventana.nombre, "Grande");
    EXPECT_EQ(a.Celda("Entrada!C3"), "2");
}

// Three cases are saved, then cases 1 and 3 are deleted outside the program, leaving their TAB
// rows behind. Case 1 already lacks its TAB3 row.
TEST_F(Casos, LasFilasSinCasoNoImpidenGuardarYSeListan) {
    for (const char* nombre : {"Uno", "Dos", "Tres"}) {
        Abierto a;
        a.ventana.nombre = nombre;
        a.Poner(0, 0, "9");
        ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    }
    // Otro programa borra el 1 y el 3 con las claves foráneas apagadas; al 1
    // ya le faltaba una tabla. El 3 es el número que se vuelve a dar.
    Consultar("PRAGMA foreign_keys = OFF");
    // With foreign keys off, deleting from caso does not cascade, so the TAB rows of 1 and 3
    // remain as rows without a case.
    Consultar("DELETE FROM TAB3 WHERE ID = 1");
    Consultar("DELETE FROM caso WHERE id IN (1, 3)");
    Conectar_Base();
    // Orphan numbers are expected in ascending order.
    EXPECT_EQ(Listar_Numeros_Sin_Caso(), (std::vector<qlonglong>{1, 3}));

    // The new case gets 3 (highest remaining id 2, plus one). Its save must succeed despite the
    // leftover rows for 3 and end with exactly one row per table, holding the new text.
    Abierto b;
    b.ventana.nombre = "Nuevo";
    b.Poner(0, 0, "4");
    ASSERT_TRUE(Guardar_Caso(b.formulario, b.ventana)) << b.ventana.errores.join('\n').toStdString();
    EXPECT_EQ(b.ventana.numero, "3");
    for (const char* t : {"TAB0", "TAB1", "TAB2", "TAB3", "TAB4", "TAB5", "TAB6"}) EXPECT_EQ(Filas(t, 3), 1) << t;
    EXPECT_EQ(Leer_Fila_Tab(0, 3)->textos[0], "4,00") << "las filas son las del caso nuevo";
    // Only the orphans that share the new number are replaced; those of 1 remain.
    EXPECT_EQ(Listar_Numeros_Sin_Caso(), (std::vector<qlonglong>{1})) << "las de otro número quedan";
    EXPECT_EQ(Leer_Caso(2)->nombre, "Dos");
}

// After a save and reopen, form texts come back formatted and model cells hold plain numbers, with
// percentages divided by 100. For example, "15 %" becomes 0,15, "3,5 %" becomes 0,035, 12 becomes
// 0,12 and 10 becomes 0,1.
TEST_F(Casos, AbrirDevuelveCamposYModelo) {
    {
        Abierto a;
        a.ventana.nombre = "Ida y vuelta";
        a.Poner(0, 0, "3");
        a.Poner(0, 4, "1234,5");
        a.Poner(2, 0, "15");
        a.Poner(5, 35, "3,5");
        a.Poner(6, 13, "12");
        a.Poner(7, 0, "10");
        a.formulario.Elegir_Metodo(1);
        ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    }
    Abierto b;
    b.ventana.numero = "1";
    ASSERT_TRUE(Cargar_Caso(b.formulario, b.ventana));
    EXPECT_EQ(b.ventana.nombre, "Ida y vuelta");
    // One load reports exactly these progress steps, in this order.
    EXPECT_EQ(b.ventana.progreso, QList<int>({30, 45, 60, 75, 80, 90}));
    EXPECT_TRUE(b.ventana.primera_pagina);
    EXPECT_EQ(b.ventana.numero, "1");
    EXPECT_EQ(b.Texto(0, 0), "3,00");
    EXPECT_EQ(b.Texto(0, 4), "1.234,50");
    EXPECT_EQ(b.Texto(0, 5), "0,00") << "un campo vacío vuelve como 0";
    EXPECT_EQ(b.Texto(2, 0), "15 %");
    EXPECT_EQ(b.Texto(5, 35), "3,5 %");
    EXPECT_EQ(b.Texto(1, 1), "0 %");
    EXPECT_EQ(b.Celda("Entrada!C3"), "3");
    EXPECT_EQ(b.Celda("Entrada!C7"), "1234,5");
    EXPECT_EQ(b.Celda("Entrada!C77"), "0,15");
    EXPECT_EQ(b.Celda("Entrada!C163"), "0,035");
    EXPECT_EQ(b.Celda("Entrada!C178"), "0,12");
    EXPECT_EQ(b.Celda("Entrada!B183"), "0,1");
    EXPECT_EQ(b.formulario.Metodo_Preplantacion(), 1);
    // With method 1 chosen, Plantación!D9 must equal the fertilisation sheet's E22.
    EXPECT_EQ(b.Celda("Plantación!D9"), b.Celda("costo de fertilizacion!E22"));
    EXPECT_TRUE(b.ventana.errores.isEmpty());
}

// Case 9 does not exist at all, while case 3 exists in caso but has no TAB rows. Both loads fail
// with one error and leave the form field and the model cell at their starting values. The case
// list is unchanged afterwards.
TEST_F(Casos, AbrirLoQueNoEstaAvisaYNoCambiaNada) {
    Insertar_Caso(3, "Sin tablas", "10");
    for (const char* numero : {"9", "3"}) {
        Abierto a;
        a.ventana.numero = numero;
        EXPECT_FALSE(Cargar_Caso(a.formulario, a.ventana));
        ASSERT_EQ(a.ventana.errores.size(), 1) << numero;
        EXPECT_EQ(a.Texto(2, 0), "20 %") << "la ventana queda como estaba";
        EXPECT_EQ(a.Celda("Entrada!C3"), "0") << "y el modelo también";
    }
    EXPECT_EQ(Listar_Casos().size(), 1u);
}

TEST_F(Casos, ValoresGuardadosRarosTomanUnValorSensato) {
    // Otro programa pudo guardar números como números: en TAB6 sin tipos de
    // columna, SQLite los deja como enteros y reales.
    QStringList columnas{"ID INTEGER PRIMARY KEY REFERENCES caso(id) ON DELETE CASCADE"};
    // TAB6 is rebuilt with 24 columns named "0".."23" and no declared type, so each value keeps
    // the storage class it was written with.
    for (int k = 0; k <= 23; ++k) columnas << QStringLiteral("\"%1\"").arg(k);
    Consultar("DROP TABLE TAB6");
    Consultar("CREATE TABLE TAB6 (" + columnas.join(", ") + ")");
    // Reconnects after the table swap, before any program call touches TAB6.
    Conectar_Base();

    Insertar_Caso(1, "Dañado", "0.00");
    for (int t = 0; t < 7; ++t) {
        const auto& tabla = kTablasCaso[static_cast<std::size_t>(t)];
        QStringList textos(tabla.ultima + 1, QString("0.00"));  // "0.00": lo que se guarda de un campo vacío
        if (t == 1) {
            textos[35] = "150";       // un porcentaje de más
            textos[36] = "";          // vacío
            textos[2] = "abc";        // no es un número
            textos[4] = "1.234,50";   // lo que el programa guarda
            textos[3] = "12,5";
            textos[1] = "20";
        }
        Insertar_Fila_Tab(t, 1, textos, 0);
    }
    // A NULL van is reported first among the unreadable values, as page 7 index 0.
    Consultar("UPDATE caso SET van = NULL");
    // Expected outcomes: the NULL and the blob are unreadable, and 1e400 becomes the text "Inf",
    // which is reported as stored.
    Consultar("UPDATE TAB2 SET \"1\" = NULL, \"3\" = X'00', \"4\" = 1e400");  // columna de texto: queda "Inf"
    // Numbers stored as numbers: 1234.5 is read exactly and shown as "1.234,50", 12 is a
    // percentage giving "12 %" and 0,12, 3 goes to E175, and 1e400 is unreadable as field (6,2).
    Consultar("UPDATE TAB6 SET \"0\" = 1234.5, \"1\" = 12, \"2\" = 1e400, \"3\" = 3");

    Abierto a;
    a.ventana.numero = "1";
    // The load still succeeds and fills `ilegibles` with the page and index of each unreadable
    // value.
    std::vector<ValorIlegible> ilegibles;
    ASSERT_TRUE(Cargar_Caso(a.formulario, a.ventana, &ilegibles)) << "el caso se abre para corregirlo";
    // El porcentaje de más conserva su aviso.
    EXPECT_EQ(a.Texto(1, 35), "0 %");
    EXPECT_EQ(a.Celda("Entrada!B37"), "0");
    // An empty stored text reads as 0 and is not reported as unreadable.
    EXPECT_EQ(a.Texto(1, 36), "0,00");
    EXPECT_EQ(a.Celda("Entrada!C37"), "0");
    // Lo que se puede leer, con su valor exacto.
    EXPECT_EQ(a.Celda("Entrada!C40"), "1234,5");
    EXPECT_EQ(a.Celda("Entrada!B40"), "0,125");
    EXPECT_EQ(a.Celda("Entrada!B35"), "0,2");
    EXPECT_EQ(a.Texto(6, 0), "1.234,50");
    EXPECT_EQ(a.Celda("Entrada!B175"), "1234,5");
    EXPECT_EQ(a.Texto(6, 1), "12 %");
    EXPECT_EQ(a.Celda("Entrada!C175"), "0,12");
    EXPECT_EQ(a.Celda("Entrada!E175"), "3");
    // Lo que no, en 0 y avisado con el caso y cada campo.
    for (const char* celda : {"Entrada!B183", "Entrada!C35", "Entrada!C78", "Entrada!C79", "Entrada!B80", "Entrada!D175"})
        EXPECT_EQ(a.Celda(celda), "0") << celda;
    EXPECT_EQ(a.Texto(1, 2), "0,00");
    std::vector<std::pair<int, int>> campos;
    for (const ValorIlegible& v : ilegibles) campos.emplace_back(v.pagina, v.indice);
    // Expected order: van first, then TAB1, TAB2 and TAB6 entries in table order.
    EXPECT_EQ(campos, (std::vector<std::pair<int, int>>{{7, 0}, {1, 2}, {2, 1}, {2, 3}, {2, 4}, {6, 2}}));
    ASSERT_EQ(a.ventana.errores.size(), 2) << a.ventana.errores.join('\n').toStdString();
    EXPECT_TRUE(a.ventana.errores[0].contains("100")) << a.ventana.errores[0].toStdString();
    // The single message names the case, then gives one \r\n-separated line per field: the page
    // title and field, followed either by the stored text in «» or by "sin un valor que se pueda
    // leer".
    EXPECT_EQ(a.ventana.errores[1],
              "El caso 1 «Dañado» tiene valores guardados que no se pueden leer como números. Estos campos quedaron "
              "en 0; corríjalos y guarde el caso:\r\n"
              "Resultados: Tasa de descuento del VAN (%), sin un valor que se pueda leer\r\n"
              "Inversiones: Otras mejoras, guardado «abc»\r\n"
              "Cálculo costo riego: Piletón, sin un valor que se pueda leer\r\n"
              "Cálculo costo riego: Bomba de riego, sin un valor que se pueda leer\r\n"
              "Cálculo costo riego: Filtros, guardado «Inf»\r\n"
              "Costos finacieros: Periodo inicial o Año 0, sin un valor que se pueda leer");
}

}  // namespace
}  // namespace cereza
