#include "model/modelo.h"

#include "model/cargador.h"

namespace cereza {

std::unique_ptr<Libro> Crear_Modelo() { return Crear_Libro(Contenido_Modelo()); }

Libro& Modelo() {
    static std::unique_ptr<Libro> modelo = Crear_Modelo();
    return *modelo;
}

}  // namespace cereza
