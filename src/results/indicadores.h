// Los indicadores de la página "Resultados": inversión total, TIR y VAN sin y
// con financiamiento (leídos del modelo con sus máscaras) y los años de
// recupero de la inversión y de máxima exposición (calculados aquí desde los
// beneficios acumulados).
#pragma once

#include <QString>
#include <array>
#include <vector>

namespace cereza {

class Libro;

// Las casillas 1 a 9 de la página "Resultados"; la 0 es la tasa de descuento
// (una entrada), que no se toca.
using CajasIndicadores = std::array<QString, 10>;

// Llena las nueve casillas. Las de años quedan vacías cuando ningún año
// califica.
void Calcular_Indicadores(Libro& modelo, CajasIndicadores& cajas);
// Solo las cuatro de años (6 a 9): recupero de la inversión (PRI) y máxima
// exposición (ME), sin y con financiamiento.
void Calcular_Recupero_Y_Exposicion(Libro& modelo, CajasIndicadores& cajas);

// Recupero y máxima exposición de una serie acumulada de los años 0 a 19: el
// primer año con valor mayor que 0 y el primero con el valor más bajo por
// debajo de 0; -1 si no hay.
struct AniosSerie {
    int recupero = -1;
    int maxima_exposicion = -1;
};
AniosSerie Anios_Serie(const std::vector<double>& acumulado);

// Rótulos de las cajas, en el orden en que se muestran.
struct Indicador {
    int caja;
    const char* rotulo;
};
extern const std::array<Indicador, 9> kIndicadores;

}  // namespace cereza
