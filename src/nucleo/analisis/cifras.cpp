/*
 * Reads the figures of a calculated workbook. The investment comes from sheet "Inversiones", the
 * discount rate from "Entrada", and the rest from "cash flow". Leer_Cifras calls Leer_Flujo twice,
 * once with the rows for flows without financing and once with the rows for flows with financing.
 * Each call reads the IRR and NPV cells and explains a missing IRR by scanning the flow row. It
 * also turns the cumulative row into payback and peak-exposure years through Anios_Serie, and
 * derives the equivalent annual amount from the NPV.
 */
#include "nucleo/analisis/cifras.h"

#include <cmath>

#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/libro.h"

namespace cereza {

AniosSerie Anios_Serie(const std::vector<double>& acumulado) {
    AniosSerie r;
    for (std::size_t y = 0; y < acumulado.size(); ++y) {
        const double v = acumulado[y];
        // Strict < keeps the first year of the lowest value, and since the amount starts at 0 only
        // negatives register. Example {-5, -8, -8, 3}: exposure year 1, amount -8, payback year 3.
        if (v < r.monto_exposicion) {
            r.maxima_exposicion = static_cast<int>(y);
            r.monto_exposicion = v;
        }
        // Payback is set once, at the first positive year; a later dip below 0 does not reset it.
        if (v > 0 && r.recupero < 0) r.recupero = static_cast<int>(y);
    }
    return r;
}

double Renta_Anual_Equivalente(double van, double tasa, int anios) {
    // The annuity formula would divide by zero at rate 0. Example: van 1000, tasa 0.1, 20 years
    // gives 1000·0.1/(1−1.1^−20) ≈ 117.46.
    if (tasa == 0) return van / anios;
    return van * tasa / (1 - std::pow(1 + tasa, -anios));
}

SinTir Motivo_Sin_Tir(const Valor& tir, const std::vector<Valor>& flujos) {
    if (tir.tipo == TipoValor::Numero) return SinTir::Hay;
    bool positivo = false, negativo = false;
    for (const Valor& v : flujos) {
        // An error in any flow decides the reason, even if the flows seen so far already had both
        // signs.
        if (v.es_error()) return SinTir::Error_En_Flujo;
        if (v.tipo != TipoValor::Numero) continue;
        positivo = positivo || v.numero > 0;
        negativo = negativo || v.numero < 0;
    }
    // Both signs present but still no numeric IRR means IRR found no rate.
    return positivo && negativo ? SinTir::Sin_Tasa : SinTir::Sin_Cambio_De_Signo;
}

SinTir Motivo_Sin_Tir(const Libro& modelo, int hoja, int fila, const Valor& tir) {
    if (tir.tipo == TipoValor::Numero) return SinTir::Hay;
    std::vector<Valor> flujos;
    // kDuracionModelo + 1 columns starting at C (column 3), one per year from 0 to
    // kDuracionModelo.
    for (int y = 0; y <= kDuracionModelo; ++y) flujos.push_back(modelo.Valor_Celda(hoja, {fila, 3 + y}));
    return Motivo_Sin_Tir(tir, flujos);
}

namespace {

double Numero_O_Cero(const Valor& v) { return v.tipo == TipoValor::Numero ? v.numero : 0.0; }

// `fila_flujo` es la que toma IRR; `fila_acumulado`, su suma año por año.
CifrasFlujo Leer_Flujo(const Libro& modelo, int hoja, int fila_flujo, int fila_acumulado, Posicion tir, Posicion van,
                       double tasa) {
    CifrasFlujo c;
    c.tir = modelo.Valor_Celda(hoja, tir);
    c.sin_tir = Motivo_Sin_Tir(modelo, hoja, fila_flujo, c.tir);
    c.van = modelo.Valor_Celda(hoja, van);
    // Años 0 a 19, columnas C a V: el año 20 no entra.
    std::vector<double> acumulado;
    for (int y = 0; y < kDuracionModelo; ++y)
        acumulado.push_back(Numero_O_Cero(modelo.Valor_Celda(hoja, {fila_acumulado, 3 + y})));
    c.anios = Anios_Serie(acumulado);
    c.renta_anual = c.van.tipo == TipoValor::Numero
                        ? Valor::Numero(Renta_Anual_Equivalente(c.van.numero, tasa, kDuracionModelo))
                        : c.van.es_error() ? c.van : Valor::Numero(0);
    return c;
}

}  // namespace

Cifras Leer_Cifras(const Libro& modelo) {
    Cifras c;
    const int flujo = modelo.Buscar_Hoja("cash flow");
    c.inversion = modelo.Valor_Celda(modelo.Buscar_Hoja("Inversiones"), {47, 5});  // E47
    c.tasa = Numero_O_Cero(modelo.Valor_Celda(modelo.Buscar_Hoja("Entrada"), {183, 2}));  // B183
    c.sin = Leer_Flujo(modelo, flujo, 13, 14, {17, 3}, {18, 3}, c.tasa);  // C17 = IRR(C13:W13), C18
    c.con = Leer_Flujo(modelo, flujo, 22, 23, {24, 3}, {25, 3}, c.tasa);  // C24 = IRR(C22:W22), C25
    return c;
}

}  // namespace cereza
