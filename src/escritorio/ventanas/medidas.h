// Medidas de las ventanas: el diseño de cada ventana está en twips (1/1440
// de pulgada); en pantalla van a 15 twips por píxel.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <cmath>

namespace cereza {

constexpr int Px(int twips) { return static_cast<int>(twips >= 0 ? (twips + 7) / 15 : -((-twips + 7) / 15)); }
constexpr int Twips(int px) { return px * 15; }

inline QSize Tamano_Twips(int ancho, int alto) { return {Px(ancho), Px(alto)}; }
inline QRect Rect_Twips(int x, int y, int ancho, int alto) { return {Px(x), Px(y), Px(ancho), Px(alto)}; }

}  // namespace cereza
