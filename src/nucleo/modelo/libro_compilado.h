// El libro compilado: un libro ya preparado (celdas, formatos, el código de
// las fórmulas y el grafo de dependencias) guardado en bytes. La compilación
// del programa lo arma desde data/modelo.libro con cereza-compilar-libro y lo
// incrusta; al arrancar se abre sin leer ni compilar el texto. El texto sigue
// siendo la única fuente: el compilado lleva la huella del texto del que salió
// y se rechaza, con un ErrorLibro que dice por qué, si salió de otro texto, si
// es de otra versión o si está dañado.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "nucleo/modelo/libro.h"

namespace cereza {

// Los bytes de `libro`, preparado y sin fórmulas reemplazadas por entradas,
// armado desde el texto `fuente`. Lanza ErrorLibro si no está así.
std::string Compilar_Libro(const Libro& libro, std::string_view fuente);

// El libro de `compilado`, calculado. `fuente` es el texto del que tiene que
// haber salido. El libro usa en su lugar lo que las entradas no cambian (el
// código, el grafo, las celdas): `compilado` tiene que durar más que el libro,
// como el incrustado, que dura lo que el programa, y estar alineado a 8 bytes.
std::unique_ptr<Libro> Abrir_Libro_Compilado(std::string_view compilado, std::string_view fuente);

// La primera celda en que los dos libros no dan lo mismo (hojas, contenido,
// formato y valor bit a bit), como "Hoja!Ref"; vacío si dan lo mismo.
std::string Primera_Diferencia(const Libro& a, const Libro& b);

// Una huella de 64 bits de los bytes: cualquier byte cambiado la cambia.
std::uint64_t Huella_Bytes(std::string_view bytes);

// Lo que va antes del contenido: firma, versión, disposición en memoria,
// huella del texto, largo y huella del contenido.
constexpr std::size_t kCabeceraCompilado = 48;

// El compilado con la huella del contenido puesta al día, como lo habría
// escrito una herramienta con un error: para probar los controles que el
// lector hace además de la huella.
std::string Sellar_Compilado(std::string compilado);

}  // namespace cereza
