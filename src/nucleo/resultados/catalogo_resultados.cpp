#include "nucleo/resultados/catalogo_resultados.h"

#include <array>

namespace cereza {
namespace {

using Pares = std::vector<std::pair<const char*, const char*>>;

// A pie: each pair in porciones gives the E or O column cell first and the A column cell second,
// the opposite order to the pairs of Rubros; `total` is one more cell on the same sheet.
Grafico Torta(const char* id, const char* titulo, const char* hoja, Pares porciones, const char* total) {
    // The braces zero every field, so a pie leaves the line-chart fields (eje, puntos, filas)
    // empty and zero.
    Grafico g{};
    g.id = id;
    g.titulo = titulo;
    g.hoja = hoja;
    g.torta = true;
    g.porciones = std::move(porciones);
    g.total = total;
    return g;
}

// A line chart: `puntos` consecutive columns starting at letter `columna`, one line per row in
// `filas`; for example costos0 takes 20 points from column F on rows 10, 45 and 9 of "operativos".
Grafico Evolucion(const char* id, const char* titulo, const char* hoja, const char* eje, int puntos, char columna,
                  int etiqueta_desde, std::vector<int> filas) {
    Grafico g{};
    g.id = id;
    g.titulo = titulo;
    g.hoja = hoja;
    g.torta = false;
    g.eje = eje;
    g.puntos = puntos;
    g.columna_base = columna;
    g.etiqueta_desde = etiqueta_desde;
    g.filas = std::move(filas);
    return g;
}

// A two-column table whose second header is always "Importe ($)"; ancho0 and ancho1 are the column
// widths and ancho and alto the size of the whole table.
TablaResultado Rubros(const char* id, const char* titulo, const char* hoja, const char* encabezado, int ancho0,
                      int ancho1, int ancho, int alto, Pares rubros) {
    TablaResultado t{};
    t.id = id;
    t.titulo = titulo;
    t.hoja = hoja;
    t.encabezados = {encabezado, "Importe ($)"};
    t.anchos = {ancho0, ancho1};
    t.ancho = ancho;
    t.alto = alto;
    t.rubros = std::move(rubros);
    return t;
}

// A table of one row per year: `anios` rows from `desde`, read from columns starting at `columna`
// on each row in `filas`.
TablaResultado Anios(const char* id, const char* titulo, const char* hoja, std::vector<const char*> encabezados,
                     int ancho, int alto, int anios, int desde, char columna, std::vector<int> filas) {
    TablaResultado t{};
    t.id = id;
    t.titulo = titulo;
    t.hoja = hoja;
    // Widths are sized before the headers are moved on the next line, since the moved-from
    // vector's size can no longer be relied on; costos0, with 4 headers, gets {2000, 2000, 2000,
    // 2000}.
    t.anchos = std::vector<int>(encabezados.size(), 2000);
    t.encabezados = std::move(encabezados);
    t.ancho = ancho;
    t.alto = alto;
    t.anios = anios;
    t.anio_desde = desde;
    t.columna_base = columna;
    t.filas = std::move(filas);
    return t;
}

// The array size is fixed at 12; adding an entry means raising the count as well, or the build
// fails.
const std::array<Grafico, 12>& Todos() {
    static const std::array<Grafico, 12> graficos = {
        Torta("inversiones0", "Participación principales rubros de inversión", "Inversiones",
              {{"E3", "A3"}, {"E34", "A34"}, {"E38", "A38"}, {"E41", "A41"}}, "E47"),
        Torta("inversiones1", "Inversiones en chacra", "Inversiones",
              {{"E5", "A5"}, {"E8", "A8"}, {"E11", "A11"}, {"E21", "A21"}, {"E29", "A29"}}, "E3"),
        Torta("inversiones2", "Inversiones en monte de cereza", "Inversiones",
              {{"E35", "A35"}, {"E36", "A36"}, {"E37", "A37"}}, "E34"),
        Evolucion("costos0", "Evolución del Costo Total", "operativos", "xaxis", 20, 'F', 1, {10, 45, 9}),
        Torta("costos1", "Principales Costos Fijos (año Estabilizado)", "operativos",
              {{"O11", "A11"}, {"O21", "A21"}, {"O28", "A28"}, {"O32", "A32"}, {"O36", "A36"}, {"O38", "A38"}}, "O10"),
        Torta("costos2", "Costos de estructura (año estabilizado)", "operativos",
              {{"O39", "A39"}, {"O40", "A40"}, {"O41", "A41"}, {"O42", "A42"}, {"O43", "A43"}}, "O38"),
        Torta("costos3", "Costos de labores y manejo (año estabilizado)", "operativos",
              {{"O13", "A13"}, {"O14", "A14"}, {"O15", "A15"}, {"O16", "A16"}, {"O17", "A17"}, {"O18", "A18"},
               {"O19", "A19"}, {"O20", "A20"}},
              "O11"),
        Torta("costos4", "Principales Costos Variables (año estabilizado)", "operativos",
              {{"O46", "A46"}, {"O51", "A51"}}, "O45"),
        Torta("costos5", "Cosecha y postcosecha (año estabilizado)", "operativos",
              {{"O47", "A47"}, {"O48", "A48"}, {"O49", "A49"}, {"O50", "A50"}}, "O46"),
        Torta("costos6", "Comercialización (año estabilizado)", "operativos",
              {{"O52", "A52"}, {"O53", "A53"}, {"O54", "A54"}, {"O55", "A55"}}, "O51"),
        Evolucion("ingresos0", "Evolución de los Ingresos Brutos", "operativos", "xaxis", 21, 'E', 0, {59, 60, 61, 58}),
        Evolucion("fondos0", "Evolución del flujo de fondos", "cash flow", "series", 21, 'C', 0, {13, 22}),
    };
    // The reference outlives every call, so the pointers handed out by Buscar_Grafico stay valid
    // for the whole run.
    return graficos;
}

// The same ids as the charts, in the same order, each with its table form.
const std::array<TablaResultado, 12>& Tablas() {
    static const std::array<TablaResultado, 12> tablas = {
        Rubros("inversiones0", "Participación principales rubros de inversión", "Inversiones", "Rubro", 3500, 1500,
               5350, 1300, {{"A3", "E3"}, {"A34", "E34"}, {"A38", "E38"}, {"A41", "E41"}}),
        Rubros("inversiones1", "Inversiones en chacra", "Inversiones", "Rubro", 3500, 1500, 5350, 1560,
               {{"A5", "E5"}, {"A8", "E8"}, {"A11", "E11"}, {"A21", "E21"}, {"A29", "E29"}}),
        Rubros("inversiones2", "Inversiones en monte de cereza", "Inversiones", "Rubro", 3500, 1500, 5350, 1060,
               {{"A35", "E35"}, {"A36", "E36"}, {"A37", "E37"}}),
        Anios("costos0", "Evolución del costo total", "operativos",
              {"Año o periodo", "C. Fijo", "C. Variable", "C. Total"}, 8250, 5180, 20, 1, 'F', {10, 45, 9}),
        Rubros("costos1", "Principales costos fijos (año estabilizado)", "operativos", "Costo fijo", 3500, 2000, 5750,
               1792, {{"A11", "O11"}, {"A21", "O21"}, {"A28", "O28"}, {"A32", "O32"}, {"A36", "O36"}, {"A38", "O38"}}),
        Rubros("costos2", "Costos de estructura (año estabilizado)", "operativos", "Costo fijo de estructura", 3500,
               2000, 5750, 1536, {{"A39", "O39"}, {"A40", "O40"}, {"A41", "O41"}, {"A42", "O42"}, {"A43", "O43"}}),
        Rubros("costos3", "Costos de labores y manejo (año estabilizado)", "operativos", "Costo de labores y manejo",
               3500, 2000, 5750, 2286,
               {{"A13", "O13"}, {"A14", "O14"}, {"A15", "O15"}, {"A16", "O16"}, {"A17", "O17"}, {"A18", "O18"},
                {"A19", "O19"}, {"A20", "O20"}}),
        Rubros("costos4", "Principales costos variables (año estabilizado)", "operativos", "Costo variable", 3500, 2000,
               5750, 807, {{"A46", "O46"}, {"A51", "O51"}}),
        Rubros("costos5", "Costos cosecha y postcosecha EXP (año estabilizado)", "operativos", "Costo", 3500, 2000,
               5750, 1285, {{"A47", "O47"}, {"A48", "O48"}, {"A49", "O49"}, {"A50", "O50"}}),
        Rubros("costos6", "Costos de comercialización (año estabilizado)", "operativos", "Costos", 3500, 2000, 5750,
               1305, {{"A52", "O52"}, {"A53", "O53"}, {"A54", "O54"}, {"A55", "O55"}}),
        Anios("ingresos0", "Ingreso bruto anual", "operativos",
              {"Año o periodo", "Mercado interno", "Exportación", "Industria fresco", "Ingreso bruto anual"}, 10250,
              5439, 21, 0, 'E', {59, 60, 61, 58}),
        Anios("fondos0", "Evolución del flujo de fondo", "cash flow",
              {"Año o periodo", "Sin financiamiento", "Con financiamiento"}, 6250, 5439, 21, 0, 'C', {13, 22}),
    };
    // As with the charts, pointers into this static array stay valid for the whole run.
    return tablas;
}

}  // namespace

// A view over the static chart array, in catalog order, with no copy.
std::span<const Grafico> Graficos() { return Todos(); }

// A linear search over the twelve charts that compares the text of the ids and returns the first
// match, or nullptr when no id matches, an empty one included.
const Grafico* Buscar_Grafico(std::string_view id) {
    for (const Grafico& g : Todos())
        if (id == g.id) return &g;
    return nullptr;
}

// The same search over the tables; an id known only as a chart still finds its table, because both
// catalogs share the ids.
const TablaResultado* Buscar_Tabla(std::string_view id) {
    for (const TablaResultado& t : Tablas())
        if (id == t.id) return &t;
    return nullptr;
}

}  // namespace cereza
