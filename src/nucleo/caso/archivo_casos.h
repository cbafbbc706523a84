// Los casos como texto JSON y los archivos .cereza que los llevan (uno o más
// casos por archivo): la forma en que un caso sale del programa y vuelve, de
// una base a otra, por correo o a otro programa. El formato está descrito en
// data/FORMATO-CASO.md. Sin Qt: textos UTF-8 en std::string.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/caso/caso.h"

namespace cereza {

// La versión del formato que escribe y lee este programa.
inline constexpr int kFormatoCasos = 1;
// Un archivo de casos más grande no se lee: doscientos campos por caso dan
// unos 8 KiB; 1 MiB son más de cien casos.
inline constexpr std::size_t kMaximoArchivoCasos = 1024 * 1024;
inline constexpr std::string_view kExtensionCasos = ".cereza";

// Un archivo o un texto de casos que no se puede leer, o un caso que no se
// puede escribir. what() es el mensaje entero, que nombra el lugar (archivo,
// caso, página y campo).
class ErrorArchivoCasos : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// El texto JSON de los casos, en el orden dado. Lanza ErrorArchivoCasos si un
// caso tiene un texto o un nombre (Falla_Nombre_Caso) que la lectura
// rechazaría: lo que se escribe se vuelve a leer.
std::string Texto_Casos(const std::vector<Caso>& casos);

// Los casos de un texto JSON, todos o ninguno: con cualquier cosa que no
// cumpla el formato, o un nombre con un carácter de control
// (Falla_Nombre_Caso), lanza ErrorArchivoCasos. `origen` nombra el texto en los
// mensajes (el archivo). Acepta la marca de orden de bytes UTF-8 al principio
// y los saltos de línea CR LF, como los demás archivos de texto del programa.
// Las reglas entre campos (las sumas de un grupo, los plazos de un préstamo)
// también: un caso que no las cumple no se importa. Quien solo convierte casos
// que ya tiene (para escribirlos tal como están guardados) las deja pasar.
enum class ReglasEntreCampos { Controlar, Dejar_Pasar };
std::vector<Caso> Leer_Texto_Casos(std::string_view texto, std::string_view origen,
                                   ReglasEntreCampos reglas = ReglasEntreCampos::Controlar);

// Un caso solo, como va en la lista «casos» del archivo: su texto JSON (en
// una línea) y su lectura, con las mismas reglas y mensajes que el archivo
// entero. Así lo guarda y lo pasa la edición web. El nombre pasa tal cual:
// un caso guardado antes en el navegador se sigue abriendo aunque el suyo
// tenga un carácter de control (se rechazan al escribirlo, al importar y al
// exportar).
std::string Texto_Caso(const Caso& caso);
Caso Leer_Texto_Caso(std::string_view texto, std::string_view origen);

// Lee el archivo de `ruta` (a lo sumo kMaximoArchivoCasos bytes).
std::vector<Caso> Leer_Archivo_Casos(const std::string& ruta);

// Escribe los casos en `ruta` con el escritor de archivos (aparte y de una
// vez). Lanza ErrorArchivoCasos (un caso que no se puede escribir) o
// ErrorEscritura (el destino).
void Escribir_Archivo_Casos(const std::string& ruta, const std::vector<Caso>& casos);

// ¿Termina la ruta en .cereza (sin mirar mayúsculas)?
bool Es_Archivo_Casos(std::string_view ruta);

}  // namespace cereza
