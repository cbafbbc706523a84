// El libro vivo escrito como planilla .xlsx: hojas con sus nombres, fórmulas
// con su resultado actual, rótulos, constantes y formatos numéricos.
#pragma once

#include <stdexcept>
#include <string>

#include "nucleo/modelo/libro.h"

namespace cereza {

class ErrorExportacion : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lanza ErrorExportacion con el motivo si el archivo no se puede escribir.
void Exportar_Xlsx(const Libro& libro, const std::string& ruta);

}  // namespace cereza
