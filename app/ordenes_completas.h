// Las órdenes de cereza-modelo que usan la base de casos (Qt Core y Sql) o la
// planilla (libxlsxwriter).
#pragma once

#include "ordenes_modelo.h"

namespace cereza {

OrdenesCompletas& Ordenes_Completas();

// Todas las opciones sobre `libro`.
int Ejecutar_Ordenes(const std::vector<std::string>& argumentos, Libro& libro, std::ostream& salida,
                     std::ostream& errores);

}  // namespace cereza
