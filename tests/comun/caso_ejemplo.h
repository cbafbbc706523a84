// El caso de ejemplo (data/ejemplos) como valor Caso, leído como lo lee la
// base al crearse: lo usan las pruebas y las mediciones que comparan o abren
// casos.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "caso/caso.h"

namespace cereza {

inline Caso Caso_Ejemplo(std::string nombre = {}) {
    std::ifstream archivo(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", std::ios::binary);
    if (!archivo) throw ErrorCaso("no se puede leer el caso de ejemplo");
    const std::string contenido{std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
    Caso caso = Caso_De_Entradas(contenido, "ejemplo");
    caso.nombre = std::move(nombre);
    return caso;
}

}  // namespace cereza
