/*
 * Fills the results page boxes from the model and from the Cifras that Leer_Cifras returns. The
 * investment, TIR and VAN boxes are read again from fixed cells with the page's masks, unless the
 * figure is an error. Years, exposure amounts and annual rent are formatted from the Cifras
 * themselves. SinValor decides how a missing or error value appears. Ayudas_Indicadores builds
 * hover texts indexed like the boxes, and Calcular_Recupero_Y_Exposicion refreshes only the year
 * and amount boxes.
 */
#include "nucleo/resultados/indicadores.h"

#include <tuple>

#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/puente.h"
#include "nucleo/modelo/valor.h"

namespace cereza {

// The display order of the boxes. Each caja number indexes CajasIndicadores: the without-financing
// rows come first, then the with-financing ones.
const std::array<Indicador, 13> kIndicadores = {{
    {1, "Inversión total"},
    {2, "TIR sin financiamiento"},
    {3, "Valor Actual Neto sin financiamiento"},
    {6, "Recupero inversión sin financiamiento"},
    {8, "Máxima exposición sin financiamiento"},
    {10, "Monto de la máxima exposición sin financiamiento"},
    {12, "Renta anual equivalente sin financiamiento"},
    {4, "TIR con financiamiento"},
    {5, "Valor Actual Neto con financiamiento"},
    {7, "Recupero inversión con financiamiento"},
    {9, "Máxima exposición con financiamiento"},
    {11, "Monto de la máxima exposición con financiamiento"},
    {13, "Renta anual equivalente con financiamiento"},
}};

namespace {

constexpr const char* kMascaraImporte = "$ #,###,##0.00";

std::string Leer(Libro& modelo, const char* celda, const char* hoja, const char* mascara) {
    return Leer_Celda(modelo, celda, hoja, false, false, mascara);
}

// Un importe con la máscara del VAN; un error del modelo se muestra como 0, igual que el VAN.
std::string Importe(const Valor& v) { return Formatear(v.tipo == TipoValor::Numero ? v.numero : 0.0, kMascaraImporte); }

// Writes boxes 6 to 11 on every call, even when there is no year, so an earlier result never
// remains.
void Poner_Anios(const Cifras& c, CajasIndicadores& cajas, SinValor sin_valor) {
    // Sin año que mostrar la casilla lo dice (o queda vacía): conservar el de
    // un cálculo anterior mostraría un resultado que ya no es el del caso.
    cajas[8] = Texto_Exposicion(c.sin.anios.maxima_exposicion, sin_valor);
    cajas[9] = Texto_Exposicion(c.con.anios.maxima_exposicion, sin_valor);
    cajas[6] = Texto_Recupero(c.sin.anios.recupero, sin_valor);
    cajas[7] = Texto_Recupero(c.con.anios.recupero, sin_valor);
    // A negative maxima_exposicion means there is no exposure year. The amount box then says
    // kSinExposicion with Palabras and stays empty otherwise.
    const auto monto = [&](const AniosSerie& a) {
        if (a.maxima_exposicion >= 0) return Importe(Valor::Numero(a.monto_exposicion));
        return sin_valor == SinValor::Palabras ? std::string(kSinExposicion) : std::string();
    };
    cajas[10] = monto(c.sin.anios);
    cajas[11] = monto(c.con.anios);
}

}  // namespace

Cifras Calcular_Indicadores(Libro& modelo, CajasIndicadores& cajas, SinValor sin_valor) {
    const Cifras c = Leer_Cifras(modelo);
    // Los números con las máscaras de la página (la TIR, "##.00 %").
    const auto leer = [&](const char* celda, const char* hoja, const char* mascara, const Valor& v,
                          std::string (*error)(const Valor&)) {
        // An error figure is written through the given error-text function only with Error_Modelo.
        // Otherwise the cell is read and shown with its mask.
        if (v.es_error() && sin_valor == SinValor::Error_Modelo) return error(v);
        return Leer(modelo, celda, hoja, mascara);
    };
    cajas[1] = leer("E47", "Inversiones", kMascaraImporte, c.inversion, Texto_Importe);
    const auto tir = [&](const char* celda, const Valor& v) {
        // A TIR that is not a number never reads its cell; Texto_Tir chooses the text from
        // sin_valor.
        return v.tipo == TipoValor::Numero ? Leer(modelo, celda, "cash flow", "##.00 %") : Texto_Tir(v, sin_valor);
    };
    cajas[2] = tir("C17", c.sin.tir);
    cajas[4] = tir("C24", c.con.tir);
    cajas[3] = leer("C18", "cash flow", kMascaraImporte, c.sin.van, Texto_Importe);
    cajas[5] = leer("C25", "cash flow", kMascaraImporte, c.con.van, Texto_Importe);
    Poner_Anios(c, cajas, sin_valor);
    const auto renta = [&](const Valor& v) {
        // With Error_Modelo an error rent is written as the model error. In every other case
        // Importe shows it, which turns an error into $ 0.00.
        return v.es_error() && sin_valor == SinValor::Error_Modelo ? Texto_Importe(v) : Importe(v);
    };
    cajas[12] = renta(c.sin.renta_anual);
    cajas[13] = renta(c.con.renta_anual);
    return c;
}

CajasIndicadores Ayudas_Indicadores(const Cifras& c) {
    CajasIndicadores ayudas;
    // Each tuple holds the financing figures and their box numbers: without financing uses 2, 6, 8
    // and 10, and with financing uses 4, 7, 9 and 11. Boxes that are not assigned stay empty
    // strings.
    for (const auto& [f, tir, recupero, exposicion, monto] :
         {std::tuple{&c.sin, 2, 6, 8, 10}, std::tuple{&c.con, 4, 7, 9, 11}}) {
        // The TIR help is set from sin_tir every time. The recupero and exposure helps are set
        // only when their year is negative.
        ayudas[static_cast<std::size_t>(tir)] = Ayuda_Sin_Tir(f->sin_tir);
        if (f->anios.recupero < 0) ayudas[static_cast<std::size_t>(recupero)] = kAyudaNoSeRecupera;
        if (f->anios.maxima_exposicion < 0)
            ayudas[static_cast<std::size_t>(exposicion)] = ayudas[static_cast<std::size_t>(monto)] = kAyudaSinExposicion;
    }
    return ayudas;
}

std::string Nota_Tasa(double tasa) {
    // This is an exact comparison with zero; any other rate, however small, gives an empty note.
    return tasa == 0 ? "Tasa de descuento 0 %: el VAN es la suma simple de los flujos" : "";
}

void Calcular_Recupero_Y_Exposicion(Libro& modelo, CajasIndicadores& cajas, SinValor sin_valor) {
    // Reads the cifras again and touches only boxes 6 to 11, so the other boxes keep what they
    // had.
    Poner_Anios(Leer_Cifras(modelo), cajas, sin_valor);
}

}  // namespace cereza
