// Textos del programa que usan varias ventanas.
#pragma once

#include <QString>

namespace cereza {

// Título de la aplicación: lo llevan los mensajes y las preguntas.
inline QString Titulo_Aplicacion() { return QStringLiteral("Modelo de simulación"); }
// Descripción de la aplicación: título de la lista de casos y de sus mensajes.
inline QString Descripcion_Aplicacion() {
    return QStringLiteral("Modelo de simulación económico para producción de cerezas");
}

// Lo que deja ver la caja del nombre de un caso: "Copia de «…»" con un nombre
// de 60 caracteres, entero.
inline constexpr int kCaracteresNombre = 72;

}  // namespace cereza
