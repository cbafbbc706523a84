/*
 * Decides whether two paths name the same file, and keeps a process-wide registry of protected
 * inputs. Files that exist are identified by device and inode through stat, which follows links;
 * missing ones by an absolute, normalized path after following links by hand. The registry is a
 * mutex-guarded map keyed by an increasing counter: each EntradaProtegida adds its entry when
 * built and removes it when destroyed. Entrada_Protegida copies the entries under the lock and
 * compares them after releasing it, so the stat calls never run while the lock is held.
 */
#include "nucleo/modelo/mismo_archivo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <mutex>

namespace cereza {
namespace {

namespace fs = std::filesystem;

// Un archivo como lo reconoce el sistema o, si todavía no existe, por su ruta.
struct Identidad {
    bool existe = false;
    dev_t dispositivo = 0;
    ino_t inodo = 0;
    std::string ruta;
};

// La ruta a la que llevan los enlaces de `ruta` (aunque no exista el final).
std::string Seguir_Enlaces(std::string ruta) {
    // The cap of 40 rounds keeps a link cycle from looping forever; after it, the last path
    // reached is returned.
    for (int vuelta = 0; vuelta < 40; ++vuelta) {
        struct stat st;
        if (lstat(ruta.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return ruta;
        char destino[PATH_MAX];
        // readlink does not add a terminator, so n sets the length; a relative target is joined to
        // the link's folder, e.g. /a/b pointing to ../c gives /a/../c.
        const ssize_t n = readlink(ruta.c_str(), destino, sizeof destino - 1);
        if (n <= 0) return ruta;
        const std::string siguiente(destino, static_cast<std::size_t>(n));
        ruta = siguiente.front() == '/' ? siguiente : (fs::path(ruta).parent_path() / siguiente).string();
    }
    return ruta;
}

Identidad Identificar(const std::string& ruta) {
    Identidad id;
    if (ruta.empty()) return id;
    struct stat st;
    // stat sigue los enlaces, también los de /dev/stdin o /proc/self/fd.
    if (stat(ruta.c_str(), &st) == 0) {
        id.existe = true;
        id.dispositivo = st.st_dev;
        id.inodo = st.st_ino;
        return id;
    }
    std::error_code error;
    // Only reached when stat fails, because the file or the target of some link does not exist.
    const fs::path seguida = Seguir_Enlaces(ruta);
    fs::path absoluta = fs::absolute(seguida, error);
    if (error) absoluta = seguida;
    // Las carpetas que existen, con sus enlaces resueltos; el resto, normalizado.
    fs::path normal = fs::weakly_canonical(absoluta, error);
    if (error) normal = absoluta.lexically_normal();
    id.ruta = normal.string();
    return id;
}

bool Iguales(const Identidad& a, const Identidad& b) {
    if (a.existe != b.existe) return false;
    if (a.existe) return a.dispositivo == b.dispositivo && a.inodo == b.inodo;
    // An empty input leaves ruta empty, so it never matches anything, not even another empty path.
    return !a.ruta.empty() && a.ruta == b.ruta;
}

struct Protegidas {
    std::mutex cerrojo;
    std::map<int, Entrada> entradas;
    int siguiente = 0;
};

Protegidas& Registro() {
    static Protegidas registro;
    return registro;
}

}  // namespace

bool Mismo_Archivo(const std::string& a, const std::string& b) { return Iguales(Identificar(a), Identificar(b)); }

std::vector<std::string> Archivos_Base_Sqlite(const std::string& base) {
    std::vector<std::string> archivos{base};
    std::vector<std::string> lugares{base};
    if (const std::string real = Seguir_Enlaces(base); real != base) {
        archivos.push_back(real);
        lugares.push_back(real);
    }
    for (const std::string& lugar : lugares)
        for (const char* diario : {"-journal", "-wal", "-shm"}) archivos.push_back(lugar + diario);
    return archivos;
}

std::optional<Entrada> Entrada_En(const std::string& salida, const std::vector<Entrada>& entradas) {
    const Identidad destino = Identificar(salida);
    for (const Entrada& e : entradas)
        if (Iguales(destino, Identificar(e.ruta))) return e;
    return std::nullopt;
}

EntradaProtegida::EntradaProtegida(std::string ruta, std::string que) {
    Protegidas& r = Registro();
    const std::lock_guard<std::mutex> cerrado(r.cerrojo);
    // Each guard gets its own key, so two guards for the same path can coexist, and destroying one
    // leaves the other registered.
    lugar_ = r.siguiente++;
    r.entradas.emplace(lugar_, Entrada{std::move(ruta), std::move(que)});
}

EntradaProtegida::~EntradaProtegida() {
    Protegidas& r = Registro();
    const std::lock_guard<std::mutex> cerrado(r.cerrojo);
    r.entradas.erase(lugar_);
}

std::optional<Entrada> Entrada_Protegida(const std::string& salida) {
    std::vector<Entrada> entradas;
    {
        Protegidas& r = Registro();
        const std::lock_guard<std::mutex> cerrado(r.cerrojo);
        if (r.entradas.empty()) return std::nullopt;
        for (const auto& [lugar, e] : r.entradas) entradas.push_back(e);
    }
    return Entrada_En(salida, entradas);
}

}  // namespace cereza
