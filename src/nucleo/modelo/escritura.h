#pragma once

// Todo archivo que sale del programa pasa por aquí: se escribe aparte, en la
// carpeta del destino, se baja al disco y recién entonces reemplaza al destino
// de una vez. Una falla o una señal en el medio dejan el archivo de antes.
// Sin Qt: lo usan también cereza-modelo y las herramientas.

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cereza {

// `motivo` es la causa sola ("es una carpeta"), para que cada orden arme su
// propio mensaje; what() trae el mensaje entero.
struct ErrorEscritura : std::runtime_error {
    ErrorEscritura(const std::string& ruta, const std::string& motivo);
    std::string ruta, motivo;
};

// El archivo aparte de `ruta`. Al crearlo se comprueba el destino: si existe
// tiene que ser un archivo común (un enlace se sigue y se reemplaza el archivo
// al que apunta); una carpeta, un dispositivo o una tubería se rechazan sin
// tocarlos, y también una entrada protegida (mismo_archivo.h). El temporal es
// oculto, va en la carpeta del destino y lleva el número del proceso (ver
// Prefijo_Temporal); mientras se escribe queda tomado (flock). Antes de crearlo
// se borran de esa carpeta los temporales que dejó un proceso que ya no está.
// Si no se confirma, el temporal se borra.
class ArchivoAparte {
public:
    explicit ArchivoAparte(const std::string& ruta);
    ~ArchivoAparte();
    ArchivoAparte(const ArchivoAparte&) = delete;
    ArchivoAparte& operator=(const ArchivoAparte&) = delete;

    // Donde se escribe (para bibliotecas que abren el archivo por su nombre).
    const std::string& Temporal() const { return temporal_; }
    void Escribir(std::string_view bytes);
    // Baja el temporal al disco, le da los permisos del destino (o los de la
    // máscara del usuario, si es nuevo) y lo pone en su lugar.
    void Confirmar();

private:
    friend class GrupoAparte;
    [[noreturn]] void Fallar(const std::string& motivo);
    // Confirmar en tres pasos, para que un grupo pueda volver atrás: bajar al
    // disco y cerrar; poner en el lugar del destino (con `guardar_antes`, el
    // archivo de antes queda donde estaba el temporal); borrar lo de antes.
    void Preparar();
    void Poner(bool guardar_antes);
    void Deshacer();
    void Terminar();
    std::string ruta_, destino_, temporal_;
    int descriptor_ = -1;
    int anotado_ = -1;
    bool existia_ = false;
    bool intercambiado_ = false;  // el temporal tiene lo de antes
    bool puesto_ = false;         // el temporal ya está en el lugar del destino
    unsigned modo_ = 0, dueno_ = 0, grupo_ = 0;
};

// Los archivos que salen juntos (los de un gráfico, los de un informe): se
// escriben todos aparte y, recién con todos escritos y en el disco, reemplazan
// a los de antes uno tras otro sin que una señal los corte. Si uno falla antes
// o durante el reemplazo, los ya reemplazados vuelven a lo de antes (donde el
// sistema de archivos sabe intercambiar dos nombres): queda el juego de antes
// entero. Si no se confirma, no se toca nada.
class GrupoAparte {
public:
    GrupoAparte() = default;
    GrupoAparte(const GrupoAparte&) = delete;
    GrupoAparte& operator=(const GrupoAparte&) = delete;

    // El archivo aparte de `ruta`, con las comprobaciones de ArchivoAparte.
    ArchivoAparte& Agregar(const std::string& ruta);
    void Confirmar();

private:
    std::vector<std::unique_ptr<ArchivoAparte>> archivos_;
};

// Los temporales que el programa deja al lado de un destino se llaman
// ".<nombre>.cereza-<proceso>-XXXXXX" (la base de casos agrega "-journal",
// "-wal" o "-shm" a los suyos). El principio de ese nombre, con la carpeta del
// destino y hasta el último guión, para `destino`: falta solo lo único.
std::string Prefijo_Temporal(const std::string& destino);

// El proceso que hizo el temporal llamado `nombre` (sin carpeta), o 0 si el
// nombre no es el de un temporal del programa.
long Proceso_Del_Temporal(std::string_view nombre);

// ¿Sigue vivo el proceso `proceso`?
bool Proceso_Vivo(long proceso);

// ¿Sigue en uso el temporal (archivo o carpeta) `ruta` que hizo `proceso`? Lo
// está si ese proceso vive o si alguien lo tiene tomado con flock (otro
// proceso que no se ve desde aquí: otra máquina, otro espacio de procesos).
bool Temporal_En_Uso(const std::string& ruta, long proceso);

// Borra de `carpeta` (sin entrar en sus carpetas) los archivos temporales del
// programa que ya nadie usa. Nunca toca otros archivos. Devuelve cuántos borró.
int Limpiar_Temporales(const std::string& carpeta);

// Escribe `bytes` en `ruta` de una vez.
void Escribir_Archivo(const std::string& ruta, std::string_view bytes);

// La causa de un errno, en castellano.
std::string Motivo_Errno(int error);

// Los temporales (archivos o carpetas enteras) que una señal tiene que borrar.
// Anotar devuelve el lugar a soltar (−1 si no quedó lugar: solo no se borra
// ante una señal).
int Anotar_Temporal(const std::string& ruta, bool carpeta);
void Soltar_Temporal(int lugar);

// En los programas de línea de órdenes: SIGINT, SIGTERM y SIGHUP borran los
// temporales anotados y terminan como lo harían sin esto.
void Instalar_Limpieza_Senales();

// Mientras vive, SIGINT no termina el programa: pone Interrumpido() en true
// (y una segunda vez termina como siempre).
class EsperaInterrupcion {
public:
    EsperaInterrupcion();
    ~EsperaInterrupcion();
    EsperaInterrupcion(const EsperaInterrupcion&) = delete;
    EsperaInterrupcion& operator=(const EsperaInterrupcion&) = delete;
    static const std::atomic<bool>& Interrumpido();
};

// Para las pruebas: corre entre la escritura y el reemplazo, una vez por
// archivo (en un grupo, la de cada uno antes de reemplazar ninguno). Una
// excepción ahí tiene que dejar el archivo de antes, o el juego de antes.
void Fijar_Antes_De_Reemplazar(std::function<void()> prueba);

}  // namespace cereza
