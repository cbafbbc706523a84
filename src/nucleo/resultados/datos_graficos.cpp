/*
 * Turns model cells and analysis results into the texts that the chart pages and the table window
 * read. Pie and evolution charts from a Grafico entry are read cell by cell from the Libro through
 * Leer_Celda, each with a display mask. Tornado and risk charts are built from an already computed
 * Tornado or ResumenRiesgo. Armar_Tabla fills a Grilla from a TablaResultado in the same
 * cell-by-cell way. Chart texts end lines in CR LF.
 */
#include "nucleo/resultados/datos_graficos.h"

#include <cmath>

#include "nucleo/analisis/textos.h"
#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/puente.h"
#include "nucleo/resultados/texto_utf8.h"

namespace cereza {
namespace {

constexpr const char* kFin = "\r\n";

// Always passes false as the fifth argument of Leer_Celda, so callers choose only the text mode
// and the mask.
std::string Leer(Libro& modelo, const std::string& celda, const char* hoja, bool modo_texto, const char* mascara) {
    return Leer_Celda(modelo, celda, hoja, modo_texto, false, mascara);
}

// Builds a reference from a single column letter and a row, so ('C', 17) gives "C17". The column
// must stay a single letter.
std::string Celda(char columna, int fila) {
    std::string celda(1, columna);
    celda += std::to_string(fila);
    return celda;
}

// Un número como lo lee la página: punto decimal, sin miles; o el texto del error.
std::string Numero_Xml(const Valor& v) {
    // Two fixed decimals, so 1234.5 becomes "1234.50".
    if (v.tipo == TipoValor::Numero) return Numero_Fijo(v.numero, 2);
    return std::string(Texto_Error(v.error));
}

}  // namespace

std::string Datos_Grafico(Libro& modelo, const Grafico& g) {
    std::string t;
    // One slice per (value cell, title cell) pair. The value is read with the mask "########0", so
    // it has no thousands separators for the page to parse.
    if (g.torta) {
        t += std::string("<pie>") + kFin;
        for (const auto& [valor, titulo] : g.porciones) {
            const std::string v = Leer(modelo, valor, g.hoja, true, "########0");
            const std::string titulo_texto = Leer(modelo, titulo, g.hoja, true, "");
            t += "    <slice title=\"" + titulo_texto + "\">" + v + "</slice>" + kFin;
        }
        t += std::string("</pie>") + kFin;
        return t;
    }
    // The eje string names both the opening and the closing tag of the axis element.
    const std::string eje = g.eje;
    t += std::string("<chart>") + kFin;
    t += "    <" + eje + ">" + kFin;
    // Point i gets xid i and label i + etiqueta_desde. For example, 3 points from 1 are labelled
    // 1, 2 and 3.
    for (int i = 0; i < g.puntos; ++i)
        t += "        <value xid=\"" + std::to_string(i) + "\">" + std::to_string(i + g.etiqueta_desde) + "</value>" +
             kFin;
    t += "    </" + eje + ">" + kFin;
    t += std::string("    <graphs>") + kFin;
    // Series k (gid k+1) reads row filas[k] across consecutive columns. With columna_base 'C',
    // point 2 reads column 'E'.
    for (std::size_t k = 0; k < g.filas.size(); ++k) {
        t += "        <graph gid=\"" + std::to_string(k + 1) + "\">" + kFin;
        for (int i = 0; i < g.puntos; ++i)
            t += "            <value xid=\"" + std::to_string(i) + "\">" +
                 Leer(modelo, Celda(static_cast<char>(g.columna_base + i), g.filas[k]), g.hoja, true, "######") +
                 "</value>" + kFin;
        t += std::string("        </graph>") + kFin;
    }
    t += std::string("    </graphs>") + kFin;
    t += std::string("</chart>") + kFin;
    return t;
}

std::string Total_Grafico(Libro& modelo, const Grafico& g) {
    // The total is read with text mode off and the currency mask, after a fixed label and a CR LF.
    return std::string("Costo Total:") + kFin + Leer(modelo, g.total, g.hoja, false, "$ #,###,##0.00");
}

std::string Datos_Tornado(const Tornado& t) {
    // Both labels come from the same variation with opposite signs. They are reused in the
    // attributes and in the title, and are escaped there.
    const std::string bajo = Texto_Cambio(-t.variacion), alto = Texto_Cambio(t.variacion);
    std::string xml = "<tornado base=\"" + Numero_Xml(t.van_caso) + "\" bajo=\"" + Escapar_Html(bajo) + "\" alto=\"" +
                      Escapar_Html(alto) + "\" titulo=\"" +
                      Escapar_Html("VAN sin financiamiento con cada variable " + bajo + " y " + alto) + "\">" + kFin;
    for (const BarraTornado& b : t.barras)
        xml += "<barra nombre=\"" + Escapar_Html(b.variable) + "\" bajo=\"" + Numero_Xml(b.van_bajo) + "\" alto=\"" +
               Numero_Xml(b.van_alto) + "\"/>" + kFin;
    return xml + "</tornado>" + kFin;
}

std::string Datos_Riesgo(const ResumenRiesgo& r) {
    // A non-finite case VAN is written as "#NUM!" instead of a number.
    std::string xml = "<riesgo caso=\"" + (std::isfinite(r.van_caso) ? Numero_Fijo(r.van_caso, 2) : "#NUM!") +
                      "\" titulo=\"Distribución del VAN sin financiamiento en " +
                      Formatear(static_cast<double>(r.simulaciones), "#,##0") + " simulaciones\">" + kFin;
    // hasta_aqui carries the running count, so each bar has a cumulative percentage. Counts 10 and
    // 30 out of 100 simulations give 10.00 and 40.00. With zero simulations the percentage is 0,
    // so there is no division by zero. Bar b uses limites[b] and limites[b+1], so limites has one
    // entry more than cantidades.
    std::size_t hasta_aqui = 0;
    for (std::size_t b = 0; b < r.cantidades.size(); ++b) {
        hasta_aqui += r.cantidades[b];
        const double acumulada =
            r.simulaciones ? 100.0 * static_cast<double>(hasta_aqui) / static_cast<double>(r.simulaciones) : 0;
        xml += "<barra desde=\"" + Numero_Fijo(r.limites[b], 2) + "\" hasta=\"" + Numero_Fijo(r.limites[b + 1], 2) +
               "\" n=\"" + std::to_string(r.cantidades[b]) + "\" acumulada=\"" + Numero_Fijo(acumulada, 2) + "\"/>" +
               kFin;
    }
    // Each recupero_hasta entry is a fraction written as a percentage, so 0.25 becomes "25.00".
    for (std::size_t y = 0; y < r.recupero_hasta.size(); ++y)
        xml += "<recupero anio=\"" + std::to_string(y) + "\" p=\"" + Numero_Fijo(100 * r.recupero_hasta[y], 2) + "\"/>" +
               kFin;
    return xml + "</riesgo>" + kFin;
}

Grilla Armar_Tabla(Libro& modelo, const TablaResultado& t) {
    Grilla r;
    r.titulo = t.titulo;
    r.encabezados.assign(t.encabezados.begin(), t.encabezados.end());
    r.anchos = t.anchos;
    r.ancho = t.ancho;
    r.alto = t.alto;
    // A table with any rubros is built only from them, and its year fields are ignored. Each row
    // reads the label as text and the amount with the mask.
    if (!t.rubros.empty()) {
        for (const auto& [rotulo, importe] : t.rubros)
            r.filas.push_back({Leer(modelo, rotulo, t.hoja, true, ""), Leer(modelo, importe, t.hoja, false, "###,##0.00")});
        return r;
    }
    // Each year row starts with the year number, then one amount per sheet row in filas. With
    // anio_desde 0, k 2 and base 'C', the row is labelled 2 and reads column E.
    for (int k = 0; k < t.anios; ++k) {
        std::vector<std::string> fila{std::to_string(t.anio_desde + k)};
        for (int f : t.filas)
            fila.push_back(Leer(modelo, Celda(static_cast<char>(t.columna_base + k), f), t.hoja, false, "###,###,##0.00"));
        r.filas.push_back(std::move(fila));
    }
    return r;
}

}  // namespace cereza
