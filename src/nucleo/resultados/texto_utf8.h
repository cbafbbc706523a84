// Lo que los resultados necesitan de los textos UTF-8 para escribir páginas y
// datos de gráficos sin Qt, con el mismo resultado que daban las rutinas de
// texto de Qt: HTML escapado, largo en unidades de
// UTF-16 (el de las medidas del informe) y números con decimales fijos.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cereza {

// & < > " como entidades (el apóstrofo queda).
std::string Escapar_Html(std::string_view texto);

// Las unidades de UTF-16 del texto: una por letra, dos fuera del plano básico.
std::size_t Largo_Utf16(std::string_view texto);

// Punto decimal, sin miles, `decimales` cifras redondeadas con las mitades
// lejos del cero sobre el valor binario exacto (0,125 da "0.13", 2,675 da
// "2.67"); "-0.00" para un negativo que redondea a cero, "0.00" para el cero
// negativo; "nan", "inf", "-inf".
std::string Numero_Fijo(double valor, int decimales);

}  // namespace cereza
