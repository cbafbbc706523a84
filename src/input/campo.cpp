/*
 * Holds a field's text, enabled state and highlight; each setter stores the value and emits its
 * signal only when it changes, so setting the same value again stays silent.
 */
#include "input/campo.h"

namespace cereza {

Campo::Campo(const DefCampo& def, QObject* padre)
    : QObject(padre), def_(def), texto_(QString::fromUtf8(def.inicial)), habilitado_(def.habilitado) {}

void Campo::Definir_Texto(const QString& texto) {
    if (texto == texto_) return;
    texto_ = texto;
    emit Texto_Cambiado(texto_);
}

void Campo::Definir_Habilitado(bool si) {
    if (si == habilitado_) return;
    habilitado_ = si;
    emit Estado_Cambiado();
}

void Campo::Definir_Resaltado(bool si) {
    if (si == resaltado_) return;
    resaltado_ = si;
    emit Estado_Cambiado();
}

}  // namespace cereza
