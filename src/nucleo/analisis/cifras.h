// Las cifras de un caso calculado, como números: inversión, TIR y VAN sin y
// con financiamiento, años de recupero y de máxima exposición, el monto de esa
// exposición y la renta anual equivalente. Las usan la página de resultados,
// los estudios y la línea de órdenes.
#pragma once

#include <vector>

#include "nucleo/modelo/valor.h"

namespace cereza {

class Libro;

// Recupero y máxima exposición de una serie acumulada de los años 0 a 19: el
// primer año con valor mayor que 0 y el primero con el valor más bajo por
// debajo de 0 (-1 si no hay), y ese valor más bajo (0 si ninguno es negativo).
struct AniosSerie {
    int recupero = -1;
    int maxima_exposicion = -1;
    double monto_exposicion = 0;
};
AniosSerie Anios_Serie(const std::vector<double>& acumulado);

// El monto de cada uno de `anios` años que, descontado a `tasa`, vale lo mismo
// que `van`: el VAN repartido en partes iguales (a tasa 0, van / anios).
double Renta_Anual_Equivalente(double van, double tasa, int anios);

// Por qué el modelo no da TIR ("#NUM!"): lo dicen los flujos de la fila que
// toma IRR. `Hay` si la TIR es un número; `Sin_Decidir` si no se miraron los
// flujos (una simulación de riesgo, por ejemplo).
enum class SinTir { Hay, Error_En_Flujo, Sin_Cambio_De_Signo, Sin_Tasa, Sin_Decidir };
// El motivo de `tir` con esos flujos (los años 0 a 20, en orden; los que no
// son números ni errores no cuentan, como en IRR).
SinTir Motivo_Sin_Tir(const Valor& tir, const std::vector<Valor>& flujos);
// Lee los flujos de la fila `fila` de la hoja `hoja` (columnas C a W) y dice el motivo.
SinTir Motivo_Sin_Tir(const Libro& modelo, int hoja, int fila, const Valor& tir);

struct CifrasFlujo {
    Valor tir;  // número, o el error del modelo (#NUM! cuando no hay tasa)
    SinTir sin_tir = SinTir::Hay;
    Valor van;
    AniosSerie anios;
    Valor renta_anual;  // error si el VAN lo es
};

struct Cifras {
    Valor inversion;
    double tasa = 0;  // la tasa de descuento, en tanto por uno
    CifrasFlujo sin, con;  // sin y con financiamiento
};

// Lee las cifras del libro calculado del modelo.
Cifras Leer_Cifras(const Libro& modelo);

}  // namespace cereza
