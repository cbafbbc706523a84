// Lo mismo en las dos bases: un archivo SQLite y un servidor PostgreSQL de
// verdad (el de servidor_pg.sh). Guardar y abrir, numerar, sobrescribir lo que
// otro cambió o borró, una falla a mitad que no deja nada, y una lectura que
// no mezcla lo de antes y lo de después de otro guardado.
#include <QProcess>
#include <QSqlQuery>

#include "base_temporal.h"
#include "caso/catalogo.h"
#include "caso_lleno.h"
#include "servidor_prueba.h"
#include "store/casos.h"
#include "store/sentencias.h"

namespace cereza {
namespace {

// Each test runs twice, once on a fresh SQLite file and once on the test PostgreSQL server.
// direccion records where that base is, so a second program can open the same one.
class Motores : public BaseTemporal, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        BaseTemporal::SetUp();
        // The SQLite instance opens a new file under the temporary directory and returns before
        // any server setup.
        if (GetParam() == "sqlite") {
            Abrir_Base_Nueva();
            direccion = Ruta("db/data.db");
            return;
        }
        const ServidorPrueba s = Servidor_De_Pruebas();
        // Without the test server the PostgreSQL instance is skipped, not failed.
        if (!s.Hay()) GTEST_SKIP() << "Sin el servidor de las pruebas: se corre con ctest (accesorio servidor_pg).";
        // Emptying the server first makes every test number its cases from 1. The password goes in
        // PGPASSWORD before connecting.
        Vaciar_Servidor(s);
        qputenv("PGPASSWORD", s.clave.toUtf8());
        Usar_Archivo_Base(s.uri);
        Conectar_Base();
        // Confirms the connection went to the server and not to a file.
        ASSERT_TRUE(Base_En_Servidor());
        direccion = s.uri;
    }
    void TearDown() override {
        BaseTemporal::TearDown();
        // Cleared after the base is torn down, so a later SQLite instance does not inherit the
        // password.
        qunsetenv("PGPASSWORD");
    }
    // Adds up the rows with this ID across every case table. Zero means no table keeps anything of
    // the case.
    static int Filas_Del_Caso(qlonglong id) {
        int filas = 0;
        for (const TablaCaso& t : Tablas_Caso())
            filas += Consultar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2").arg(QLatin1String(t.nombre)).arg(id))[0]
                         .toInt();
        return filas;
    }
    QString direccion;  // la base, para otro programa
};

TEST_P(Motores, VaYVuelveIgualNumeraUnoMasQueElMasAltoYBorraEnCascada) {
    const Guardado a = Guardar_Caso(Caso_Lleno("Uno", "1"), ModoGuardado::Nuevo);
    // A name with non-ASCII characters and a quote checks that text goes through the base and back
    // unchanged.
    const Guardado b = Guardar_Caso(Caso_Lleno("Dos «ñ» 'x'", "2"), ModoGuardado::Nuevo);
    ASSERT_TRUE(a.Ok() && b.Ok()) << a.error.toStdString() << b.error.toStdString();
    EXPECT_EQ(a.numero, 1);
    EXPECT_EQ(b.numero, 2);
    EXPECT_EQ(a.version, std::optional<qlonglong>(1));
    Caso esperado = Caso_Lleno("Dos «ñ» 'x'", "2");
    esperado.numero = 2;
    const Lectura l = Leer_Caso_Guardado(2);
    ASSERT_TRUE(l.caso) << l.error.toStdString();
    EXPECT_EQ(*l.caso, esperado);
    EXPECT_TRUE(l.ilegibles.empty());
    EXPECT_EQ(l.version, std::optional<qlonglong>(1));
    // A full case spreads over seven rows; the check after deleting proves the deletion cascades
    // to all of them.
    EXPECT_EQ(Filas_Del_Caso(1), 7);

    Borrar_Caso(1);
    EXPECT_EQ(Filas_Del_Caso(1), 0) << "las siete filas se van con el caso";
    EXPECT_EQ(Listar_Casos().size(), 1u);
    // After case 1 is deleted the highest number left is 2, so the new case gets 3: a freed number
    // is not reused.
    EXPECT_EQ(Guardar_Caso(Caso_Lleno("Tres"), ModoGuardado::Nuevo).numero, 3);
}

TEST_P(Motores, SobrescribirPreguntaSiOtroLoCambioONoLoCreaSiLoBorraron) {
    Caso caso = Caso_Lleno("Mío", "1");
    const Guardado primero = Guardar_Caso(caso, ModoGuardado::Nuevo);
    ASSERT_TRUE(primero.Ok());
    caso.numero = primero.numero;
    // Otro programa lo abrió con la misma versión y guardó primero.
    Caso del_otro = Caso_Lleno("Del otro", "2");
    del_otro.numero = primero.numero;
    // Overwriting with the version read earlier succeeds and moves the version from 1 to 2.
    const Guardado otro = Guardar_Caso(del_otro, ModoGuardado::Sobrescribir, primero.version);
    ASSERT_TRUE(otro.Ok()) << otro.error.toStdString();
    EXPECT_EQ(otro.version, std::optional<qlonglong>(2));

    // The same expected version 1 is now stale, so the save stops with Cambiado and writes
    // nothing.
    const Guardado viejo = Guardar_Caso(caso, ModoGuardado::Sobrescribir, primero.version);
    EXPECT_FALSE(viejo.Ok());
    EXPECT_EQ(viejo.conflicto, Conflicto::Cambiado);
    EXPECT_EQ(Leer_Caso_Guardado(caso.numero).caso->nombre, "Del otro") << "no se pisó nada";

    // The fourth argument overwrites despite the stale version and gives version 3.
    const Guardado pisado = Guardar_Caso(caso, ModoGuardado::Sobrescribir, primero.version, true);
    ASSERT_TRUE(pisado.Ok());
    EXPECT_EQ(pisado.version, std::optional<qlonglong>(3));
    EXPECT_EQ(Leer_Caso_Guardado(caso.numero).caso->nombre, "Mío");

    Borrar_Caso(caso.numero);
    // Overwriting a deleted case reports Borrado instead of creating it again.
    const Guardado borrado = Guardar_Caso(caso, ModoGuardado::Sobrescribir, pisado.version);
    EXPECT_EQ(borrado.conflicto, Conflicto::Borrado);
    EXPECT_TRUE(borrado.error.contains("ya no existe")) << borrado.error.toStdString();
    EXPECT_TRUE(Listar_Casos().empty()) << "un caso borrado no vuelve solo";
}

TEST_P(Motores, UnaFallaAMitadNoDejaNada) {
    ASSERT_TRUE(Guardar_Caso(Caso_Lleno("Antes"), ModoGuardado::Nuevo).Ok());
    // Sin la última tabla, el guardado falla después de escribir las demás.
    Consultar("ALTER TABLE TAB6 RENAME TO tab6_fuera");
    const Guardado uno = Guardar_Caso(Caso_Lleno("Nuevo"), ModoGuardado::Nuevo);
    EXPECT_FALSE(uno.Ok());
    Caso encima = Caso_Lleno("Encima", "9");
    encima.numero = 1;
    // The overwrite of case 1 fails too, and the batch below saves no case at all.
    EXPECT_FALSE(Guardar_Caso(encima, ModoGuardado::Sobrescribir).Ok());
    const GuardadoVarios varios = Guardar_Casos_Nuevos({Caso_Lleno("A"), Caso_Lleno("B")});
    EXPECT_TRUE(varios.numeros.empty());
    EXPECT_TRUE(varios.error.startsWith("No se guardó ningún caso.")) << varios.error.toStdString();
    Consultar("ALTER TABLE tab6_fuera RENAME TO TAB6");
    ASSERT_EQ(Listar_Casos().size(), 1u);
    EXPECT_EQ(Leer_Caso_Guardado(1).caso->nombre, "Antes") << "el caso que estaba sigue igual";
    // After the table is back, no rows of the failed new case remain.
    EXPECT_EQ(Filas_Del_Caso(2), 0);
    // The failed attempts used up no numbers: numbering goes on at 2.
    EXPECT_EQ(Guardar_Casos_Nuevos({Caso_Lleno("A"), Caso_Lleno("B")}).numeros, (std::vector<qlonglong>{2, 3}));
}

// Mientras otro programa guarda una y otra vez encima del caso 1 (cada vez con
// otra marca en todos sus campos), cada lectura ve un guardado entero: el
// nombre y todos los campos de la misma vez.
TEST_P(Motores, UnaLecturaNoMezclaLoDeAntesYLoDeDespuesDeOtroGuardado) {
    // Case 1 starts with marca "70". The check below rebuilds the expected case from the part of
    // the name before '-', so every read must match its own name.
    ASSERT_TRUE(Guardar_Caso(Caso_Lleno("70-inicio", "70"), ModoGuardado::Nuevo).Ok());
    QProcess otro;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // The child gets this process's environment, including the PGPASSWORD set in SetUp for the
    // server.
    otro.setProcessEnvironment(entorno);
    otro.start(QStringLiteral(CEREZA_GUARDAR_CASOS), {direccion, "300", "7", "1"});
    ASSERT_TRUE(otro.waitForStarted());
    int lecturas = 0, mezcladas = 0;
    std::string ejemplo;
    // waitForFinished(0) only polls, so reading goes on until the child ends or 5000 reads are
    // done.
    while (lecturas < 5000 && !otro.waitForFinished(0)) {
        const Lectura l = Leer_Caso_Guardado(1);
        ASSERT_TRUE(l.caso) << l.error.toStdString();
        ++lecturas;
        const QString nombre = QString::fromStdString(l.caso->nombre);
        Caso entero = Caso_Lleno(nombre, nombre.section('-', 0, 0));
        entero.numero = 1;
        if (*l.caso != entero) {
            ++mezcladas;
            // For diagnosis, a mixed read is shown as its name next to the last catalog field's
            // text.
            const DefCampo& ultimo = Catalogo().back();
            ejemplo = l.caso->nombre + " con " + l.caso->Texto(ultimo.pagina, ultimo.indice);
        }
    }
    // After 5000 reads the child may still be saving; it is given up to two minutes to end.
    if (otro.state() != QProcess::NotRunning) {
        ASSERT_TRUE(otro.waitForFinished(120000));
    }
    EXPECT_EQ(otro.exitCode(), 0) << otro.readAllStandardError().toStdString();
    // More than ten reads ensure that reading overlapped the other program's saves.
    EXPECT_GT(lecturas, 10);
    EXPECT_EQ(mezcladas, 0) << "de " << lecturas << " lecturas; por ejemplo " << ejemplo;
}

// The name generator names each instance after its engine, "sqlite" or "postgresql".
INSTANTIATE_TEST_SUITE_P(, Motores, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
}  // namespace cereza
