// El validador de las reglas de valor de los campos: aplica lo que el catálogo
// dice de cada campo (el tope de su clase, la suma de su grupo, los plazos de
// su préstamo) en el momento en que se controla y dice qué no se cumple, con
// el aviso del programa. Qué pasa después con el campo lo decide quien llama.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <vector>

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

struct Caso;

// Un campo de un caso que no cumplía una regla de valor y el valor que tomó.
struct Correccion {
    const DefCampo* campo;
    ReglaValor regla;
    std::string aviso;  // el de la ventana, con el "Máximo restante"
    double antes;       // en unidades de pantalla (puntos en los porcentajes)
    double admitido;
};

// Las reglas de valor sobre los textos guardados de un caso (de una base vieja,
// de otro programa): el tope de cada campo, la suma de cada grupo y los plazos
// de cada préstamo, campo por campo en el orden del catálogo, como si se
// escribieran uno tras otro (lo que sigue todavía no cuenta). Cada campo que no
// las cumple toma en `caso` el mayor valor que las cumple (el "Máximo
// restante" del aviso) y se anota.
std::vector<Correccion> Corregir_Reglas(Caso& caso);

// El mensaje de una corrección para quien abre el caso: la página y el campo,
// el aviso de la ventana y el valor que quedó.
std::string Mensaje_Correccion(const Correccion& correccion);

// Lo que un caso rompe de las reglas entre campos o de los topes, para
// rechazarlo al importarlo: "Costos operativos, Destino de la producción:
// Mercado interno 90 % + Exportación 50 % + Industria 10 % = 150 %. El
// porcentaje no puede superar el 100%, por favor revise los valores." Vacío
// si las cumple todas.
std::string Falla_Reglas(const Caso& caso);

}  // namespace cereza
