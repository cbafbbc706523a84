// Lo que deja un proceso que murió sin terminar (kill -9): el próximo arranque
// lo reconoce por el número de proceso de su nombre y lo borra; lo de un
// proceso vivo, lo tomado y lo que no es del programa no se toca.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/temporales.h"
#include "base_temporal.h"

namespace cereza {
namespace {

// Un proceso que ya terminó: su número no es de nadie.
pid_t Proceso_Muerto() {
    const pid_t p = fork();
    if (p == 0) _exit(0);
    waitpid(p, nullptr, 0);
    return p;
}

// Otra copia que sigue andando.
struct ProcesoVivo {
    pid_t pid = fork();
    ProcesoVivo() {
        if (pid == 0) {
            pause();
            _exit(0);
        }
    }
    ~ProcesoVivo() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

bool Escribir(const QString& ruta) {
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    QFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

class Restos : public BaseTemporal {};

TEST_F(Restos, SeBorranLosDeProcesosMuertosYNuncaLosDeUnoVivo) {
    const QString raiz = Raiz_Procesos();
    ASSERT_FALSE(raiz.isEmpty());
    EXPECT_EQ(QFileInfo(raiz).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup |
                                               QFileDevice::WriteGroup),
              QFileDevice::Permissions{})
        << "la raíz es solo del usuario";
    const ProcesoVivo vivo;
    const QString m = QString::number(Proceso_Muerto()), v = QString::number(vivo.pid);

    // Un archivo del usuario fuera de todo: un enlace a él dentro de una
    // carpeta muerta se borra sin borrarlo a él.
    const QString ajeno = Ruta("ajeno.txt");
    ASSERT_TRUE(Escribir(ajeno));
    // La base de casos fuera de la carpeta del programa, y una carpeta vecina
    // que nadie recorre.
    const QString base = Ruta("otra/casos.db");
    Usar_Archivo_Base(base);

    const QString muerta = raiz + "/proceso-" + m + "-aB3dE5";
    const QString tomada = raiz + "/proceso-" + m + "-Tm0Ad1";  // de un proceso que no se ve desde aquí
    const struct {
        QString ruta;
        bool queda;
    } restos[] = {
        {muerta + "/graficos/data.xml", false},
        {raiz + "/proceso-" + v + "-aB3dE5/graficos/data.xml", true},
        {tomada + "/graficos/data.xml", true},
        {raiz + "/otra-cosa-" + m + "/data.xml", true},
        // Al lado de la base: una base que se creaba y su diario.
        {Ruta("otra/.casos.db.cereza-" + m + "-Qz8Wx7"), false},
        {Ruta("otra/.casos.db.cereza-" + m + "-Qz8Wx7-journal"), false},
        {Ruta("otra/.casos.db.cereza-" + v + "-Qz8Wx7"), true},
        {Ruta("otra/.casos.db.nota"), true},
        // En las carpetas del programa y de datos.
        {Ruta("db/.data.db.cereza-" + m + "-Pp1Oo2"), false},
        {Ruta("flash/.data.xml.cereza-" + m + "-Pp1Oo2"), false},
        {Ruta(".algo.cereza-" + m + "-Pp1Oo2"), false},
        {Ruta("flash/.data.xml.cereza-" + v + "-Pp1Oo2"), true},
        {Ruta("flash/.data.xml.Pp1Oo2"), true},  // sin número de proceso: no se sabe de quién es
        {Ruta("flash/data.xml.cereza-" + m + "-Pp1Oo2"), true},  // no es oculto
        // Otras carpetas del usuario no se recorren al arrancar.
        {Ruta("vecina/.planilla.xlsx.cereza-" + m + "-Pp1Oo2"), true},
        {Ruta("flash/analisis/.data.xml.cereza-" + m + "-Pp1Oo2"), true},
    };
    for (const auto& r : restos) ASSERT_TRUE(Escribir(r.ruta)) << r.ruta.toStdString();
    ASSERT_TRUE(QFile::link(ajeno, muerta + "/ajeno.txt"));
    const int candado = open(QFile::encodeName(tomada).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(candado, 0);
    ASSERT_EQ(flock(candado, LOCK_EX | LOCK_NB), 0);
    const QString propia = Carpeta_Proceso();
    ASSERT_FALSE(propia.isEmpty());
    EXPECT_TRUE(QFileInfo(propia).fileName().startsWith("proceso-" + QString::number(getpid()) + "-"));

    Limpiar_Restos();

    for (const auto& r : restos) EXPECT_EQ(QFileInfo::exists(r.ruta), r.queda) << r.ruta.toStdString();
    EXPECT_FALSE(QFileInfo::exists(muerta)) << "la carpeta muerta entera";
    EXPECT_TRUE(QFileInfo::exists(ajeno)) << "un enlace no se sigue al borrar";
    EXPECT_TRUE(QFileInfo::exists(propia)) << "la de este proceso";
    close(candado);
    // Suelta, la del proceso que no se veía también se va.
    EXPECT_EQ(Limpiar_Carpetas_Muertas(), 1);
    EXPECT_FALSE(QFileInfo::exists(tomada));
}

}  // namespace
}  // namespace cereza
