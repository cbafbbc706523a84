#include "nucleo/modelo/escritura.h"

#include "nucleo/modelo/citar.h"
#include "nucleo/modelo/mismo_archivo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace cereza {
namespace {

std::function<void()>& Prueba_Antes() {
    static std::function<void()> prueba;
    return prueba;
}

std::string Carpeta_De(const std::string& ruta) {
    const auto barra = ruta.find_last_of('/');
    if (barra == std::string::npos) return ".";
    return barra == 0 ? "/" : ruta.substr(0, barra);
}

std::string Nombre_De(const std::string& ruta) {
    const auto barra = ruta.find_last_of('/');
    return barra == std::string::npos ? ruta : ruta.substr(barra + 1);
}

// El archivo al que lleva `ruta` después de seguir sus enlaces (aunque no exista).
std::string Seguir_Enlaces(std::string ruta) {
    for (int vuelta = 0; vuelta < 40; ++vuelta) {
        struct stat st;
        if (lstat(ruta.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return ruta;
        char destino[PATH_MAX];
        const ssize_t n = readlink(ruta.c_str(), destino, sizeof destino - 1);
        if (n <= 0) return ruta;
        std::string siguiente(destino, static_cast<std::size_t>(n));
        ruta = siguiente.front() == '/' ? siguiente : Carpeta_De(ruta) + "/" + siguiente;
    }
    throw ErrorEscritura(ruta, Motivo_Errno(ELOOP));
}

// La máscara de permisos del proceso, sin cambiarla (umask() la cambia para
// todos los hilos mientras tanto).
mode_t Mascara() {
    std::ifstream estado("/proc/self/status");
    std::string linea;
    while (std::getline(estado, linea))
        if (linea.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(linea.substr(6), nullptr, 8));
    const mode_t m = umask(022);
    umask(m);
    return m;
}

// Las señales que borran temporales quedan en espera mientras se anota uno.
class SinSenales {
public:
    SinSenales() {
        sigset_t estas;
        sigemptyset(&estas);
        for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&estas, s);
        pthread_sigmask(SIG_BLOCK, &estas, &antes_);
    }
    ~SinSenales() { pthread_sigmask(SIG_SETMASK, &antes_, nullptr); }

private:
    sigset_t antes_;
};

// Lo anotado para las señales: rutas fijas en memoria, sin reservar nada al
// borrar (un manejador de señales no puede). Alcanza para un informe entero
// (sus páginas y sus gráficos salen juntos).
constexpr int kLugares = 128;
constexpr std::size_t kLargoRuta = 4096;
char g_rutas[kLugares][kLargoRuta];
std::atomic<int> g_estado[kLugares];  // 0 libre, 1 anotándose, 2 archivo, 3 carpeta
std::atomic<bool> g_interrumpido{false};
struct sigaction g_antes_interrupcion;

// Vacía la carpeta abierta en `fd` solo con llamadas al sistema: getdents64
// lee las entradas sin reservar memoria, readdir no (opendir la reserva).
void Vaciar_Carpeta(int fd, int hondura) {
    alignas(8) char bloque[4096];
    for (int pasada = 0; pasada < 64; ++pasada) {
        bool borro = false;
        lseek(fd, 0, SEEK_SET);
        for (;;) {
            const long n = getdents64(fd, reinterpret_cast<struct dirent64*>(bloque), sizeof bloque);
            if (n <= 0) break;
            for (long pos = 0; pos < n;) {
                const auto* e = reinterpret_cast<const struct dirent64*>(bloque + pos);
                pos += e->d_reclen;
                const char* nombre = e->d_name;
                if (nombre[0] == '.' && (nombre[1] == '\0' || (nombre[1] == '.' && nombre[2] == '\0'))) continue;
                if (unlinkat(fd, nombre, 0) == 0) {
                    borro = true;
                    continue;
                }
                if (hondura >= 16) continue;
                const int sub = openat(fd, nombre, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0) continue;
                Vaciar_Carpeta(sub, hondura + 1);
                close(sub);
                if (unlinkat(fd, nombre, AT_REMOVEDIR) == 0) borro = true;
            }
        }
        if (!borro) return;
    }
}

void Borrar_Anotados() {
    for (int i = 0; i < kLugares; ++i) {
        const int estado = g_estado[i].load();
        if (estado == 2) {
            unlink(g_rutas[i]);
        } else if (estado == 3) {
            const int fd = open(g_rutas[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                Vaciar_Carpeta(fd, 0);
                close(fd);
            }
            rmdir(g_rutas[i]);
        }
    }
}

extern "C" void Al_Recibir_Senal(int senal) {
    const int guardado = errno;
    Borrar_Anotados();
    // Con la acción de siempre, la señal (pendiente hasta que vuelva el
    // manejador) termina el programa como si no hubiera pasado por aquí.
    struct sigaction siempre {};
    siempre.sa_handler = SIG_DFL;
    sigemptyset(&siempre.sa_mask);
    sigaction(senal, &siempre, nullptr);
    raise(senal);
    errno = guardado;
}

extern "C" void Al_Interrumpir(int senal) {
    if (g_interrumpido.exchange(true)) Al_Recibir_Senal(senal);  // la segunda vez, de verdad
}

// Intercambia los archivos de dos nombres de una vez. 0 bien; si no, el errno
// (EINVAL o ENOSYS: el sistema de archivos, o el sistema, no sabe hacerlo).
int Intercambiar(const std::string& a, const std::string& b) {
#if defined(RENAME_EXCHANGE) && !defined(__EMSCRIPTEN__)
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
#else
    (void)a;
    (void)b;
    return ENOSYS;
#endif
}

}  // namespace

ErrorEscritura::ErrorEscritura(const std::string& r, const std::string& m)
    : std::runtime_error("No se puede escribir " + Citar_Ruta(r) + ": " + m + "."), ruta(r), motivo(m) {}

std::string Motivo_Errno(int error) {
    switch (error) {
    case ENOSPC: return "no queda lugar en el disco";
    case EDQUOT: return "se acabó la cuota de disco";
    case EACCES:
    case EPERM: return "no hay permiso para escribir en la carpeta";
    case EROFS: return "la carpeta es de solo lectura";
    case ENOENT:
    case ENOTDIR: return "la carpeta no existe";
    case ENAMETOOLONG: return "el nombre es demasiado largo";
    case ELOOP: return "hay demasiados enlaces seguidos";
    case EISDIR: return "es una carpeta";
    case EIO: return "falló el disco al escribir";
    default: return std::strerror(error);
    }
}

ArchivoAparte::ArchivoAparte(const std::string& ruta) : ruta_(ruta) {
    if (ruta.empty()) throw ErrorEscritura(ruta, "falta el nombre del archivo");
    // Lo que el programa lee o tiene abierto no se reemplaza nunca.
    if (const auto entrada = Entrada_Protegida(ruta))
        throw ErrorEscritura(ruta_, "es " + entrada->que + " " + Citar_Ruta(entrada->ruta) +
                                        "; una salida nunca reemplaza lo que se está leyendo");
    destino_ = Seguir_Enlaces(ruta);
    struct stat st;
    if (stat(destino_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) throw ErrorEscritura(ruta_, "es una carpeta");
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) throw ErrorEscritura(ruta_, "es un dispositivo, no un archivo");
        if (S_ISFIFO(st.st_mode)) throw ErrorEscritura(ruta_, "es una tubería, no un archivo");
        if (!S_ISREG(st.st_mode)) throw ErrorEscritura(ruta_, "no es un archivo común");
        existia_ = true;
        modo_ = st.st_mode & 07777;
        dueno_ = st.st_uid;
        grupo_ = st.st_gid;
    } else if (errno != ENOENT) {
        throw ErrorEscritura(ruta_, Motivo_Errno(errno));
    }
    const std::string carpeta = Carpeta_De(destino_);
    if (stat(carpeta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw ErrorEscritura(ruta_, errno == EACCES ? Motivo_Errno(EACCES) : "la carpeta no existe");
    // Lo que dejó aquí un programa que murió a mitad de escribir (kill -9, un
    // corte de luz) no lo borra nadie más.
    Limpiar_Temporales(carpeta);
    temporal_ = Prefijo_Temporal(destino_) + "XXXXXX";
    SinSenales quieto;
    descriptor_ = mkostemp(temporal_.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
        const int error = errno;
        temporal_.clear();
        throw ErrorEscritura(ruta_, Motivo_Errno(error));
    }
    // Tomado mientras se escribe: quien limpie desde otra máquina no lo toca.
    (void)flock(descriptor_, LOCK_EX | LOCK_NB);
    anotado_ = Anotar_Temporal(temporal_, false);
}

ArchivoAparte::~ArchivoAparte() {
    if (descriptor_ >= 0) close(descriptor_);
    if (!temporal_.empty() && !puesto_) unlink(temporal_.c_str());
    Soltar_Temporal(anotado_);
}

void ArchivoAparte::Fallar(const std::string& motivo) { throw ErrorEscritura(ruta_, motivo); }

void ArchivoAparte::Escribir(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(descriptor_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            Fallar(Motivo_Errno(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ArchivoAparte::Preparar() {
    // Una biblioteca que escribió por el nombre pudo dejar el archivo más
    // corto o más largo: lo que cuenta es lo que hay en el temporal.
    if (fsync(descriptor_) != 0) Fallar(Motivo_Errno(errno));
    if (existia_) {
        // El reemplazo es del mismo dueño que el de antes, si se puede (root).
        if (dueno_ != geteuid() || grupo_ != getegid()) (void)!fchown(descriptor_, dueno_, grupo_);
        if (fchmod(descriptor_, static_cast<mode_t>(modo_)) != 0) Fallar(Motivo_Errno(errno));
    } else if (fchmod(descriptor_, 0666 & ~Mascara()) != 0) {
        Fallar(Motivo_Errno(errno));
    }
    const int fd = std::exchange(descriptor_, -1);
    if (close(fd) != 0) Fallar(Motivo_Errno(errno));
    if (Prueba_Antes()) Prueba_Antes()();
}

void ArchivoAparte::Poner(bool guardar_antes) {
    if (guardar_antes && existia_) {
        const int error = Intercambiar(temporal_, destino_);
        if (error == 0) {
            intercambiado_ = true;
            return;
        }
        if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) Fallar(Motivo_Errno(error));
        // Sin intercambio, un reemplazo común: este no podrá volver atrás.
    }
    if (rename(temporal_.c_str(), destino_.c_str()) != 0) Fallar(Motivo_Errno(errno));
    puesto_ = true;
}

void ArchivoAparte::Deshacer() {
    if (intercambiado_) {
        // Lo de antes vuelve a su lugar; lo nuevo queda en el temporal, que se borra.
        if (Intercambiar(temporal_, destino_) == 0) intercambiado_ = false;
    } else if (puesto_ && !existia_) {
        // No había nada: el nuevo se va (como temporal, que se borra).
        if (rename(destino_.c_str(), temporal_.c_str()) == 0) puesto_ = false;
    }
}

void ArchivoAparte::Terminar() {
    if (intercambiado_) unlink(temporal_.c_str());  // lo de antes
    intercambiado_ = puesto_ = false;
    temporal_.clear();
    Soltar_Temporal(std::exchange(anotado_, -1));
    // El cambio de nombre, también al disco.
    const int carpeta = open(Carpeta_De(destino_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (carpeta >= 0) {
        fsync(carpeta);
        close(carpeta);
    }
}

void ArchivoAparte::Confirmar() {
    Preparar();
    Poner(false);
    Terminar();
}

ArchivoAparte& GrupoAparte::Agregar(const std::string& ruta) {
    archivos_.push_back(std::make_unique<ArchivoAparte>(ruta));
    return *archivos_.back();
}

void GrupoAparte::Confirmar() {
    for (const auto& a : archivos_) a->Preparar();
    // Con todos escritos, los reemplazos van seguidos: una señal espera a que
    // terminen (su limpieza borraría lo de antes guardado en un temporal).
    const SinSenales quieto;
    std::size_t puestos = 0;
    try {
        for (; puestos < archivos_.size(); ++puestos) archivos_[puestos]->Poner(true);
    } catch (...) {
        while (puestos > 0) archivos_[--puestos]->Deshacer();
        throw;
    }
    for (const auto& a : archivos_) a->Terminar();
}

void Escribir_Archivo(const std::string& ruta, std::string_view bytes) {
    ArchivoAparte archivo(ruta);
    archivo.Escribir(bytes);
    archivo.Confirmar();
}

std::string Prefijo_Temporal(const std::string& destino) {
    // Oculto y con el nombre del destino (recortado, que el resto quepa).
    return Carpeta_De(destino) + "/." + Nombre_De(destino).substr(0, 200) + ".cereza-" + std::to_string(getpid()) +
           "-";
}

long Proceso_Del_Temporal(std::string_view nombre) {
    static constexpr std::string_view kMarca = ".cereza-";
    if (nombre.size() < 2 || nombre.front() != '.') return 0;
    for (std::string_view resto : {"-journal", "-wal", "-shm"})
        if (nombre.size() > resto.size() && nombre.substr(nombre.size() - resto.size()) == resto) {
            nombre.remove_suffix(resto.size());
            break;
        }
    // Al final, seis letras o cifras: lo único del nombre.
    if (nombre.size() < 7 || nombre[nombre.size() - 7] != '-') return 0;
    for (char c : nombre.substr(nombre.size() - 6))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return 0;
    nombre.remove_suffix(7);
    const auto marca = nombre.rfind(kMarca);
    if (marca == std::string_view::npos || marca < 2) return 0;  // "." y al menos una letra del destino
    const std::string_view cifras = nombre.substr(marca + kMarca.size());
    if (cifras.empty() || cifras.size() > 10 || cifras.front() == '0') return 0;
    long proceso = 0;
    for (char c : cifras) {
        if (c < '0' || c > '9') return 0;
        proceso = proceso * 10 + (c - '0');
    }
    return proceso <= INT_MAX ? proceso : 0;
}

bool Proceso_Vivo(long proceso) {
    if (proceso <= 0 || proceso > INT_MAX) return false;
    // Un proceso de otro usuario también está vivo (EPERM).
    return kill(static_cast<pid_t>(proceso), 0) == 0 || errno == EPERM;
}

bool Temporal_En_Uso(const std::string& ruta, long proceso) {
    if (Proceso_Vivo(proceso)) return true;
    const int fd = open(ruta.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno != ENOENT;  // sin poder mirarlo, se lo deja
    const bool libre = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return !libre;
}

int Limpiar_Temporales(const std::string& carpeta) {
    DIR* dir = opendir(carpeta.c_str());
    if (!dir) return 0;
    int borrados = 0;
    while (const dirent* e = readdir(dir)) {
        const long proceso = Proceso_Del_Temporal(e->d_name);
        if (proceso == 0) continue;
        const std::string ruta = carpeta + "/" + e->d_name;
        struct stat st;
        if (lstat(ruta.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!Temporal_En_Uso(ruta, proceso) && unlink(ruta.c_str()) == 0) ++borrados;
    }
    closedir(dir);
    return borrados;
}

int Anotar_Temporal(const std::string& ruta, bool carpeta) {
    if (ruta.size() >= kLargoRuta) return -1;
    for (int i = 0; i < kLugares; ++i) {
        int libre = 0;
        if (!g_estado[i].compare_exchange_strong(libre, 1)) continue;
        std::memcpy(g_rutas[i], ruta.c_str(), ruta.size() + 1);
        g_estado[i].store(carpeta ? 3 : 2);
        return i;
    }
    return -1;
}

void Soltar_Temporal(int lugar) {
    if (lugar >= 0 && lugar < kLugares) g_estado[lugar].store(0);
}

void Instalar_Limpieza_Senales() {
    for (int senal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction antes {};
        sigaction(senal, nullptr, &antes);
        if (antes.sa_handler == SIG_IGN) continue;  // nohup: sigue sin importarle
        struct sigaction limpiar {};
        limpiar.sa_handler = Al_Recibir_Senal;
        sigemptyset(&limpiar.sa_mask);
        sigaction(senal, &limpiar, nullptr);
    }
}

EsperaInterrupcion::EsperaInterrupcion() {
    g_interrumpido = false;
    sigaction(SIGINT, nullptr, &g_antes_interrupcion);
    if (g_antes_interrupcion.sa_handler == SIG_IGN) return;  // en segundo plano: sigue sin importarle
    struct sigaction esperar {};
    esperar.sa_handler = Al_Interrumpir;
    sigemptyset(&esperar.sa_mask);
    sigaction(SIGINT, &esperar, nullptr);
}

EsperaInterrupcion::~EsperaInterrupcion() { sigaction(SIGINT, &g_antes_interrupcion, nullptr); }

const std::atomic<bool>& EsperaInterrupcion::Interrumpido() { return g_interrumpido; }

void Fijar_Antes_De_Reemplazar(std::function<void()> prueba) { Prueba_Antes() = std::move(prueba); }

}  // namespace cereza
