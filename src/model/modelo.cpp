/*
 * Holds one global book, built on first use from the model contents, and can rebuild it in place.
 */
#include "model/modelo.h"

#include "model/cargador.h"

namespace cereza {

std::unique_ptr<Libro> Crear_Modelo() { return Crear_Libro(Contenido_Modelo()); }

namespace {
std::unique_ptr<Libro>& Modelo_Global() {
    static std::unique_ptr<Libro> modelo = Crear_Modelo();
    return modelo;
}
}  // namespace

Libro& Modelo() { return *Modelo_Global(); }

// Move-assigns into the existing object, so references already returned by Modelo stay valid.
void Reiniciar_Modelo() { *Modelo_Global() = std::move(*Crear_Modelo()); }

}  // namespace cereza
