// Todo archivo que sale del programa, en cada lugar donde puede caer: se
// reemplaza de una vez o no se toca.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "nucleo/analisis/comparacion.h"
#include "base/conexion.h"
#include "base/ejemplo.h"
#include "base/esquema.h"
#include "nucleo/modelo/citar.h"
#include "nucleo/modelo/escritura.h"
#include "nucleo/modelo/exportar_xlsx.h"
#include "nucleo/modelo/mismo_archivo.h"
#include "nucleo/modelo/modelo.h"
#include "ordenes_completas.h"
#include "nucleo/resultados/catalogo_resultados.h"
#include "escritorio/resultados/exportar_comparacion.h"
#include "escritorio/resultados/exportar_grafico.h"
#include "escritorio/resultados/imagen_grafico.h"
#include "escritorio/resultados/informe.h"

namespace cereza {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a path that cannot be opened yields an empty string, because
// the stream iterator starts at end.
std::string Leer(const fs::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Keeps only the permission bits, dropping file type and setuid/setgid/sticky bits. The stat
// result is not checked, so a missing path gives 0 from the zero-initialised struct.
unsigned Modo(const fs::path& ruta) {
    struct stat st {};
    stat(ruta.c_str(), &st);
    return st.st_mode & 0777;
}

// Lo que no es del caso en la carpeta: temporales que quedaron.
std::vector<std::string> Ocultos(const fs::path& carpeta) {
    std::vector<std::string> v;
    // The error_code overload keeps a missing or unreadable folder from throwing; the loop then
    // sees no entries and the list comes back empty.
    std::error_code e;
    for (const auto& x : fs::directory_iterator(carpeta, e))
        if (x.path().filename().string().front() == '.') v.push_back(x.path().filename().string());
    return v;
}

// Cada clase de archivo que escribe el programa, por su propio camino. Todas
// lanzan si no pudieron.
struct Clase {
    // Shown in SCOPED_TRACE, so a failing expectation names the writer.
    const char* nombre;
    const char* archivo;  // el nombre con que cae en la carpeta
    bool crea_carpeta;    // los gráficos crean la carpeta que les dan
    // Receives the full destination path. A failure must surface as an exception, because the test
    // treats a normal return as "written".
    std::function<void(const fs::path&)> escribir;
};

std::vector<Clase> Clases() {
    // Qt-based exporters take a QString, so the std::filesystem path is converted once here for
    // every lambda that needs it.
    const auto q = [](const fs::path& p) { return QString::fromStdString(p.string()); };
    return {
        {"planilla del modelo", "modelo.xlsx", false, [](const fs::path& p) { Exportar_Xlsx(Modelo(), p.string()); }},
        {"planilla de la comparación", "comparacion.xlsx", false,
         [q](const fs::path& p) { Exportar_Comparacion_Xlsx(Comparacion{}, true, q(p)); }},
        {"CSV de la comparación", "comparacion.csv", false,
         [q](const fs::path& p) { Exportar_Comparacion_Csv(Comparacion{}, true, q(p)); }},
        {"planilla de una tabla", "tabla.xlsx", false,
         [q](const fs::path& p) { Exportar_Tabla(QStringLiteral("T"), {QStringLiteral("a")}, {{QStringLiteral("1")}}, q(p)); }},
        {"CSV de una tabla", "tabla.csv", false,
         [q](const fs::path& p) { Exportar_Tabla(QStringLiteral("T"), {QStringLiteral("a")}, {{QStringLiteral("1")}}, q(p)); }},
        {"informe en PDF", "informe.pdf", false, [q](const fs::path& p) { Guardar_Pdf("%PDF-1.4\n%%EOF\n", q(p)); }},
        {"imagen de un gráfico", "grafico.png", false,
         [q](const fs::path& p) {
             // A small filled image gives the PNG writer real pixels to encode.
             QImage imagen(4, 4, QImage::Format_RGB32);
             imagen.fill(Qt::red);
             // Escribir_Png reports failure by returning a non-empty message instead of throwing.
             // The lambda turns that message into an exception to keep the same contract as the
             // other writers.
             if (const QString motivo = Escribir_Png(imagen, q(p)); !motivo.isEmpty())
                 throw std::runtime_error(motivo.toStdString());
         }},
        {"archivos de --grafico", "data.xml", true,
         [q](const fs::path& p) {
             // This writer gets the folder, not the file, and writes data.xml inside it. That is
             // why its entry sets crea_carpeta and uses p.parent_path().
             Exportar_Grafico(Modelo(), Graficos().front(), QStringLiteral("<a/>"), QStringLiteral("<b/>"),
                              q(p.parent_path()));
         }},
        {"--riesgo-csv", "riesgo.csv", false,
         [](const fs::path& p) {
             std::ostringstream salida, errores;
             // Goes through the command-line path. A non-zero exit status becomes an exception
             // carrying whatever was sent to the error stream.
             if (Ejecutar_Ordenes({"--riesgo", "100", "--riesgo-csv", p.string()}, Modelo(), salida, errores) != 0)
                 throw std::runtime_error(errores.str());
         }},
    };
}

// Each value is one kind of destination prepared before writing: existing file, symlink, fifo,
// folder, device, missing or read-only folder, a given file mode or umask, or an injected failure
// just before replacement.
enum class Lugar { Archivo, Enlace, Tuberia, Carpeta, Dispositivo, SinCarpeta, CarpetaSoloLectura, Modo600, Nuevo022, Nuevo077, FallaAlReemplazar };

class Escritura : public ::testing::Test {
protected:
    // The process id in the name keeps concurrent runs of this test binary out of each other's
    // folders.
    fs::path dir = fs::temp_directory_path() / ("cereza-escritura-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override {
        // Clears the hook so a test that stopped midway does not leave a throwing hook installed
        // for the next one.
        Fijar_Antes_De_Reemplazar(nullptr);
        std::error_code e;
        fs::permissions(dir, fs::perms::all, e);
        // The read-only case can leave folders without write permission. Restoring owner rights
        // everywhere lets remove_all below delete everything.
        for (const auto& x : fs::recursive_directory_iterator(dir, e)) fs::permissions(x.path(), fs::perms::owner_all, e);
        fs::remove_all(dir);
    }
};

TEST_F(Escritura, CadaArchivoSeReemplazaDeUnaVezONoSeToca) {
    struct Caso {
        Lugar lugar;
        const char* nombre;
        // Whether the write is expected to succeed and replace the destination. SinCarpeta is
        // adjusted per writer at the computation of escribe.
        bool escribe;
    };
    const Caso casos[] = {
        {Lugar::Archivo, "archivo de antes", true},
        {Lugar::Enlace, "enlace a un archivo", true},
        {Lugar::Tuberia, "tubería", false},
        {Lugar::Carpeta, "carpeta", false},
        {Lugar::Dispositivo, "dispositivo", false},
        {Lugar::SinCarpeta, "carpeta que no existe", false},
        {Lugar::CarpetaSoloLectura, "carpeta sin permiso", false},
        {Lugar::Modo600, "archivo de antes con modo 600", true},
        {Lugar::Nuevo022, "archivo nuevo con umask 022", true},
        {Lugar::Nuevo077, "archivo nuevo con umask 077", true},
        {Lugar::FallaAlReemplazar, "falla entre escribir y reemplazar", false},
    };
    const std::string viejo = "lo de antes\n";
    // Every writer is crossed with every destination: 9 writers times 11 places, each traced by
    // both names.
    for (const Clase& clase : Clases()) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(clase.nombre) + ", " + c.nombre);
            // root ignores permission bits, so a read-only folder would not stop the write and the
            // case proves nothing.
            if (c.lugar == Lugar::CarpetaSoloLectura && geteuid() == 0) continue;  // root escribe igual
            // SinCarpeta aims at "falta", which is deleted just below and never recreated. Every
            // other case writes into the freshly recreated "aqui".
            const fs::path carpeta = dir / (c.lugar == Lugar::SinCarpeta ? "falta" : "aqui");
            fs::remove_all(dir / "aqui");
            fs::remove_all(dir / "falta");
            fs::create_directories(dir / "aqui");
            const fs::path ruta = carpeta / clase.archivo;
            // Only used by the symlink case, as the file the link points to.
            const fs::path real = dir / "aqui" / (std::string("real-") + clase.archivo);
            fs::path revisar = ruta;  // el archivo que tiene que quedar nuevo o como estaba
            bool tiene_viejo = false;
            switch (c.lugar) {
            case Lugar::Archivo:
            case Lugar::FallaAlReemplazar:
                // The old content is written and the mode set explicitly to 0644, so the later
                // mode check does not depend on the umask this process started with.
                std::ofstream(ruta) << viejo;
                fs::permissions(ruta, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                          fs::perms::others_read);
                tiene_viejo = true;
                break;
            case Lugar::Modo600:
                std::ofstream(ruta) << viejo;
                fs::permissions(ruta, fs::perms::owner_read | fs::perms::owner_write);
                tiene_viejo = true;
                break;
            case Lugar::Enlace:
                std::ofstream(real) << viejo;
                // The link target is just a file name, so it resolves relative to the link's own
                // folder.
                fs::create_symlink(real.filename(), ruta);
                // A write through a link must change the target and leave the link in place, so
                // the content check reads the target.
                revisar = real;
                tiene_viejo = true;
                break;
            // A fifo is expected to be refused and must still be a fifo afterwards.
            case Lugar::Tuberia: ASSERT_EQ(mkfifo(ruta.c_str(), 0644), 0); break;
            case Lugar::Carpeta: fs::create_directory(ruta); break;
            case Lugar::Dispositivo:
                // Un /dev/null propio: con el de verdad, un fallo rompería la máquina.
                if (mknod(ruta.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) continue;
                break;
            case Lugar::CarpetaSoloLectura:
                // Read and search only: neither the file nor a temporary can be created in the
                // folder.
                fs::permissions(carpeta, fs::perms::owner_read | fs::perms::owner_exec);
                break;
            case Lugar::SinCarpeta:
            case Lugar::Nuevo022:
            case Lugar::Nuevo077: break;
            }
            if (c.lugar == Lugar::FallaAlReemplazar)
                Fijar_Antes_De_Reemplazar([] { throw ErrorEscritura("x", "falla de prueba"); });
            // Sets the mask for files the writer creates. The checks below expect new files at
            // 0644 under 022 and 0600 under 077. The previous mask is saved and restored right
            // after, so later cases keep the usual mask.
            const mode_t mascara = umask(c.lugar == Lugar::Nuevo077 ? 077 : 022);
            bool escribio = true;
            std::string error;
            try {
                clase.escribir(ruta);
            } catch (const std::exception& e) {
                escribio = false;
                error = e.what();
            }
            umask(mascara);
            Fijar_Antes_De_Reemplazar(nullptr);
            // A missing folder is fatal except for writers that create their folder. In this list
            // that is only the --grafico entry.
            const bool escribe = c.escribe || (c.lugar == Lugar::SinCarpeta && clase.crea_carpeta);
            EXPECT_EQ(escribio, escribe) << error;
            if (!escribe) {
                // A refusal must explain itself; an empty what() would leave the user with
                // nothing.
                EXPECT_FALSE(error.empty());
            }
            // Gives "aqui" back its write permission so the file checks below and the next case's
            // remove_all work.
            if (fs::exists(dir / "aqui")) fs::permissions(dir / "aqui", fs::perms::owner_all);
            // symlink_status does not follow links, so in the link case it sees the link itself
            // rather than its target.
            const auto tipo = fs::symlink_status(ruta).type();
            switch (c.lugar) {
            case Lugar::Enlace: EXPECT_EQ(tipo, fs::file_type::symlink) << "el enlace sigue siendo un enlace"; break;
            case Lugar::Tuberia: EXPECT_EQ(tipo, fs::file_type::fifo); break;
            case Lugar::Carpeta: EXPECT_EQ(tipo, fs::file_type::directory); break;
            case Lugar::Dispositivo: EXPECT_EQ(tipo, fs::file_type::character); break;
            case Lugar::SinCarpeta: EXPECT_EQ(fs::exists(carpeta), clase.crea_carpeta); break;
            case Lugar::CarpetaSoloLectura: EXPECT_FALSE(fs::exists(ruta)); break;
            default: EXPECT_EQ(tipo, fs::file_type::regular);
            }
            if (tiene_viejo) {
                // The old content must be fully intact when the write fails and fully gone when it
                // succeeds. There is no half-written state in between.
                EXPECT_EQ(Leer(revisar) == viejo, !escribe) << "el archivo de antes, entero o reemplazado";
            }
            if (escribe) {
                EXPECT_GT(fs::file_size(revisar), 0u);
            }
            if (c.lugar == Lugar::Modo600 || c.lugar == Lugar::Nuevo077) {
                // Modo600: an existing private file keeps 0600 even though the umask here is 022.
                // Nuevo077: a new file follows the mask.
                EXPECT_EQ(Modo(ruta), 0600u);
            }
            if (c.lugar == Lugar::Archivo || c.lugar == Lugar::Nuevo022) {
                // A replaced 0644 file keeps its mode, and a new one under umask 022 also lands at
                // 0644.
                EXPECT_EQ(Modo(ruta), 0644u) << "el de antes conserva su modo; uno nuevo sigue la umask";
            }
            if (fs::exists(carpeta)) {
                // Any dot file left in the destination folder is a temporary that the writer
                // failed to clean up.
                EXPECT_EQ(Ocultos(carpeta), std::vector<std::string>{}) << "quedó un temporal";
            }
        }
    }
}

// Un proceso que ya terminó: su número no es de nadie.
pid_t Proceso_Muerto() {
    const pid_t p = fork();
    // The child exits at once, so the pid belongs to a process that has finished.
    if (p == 0) _exit(0);
    // Reaping matters: an unreaped zombie still holds its pid, and the pid would then count as
    // alive.
    waitpid(p, nullptr, 0);
    return p;
}

// El temporal lleva el número del proceso; los que dejó al lado del destino un
// programa que murió a mitad (kill -9) los borra la próxima escritura en esa
// carpeta. Los de un proceso vivo (otra copia que escribe ahí ahora), los
// tomados (desde otra máquina) y los que no son del programa quedan.
TEST_F(Escritura, LaProximaEscrituraBorraLosTemporalesDeUnProcesoMuerto) {
    const pid_t vivo = fork();
    // This child blocks in pause() until the SIGKILL at the end of the test, so its pid stays in
    // use while the write runs.
    if (vivo == 0) {
        pause();
        _exit(0);
    }
    const std::string m = std::to_string(Proceso_Muerto()), v = std::to_string(vivo);
    const fs::path carpeta = dir / "aqui";
    fs::create_directories(carpeta);
    // Only the first three names are expected to be cleaned up. The others vary one element each:
    // a live pid, a locked file, no pid, no random suffix, not hidden, a suffix one character
    // short, or a pid with a leading zero.
    const struct {
        std::string nombre;
        bool queda;
    } archivos[] = {
        {".planilla.xlsx.cereza-" + m + "-Ab12Cd", false},
        {".casos.db.cereza-" + m + "-Zz9Yy8-journal", false},
        {".x.cereza.cereza-" + m + "-Zz9Yy8", false},
        {".planilla.xlsx.cereza-" + v + "-Ab12Cd", true},
        {".tomado.xlsx.cereza-" + m + "-Qw3Er4", true},
        {".planilla.xlsx.Ab12Cd", true},  // sin número de proceso: no se sabe de quién es
        {".notas.cereza-" + m, true},
        {"planilla.xlsx.cereza-" + m + "-Ab12Cd", true},  // no es oculto
        {".planilla.xlsx.cereza-" + m + "-Ab12C", true},
        {".planilla.xlsx.cereza-0" + m + "-Ab12Cd", true},
    };
    for (const auto& a : archivos) std::ofstream(carpeta / a.nombre) << "x";
    // Holding an exclusive flock on the dead-pid temporary at index 4 stands in for another
    // machine still using it. That file must survive even though its pid is dead.
    const int tomado = open((carpeta / archivos[4].nombre).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(tomado, 0);
    // LOCK_NB makes the test fail at once instead of hanging if the lock cannot be taken.
    ASSERT_EQ(flock(tomado, LOCK_EX | LOCK_NB), 0);

    // Mientras se escribe, el temporal propio lleva el número de este proceso.
    std::string temporal;
    // The hook runs while the temporary exists next to salida.csv, so scanning the folder at that
    // moment captures its name.
    Fijar_Antes_De_Reemplazar([&] {
        for (const auto& x : fs::directory_iterator(carpeta))
            if (x.path().filename().string().rfind(".salida.csv.", 0) == 0) temporal = x.path().filename().string();
    });
    Escribir_Archivo((carpeta / "salida.csv").string(), "a;b\n");
    Fijar_Antes_De_Reemplazar(nullptr);
    EXPECT_EQ(temporal.rfind(".salida.csv.cereza-" + std::to_string(getpid()) + "-", 0), 0u) << temporal;
    // Proceso_Del_Temporal must parse the pid back out of the name; that parse is what the cleanup
    // relies on.
    EXPECT_EQ(Proceso_Del_Temporal(temporal), getpid());

    for (const auto& a : archivos) EXPECT_EQ(fs::exists(carpeta / a.nombre), a.queda) << a.nombre;
    EXPECT_EQ(Leer(carpeta / "salida.csv"), "a;b\n");
    close(tomado);
    // Ends the paused child and reaps it so no process outlives the test.
    kill(vivo, SIGKILL);
    waitpid(vivo, nullptr, 0);
}

// El mensaje de un destino que no se puede escribir cita la ruta a la vista y
// recortada por el principio: el final (el nombre) es lo que dice algo.
TEST(MensajeEscritura, CitaLaRutaRecortadaYALaVista) {
    // A 200-character folder name plus an escape sequence inside the file name tests truncation
    // and control-character escaping together.
    const std::string ruta = "/tmp/" + std::string(200, 'c') + "/informe\x1b[2J.pdf";
    const std::string mensaje = ErrorEscritura(ruta, "no existe la carpeta").what();
    EXPECT_EQ(mensaje.find('\x1b'), std::string::npos) << "ningún carácter de control llega a la terminal";
    // The escape is expected as the visible text \x1b. The message closes the quoted path with »
    // and then gives the reason ending in a period.
    EXPECT_NE(mensaje.find("informe\\x1b[2J.pdf»: no existe la carpeta."), std::string::npos) << mensaje;
    // A 100-character run of the middle folder must not appear, so the quoted path was cut from
    // its start.
    EXPECT_EQ(mensaje.find(std::string(100, 'c')), std::string::npos) << "recortada: " << mensaje;
}

// cereza-modelo --riesgo en una terminal: cuántas van, y Ctrl+C corta sin
// tocar el CSV de antes y sale con 130 después de lo que ya había dicho; un
// SIGTERM borra el temporal.
TEST_F(Escritura, RiesgoLargoMuestraCuantasVanYSeCortaSinTocarElCsv) {
    struct Caso {
        int senal;
        bool termina_con_senal;
        int codigo;
    };
    // SIGINT is expected to be handled: a normal exit with 130. SIGTERM is expected to end the
    // process by the signal itself. In both cases the old CSV and no temporary remain.
    for (const Caso c : {Caso{SIGINT, false, 130}, Caso{SIGTERM, true, SIGTERM}}) {
        SCOPED_TRACE(c.senal == SIGINT ? "SIGINT" : "SIGTERM");
        const fs::path csv = dir / "riesgo.csv";
        std::ofstream(csv) << "lo de antes\n";
        int tubo[2];
        ASSERT_EQ(pipe(tubo), 0);
        int terminal = -1;
        // forkpty gives the child a terminal on stdin, stdout and stderr, so the program sees a
        // terminal and shows progress.
        const pid_t hijo = forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            // Only stdout is moved to the pipe. Progress stays on the terminal, so the two streams
            // can be checked separately.
            dup2(tubo[1], STDOUT_FILENO);  // la salida, a un tubo (con su propio búfer)
            close(tubo[0]);
            // A million simulations keeps the run going long enough for the signal to arrive
            // mid-run.
            execl(CEREZA_BINARIOS "/cereza-modelo", "cereza-modelo", "--get", "cash flow!C18", "--riesgo", "1000000",
                  "--riesgo-csv", csv.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Closing the parent's write end lets reads on the pipe reach end-of-file once the child
        // exits.
        close(tubo[1]);
        // Se espera la línea de progreso (sin reloj: la prueba de ctest pone el límite).
        std::string terminal_dice;
        char bloque[512];
        // Reads until the total appears in the progress line. A read of zero or less, for example
        // after the child closed the terminal, stops the wait instead of looping forever.
        while (terminal_dice.find(" de 1.000.000") == std::string::npos) {
            const ssize_t n = read(terminal, bloque, sizeof bloque);
            if (n <= 0) break;
            terminal_dice.append(bloque, static_cast<std::size_t>(n));
        }
        EXPECT_NE(terminal_dice.find("\rSimulaciones: "), std::string::npos) << terminal_dice;
        // The signal is sent only after progress was seen, so it interrupts a run that is already
        // underway.
        kill(hijo, c.senal);
        // Drains the terminal until the child's side closes; the exit message, if any, lands in
        // terminal_dice.
        for (;;) {
            const ssize_t n = read(terminal, bloque, sizeof bloque);
            if (n <= 0) break;
            terminal_dice.append(bloque, static_cast<std::size_t>(n));
        }
        std::string salida;
        for (;;) {
            const ssize_t n = read(tubo[0], bloque, sizeof bloque);
            if (n <= 0) break;
            salida.append(bloque, static_cast<std::size_t>(n));
        }
        close(tubo[0]);
        close(terminal);
        int estado = 0;
        waitpid(hijo, &estado, 0);
        if (c.termina_con_senal) {
            ASSERT_TRUE(WIFSIGNALED(estado));
            EXPECT_EQ(WTERMSIG(estado), c.codigo);
        } else {
            ASSERT_TRUE(WIFEXITED(estado));
            EXPECT_EQ(WEXITSTATUS(estado), c.codigo) << terminal_dice;
            // The --get value was printed before --riesgo started, so it must reach stdout despite
            // the interruption.
            EXPECT_EQ(salida.rfind("cash flow!C18\t", 0), 0u) << "lo de antes de --riesgo se ve: " << salida;
        }
        EXPECT_EQ(Leer(csv), "lo de antes\n");
        EXPECT_EQ(Ocultos(dir), std::vector<std::string>{}) << "quedó un temporal";
    }
}

// --grafico escribe tres archivos que van juntos: falle donde falle el
// último, quedan los tres de antes tal cual; sin falla, los tres nuevos.
TEST_F(Escritura, LosTresArchivosDeUnGraficoSeReemplazanJuntos) {
    const fs::path carpeta = dir / "grafico";
    const char* nombres[] = {"data.xml", "settings.xml", "resultado.html"};
    // El temporal del último, oculto junto a él.
    const auto temporal_del_ultimo = [&] {
        for (const auto& x : fs::directory_iterator(carpeta))
            if (x.path().filename().string().starts_with(".resultado.html.")) return x.path();
        return fs::path();
    };
    enum class Falla { Ninguna, AlEscribirElUltimo, AntesDeReemplazarElUltimo, AlReemplazarElUltimo };
    const std::pair<Falla, const char*> fallas[] = {
        {Falla::Ninguna, "sin falla"},
        {Falla::AlEscribirElUltimo, "el último no se puede escribir"},
        {Falla::AntesDeReemplazarElUltimo, "falla entre escribir el último y reemplazar"},
        {Falla::AlReemplazarElUltimo, "falla el reemplazo del último, con los otros ya reemplazados"},
    };
    for (const auto& [falla, que] : fallas) {
        SCOPED_TRACE(que);
        fs::remove_all(carpeta);
        fs::create_directories(carpeta);
        // Each file gets its own old content, so any partial replacement shows up in the
        // comparison.
        for (const char* n : nombres) std::ofstream(carpeta / n) << "de antes: " << n << "\n";
        fs::path ultimo_real = carpeta / "resultado.html";
        if (falla == Falla::AlEscribirElUltimo) {
            // Un enlace a una carpeta que no existe: el último no se puede escribir.
            fs::remove(ultimo_real);
            // The absolute link points into a folder that does not exist, so writing the last file
            // fails before any replacement.
            fs::create_symlink(dir / "no-existe" / "resultado.html", ultimo_real);
        }
        // Snapshot of the three files, with a symlink recorded as "enlace" instead of following
        // it.
        const auto antes = [&] {
            std::vector<std::string> v;
            for (const char* n : nombres) v.push_back(fs::is_symlink(carpeta / n) ? "enlace" : Leer(carpeta / n));
            return v;
        }();
        int llamadas = 0;
        Fijar_Antes_De_Reemplazar([&] {
            // The hook runs once before each replacement. The first two calls pass, and the third
            // comes just before resultado.html.
            if (++llamadas < 3) return;
            if (falla == Falla::AntesDeReemplazarElUltimo) throw ErrorEscritura("x", "falla de prueba");
            // Sin su temporal, el último no se puede poner en su lugar.
            if (falla == Falla::AlReemplazarElUltimo) fs::remove(temporal_del_ultimo());
        });
        std::string error;
        try {
            Exportar_Grafico(Modelo(), Graficos().front(), QStringLiteral("<nuevo/>"), QStringLiteral("<nueva/>"),
                             QString::fromStdString(carpeta.string()));
        } catch (const std::exception& e) {
            error = e.what();
        }
        Fijar_Antes_De_Reemplazar(nullptr);
        std::vector<std::string> despues;
        for (const char* n : nombres) despues.push_back(fs::is_symlink(carpeta / n) ? "enlace" : Leer(carpeta / n));
        if (falla == Falla::Ninguna) {
            EXPECT_EQ(error, "");
            EXPECT_NE(despues[0], antes[0]);
            // The given XML strings come back with CRLF line endings.
            EXPECT_EQ(despues[1], "<nuevo/>\r\n");
            EXPECT_EQ(despues[2], "<nueva/>\r\n");
        } else {
            EXPECT_NE(error, "");
            // On any failure all three files must match the snapshot, including a symlink still
            // being a symlink.
            EXPECT_EQ(despues, antes) << "el juego de antes, entero: " << error;
        }
        EXPECT_EQ(Ocultos(carpeta), std::vector<std::string>{}) << "quedó un temporal";
    }
}

// Lo que la corrida lee (la base de casos) no lo reemplaza ningún archivo que
// salga, llegue a él como llegue; el mensaje nombra los dos. Un juego de
// archivos con uno así no reemplaza ninguno.
TEST_F(Escritura, UnaEntradaProtegidaNoSeReemplaza) {
    const fs::path base = dir / "base.db";
    std::ofstream(base) << "SQLite de mentira\n";
    fs::create_symlink(base, dir / "enlace.xlsx");
    // A symlink and a hard link reach the same file under other names, so a check on names alone
    // would miss them.
    fs::create_hard_link(base, dir / "duro.xlsx");
    const fs::path otro = dir / "otro.xml";
    std::ofstream(otro) << "de antes\n";
    const fs::path antes_cwd = fs::current_path();
    // Working from dir makes "./sub/../base.db" resolve to the protected file.
    fs::current_path(dir);
    {
        // Protection lasts while this object lives. After the block closes, the write at the end
        // goes through.
        const EntradaProtegida protegida(base.string(), "la base de casos");
        for (const std::string& salida : {base.string(), (dir / "enlace.xlsx").string(), (dir / "duro.xlsx").string(),
                                          std::string("./sub/../base.db"), (dir / "base.db-journal").string()}) {
            SCOPED_TRACE(salida);
            // sub must exist for "./sub/.." to resolve as a real path.
            fs::create_directories(dir / "sub");
            std::string error;
            try {
                if (salida.ends_with("-journal")) {
                    // El diario de la base, que todavía no existe, también.
                    const EntradaProtegida diario((dir / "base.db-journal").string(), "el diario de la base de casos");
                    Escribir_Archivo(salida, "x");
                } else {
                    // otro is added and written first. The protected destination must stop the
                    // whole group, so otro keeps its old content too.
                    GrupoAparte juego;
                    juego.Agregar(otro.string()).Escribir("nuevo\n");
                    juego.Agregar(salida).Escribir("x");
                    juego.Confirmar();
                }
            } catch (const ErrorEscritura& e) {
                error = e.what();
            }
            // The message quotes the refused path as the user gave it, followed by what it is.
            EXPECT_NE(error.find("No se puede escribir " + Citar_Ruta(salida) + ": es "), std::string::npos) << error;
            EXPECT_NE(error.find(salida.ends_with("-journal") ? "el diario de la base de casos" : "la base de casos «" + base.string() + "»"),
                      std::string::npos)
                << error;
            EXPECT_EQ(Leer(base), "SQLite de mentira\n");
            EXPECT_EQ(Leer(otro), "de antes\n") << "el juego no se escribió";
            // No journal may be created next to the base while the write is being refused.
            EXPECT_FALSE(fs::exists(dir / "base.db-journal"));
            EXPECT_EQ(Ocultos(dir), std::vector<std::string>{});
        }
    }
    // Sin la protección, se escribe como siempre.
    Escribir_Archivo((dir / "enlace.xlsx").string(), "nuevo\n");
    EXPECT_EQ(Leer(base), "nuevo\n");
    fs::current_path(antes_cwd);
}

// Las líneas vistas: el programa de verdad (cereza-modelo pasa a
// cereza-modelo-completo) se niega con 2 y la base queda como estaba.
TEST_F(Escritura, ElProgramaNoEscribeSobreSuBase) {
    const std::string base = (dir / "base.db").string();
    // Builds a real base with two imported cases, referred to as 1 and 2 by the command lines
    // below.
    Crear_Base(QString::fromStdString(base));
    Usar_Archivo_Base(QString::fromStdString(base));
    Conectar_Base();
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Ejemplo");
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Otro");
    Cerrar_Base();
    // Clears the chosen base so only the --db option in each command line names it.
    Usar_Archivo_Base({});
    // Snapshot of the exact bytes; every refused run must leave them unchanged.
    const std::string bytes = Leer(base);
    // Each command line passes the base both as --db and as the output file of a different export
    // option.
    const std::vector<std::vector<std::string>> lineas = {
        {"--db", base, "--exportar-casos", "1,2", base},
        {"--db", base, "--caso", "1", "--xlsx", base},
        {"--db", base, "--caso", "1", "--riesgo", "100", "--riesgo-csv", base},
        {"--db", base, "--caso", "1", "--informe", base},
        {"--db", base, "--comparar", "1,2", "--xlsx", base},
    };
    for (const auto& linea : lineas) {
        SCOPED_TRACE(linea[2] + " " + linea[linea.size() - 2]);
        int tubo[2];
        ASSERT_EQ(pipe(tubo), 0);
        const pid_t hijo = fork();
        ASSERT_GE(hijo, 0);
        if (hijo == 0) {
            // Only stderr is captured, since the refusal message is expected there.
            dup2(tubo[1], STDERR_FILENO);
            close(tubo[0]);
            std::vector<char*> argv{const_cast<char*>("cereza-modelo")};
            for (const std::string& a : linea) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(CEREZA_BINARIOS "/cereza-modelo", argv.data());
            _exit(127);
        }
        close(tubo[1]);
        std::string errores;
        char bloque[512];
        // Reads until end-of-file; the parent already closed its write end, so the loop ends when
        // the child exits.
        for (ssize_t n; (n = read(tubo[0], bloque, sizeof bloque)) > 0;) errores.append(bloque, static_cast<std::size_t>(n));
        close(tubo[0]);
        int estado = 0;
        waitpid(hijo, &estado, 0);
        ASSERT_TRUE(WIFEXITED(estado));
        // Exit status 2 is the expected refusal, as opposed to a crash or 127 from a failed exec.
        EXPECT_EQ(WEXITSTATUS(estado), 2) << errores;
        // The message names the output path and says it is the base of cases, quoting the same
        // path twice.
        EXPECT_NE(errores.find("«" + base + "» es la base de casos «" + base + "»"), std::string::npos) << errores;
        EXPECT_EQ(Leer(base), bytes);
        EXPECT_EQ(Ocultos(dir), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace cereza
