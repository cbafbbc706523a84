#include "nucleo/resultados/indicadores.h"

#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/puente.h"
#include "nucleo/modelo/valor.h"

namespace cereza {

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

std::string Anio(int y) { return y >= 0 ? "Año " + std::to_string(y) : std::string(); }

// Un importe con la máscara del VAN; un error del modelo se muestra como 0, igual que el VAN.
std::string Importe(const Valor& v) { return Formatear(v.tipo == TipoValor::Numero ? v.numero : 0.0, kMascaraImporte); }

void Poner_Anios(const Cifras& c, CajasIndicadores& cajas) {
    // Sin año que mostrar la casilla queda vacía: conservar el de un cálculo
    // anterior mostraría un resultado que ya no es el del caso.
    cajas[8] = Anio(c.sin.anios.maxima_exposicion);
    cajas[9] = Anio(c.con.anios.maxima_exposicion);
    cajas[6] = Anio(c.sin.anios.recupero);
    cajas[7] = Anio(c.con.anios.recupero);
    const auto monto = [](const AniosSerie& a) {
        return a.maxima_exposicion >= 0 ? Importe(Valor::Numero(a.monto_exposicion)) : std::string();
    };
    cajas[10] = monto(c.sin.anios);
    cajas[11] = monto(c.con.anios);
}

}  // namespace

Cifras Calcular_Indicadores(Libro& modelo, CajasIndicadores& cajas) {
    cajas[1] = Leer(modelo, "E47", "Inversiones", kMascaraImporte);
    cajas[2] = Leer(modelo, "C17", "cash flow", "##.00 %");
    cajas[4] = Leer(modelo, "C24", "cash flow", "##.00 %");
    cajas[3] = Leer(modelo, "C18", "cash flow", kMascaraImporte);
    cajas[5] = Leer(modelo, "C25", "cash flow", kMascaraImporte);
    const Cifras c = Leer_Cifras(modelo);
    Poner_Anios(c, cajas);
    cajas[12] = Importe(c.sin.renta_anual);
    cajas[13] = Importe(c.con.renta_anual);
    return c;
}

std::string Nota_Tasa(double tasa) {
    return tasa == 0 ? "Tasa de descuento 0 %: el VAN es la suma simple de los flujos" : "";
}

void Calcular_Recupero_Y_Exposicion(Libro& modelo, CajasIndicadores& cajas) { Poner_Anios(Leer_Cifras(modelo), cajas); }

}  // namespace cereza
