#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "nucleo/analisis/comparacion.h"
#include "comun/caso_ejemplo.h"

namespace cereza {
namespace {

Caso Ejemplo(const std::string& nombre) { return Caso_Ejemplo(nombre); }

const IndicadorComparado& Indicador(const Comparacion& c, const char* rotulo) {
    for (const IndicadorComparado& i : c.indicadores)
        if (i.rotulo == rotulo) return i;
    throw std::runtime_error(std::string("no está ") + rotulo);
}

std::string Unir(const std::vector<std::string>& textos) {
    std::string r;
    for (const std::string& t : textos) r += (r.empty() ? "" : " | ") + t;
    return r;
}

TEST(Comparacion, UnCasoConSigoMismoNoTieneDiferencias) {
    const Comparacion c = Comparar_Casos({Ejemplo("A"), Ejemplo("B")});
    ASSERT_EQ(c.casos.size(), 2u);
    EXPECT_EQ(c.Distintos(), 0u);
    for (const IndicadorComparado& i : c.indicadores) {
        EXPECT_EQ(i.textos[0], i.textos[1]) << i.rotulo;
        EXPECT_EQ(i.mejores, (std::vector<bool>{false, false})) << "ninguno es mejor: " << i.rotulo;
    }
    EXPECT_EQ(Indicador(c, "Valor Actual Neto sin financiamiento").textos[0], "$ 222.978,24");
    EXPECT_EQ(c.casos[0].acumulado_sin.size(), 21u);
    const TablaTexto t = Tabla_Comparacion(c, false);
    EXPECT_EQ(t.filas.back()[0], kTituloDatosComparados) << "sin datos debajo";
}

TEST(Comparacion, UnPrecioDistintoEsLoUnicoQueCambiaYOrdenaElVan) {
    std::vector<Caso> casos;
    for (const char* precio : {"8", "6", "7"}) {
        Caso caso = Ejemplo(std::string("Exportación a ") + precio);
        caso.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, precio);
        casos.push_back(caso);
    }
    const Comparacion c = Comparar_Casos(casos);
    ASSERT_EQ(c.Distintos(), 1u);
    const auto distinto = std::find_if(c.datos.begin(), c.datos.end(), [](const DatoComparado& d) { return d.distinto; });
    EXPECT_EQ(distinto->pagina, "Datos");
    EXPECT_EQ(distinto->titulo, "Cereza exportación ($ / kg)");
    EXPECT_EQ(distinto->textos, (std::vector<std::string>{"8,00", "6,00", "7,00"}));
    const IndicadorComparado& van = Indicador(c, "Valor Actual Neto sin financiamiento");
    EXPECT_GT(van.valores[0].numero, van.valores[2].numero);
    EXPECT_GT(van.valores[2].numero, van.valores[1].numero);
    EXPECT_EQ(van.mejores, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Indicador(c, "Inversión total").mejores, (std::vector<bool>{false, false, false})) << "igual en todos";
    EXPECT_EQ(Tabla_Comparacion(c, false).filas.back(),
              (std::vector<std::string>{"Datos: Cereza exportación ($ / kg)", "$/kg", "8,00", "6,00", "7,00"}));
    EXPECT_GT(Tabla_Comparacion(c, true).filas.size(), 200u) << "con todos los datos";
}

// Los mejores de cada fila: la inversión más baja (las empatadas, todas); en
// la exposición, un caso que nunca queda debajo de 0 no tiene exposición, y
// eso es lo mejor.
TEST(Comparacion, LosMejoresDeCadaFila) {
    Caso a = Ejemplo("A"), b = Ejemplo("Terreno más caro"), c = Ejemplo("Con un préstamo que lo cubre");
    b.Definir_Texto(1, 0, "100000");  // Emplazamiento (terreno); el ejemplo no lo cobra
    // Un préstamo del año 0 sin interés, en 10 cuotas: el acumulado con
    // financiamiento no baja de 0 ningún año.
    const std::pair<int, const char*> prestamo[] = {{0, "2000000"}, {1, "0"}, {2, "10"}, {3, "0"}};
    for (const auto& [indice, texto] : prestamo) c.Definir_Texto(6, indice, texto);
    const Comparacion comparacion = Comparar_Casos({a, b, c});
    for (double v : comparacion.casos[2].acumulado_con) ASSERT_GE(v, 0);
    EXPECT_LT(comparacion.casos[1].acumulado_sin[0], comparacion.casos[0].acumulado_sin[0]);
    const struct {
        const char* rotulo;
        std::vector<bool> mejores;
    } filas[] = {
        {"Inversión total", {true, false, true}},
        {"Monto de la máxima exposición sin financiamiento", {true, false, true}},
        {"Monto de la máxima exposición con financiamiento", {false, false, true}},
        {"Valor Actual Neto sin financiamiento", {true, false, true}},
    };
    for (const auto& f : filas) {
        const IndicadorComparado& i = Indicador(comparacion, f.rotulo);
        EXPECT_EQ(i.mejores, f.mejores) << f.rotulo << ": " << Unir(i.textos);
    }
    const IndicadorComparado& monto = Indicador(comparacion, "Monto de la máxima exposición con financiamiento");
    EXPECT_EQ(monto.textos[2], kSinExposicion) << "sin exposición, la casilla lo dice";
    EXPECT_EQ(monto.Texto(2, SinValor::Error_Modelo), "") << "cereza-modelo la deja vacía";
}

TEST(Comparacion, RotulosQueDistinguenCadaCampo) {
    const struct {
        ClaveCampo campo;
        const char* titulo;
    } casos[] = {
        {{0, 6}, "Cereza exportación ($ / kg)"},
        {{1, 1}, "Otras mejoras (%)"},
        {{1, 2}, "Otras mejoras ($)"},
        {{2, 2}, "Bomba de riego (Cant.)"},
        {{2, 3}, "Bomba de riego ($ unit.)"},
        {{5, 3}, "Capacidad productiva del monte (%), año 3"},
        {{6, 5}, "Periodo 1 o Año 1: Interés (%)"},
        {{5, 27}, "Gastos de control de heladas"},
    };
    for (const auto& c : casos) EXPECT_EQ(Titulo_Completo(*Buscar_Campo(c.campo)), c.titulo);
}

TEST(Comparacion, ListaDeCasos) {
    EXPECT_EQ(Leer_Lista_Casos("1,4,7"), (std::vector<std::int64_t>{1, 4, 7}));
    EXPECT_EQ(Leer_Lista_Casos(" 2 , 3"), (std::vector<std::int64_t>{2, 3}));
    for (const char* malo : {"", "1,,2", "1;2", "uno,2", "0,1", "-1,2"})
        EXPECT_TRUE(Leer_Lista_Casos(malo).empty()) << malo;
}

// A tasas de descuento distintas los VAN son cuentas distintas: se dice arriba
// de la tabla y ninguno es "el mejor".
TEST(Comparacion, TasasDistintasLoDicenYNoEligenMejorVan) {
    Caso otro = Ejemplo("A otra tasa");
    otro.Definir_Texto(kTasaDescuento.pagina, kTasaDescuento.indice, "4");
    otro.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, "8");
    const Comparacion c = Comparar_Casos({Ejemplo("Ejemplo"), otro});
    ASSERT_TRUE(c.tasas_distintas);
    const std::string aviso = "Los casos usan tasas de descuento distintas: el VAN no se compara a la misma tasa";
    EXPECT_EQ(Aviso_Comparacion(c), aviso);
    for (const char* rotulo : {"Valor Actual Neto sin financiamiento", "Valor Actual Neto con financiamiento",
                               "Renta anual equivalente sin financiamiento", "Renta anual equivalente con financiamiento"})
        EXPECT_EQ(Indicador(c, rotulo).mejores, (std::vector<bool>{false, false})) << rotulo;
    EXPECT_EQ(Indicador(c, "TIR sin financiamiento").mejores, (std::vector<bool>{false, true}))
        << "la TIR no depende de la tasa";
    EXPECT_TRUE(Texto_Comparacion(c, false).starts_with(aviso + "\nIndicador\tUnidad\tEjemplo\tA otra tasa\n"));

    // A la misma tasa no hay aviso.
    EXPECT_EQ(Aviso_Comparacion(Comparar_Casos({Ejemplo("A"), Ejemplo("B")})), "");
}

// Un caso guardado fuera de las reglas de los campos (una base vieja) se
// compara como está, pero el aviso lo dice, nombrando el caso y el grupo.
TEST(Comparacion, UnCasoFueraDeLasReglasSeComparaYSeDice) {
    Caso viejo = Ejemplo("Viejo");
    viejo.numero = 3;
    viejo.Definir_Texto(5, 36, "90");
    viejo.Definir_Texto(5, 37, "50");
    viejo.Definir_Texto(5, 38, "10");
    const Comparacion c = Comparar_Casos({Ejemplo("Ejemplo"), viejo});
    EXPECT_TRUE(c.casos[0].falla_reglas.empty());
    EXPECT_EQ(Aviso_Comparacion(c),
              "El caso 3 «Viejo» no cumple una regla de los campos y se compara como está guardado: Costos "
              "operativos, Destino de la producción: Mercado interno 90 % + Exportación 50 % + Industria 10 % = 150 %. "
              "El porcentaje no puede superar el 100%, por favor revise los valores");
    EXPECT_EQ(Texto_Comparacion(c, false).find('\n'), Aviso_Comparacion(c).size()) << "el aviso va en una línea";
}

// "Lo que cambia" nombra cada dato de una sola manera: el glifosato de cada
// método y los otros gastos de cosecha y de comercialización, con su grupo.
TEST(Comparacion, CadaDatoConSuPropioRotulo) {
    const Comparacion c = Comparar_Casos({Ejemplo("A"), Ejemplo("B")});
    const TablaTexto t = Tabla_Comparacion(c, true);
    std::set<std::string> rotulos;
    for (const auto& fila : t.filas) EXPECT_TRUE(rotulos.insert(fila[0]).second) << fila[0];
    for (const char* rotulo : {"Cálculo costo fertilización: Glifosato (Pre plantación Round Up)",
                               "Cálculo costo fertilización: Glifosato (Pre plantación verdeo)",
                               "Costos operativos: Otros gastos (Gastos de cosecha y postcosecha)",
                               "Costos operativos: Otros gastos (Gastos de comercialización)"})
        EXPECT_TRUE(rotulos.count(rotulo)) << rotulo;
}

// La columna "Unidad" lleva la del catálogo en cada dato, vacía en los
// indicadores (su valor ya la dice) y en las elecciones.
TEST(Comparacion, CadaDatoConSuUnidad) {
    const Comparacion c = Comparar_Casos({Ejemplo("A"), Ejemplo("B")});
    const TablaTexto t = Tabla_Comparacion(c, true);
    ASSERT_EQ(t.encabezados, (std::vector<std::string>{"Indicador", "Unidad", "A", "B"}));
    std::map<std::string, std::string> unidades;
    for (const auto& fila : t.filas) {
        ASSERT_EQ(fila.size(), 4u) << fila[0];
        unidades[fila[0]] = fila[1];
    }
    for (const IndicadorComparado& i : c.indicadores) EXPECT_EQ(unidades[i.rotulo], "") << i.rotulo;
    for (const DefCampo& def : Catalogo())
        EXPECT_EQ(unidades[kTitulosPaginas[def.pagina] + std::string(": ") + Titulo_Completo(def)], def.unidad)
            << Titulo_Completo(def);
    EXPECT_EQ(unidades["Costos operativos: Otros gastos (Gastos de cosecha y postcosecha)"], "$/año");
    EXPECT_EQ(unidades["Costos operativos: Otros gastos (Gastos de comercialización)"], "$/kg");
    EXPECT_EQ(unidades["Datos: Utiliza maquinaria propia"], "");
}

// Las dos elecciones que no son campos van junto a los campos de su página,
// con el texto que muestra la ventana del caso.
TEST(Comparacion, EleccionesJuntoASuPagina) {
    Caso b = Ejemplo("B");
    b.maquinaria_propia = true;
    b.metodo = -1;
    const TablaTexto t = Tabla_Comparacion(Comparar_Casos({Ejemplo("A"), b}), false);
    ASSERT_GE(t.filas.size(), 3u);
    EXPECT_EQ(t.filas[t.filas.size() - 3][0], kTituloDatosComparados);
    EXPECT_EQ(std::vector<std::vector<std::string>>(t.filas.end() - 2, t.filas.end()),
              (std::vector<std::vector<std::string>>{
                  {"Datos: Utiliza maquinaria propia", "", "No", "Sí"},
                  {"Cálculo costo fertilización: Método de preplantación", "", "Pre plantación Round Up", "Sin elegir"},
              }));
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

// Un texto que una planilla tomaría por una fórmula lleva delante un
// apóstrofo; los números del programa, también los negativos, van tal cual.
TEST(Csv, UnTextoQueEmpiezaComoFormulaLlevaApostrofoYUnNumeroNo) {
    const struct {
        std::string celda, csv;
    } celdas[] = {
        {"=HYPERLINK(\"http://x.example/\";\"clic\")", "\"'=HYPERLINK(\"\"http://x.example/\"\";\"\"clic\"\")\""},
        {"+1", "'+1"},
        {"@SUMA(A1)", "'@SUMA(A1)"},
        {"-abc", "'-abc"},
        {"-", "'-"},
        {"- 3", "'- 3"},
        {"\tcon tabulador", "'\tcon tabulador"},
        {"\rcon retorno", "\"'\rcon retorno\""},
        {"=1+1", "'=1+1"},
        {"+1.234,5", "'+1.234,5"},
        {"-1.234,56", "-1.234,56"},
        {"-1234,5", "-1234,5"},
        {"-$ 288.580,30", "-$ 288.580,30"},
        {"-12,5 %", "-12,5 %"},
        {"-30%", "-30%"},
        {"+30 %", "+30 %"},
        {"-7", "-7"},
        {"-1.23", "'-1.23"},
        {"Ñandú; 2", "\"Ñandú; 2\""},
        {"dice \"no\"", "\"dice \"\"no\"\"\""},
        {"Año 3", "Año 3"},
        {"", ""},
    };
    for (const auto& c : celdas) EXPECT_EQ(Celda_Csv(c.celda), c.csv) << c.celda;

    // La comparación de dos casos con esos nombres, como la escriben las caras.
    const Comparacion comparacion = Comparar_Casos({Caso_Ejemplo("=HYPERLINK(\"http://x.example/\";\"clic\")"),
                                                    Caso_Ejemplo("+1")});
    const std::string csv = Texto_Csv(Tabla_Comparacion(comparacion, false));
    EXPECT_TRUE(csv.starts_with("Indicador;Unidad;\"'=HYPERLINK(\"\"http://x.example/\"\";\"\"clic\"\")\";'+1\r\n")) << csv;
    EXPECT_NE(csv.find(";-$ "), std::string::npos) << "un importe negativo, sin apóstrofo: " << csv;
    EXPECT_EQ(csv.find(";'-"), std::string::npos) << csv;
}

}  // namespace
}  // namespace cereza
