/*
 * Runs the standalone database-creation program at CEREZA_CREAR_BASE as a child process and checks
 * the result through the program's own connection functions.
 */
#include <QFile>
#include <QProcess>

#include "base_temporal.h"
#include "store/sentencias.h"

namespace cereza {
namespace {

using CrearBase = BaseTemporal;

// Returns the exit code, or -1 if the child crashed or was still running after 30 seconds.
int Correr(const QStringList& argumentos) {
    QProcess proceso;
    proceso.start(QStringLiteral(CEREZA_CREAR_BASE), argumentos);
    if (!proceso.waitForFinished(30000)) return -1;
    return proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
}

// The tool creates missing folders and refuses an existing file unless given --sobrescribir. With
// the flag it replaces the file with an empty base that has result "ingresos0" and leaves no
// ".nuevo" file. With no arguments it exits with 2.
TEST_F(CrearBase, CreaUnaBaseUsableYSoloPisaLaExistenteSiSeLePide) {
    const QString archivo = Ruta("nueva/db/data.db");
    ASSERT_EQ(Correr({archivo}), 0);
    Usar_Archivo(archivo);
    Conectar_Base();
    Insertar_Caso(1, "guardado", "");
    Cerrar_Base();

    EXPECT_NE(Correr({archivo}), 0);
    Conectar_Base();
    EXPECT_EQ(Listar_Casos().size(), 1u) << "sin --sobrescribir no se toca";
    Cerrar_Base();

    ASSERT_EQ(Correr({"--sobrescribir", archivo}), 0);
    Conectar_Base();
    EXPECT_TRUE(Listar_Casos().empty());
    EXPECT_TRUE(Leer_Resultado("ingresos0"));
    EXPECT_FALSE(QFile::exists(archivo + ".nuevo"));

    EXPECT_EQ(Correr({}), 2);
}

}  // namespace
}  // namespace cereza
