/*
 * Builds the two case-comparison charts as Chart.js texts. The first is a line chart of
 * accumulated profit without financing, with one series per case. The second is a bar chart of
 * each case's VAN without and with financing. Each chart gives a data text, made of axis values
 * and graphs whose values are keyed by xid, and a settings text that names the series. The four
 * texts come back as (file name, text) pairs in a fixed order, with CR LF line ends.
 */
#include "nucleo/resultados/datos_comparacion.h"

#include "nucleo/resultados/texto_utf8.h"

namespace cereza {
namespace {

constexpr const char* kFin = "\r\n";

// The name is escaped because it goes both into element text (the VAN axis) and into the nombre
// attribute of a serie.
std::string Nombre(const CasoComparado& caso) { return Escapar_Html(caso.nombre); }

std::string Valor_Xml(std::size_t xid, const std::string& texto) {
    return "            <value xid=\"" + std::to_string(xid) + "\">" + texto + "</value>" + kFin;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> Datos_Graficos_Comparacion(const Comparacion& c) {
    std::vector<std::pair<std::string, std::string>> archivos;
    // Beneficio acumulado: una línea por caso, años 0 a 20.
    std::string datos = std::string("<chart>") + kFin + "    <xaxis>" + kFin;
    // The year count comes from the first case only, and every case is then indexed up to it. With
    // no cases both charts get an empty axis and no graphs. For example, 21 values give xids 0 to
    // 20, labelled 0 to 20.
    const std::size_t anios = c.casos.empty() ? 0 : c.casos.front().acumulado_sin.size();
    for (std::size_t y = 0; y < anios; ++y)
        datos += "        <value xid=\"" + std::to_string(y) + "\">" + std::to_string(y) + "</value>" + kFin;
    datos += std::string("    </xaxis>") + kFin + "    <graphs>" + kFin;
    std::string ajustes =
        std::string("<grafico tipo=\"lineas\" titulo=\"Beneficio acumulado sin financiamiento\" unidad=\"$\">") + kFin +
        "<eje x=\"Año\" y=\"$\"/>" + kFin;
    for (std::size_t k = 0; k < c.casos.size(); ++k) {
        // Graph ids start at 1, so case k is gid k+1 both here and in its serie entry; that shared
        // gid is what ties a series name to its values.
        datos += "        <graph gid=\"" + std::to_string(k + 1) + "\">" + kFin;
        // Amounts are written with no decimals.
        for (std::size_t y = 0; y < anios; ++y) datos += Valor_Xml(y, Numero_Fijo(c.casos[k].acumulado_sin[y], 0));
        datos += std::string("        </graph>") + kFin;
        ajustes += "<serie gid=\"" + std::to_string(k + 1) + "\" nombre=\"" + Nombre(c.casos[k]) + "\"/>" + kFin;
    }
    datos += std::string("    </graphs>") + kFin + "</chart>" + kFin;
    ajustes += std::string("</grafico>") + kFin;
    archivos.emplace_back("acumulado.xml", std::move(datos));
    archivos.emplace_back("acumulado.settings.xml", std::move(ajustes));

    // VAN: una barra por caso, sin y con financiamiento.
    datos = std::string("<chart>") + kFin + "    <xaxis>" + kFin;
    for (std::size_t k = 0; k < c.casos.size(); ++k)
        datos += "        <value xid=\"" + std::to_string(k) + "\">" + Nombre(c.casos[k]) + "</value>" + kFin;
    datos += std::string("    </xaxis>") + kFin + "    <graphs>" + kFin;
    // Pass 0 is the without-financing series (gid 1) and pass 1 the with-financing one (gid 2),
    // matching the two fixed serie entries in the settings below.
    for (int con = 0; con < 2; ++con) {
        datos += "        <graph gid=\"" + std::to_string(con + 1) + "\">" + kFin;
        for (std::size_t k = 0; k < c.casos.size(); ++k) {
            const Valor& van = con ? c.casos[k].cifras.con.van : c.casos[k].cifras.sin.van;
            // A VAN that is not a number is written as its error text instead.
            datos += Valor_Xml(k, van.tipo == TipoValor::Numero ? Numero_Fijo(van.numero, 0)
                                                                : std::string(Texto_Error(van.error)));
        }
        datos += std::string("        </graph>") + kFin;
    }
    datos += std::string("    </graphs>") + kFin + "</chart>" + kFin;
    ajustes = std::string("<grafico tipo=\"barras\" titulo=\"Valor Actual Neto de cada caso\" unidad=\"$\">") + kFin +
              "<eje x=\"\" y=\"$\"/>" + kFin + "<serie gid=\"1\" nombre=\"Sin financiamiento\" color=\"#7a1f2b\"/>" +
              kFin + "<serie gid=\"2\" nombre=\"Con financiamiento\" color=\"#e9a03b\"/>" + kFin + "</grafico>" + kFin;
    archivos.emplace_back("van.xml", std::move(datos));
    archivos.emplace_back("van.settings.xml", std::move(ajustes));
    return archivos;
}

}  // namespace cereza
