/*
 * Holds a field's text and display state; each setter returns early on an unchanged value, so
 * Texto_Cambiado and Estado_Cambiado fire only on real changes.
 */
#include "nucleo/reglas/campo.h"

namespace cereza {

Campo::Campo(const DefCampo& def) : def_(def), texto_(def.inicial), habilitado_(def.habilitado) {}

void Campo::Definir_Texto(const std::string& texto) {
    if (texto == texto_) return;
    texto_ = texto;
    Texto_Cambiado.Emitir(texto_);
}

void Campo::Definir_Habilitado(bool si) {
    if (si == habilitado_) return;
    habilitado_ = si;
    Estado_Cambiado.Emitir();
}

void Campo::Definir_Resaltado(bool si) {
    if (si == resaltado_) return;
    resaltado_ = si;
    Estado_Cambiado.Emitir();
}

}  // namespace cereza
