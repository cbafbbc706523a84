// El caso de ejemplo (data/ejemplos) como valor Caso, leído como lo lee la
// base al crearse: lo usan las pruebas y las mediciones que comparan o abren
// casos.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "nucleo/caso/caso.h"

namespace cereza {

// Las líneas Hoja!Ref=valor del ejemplo, tal cual están en el archivo.
inline std::string Entradas_Ejemplo() {
    std::ifstream archivo(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", std::ios::binary);
    if (!archivo) throw ErrorCaso("no se puede leer el caso de ejemplo");
    return {std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
}

inline Caso Caso_Ejemplo(std::string nombre = {}) {
    Caso caso = Caso_De_Entradas(Entradas_Ejemplo(), "ejemplo");
    caso.nombre = std::move(nombre);
    return caso;
}

}  // namespace cereza
