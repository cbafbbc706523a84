// Las teclas de las ventanas que muestran una tabla: Ctrl+C copia la tabla
// entera (no solo la celda que tiene el foco) y Esc cierra la ventana. Se
// llama desde keyPressEvent y desde el filtro de eventos de sus tablas.
#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <functional>

namespace cereza {

inline bool Atender_Teclas_Tabla(QWidget* ventana, QEvent* e, const std::function<void()>& copiar) {
    if (e->type() != QEvent::KeyPress) return false;
    const auto* tecla = static_cast<QKeyEvent*>(e);
    if (tecla->matches(QKeySequence::Copy)) {
        copiar();
        return true;
    }
    if (tecla->key() == Qt::Key_Escape) {
        ventana->hide();
        return true;
    }
    return false;
}

}  // namespace cereza
