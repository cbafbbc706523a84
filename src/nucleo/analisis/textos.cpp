/*
 * Turns study results (key figures, break-even points, sensitivity grid, tornado, risk summary)
 * into TablaTexto tables of strings in the program's notation, and writes any table out as
 * tab-separated or semicolon CSV text. Numbers go through Formatear with a fixed mask per kind. A
 * value the model does not give becomes either words plus a help note attached with Ayudar
 * (SinValor::Palabras), or the model's error text or nothing (Error_Modelo). Help notes are
 * indexed by position in `filas`, which excludes the header row, and by column, where 0 is the
 * label column.
 */
#include "nucleo/analisis/textos.h"

#include <cmath>

#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/tir.h"

namespace cereza {

namespace {

// The money mask adds "$ " and thousands grouping to two decimals; Texto_Tasa reuses the number
// mask on the rate times 100.
constexpr const char* kMascaraImporte = "$ #,###,##0.00";
constexpr const char* kMascaraNumero = "#,##0.00";

// Callers only reach this when the value is not a number; a non-number that is not an error gives
// an empty text.
std::string Texto_Del_Error(const Valor& v) {
    if (v.es_error()) return std::string(Texto_Error(v.error));
    return {};
}

std::string Texto_Numero(double x) { return Formatear(x, kMascaraNumero); }

// A year of -1 (no year) gives an empty text, which is what Texto_Recupero and Texto_Exposicion
// print with Error_Modelo.
std::string Texto_Anio(int anio) { return anio >= 0 ? "Año " + std::to_string(anio) : std::string(); }

// Un límite de la búsqueda de IRR, en %: "-99,9999 %", "1.000 %".
std::string Limite_Tir(double tasa) {
    // The "####" decimals are optional, so a whole value can end in a bare decimal comma; it is
    // dropped so the result reads "1.000 %" and not "1.000, %".
    std::string t = Formatear(tasa * 100, "#,##0.####");
    if (!t.empty() && t.back() == ',') t.pop_back();
    return t + " %";
}

std::string Texto_Valor_Unidad(double x, const std::string& unidad) {
    // Only "%" and "$ / kg" are special: the price unit takes the money mask; any other unit
    // follows a plain two-decimal number after a space.
    if (unidad == "%") return Texto_Numero(x) + " %";
    if (unidad == "$ / kg") return Formatear(x, kMascaraImporte) + " / kg";
    return Texto_Numero(x) + " " + unidad;
}

}  // namespace

void TablaTexto::Ayudar(std::size_t fila, std::size_t columna, std::string texto) {
    // Empty texts are skipped, so callers can pass Ayuda_Sin_Tir(SinTir::Hay) or any other
    // possibly empty note without checking it first.
    if (!texto.empty()) ayudas.push_back({fila, columna, std::move(texto)});
}

std::string Ayuda_Sin_Tir(SinTir motivo) {
    const std::string tramo = "entre " + Limite_Tir(kTirMinima) + " y " + Limite_Tir(kTirMaxima);
    switch (motivo) {
        case SinTir::Hay: return {};
        case SinTir::Error_En_Flujo: return "El flujo de fondos tiene errores del modelo: revise los datos del caso.";
        case SinTir::Sin_Cambio_De_Signo:
            return "El flujo de fondos nunca cambia de signo: ninguna tasa hace el VAN igual a 0.";
        case SinTir::Sin_Tasa:
            return "El flujo cambia de signo, pero ninguna tasa " + tramo + " hace el VAN igual a 0.";
        // Sin_Decidir is used when the cause is unknown (the risk summary mixes many flows); it
        // and any value not listed above reach the combined sentence below.
        case SinTir::Sin_Decidir: break;
    }
    return "El flujo nunca cambia de signo, o ninguna tasa " + tramo + " hace el VAN igual a 0.";
}

std::string Con_Tabuladores(const TablaTexto& tabla) {
    std::string texto;
    // Cells are joined with tabs and nothing is escaped, so the line has one tab fewer than it has
    // cells.
    auto Linea = [&](const std::vector<std::string>& celdas) {
        for (std::size_t i = 0; i < celdas.size(); ++i) {
            if (i) texto += '\t';
            texto += celdas[i];
        }
        texto += '\n';
    };
    Linea(tabla.encabezados);
    for (const auto& fila : tabla.filas) Linea(fila);
    return texto;
}

namespace {

// ¿Es el texto un número como los escribe el programa? Signo menos optativo,
// "$ " optativo, cifras (con punto cada tres, o sin puntos), coma y
// decimales optativos, " %" o "%" optativo. Con signo más, solo un cambio en
// porcentaje ("+30 %", Texto_Cambio): un "+1" suelto es un texto.
bool Es_Numero_Del_Programa(std::string_view t) {
    // A leading "+" turns off the "$ " prefix and later requires a percent sign; "-" allows both.
    // Trace "-1.234,56": the sign is dropped, entera is "1.234", decimales is "56", primero is 1,
    // there are dots at 1 and 5, and (5 − 1) % 4 == 0, so it is a number.
    const bool mas = !t.empty() && t.front() == '+';
    if (!t.empty() && (t.front() == '-' || mas)) t.remove_prefix(1);
    if (!mas && t.starts_with("$ ")) t.remove_prefix(2);
    // The percent test runs before the suffix is removed, so both "30 %" and "30%" count as a
    // percentage.
    const bool porcentaje = t.ends_with('%');
    if (t.ends_with(" %")) t.remove_suffix(2);
    else if (porcentaje) t.remove_suffix(1);
    if (mas && !porcentaje) return false;
    const std::size_t coma = t.find(',');
    std::string_view entera = t.substr(0, coma);
    if (coma != std::string_view::npos) {
        const std::string_view decimales = t.substr(coma + 1);
        if (decimales.empty() || decimales.find_first_not_of("0123456789") != std::string_view::npos) return false;
    }
    // Rejects ",5", a bare "-" or "$ " with no digits before the comma.
    if (entera.empty()) return false;
    if (entera.find('.') == std::string_view::npos) return entera.find_first_not_of("0123456789") == std::string_view::npos;
    // Con puntos de miles: 1 a 3 cifras y después grupos de ".ddd".
    const std::size_t primero = entera.find('.');
    // The first group must have 1 to 3 digits. "12.34" fails at the end: (5 − 2) % 4 is 3, so the
    // last group is too short.
    if (primero == 0 || primero > 3) return false;
    for (std::size_t i = 0; i < entera.size(); ++i) {
        const bool punto = i >= primero && (i - primero) % 4 == 0;
        if (punto ? entera[i] != '.' : (entera[i] < '0' || entera[i] > '9')) return false;
    }
    return (entera.size() - primero) % 4 == 0;
}

}  // namespace

std::string Celda_Csv(std::string_view texto) {
    std::string t(texto);
    // The apostrophe goes on before the quoting check, so a cell like "=a;b" is prefixed and then
    // also quoted.
    if (!t.empty() && std::string_view("=+-@\t\r").find(t.front()) != std::string_view::npos && !Es_Numero_Del_Programa(t))
        t.insert(0, 1, '\'');
    // Quoting happens only when a separator, a quote or a line break is present; inner quotes are
    // doubled.
    if (t.find_first_of(";\"\n\r") == std::string::npos) return t;
    std::string citada = "\"";
    for (const char c : t) citada += c == '"' ? std::string("\"\"") : std::string(1, c);
    return citada + "\"";
}

std::string Texto_Csv(const TablaTexto& tabla) {
    std::string texto;
    const auto linea = [&](const std::vector<std::string>& celdas) {
        for (std::size_t i = 0; i < celdas.size(); ++i) {
            if (i) texto += ';';
            texto += Celda_Csv(celdas[i]);
        }
        texto += "\r\n";
    };
    linea(tabla.encabezados);
    for (const auto& fila : tabla.filas) linea(fila);
    return texto;
}

std::string Texto_Importe(const Valor& v) {
    // A number gets the money mask; an error gets its model text, such as "#NUM!".
    return v.tipo == TipoValor::Numero ? Formatear(v.numero, kMascaraImporte) : Texto_Del_Error(v);
}

std::string Texto_Tasa(const Valor& v) {
    return v.tipo == TipoValor::Numero ? Formatear(v.numero * 100, kMascaraNumero) + " %" : Texto_Del_Error(v);
}

std::string Texto_Desactualizado(std::string_view que_hacer) {
    return "Desactualizado: el caso cambió después de este cálculo; " + std::string(que_hacer) +
           " para verlo con los datos nuevos.";
}

std::string Texto_Tir(const Valor& tir, SinValor sin_valor) {
    // With Error_Modelo a missing TIR falls through to Texto_Tasa and shows the model's error text
    // instead of the words.
    if (tir.tipo != TipoValor::Numero && sin_valor == SinValor::Palabras) return kSinTir;
    return Texto_Tasa(tir);
}

std::string Texto_Recupero(int anio, SinValor sin_valor) {
    // A negative year prints the words only in Palabras mode; with Error_Modelo it goes to
    // Texto_Anio, which returns empty.
    return anio >= 0 || sin_valor == SinValor::Error_Modelo ? Texto_Anio(anio) : kNoSeRecupera;
}

std::string Texto_Exposicion(int anio, SinValor sin_valor) {
    return anio >= 0 || sin_valor == SinValor::Error_Modelo ? Texto_Anio(anio) : kSinExposicion;
}

std::string Texto_Cambio(double porcentaje) {
    // The sign is added by hand to the absolute value: -30 gives "-30 %", 30 gives "+30 %", and
    // exactly 0 gives "0 %" with no sign.
    const std::string t = Texto_Corto(std::fabs(porcentaje));
    if (porcentaje > 0) return "+" + t + " %";
    if (porcentaje < 0) return "-" + t + " %";
    return "0 %";
}

TablaTexto Texto_Cifras(const Cifras& c) {
    TablaTexto t;
    t.encabezados = {"Indicador", "Sin financiamiento", "Con financiamiento"};
    t.filas.push_back({"Inversión total", Texto_Importe(c.inversion), Texto_Importe(c.inversion)});
    t.filas.push_back({"TIR", Texto_Tir(c.sin.tir), Texto_Tir(c.con.tir)});
    t.filas.push_back({"Valor Actual Neto", Texto_Importe(c.sin.van), Texto_Importe(c.con.van)});
    t.filas.push_back(
        {"Recupero inversión", Texto_Recupero(c.sin.anios.recupero), Texto_Recupero(c.con.anios.recupero)});
    t.filas.push_back({"Máxima exposición", Texto_Exposicion(c.sin.anios.maxima_exposicion),
                       Texto_Exposicion(c.con.anios.maxima_exposicion)});
    // The amount only means something when there is an exposure year; otherwise it shows the same
    // words as the year row.
    auto Monto = [](const AniosSerie& a) {
        return a.maxima_exposicion >= 0 ? Formatear(a.monto_exposicion, kMascaraImporte) : std::string(kSinExposicion);
    };
    t.filas.push_back({"Monto de la máxima exposición", Monto(c.sin.anios), Monto(c.con.anios)});
    t.filas.push_back(
        {"Renta anual equivalente", Texto_Importe(c.sin.renta_anual), Texto_Importe(c.con.renta_anual)});
    // k = 1 and 2 are the two value columns (without and with financing). Rows 1, 3, 4 and 5 are
    // TIR, payback, exposure year and exposure amount in the order pushed above, so reordering
    // rows means changing these indices.
    for (std::size_t k = 1; k <= 2; ++k) {
        const CifrasFlujo& f = k == 1 ? c.sin : c.con;
        t.Ayudar(1, k, Ayuda_Sin_Tir(f.sin_tir));
        if (f.anios.recupero < 0) t.Ayudar(3, k, kAyudaNoSeRecupera);
        if (f.anios.maxima_exposicion < 0) {
            t.Ayudar(4, k, kAyudaSinExposicion);
            t.Ayudar(5, k, kAyudaSinExposicion);
        }
    }
    return t;
}

TablaTexto Texto_Equilibrios(const std::vector<PuntoEquilibrio>& puntos) {
    TablaTexto t;
    t.encabezados = {"Variable", "Valor del caso", "Punto de equilibrio", "Margen"};
    for (const PuntoEquilibrio& p : puntos) {
        std::string equilibrio, margen;
        // Three cases: the case has no VAN at all, a break-even point exists (the margin may still
        // be absent), or none was found within the searched range.
        if (!p.hay_van) {
            equilibrio = "El caso no tiene VAN: revise sus datos";
        } else if (p.equilibrio) {
            equilibrio = Texto_Valor_Unidad(*p.equilibrio, p.unidad);
            if (p.margen) margen = Texto_Numero(*p.margen) + " %";
        } else {
            equilibrio = "No hay punto de equilibrio entre " + Texto_Valor_Unidad(p.desde, p.unidad) + " y " +
                         Texto_Valor_Unidad(p.hasta, p.unidad);
        }
        // Variables measured in % show the case value as a signed change, such as "+0 %", instead
        // of a plain number.
        const std::string caso = p.unidad == "%" ? Texto_Cambio(p.valor_caso) : Texto_Valor_Unidad(p.valor_caso, p.unidad);
        t.filas.push_back({p.variable, caso, equilibrio, margen});
    }
    return t;
}

TablaTexto Texto_Tabla(const TablaSensibilidad& tabla, bool tir, SinValor sin_valor) {
    TablaTexto t;
    t.encabezados.push_back(tir ? "TIR: rendimiento \\ precios" : "VAN: rendimiento \\ precios");
    for (double p : tabla.precios) t.encabezados.push_back(Texto_Cambio(p));
    for (std::size_t f = 0; f < tabla.rendimientos.size(); ++f) {
        std::vector<std::string> fila{Texto_Cambio(tabla.rendimientos[f])};
        for (std::size_t c = 0; c < tabla.precios.size(); ++c) {
            const int fi = static_cast<int>(f), ci = static_cast<int>(c);
            fila.push_back(tir ? Texto_Tir(tabla.Tir(fi, ci), sin_valor) : Texto_Importe(tabla.Van(fi, ci)));
            // Notes are added only in words mode; row f matches filas because headers are kept
            // apart, and column c + 1 skips the yield label column.
            if (tir && sin_valor == SinValor::Palabras) t.Ayudar(f, c + 1, Ayuda_Sin_Tir(tabla.Sin_Tir(fi, ci)));
        }
        t.filas.push_back(std::move(fila));
    }
    return t;
}

TablaTexto Texto_Tornado(const Tornado& tornado) {
    TablaTexto t;
    // Headers show the low and high change as signed percentages, for example "VAN con -10 %" and
    // "VAN con +10 %".
    t.encabezados = {"Variable", "VAN con " + Texto_Cambio(-tornado.variacion),
                     "VAN con " + Texto_Cambio(tornado.variacion), "Diferencia"};
    for (const BarraTornado& b : tornado.barras)
        t.filas.push_back({b.variable, Texto_Importe(b.van_bajo), Texto_Importe(b.van_alto),
                           Formatear(b.Ancho(), kMascaraImporte)});
    return t;
}

TablaTexto Texto_Resumen_Riesgo(const ResumenRiesgo& r, SinValor sin_valor) {
    TablaTexto t;
    t.encabezados = {"Medida", "VAN sin financiamiento", "TIR sin financiamiento"};
    // Non-finite values, such as a statistic with no data, print as an empty cell.
    const auto importe = [](double x) { return std::isfinite(x) ? Formatear(x, kMascaraImporte) : std::string(); };
    // Las medidas de la TIR son de las simulaciones que la tienen; si no la
    // tiene ninguna, se dice.
    const bool ninguna_tir = r.simulaciones > 0 && r.tir.cantidad == 0 && sin_valor == SinValor::Palabras;
    const auto tasa = [&](double x) {
        // A finite rate prints; otherwise it shows "Sin TIR" only when no simulation had one, and
        // stays empty if not.
        return std::isfinite(x) ? Texto_Numero(x * 100) + " %" : ninguna_tir ? std::string(kSinTir) : std::string();
    };
    t.filas.push_back({"Simulaciones", Formatear(static_cast<double>(r.simulaciones), "#,##0"), ""});
    // Sin VAN (una tasa de descuento de -100 %, por ejemplo) no hay pérdida que
    // medir: un 0 % diría que el caso nunca pierde.
    if (!std::isfinite(r.van_caso) || r.van.cantidad == 0)
        t.filas.push_back({"El caso no tiene VAN: revise sus datos", "", ""});
    else
        t.filas.push_back({"Probabilidad de VAN negativo", Texto_Numero(r.probabilidad_perdida * 100) + " %", ""});
    // Shown only when some but not all simulations lack a VAN; when none has one, the row above
    // already says so.
    if (r.van.cantidad > 0 && r.van.cantidad < r.simulaciones)
        t.filas.push_back({"Simulaciones sin VAN", Formatear(static_cast<double>(r.simulaciones - r.van.cantidad), "#,##0"), ""});
    t.filas.push_back({"Media", importe(r.van.media), tasa(r.tir.media)});
    t.filas.push_back({"Desvío estándar", importe(r.van.desvio), tasa(r.tir.desvio)});
    t.filas.push_back({"P5", importe(r.van.p5), tasa(r.tir.p5)});
    t.filas.push_back({"P50 (mediana)", importe(r.van.p50), tasa(r.tir.p50)});
    t.filas.push_back({"P95", importe(r.van.p95), tasa(r.tir.p95)});
    // The five rows just pushed (Media to P95) get the no-TIR note on column 2, the TIR column.
    // This relies on those five being the last rows added.
    if (ninguna_tir)
        for (std::size_t f = t.filas.size() - 5; f < t.filas.size(); ++f) t.Ayudar(f, 2, Ayuda_Sin_Tir(SinTir::Sin_Decidir));
    t.filas.push_back({"Simulaciones sin TIR (ningún descuento hace el VAN igual a 0)", "",
                       Formatear(static_cast<double>(r.tir_sin_valor), "#,##0")});
    // The note goes on the label column (0) of the count row just pushed.
    if (r.tir_sin_valor > 0 && sin_valor == SinValor::Palabras)
        t.Ayudar(t.filas.size() - 1, 0, Ayuda_Sin_Tir(SinTir::Sin_Decidir));
    t.filas.push_back({"VAN del caso, sin sortear", importe(r.van_caso), ""});
    return t;
}

TablaTexto Texto_Recupero_Riesgo(const ResumenRiesgo& r) {
    TablaTexto t;
    t.encabezados = {"Año", "Probabilidad de haber recuperado la inversión"};
    // One row per entry of recupero_hasta, labelled by its year index from 0.
    for (std::size_t y = 0; y < r.recupero_hasta.size(); ++y)
        t.filas.push_back({std::to_string(y), Texto_Numero(r.recupero_hasta[y] * 100) + " %"});
    return t;
}

std::string Csv_Simulaciones(const Simulaciones& s) {
    std::string t = "Simulación;VAN;TIR;Año de recupero\r\n";
    for (std::size_t i = 0; i < s.van.size(); ++i) {
        // Simulations are numbered from 1. A non-finite VAN or TIR and a payback of -1 leave their
        // cell empty; tir and recupero are read at the same index as van.
        t += std::to_string(i + 1) + ";" + (std::isfinite(s.van[i]) ? Numero_A_Texto(s.van[i]) : "") + ";" +
             (std::isfinite(s.tir[i]) ? Numero_A_Texto(s.tir[i]) : "") + ";" +
             (s.recupero[i] >= 0 ? std::to_string(s.recupero[i]) : "") + "\r\n";
    }
    return t;
}

}  // namespace cereza
