#pragma once

// ¿Es una salida un archivo que el programa lee o tiene abierto? Una salida
// nunca reemplaza una entrada: la base de casos, su diario, el archivo que se
// está leyendo. Sin Qt: lo usan cereza-modelo, las ventanas y el escritor de
// archivos (escritura.h).

#include <optional>
#include <string>
#include <vector>

namespace cereza {

// ¿Son `a` y `b` el mismo archivo? Si los dos existen, lo dice el sistema
// (dispositivo e inodo, después de seguir los enlaces: otra ruta, un enlace
// simbólico o uno duro llevan al mismo); si ninguno existe todavía, la misma
// ruta absoluta y normalizada (la de un enlace se sigue hasta donde apunta).
// Uno que existe y otro que no nunca son el mismo.
bool Mismo_Archivo(const std::string& a, const std::string& b);

// Los archivos de una base SQLite: ella y su diario (-journal, -wal y -shm,
// junto a la ruta dada y, si es un enlace, junto al archivo al que lleva).
std::vector<std::string> Archivos_Base_Sqlite(const std::string& base);

// Un archivo que se lee o se tiene abierto, con lo que es para los mensajes
// ("la base de casos", "el archivo de --input").
struct Entrada {
    std::string ruta;
    std::string que;
};

// La entrada que es `salida`, si alguna lo es.
std::optional<Entrada> Entrada_En(const std::string& salida, const std::vector<Entrada>& entradas);

// Mientras vive, `ruta` no se reemplaza: ArchivoAparte (escritura.h) se niega
// a escribirla y lo dice nombrando las dos. Para todo el proceso: lo usa la
// línea de órdenes durante una corrida.
class EntradaProtegida {
public:
    EntradaProtegida(std::string ruta, std::string que);
    ~EntradaProtegida();
    EntradaProtegida(const EntradaProtegida&) = delete;
    EntradaProtegida& operator=(const EntradaProtegida&) = delete;

private:
    int lugar_;
};

// La entrada protegida que es `salida`, si alguna lo es.
std::optional<Entrada> Entrada_Protegida(const std::string& salida);

}  // namespace cereza
