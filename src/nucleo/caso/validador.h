// El validador de las reglas de valor de los campos: aplica lo que el catálogo
// dice de cada campo (el tope de su clase, la suma de su grupo, los plazos de
// su préstamo) en el momento en que se controla y dice qué no se cumple, con
// el aviso del programa. Qué pasa después con el campo lo decide quien llama.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "nucleo/caso/catalogo.h"

namespace cereza {

enum class ReglaValor { Tope, Suma_Grupo, Plazo_Prestamo };

struct Violacion {
    ReglaValor regla;
    std::string aviso;
    // El mayor valor que el campo cumpliría con los demás como están (nunca
    // menos de 0), en unidades de pantalla: el "máximo restante" del aviso.
    double admitido;
};

// El valor de un campo de la página en unidades de pantalla (puntos en los
// porcentajes), leído como lo lee quien controla en ese momento.
using ValorCampo = std::function<double(const DefCampo&)>;

// La primera regla que `campo` no cumple en ese momento, en este orden: tope,
// suma del grupo, plazos del préstamo; nullopt si las cumple todas.
std::optional<Violacion> Validar_Valor(const DefCampo& campo, Momento momento, const ValorCampo& valor);

}  // namespace cereza
