/*
 * Fills the indicator boxes of the results page. Five boxes are read as formatted text from fixed
 * cells. The four year boxes are computed by scanning the accumulated cash flow of years 0 to 19,
 * with and without financing. kIndicadores gives the display order and labels of boxes 1 to 9.
 */
#include "results/indicadores.h"

#include "model/libro.h"
#include "model/numeros.h"
#include "model/puente.h"

namespace cereza {

// The display order is not the box order: all indicators without financing come first, then those
// with financing.
const std::array<Indicador, 9> kIndicadores = {{
    {1, "Inversión total"},
    {2, "TIR sin financiamiento"},
    {3, "Valor Actual Neto sin financiamiento"},
    {6, "Recupero inversión sin financiamiento"},
    {8, "Máxima exposición sin financiamiento"},
    {4, "TIR con financiamiento"},
    {5, "Valor Actual Neto con financiamiento"},
    {7, "Recupero inversión con financiamiento"},
    {9, "Máxima exposición con financiamiento"},
}};

namespace {

QString Leer(Libro& modelo, const char* celda, const char* hoja, const char* mascara) {
    return QString::fromStdString(Leer_Celda(modelo, celda, hoja, false, false, mascara));
}

QString Anio(int y) { return QStringLiteral("Año ") + QString::number(y); }

}  // namespace

// Exposure is the year of the lowest value below zero; because the comparison is strict, the first
// year wins a tie. Recovery is the first year with a positive value. For example, {-100, -150,
// -150, 20, 50} gives exposure 1 and recovery 3. A series with no negative value keeps exposure at
// -1.
AniosSerie Anios_Serie(const std::vector<double>& acumulado) {
    AniosSerie r;
    double minimo = 0;
    for (std::size_t y = 0; y < acumulado.size(); ++y) {
        const double v = acumulado[y];
        if (v < minimo) {
            r.maxima_exposicion = static_cast<int>(y);
            minimo = v;
        }
        if (v > 0 && r.recupero < 0) r.recupero = static_cast<int>(y);
    }
    return r;
}

void Calcular_Indicadores(Libro& modelo, CajasIndicadores& cajas) {
    cajas[1] = Leer(modelo, "E47", "Inversiones", "$ #,###,##0.00");
    cajas[2] = Leer(modelo, "C17", "cash flow", "##.00 %");
    cajas[4] = Leer(modelo, "C24", "cash flow", "##.00 %");
    cajas[3] = Leer(modelo, "C18", "cash flow", "$ #,###,##0.00");
    cajas[5] = Leer(modelo, "C25", "cash flow", "$ #,###,##0.00");
    Calcular_Recupero_Y_Exposicion(modelo, cajas);
}

void Calcular_Recupero_Y_Exposicion(Libro& modelo, CajasIndicadores& cajas) {
    // Años 0 a 19, columnas C a V: el año 20 no entra.
    std::vector<double> a, b;
    for (int y = 0; y < 20; ++y) {
        const std::string col(1, static_cast<char>('C' + y));
        // A cell that does not read as a number counts as 0 in the series.
        a.push_back(Leer_Numero(Leer_Celda(modelo, col + "14", "cash flow", false, false, "")).value_or(0.0));
        b.push_back(Leer_Numero(Leer_Celda(modelo, col + "23", "cash flow", false, false, "")).value_or(0.0));
    }
    const AniosSerie sin = Anios_Serie(a), con = Anios_Serie(b);
    // Sin año que mostrar la casilla queda vacía: conservar el de un cálculo
    // anterior mostraría un resultado que ya no es el del caso.
    const auto anio = [](int y) { return y >= 0 ? Anio(y) : QString(); };
    cajas[8] = anio(sin.maxima_exposicion);
    cajas[9] = anio(con.maxima_exposicion);
    cajas[6] = anio(sin.recupero);
    cajas[7] = anio(con.recupero);
}

}  // namespace cereza
