// El libro del modelo que lleva el programa.
#pragma once

#include <memory>
#include <string_view>

#include "nucleo/modelo/libro.h"

namespace cereza {

// El texto de data/modelo.libro, incrustado al compilar.
std::string_view Contenido_Modelo();

// Ese texto compilado al compilar el programa (ver libro_compilado.h).
std::string_view Modelo_Compilado();

// Un libro nuevo armado con ese contenido, con todas las entradas en 0. Abre
// el compilado; lanza ErrorLibro si no corresponde al texto o está dañado.
std::unique_ptr<Libro> Crear_Modelo();

// El modelo del programa: uno solo, creado la primera vez que se usa. Las
// ventanas guardan referencias a él: reiniciarlo cambia su contenido, no el objeto.
Libro& Modelo();

// Vuelve el modelo del programa a su estado recién armado (todas las entradas
// en 0), para que un caso nuevo o recién abierto no herede nada del anterior.
void Reiniciar_Modelo();

}  // namespace cereza
