// cereza-modelo: el modelo desde la línea de órdenes, sin ventanas.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "model/libro.h"

namespace cereza {

// Ejecuta las opciones en el orden dado sobre `libro`. Devuelve el código de
// salida: 0 bien, 1 un pedido que no se pudo cumplir, 2 opciones mal dadas.
int Ejecutar_Ordenes(const std::vector<std::string>& argumentos, Libro& libro, std::ostream& salida,
                     std::ostream& errores);

// Lo mismo, pidiendo el libro a `libro` recién cuando una opción lo usa: la
// ayuda, --db, --carpeta y las opciones mal dadas no arman el modelo.
int Ejecutar_Ordenes(const std::vector<std::string>& argumentos, const std::function<Libro&()>& libro,
                     std::ostream& salida, std::ostream& errores);

}  // namespace cereza
