// El modelo con el caso de ejemplo cargado (data/ejemplos), en un solo lote:
// lo usan las pruebas y las mediciones que trabajan sobre un caso real.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"

namespace cereza {

inline std::unique_ptr<Libro> Modelo_Con_Ejemplo() {
    auto libro = Crear_Modelo();
    std::ifstream archivo(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt");
    std::string linea;
    Lote lote(*libro);
    while (std::getline(archivo, linea))
        if (!linea.empty() && linea[0] != '#') Asignar_Celda(*libro, linea);
    return libro;
}

}  // namespace cereza
