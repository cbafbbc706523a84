#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>

#include "caso_lleno.h"
#include "base/casos.h"

#include "base_temporal.h"
#include "base/sentencias.h"

namespace cereza {
namespace {

using CrearBase = BaseTemporal;

int Correr(const QStringList& argumentos) {
    QProcess proceso;
    proceso.start(QStringLiteral(CEREZA_CREAR_BASE), argumentos);
    if (!proceso.waitForFinished(30000)) return -1;
    return proceso.exitStatus() == QProcess::NormalExit ? proceso.exitCode() : -1;
}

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


// Una base nueva nace entera: crear-base (con el caso de ejemplo) y
// --copiar-casos a un archivo que no existe, matados con SIGKILL en cualquier
// momento (también apenas aparece el archivo), dejan el archivo entero o
// ninguno; nunca uno vacío o a medias que después no se abre.
TEST_F(CrearBase, UnaBaseNuevaNaceEnteraAunqueSeMateElProgramaAMitad) {
    const QString origen = Ruta("origen.db");
    Crear_Base(origen);
    Usar_Archivo_Base(origen);
    Conectar_Base();
    std::vector<Caso> casos;
    for (int i = 0; i < 30; ++i) casos.push_back(Caso_Lleno(QStringLiteral("C%1").arg(i)));
    ASSERT_TRUE(Guardar_Casos_Nuevos(casos).error.isEmpty());
    Cerrar_Base();
    Usar_Archivo_Base({});

    const struct {
        const char* como;
        QString programa;
        std::function<QStringList(const QString&)> argumentos;
        std::size_t casos;
    } formas[] = {
        {"crear-base", QStringLiteral(CEREZA_CREAR_BASE),
         [](const QString& d) { return QStringList{"--ejemplo", CEREZA_EJEMPLO, "--nombre", "Ejemplo", d}; }, 1},
        {"--copiar-casos", QStringLiteral(CEREZA_MODELO),
         [&](const QString& d) { return QStringList{"--copiar-casos", origen, d}; }, 30},
    };
    QRandomGenerator azar(2024);
    for (const auto& f : formas) {
        SCOPED_TRACE(f.como);
        // Lo que tarda entero, para matarlo en momentos al azar dentro de ese lapso.
        QElapsedTimer reloj;
        reloj.start();
        const QString entera = Ruta(QStringLiteral("entera-%1.db").arg(f.casos));
        QProcess p;
        p.start(f.programa, f.argumentos(entera));
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const int lapso = static_cast<int>(reloj.elapsed()) + 1;
        int muertos = 0;
        for (int vuelta = 0; vuelta < 16; ++vuelta) {
            const QString destino = Ruta(QStringLiteral("nueva-%1-%2.db").arg(f.casos).arg(vuelta));
            QProcess q;
            q.start(f.programa, f.argumentos(destino));
            ASSERT_TRUE(q.waitForStarted());
            // La mitad de las veces, apenas aparece el archivo; si no, al azar.
            const int espera = vuelta % 2 ? azar.bounded(lapso) : lapso * 4;
            reloj.restart();
            while (!q.waitForFinished(0) && reloj.elapsed() < espera && !QFile::exists(destino)) QThread::usleep(200);
            if (q.state() != QProcess::NotRunning) {
                ::kill(static_cast<pid_t>(q.processId()), SIGKILL);
                ++muertos;
            }
            q.waitForFinished();
            if (!QFile::exists(destino)) continue;
            SCOPED_TRACE(vuelta);
            Usar_Archivo_Base(destino);
            try {
                Conectar_Base();
                EXPECT_EQ(Listar_Casos().size(), f.casos);
            } catch (const ErrorConexion& e) {
                ADD_FAILURE() << "quedó un archivo que no se abre: " << e.what();
            }
            Cerrar_Base();
            Usar_Archivo_Base({});
        }
        EXPECT_GT(muertos, 0);
    }
}
}  // namespace
}  // namespace cereza
