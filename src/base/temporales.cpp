#include "base/temporales.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "base/conexion.h"
#include "nucleo/modelo/escritura.h"

namespace cereza {
namespace {

constexpr const char* kPrefijoProceso = "proceso-";

std::string Nativa(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }
QString De_Nativa(const std::string& ruta) { return QFile::decodeName(QByteArray::fromStdString(ruta)); }

// ¿Es `ruta` una carpeta de verdad (no un enlace), de este usuario y solo suya?
bool Carpeta_Privada(const std::string& ruta) {
    struct stat st;
    return lstat(ruta.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// La carpeta `ruta`, creada si falta, si es privada; si es nuestra pero
// abierta, se cierra. false si no sirve.
bool Preparar_Privada(const std::string& ruta) {
    if (mkdir(ruta.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(ruta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 077) != 0 && chmod(ruta.c_str(), 0700) != 0) return false;
    return Carpeta_Privada(ruta);
}

struct Raiz {
    QString ruta;
    bool compartida = false;  // la de siempre: la usan todas las copias del usuario
};

Raiz Armar_Raiz() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && Carpeta_Privada(runtime.toStdString())) {
        const std::string ruta = runtime.toStdString() + "/cereza";
        if (Preparar_Privada(ruta)) return {De_Nativa(ruta), true};
    }
    const std::string temporal = Nativa(QDir::tempPath());
    const std::string ruta = temporal + "/cereza-" + std::to_string(geteuid());
    if (Preparar_Privada(ruta)) return {De_Nativa(ruta), true};
    // Otro usuario la tomó antes (o es un enlace): una propia, nueva.
    std::string unica = ruta + "-XXXXXX";
    if (mkdtemp(unica.data())) return {De_Nativa(unica), false};
    return {};
}

const Raiz& La_Raiz() {
    static const Raiz raiz = Armar_Raiz();
    return raiz;
}

// La carpeta de este proceso y lo que la tiene tomada.
struct CarpetaDelProceso {
    std::string ruta;
    int descriptor = -1;
    int anotada = -1;
    pid_t dueno = 0;  // un hijo que salga por exit() no borra la del padre

    ~CarpetaDelProceso() {
        if (ruta.empty() || getpid() != dueno) return;
        Soltar_Temporal(anotada);
        std::error_code e;
        std::filesystem::remove_all(ruta, e);
        if (descriptor >= 0) close(descriptor);
    }
};

CarpetaDelProceso& Del_Proceso() {
    static CarpetaDelProceso carpeta;
    return carpeta;
}

// El proceso de una carpeta "proceso-<pid>-XXXXXX", o 0.
long Proceso_De_Carpeta(const QString& nombre) {
    if (!nombre.startsWith(QLatin1String(kPrefijoProceso))) return 0;
    const QStringList partes = nombre.mid(int(qstrlen(kPrefijoProceso))).split(QLatin1Char('-'));
    if (partes.size() != 2 || partes[1].size() != 6) return 0;
    bool ok = false;
    const long proceso = partes[0].toLong(&ok);
    return ok && proceso > 0 && !partes[0].startsWith(QLatin1Char('0')) ? proceso : 0;
}

}  // namespace

QString Raiz_Procesos() { return La_Raiz().ruta; }

int Limpiar_Carpetas_Muertas() {
    const Raiz& raiz = La_Raiz();
    // Una raíz de una sola corrida no tiene restos de nadie.
    if (raiz.ruta.isEmpty() || !raiz.compartida) return 0;
    int borradas = 0;
    const QDir dir(raiz.ruta);
    for (const QString& nombre : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks)) {
        const long proceso = Proceso_De_Carpeta(nombre);
        if (proceso == 0) continue;
        const std::string ruta = Nativa(dir.filePath(nombre));
        if (Temporal_En_Uso(ruta, proceso)) continue;
        std::error_code e;
        if (std::filesystem::remove_all(ruta, e) > 0 && !e) ++borradas;
    }
    return borradas;
}

QString Carpeta_Proceso() {
    static std::mutex cerrojo;
    const std::lock_guard<std::mutex> uno(cerrojo);
    CarpetaDelProceso& c = Del_Proceso();
    if (!c.ruta.empty() && getpid() == c.dueno) return De_Nativa(c.ruta);
    const QString raiz = Raiz_Procesos();
    if (raiz.isEmpty()) return {};
    Limpiar_Carpetas_Muertas();
    std::string ruta = Nativa(raiz) + "/" + kPrefijoProceso + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(ruta.data())) return {};
    c.descriptor = open(ruta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (c.descriptor >= 0) (void)flock(c.descriptor, LOCK_EX | LOCK_NB);
    c.ruta = ruta;
    c.dueno = getpid();
    c.anotada = Anotar_Temporal(ruta, true);
    return De_Nativa(ruta);
}

void Limpiar_Restos() {
    Limpiar_Carpetas_Muertas();
    QStringList carpetas;
    for (const QString& base : {Carpeta_Programa(), Carpeta_Datos()})
        for (const char* sub : {"", "db", "flash"}) carpetas << QDir::cleanPath(QDir(base).filePath(QLatin1String(sub)));
    // La base de casos puede estar en cualquier carpeta (CEREZA_BASE, los
    // ajustes): se mira solo la suya, no las de al lado. Con SQLite es una
    // ruta absoluta, exista o no (un arranque que murió creándola deja solo
    // sus temporales); un servidor no tiene carpeta.
    try {
        if (const QString base = Archivo_Base_Configurado(); !Es_Direccion_Servidor(base) && QDir::isAbsolutePath(base))
            carpetas << QFileInfo(base).absolutePath();
    } catch (const std::exception&) {
        // Una dirección mal escrita se dice al conectar, no aquí.
    }
    QSet<QString> vistas;
    for (const QString& carpeta : carpetas) {
        const QString real = QFileInfo(carpeta).canonicalFilePath();
        if (real.isEmpty() || vistas.contains(real)) continue;
        vistas.insert(real);
        Limpiar_Temporales(Nativa(real));
    }
}

}  // namespace cereza
