// Los indicadores de la página "Resultados": inversión total, TIR y VAN sin y
// con financiamiento (leídos del modelo con sus máscaras), los años de
// recupero de la inversión y de máxima exposición, el monto de esa exposición
// y la renta anual equivalente (de las cifras del caso, ver nucleo/analisis/cifras.h).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "nucleo/analisis/cifras.h"
#include "nucleo/analisis/textos.h"

namespace cereza {

class Libro;

// Las casillas 1 a 13 de la página "Resultados"; la 0 es la tasa de descuento
// (una entrada), que no se toca. 10 y 11: monto de la máxima exposición sin y
// con financiamiento; 12 y 13: renta anual equivalente sin y con.
inline constexpr int kCajasIndicadores = 14;
using CajasIndicadores = std::array<std::string, kCajasIndicadores>;

// Llena las trece casillas y devuelve las cifras leídas. Lo que el modelo no
// da se escribe según `sin_valor`: con Palabras (las ventanas, las páginas,
// el informe) una TIR que no hay dice «Sin TIR», un recupero que no llega «No
// se recupera en 20 años» y una exposición que no hay «Sin exposición» (un
// error en los importes se muestra como $ 0,00); con Error_Modelo (la salida
// de cereza-modelo) se escribe el error del modelo y los años quedan vacíos.
Cifras Calcular_Indicadores(Libro& modelo, CajasIndicadores& cajas, SinValor sin_valor = SinValor::Palabras);
// Por qué una casilla no tiene valor (la TIR, el recupero, la exposición), para
// mostrarlo al dejar el puntero encima; vacía donde hay valor.
CajasIndicadores Ayudas_Indicadores(const Cifras& cifras);
// Lo que se dice junto al VAN con esa tasa de descuento (en tanto por uno):
// con 0 % el VAN no descuenta nada. Vacío con cualquier otra.
std::string Nota_Tasa(double tasa);
// Solo las de años y montos (6 a 11): recupero de la inversión (PRI) y máxima
// exposición (ME), sin y con financiamiento.
void Calcular_Recupero_Y_Exposicion(Libro& modelo, CajasIndicadores& cajas, SinValor sin_valor = SinValor::Palabras);

// Rótulos de las cajas, en el orden en que se muestran.
struct Indicador {
    int caja;
    const char* rotulo;
};
extern const std::array<Indicador, 13> kIndicadores;

}  // namespace cereza
