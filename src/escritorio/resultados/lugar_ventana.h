// Dónde aparece una ventana que se muestra y se oculta muchas veces: donde el
// usuario la dejó, o centrada sobre la que la pide; nunca corrida un poco más
// cada vez. move() y pos() son del marco que pone el administrador de
// ventanas; geometry(), del área de adentro: se cuenta cada uno con lo suyo.
#pragma once

#include <QPoint>

class QWidget;

namespace cereza {

// Centra el área de `ventana` sobre la de `sobre` (o en la pantalla, si es
// nula), dentro de la pantalla. El marco de `ventana` se conoce desde que se
// mostró una vez; antes se supone sin marco.
void Centrar_Sobre(QWidget* ventana, const QWidget* sobre);

// La primera vez centrada sobre `sobre`; después, donde el usuario la dejó
// (y dentro de la pantalla, si la pantalla cambió).
void Ubicar_Ventana(QWidget* ventana, const QWidget* sobre);

// Lleva el marco de `ventana` a `esquina`, corrida lo justo para quedar
// dentro de la pantalla.
void Mover_Dentro_De_La_Pantalla(QWidget* ventana, QPoint esquina);

}  // namespace cereza
