// Lectura del contenido de un libro escrito como texto (ver
// data/FORMATO-LIBRO.md): hojas, rótulos, constantes, fórmulas con relleno
// de rangos y formatos.
#pragma once

#include <memory>
#include <string_view>

#include "nucleo/modelo/libro.h"

namespace cereza {

// Agrega al libro (todavía sin preparar) lo que dice el texto. Lanza ErrorLibro
// con el número de línea cuando algo no se entiende.
void Cargar_Contenido(Libro& libro, std::string_view texto);

// Un libro armado desde el texto, preparado y calculado.
std::unique_ptr<Libro> Crear_Libro(std::string_view texto);

}  // namespace cereza
