/*
 * Builds the model book from the embedded compiled bytes, checked against the embedded text.
 */
#include "nucleo/modelo/modelo.h"

#include "nucleo/modelo/libro_compilado.h"

namespace cereza {

std::unique_ptr<Libro> Crear_Modelo() { return Abrir_Libro_Compilado(Modelo_Compilado(), Contenido_Modelo()); }

namespace {
std::unique_ptr<Libro>& Modelo_Global() {
    static std::unique_ptr<Libro> modelo = Crear_Modelo();
    return modelo;
}
}  // namespace

Libro& Modelo() { return *Modelo_Global(); }

// Moves a fresh book into the existing object, so references returned by Modelo() stay valid.
void Reiniciar_Modelo() { *Modelo_Global() = std::move(*Crear_Modelo()); }

}  // namespace cereza
