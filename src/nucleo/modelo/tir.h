// Dónde busca la tasa la función IRR del motor (libro.cpp): Newton desde 10 %
// y, si no llega, una partición entre la tasa mínima y la máxima. Fuera de
// ese tramo no hay TIR ("#NUM!"). Las páginas lo dicen con estos números.
#pragma once

namespace cereza {

inline constexpr double kTirInicial = 0.1;
// −99,9999 %: 1 + r = 10^−6, donde el descuento de 20 años sigue siendo finito.
inline constexpr double kTirMinima = -0.999999;
inline constexpr double kTirMaxima = 10;  // 1.000 %

}  // namespace cereza
