// Los resultados sin Qt: indicadores, datos de los gráficos y de las tablas,
// y las páginas del informe como textos.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "nucleo/analisis/comparacion.h"
#include "nucleo/caso/cadenas.h"
#include "comun/caso_ejemplo.h"
#include "comun/modelo_ejemplo.h"
#include "nucleo/modelo/cargador.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"
#include "nucleo/resultados/datos_comparacion.h"
#include "nucleo/resultados/datos_graficos.h"
#include "nucleo/resultados/indicadores.h"
#include "nucleo/resultados/paginas_informe.h"
#include "nucleo/resultados/texto_utf8.h"

namespace cereza {
namespace {

// True when `parte` occurs anywhere in `texto`. An empty `parte` always counts as found, since
// `find` of an empty string returns 0.
bool Contiene(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// Counts non-overlapping occurrences of `parte`. After each match the search resumes just past it,
// so counting "aa" in "aaaa" gives 2, not 3.
std::size_t Cuenta(const std::string& texto, const std::string& parte) {
    std::size_t n = 0;
    // `i + parte.size()` skips the whole match, which is what keeps the occurrences counted here
    // from overlapping.
    for (std::size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + parte.size())) ++n;
    return n;
}

// Los trozos de `texto` entre cada `separador`, el primero (lo de antes) incluido.
std::vector<std::string> Partir(const std::string& texto, const std::string& separador) {
    // Each match adds the text between the previous cut and the separator. For example,
    // Partir("a,b,", ",") pushes "a" and "b", then an empty tail, giving three pieces.
    std::vector<std::string> partes;
    std::size_t desde = 0;
    for (std::size_t i; (i = texto.find(separador, desde)) != std::string::npos; desde = i + separador.size())
        partes.push_back(texto.substr(desde, i - desde));
    // The tail after the last separator is always added, even when empty. So n separators always
    // give n + 1 pieces, and a text without the separator gives one piece: itself.
    partes.push_back(texto.substr(desde));
    return partes;
}

// The cases pin two rules. `recupero` is the first index whose value is strictly positive, or -1
// when there is none; a 0 does not count. `maxima_exposicion` is the first index holding the
// minimum value. For example, in {-1000, -1500, -1500, ...} the tie at -1500 resolves to index 1.
TEST(Indicadores, AniosDeRecuperoYMaximaExposicion) {
    struct Caso {
        std::vector<double> serie;
        int recupero, exposicion;
    } casos[] = {
        {{-1000, -1500, -1500, -200, 300, 900}, 4, 1},
        {{50, 10, -5}, 0, 2},
        {std::vector<double>(19, -10), -1, 0},
        {{-10, -20, 0, 0}, -1, 1},
    };
    for (auto& c : casos) {
        const auto r = Anios_Serie(c.serie);
        EXPECT_EQ(r.recupero, c.recupero);
        EXPECT_EQ(r.maxima_exposicion, c.exposicion);
    }
    // Twenty values with only the last one positive: index 19 must still be reported, so the last
    // year of a 20-long series is inside the range that is examined.
    std::vector<double> tarde(20, -5);
    tarde[19] = 1;
    EXPECT_EQ(Anios_Serie(tarde).recupero, 19);
    // Del flujo se miran los años 0 a 19: el 20 recupera (sin préstamos) y es
    // la mayor exposición (con préstamos), y ninguno de los dos cuenta.
    auto flujo = Crear_Libro("[cash flow]\nC14:V14 -5\nW14 10\nC23:V23 -5\nW23 -100\n");
    // Only boxes 6 and 9 are checked here; the other boxes of `cajas` are not asserted by this
    // test.
    CajasIndicadores cajas;
    Calcular_Recupero_Y_Exposicion(*flujo, cajas);
    EXPECT_EQ(cajas[6], kNoSeRecupera) << "recupero sin préstamos";
    EXPECT_EQ(cajas[9], "Año 0") << "exposición con préstamos";
}

TEST(Indicadores, DelCasoDeEjemploYDeUnModeloVacio) {
    // The expected texts show the display format: a "$ " prefix, a dot for thousands, a comma for
    // decimals and " %" after rates.
    auto libro = Modelo_Con_Ejemplo();
    CajasIndicadores cajas;
    Calcular_Indicadores(*libro, cajas);
    EXPECT_EQ(cajas[1], "$ 288.580,33");
    EXPECT_EQ(cajas[2], "16,53 %");
    EXPECT_EQ(cajas[3], "$ 222.978,24");
    EXPECT_EQ(cajas[4], "18,18 %");
    EXPECT_EQ(cajas[6], "Año 7");
    EXPECT_EQ(cajas[8], "Año 2");

    auto vacio = Crear_Modelo();
    // The same `cajas` is reused on purpose, so each box must be overwritten by the empty model
    // and not keep the example's value.
    Calcular_Indicadores(*vacio, cajas);
    EXPECT_EQ(cajas[1], "$ 0,00") << "un error del modelo se muestra como 0";
    EXPECT_EQ(cajas[2], kSinTir);
    EXPECT_EQ(cajas[6], kNoSeRecupera) << "sin año que califique, la caja lo dice: nunca el año del caso anterior";
    EXPECT_EQ(cajas[8], kSinExposicion);
    // cereza-modelo dice el error del modelo y deja los años vacíos.
    Calcular_Indicadores(*vacio, cajas, SinValor::Error_Modelo);
    EXPECT_EQ(cajas[1], "#DIV/0!");
    EXPECT_EQ(cajas[2], "#NUM!");
    EXPECT_EQ(cajas[6], "");
    EXPECT_EQ(cajas[8], "");
}

// La ayuda de la celda (fila, columna) de la tabla; vacía si no tiene.
std::string Ayuda_De(const TablaTexto& t, std::size_t fila, std::size_t columna) {
    // Linear scan of the help entries. The first entry matching both row and column wins, and an
    // empty string means the cell has no help.
    for (const TablaTexto::Ayuda& a : t.ayudas)
        if (a.fila == fila && a.columna == columna) return a.texto;
    return {};
}

// La fila de la tabla con ese rótulo.
std::size_t Fila_De(const TablaTexto& t, const std::string& rotulo) {
    // Only column 0 is compared, and the first row with that label is returned.
    for (std::size_t f = 0; f < t.filas.size(); ++f)
        if (t.filas[f][0] == rotulo) return f;
    // A missing label records a non-fatal failure and returns row 0, so the test keeps running and
    // reports its other checks.
    ADD_FAILURE() << "no está la fila " << rotulo;
    return 0;
}

// Un caso que no vende nada (los tres precios en 0): el flujo nunca es
// positivo, no hay TIR ni recupero. Cada texto del núcleo lo dice con
// palabras y explica por qué; lo que escribe cereza-modelo sigue diciendo el
// error del modelo (o nada) para los scripts.
TEST(SinTir, CadaTextoDelNucleoLoDiceYExplicaPorQue) {
    Caso caso = Caso_Ejemplo("Sin precios");
    // Setting every fruit price to "0" leaves the case with no income, which is what makes the
    // flow never turn positive.
    for (ClaveCampo precio : kPreciosFruta) caso.Definir_Texto(precio.pagina, precio.indice, "0");
    auto libro = Crear_Modelo();
    // The case is written into a fresh model, so nothing from the example model leaks into these
    // results.
    Escribir_Caso(*libro, caso);

    CajasIndicadores cajas, ordenes;
    // The value returned by `Calcular_Indicadores` is what `Ayudas_Indicadores` turns into the
    // help text for each box. The boxes and their helps therefore come from one calculation.
    const CajasIndicadores ayudas = Ayudas_Indicadores(Calcular_Indicadores(*libro, cajas));
    // A second set of boxes from the same model, in the mode used by cereza-modelo, to compare the
    // worded text against the model's own error text.
    Calcular_Indicadores(*libro, ordenes, SinValor::Error_Modelo);
    const Analisis analisis = Analizar(*libro, {});
    const TablaTexto cifras = Texto_Cifras(analisis.cifras);
    const TablaTexto grilla = Texto_Tabla(analisis.tabla, true);
    // The same sensitivity grid rendered twice, once worded and once in `Error_Modelo` mode, so
    // the base cell can be checked in both.
    const TablaTexto grilla_ordenes = Texto_Tabla(analisis.tabla, true, SinValor::Error_Modelo);
    // One is added to the grid's base column to locate that cell among the text table's columns,
    // while the base row is used as is.
    const std::size_t base_f = static_cast<std::size_t>(analisis.tabla.fila_base),
                      base_c = static_cast<std::size_t>(analisis.tabla.columna_base) + 1;
    // The no-price case comes first and the example second. In the compared table, column 2 is
    // this case and column 3 is the example, as the rows below check.
    const Comparacion comparacion = Comparar_Casos({caso, Caso_Ejemplo("Ejemplo")});
    const TablaTexto comparada = Tabla_Comparacion(comparacion, false);
    const TablaTexto comparada_ordenes = Tabla_Comparacion(comparacion, false, SinValor::Error_Modelo);
    const std::size_t tir_comparada = Fila_De(comparada, "TIR sin financiamiento"),
                      recupero_comparado = Fila_De(comparada, "Recupero inversión con financiamiento");
    OpcionesRiesgo opciones = Opciones_Riesgo_Caso(*libro);
    // A hundred simulations keeps the risk run short. The mean is still expected to have no TIR,
    // because no sample ever has income.
    opciones.simulaciones = 100;
    const ResumenRiesgo resumen = Resumir(Simular(*libro, opciones, 1), analisis.cifras.sin.van.numero);
    const TablaTexto riesgo = Texto_Resumen_Riesgo(resumen);
    const std::size_t media = Fila_De(riesgo, "Media");

    const std::string sin_signo = Ayuda_Sin_Tir(SinTir::Sin_Cambio_De_Signo);
    const std::string tir_ordenes = "#NUM!";
    // One row per place that shows a TIR or payback: the visible text, its help, and the
    // cereza-modelo text, each with its expected value.
    const struct {
        const char* donde;
        std::string texto, ayuda, en_ordenes;  // en_ordenes: lo de cereza-modelo (nullopt: no lo escribe)
        std::string esperado, ayuda_esperada;
        std::optional<std::string> ordenes_esperado;
    } filas[] = {
        {"Resultados, TIR sin", cajas[2], ayudas[2], ordenes[2], kSinTir, sin_signo, tir_ordenes},
        {"Resultados, TIR con", cajas[4], ayudas[4], ordenes[4], kSinTir, sin_signo, tir_ordenes},
        {"Resultados, recupero sin", cajas[6], ayudas[6], ordenes[6], kNoSeRecupera, kAyudaNoSeRecupera, ""},
        {"Resultados, recupero con", cajas[7], ayudas[7], ordenes[7], kNoSeRecupera, kAyudaNoSeRecupera, ""},
        {"Análisis, TIR", cifras.filas[1][2], Ayuda_De(cifras, 1, 2), "", kSinTir, sin_signo, std::nullopt},
        {"Análisis, recupero", cifras.filas[3][1], Ayuda_De(cifras, 3, 1), "", kNoSeRecupera, kAyudaNoSeRecupera,
         std::nullopt},
        {"Análisis, grilla de la TIR", grilla.filas[base_f][base_c], Ayuda_De(grilla, base_f, base_c),
         grilla_ordenes.filas[base_f][base_c], kSinTir, sin_signo, tir_ordenes},
        {"Comparación, TIR", comparada.filas[tir_comparada][2], Ayuda_De(comparada, tir_comparada, 2),
         comparada_ordenes.filas[tir_comparada][2], kSinTir, sin_signo, tir_ordenes},
        {"Comparación, TIR del ejemplo", comparada.filas[tir_comparada][3], Ayuda_De(comparada, tir_comparada, 3),
         comparada_ordenes.filas[tir_comparada][3], "16,53 %", "", "16,53 %"},
        {"Comparación, recupero", comparada.filas[recupero_comparado][2],
         Ayuda_De(comparada, recupero_comparado, 2), comparada_ordenes.filas[recupero_comparado][2], kNoSeRecupera,
         kAyudaNoSeRecupera, ""},
        {"Riesgo, media de la TIR", riesgo.filas[media][2], Ayuda_De(riesgo, media, 2),
         Texto_Resumen_Riesgo(resumen, SinValor::Error_Modelo).filas[media][2], kSinTir,
         Ayuda_Sin_Tir(SinTir::Sin_Decidir), ""},
    };
    for (const auto& f : filas) {
        EXPECT_EQ(f.texto, f.esperado) << f.donde;
        EXPECT_EQ(f.ayuda, f.ayuda_esperada) << f.donde;
        // Rows with `std::nullopt` have no cereza-modelo output to compare, so only their text and
        // help are checked.
        if (f.ordenes_esperado) {
            EXPECT_EQ(f.en_ordenes, *f.ordenes_esperado) << f.donde;
        }
    }

    // El informe: las mismas palabras en sus tablas y el porqué en sus notas.
    PedidoInforme pedido;
    // Risk options are given so the report includes its risk section, whose mean row and note are
    // among the checked parts.
    pedido.riesgo = opciones;
    const std::string html = Armar_Paginas_Informe(*libro, pedido, {}).html;
    // Each part must appear verbatim. The notes join the worded value and its reason with ". ",
    // and the risk note uses the `Sin_Decidir` reason rather than the sign-change one.
    for (const std::string& parte : {
             std::string("<td>Tasa Interna de Retorno</td><td>Sin TIR</td><td>Sin TIR</td>"),
             std::string("<td>Año de recupero de la inversión</td><td>No se recupera en 20 años</td><td>No se "
                         "recupera en 20 años</td>"),
             "<p class=\"nota\">Sin TIR. " + sin_signo + "</p>",
             "<p class=\"nota\">No se recupera en 20 años. " + std::string(kAyudaNoSeRecupera) + "</p>",
             std::string("<td>Media</td><td>-$ "),
             "Sin TIR. " + Ayuda_Sin_Tir(SinTir::Sin_Decidir) + "</p>",
         })
        EXPECT_TRUE(Contiene(html, parte)) << parte;
    // The report never shows the model's error code: every place that lacks a TIR uses words
    // instead.
    EXPECT_FALSE(Contiene(html, "#NUM!"));
    // Only the sensitivity grid marks its base cell with the "base" class, so exactly one worded
    // base cell is expected.
    EXPECT_EQ(Cuenta(html, "<td class=\"base\">Sin TIR</td>"), 1u) << "la grilla de la TIR";
}

TEST(Resultados, ConTasaCeroElVanEsLaSumaDeLosFlujos) {
    // The note appears only for a rate of exactly 0. Tiny positive rates and negative rates yield
    // an empty note.
    EXPECT_EQ(Nota_Tasa(0), "Tasa de descuento 0 %: el VAN es la suma simple de los flujos");
    for (double tasa : {0.1, 0.0001, -0.02}) EXPECT_EQ(Nota_Tasa(tasa), "") << tasa;
    auto libro = Crear_Modelo();
    CajasIndicadores cajas;
    // The returned struct carries the discount rate used. A new model starts at 0, so it would get
    // the note above.
    EXPECT_EQ(Calcular_Indicadores(*libro, cajas).tasa, 0) << "un caso nuevo empieza con tasa 0";
}

// Los números de los data.xml: redondeados sobre el valor binario exacto, con
// las mitades exactas lejos del cero; el signo de un negativo que da cero
// queda, el del cero negativo no.
TEST(Textos, NumerosComoLosLeeLaPagina) {
    // The cases follow the rule in the comment above. 0.125 is exact in binary and rounds up to
    // 0.13. 2.675, 1.005 and 0.045 are stored slightly below their decimal value and so round
    // down. 999.995 is stored slightly above it and carries into 1000.00.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double valor;
        int decimales;
        const char* texto;
    } casos[] = {
        {0.125, 2, "0.13"},          {2.675, 2, "2.67"},   {123456789.125, 2, "123456789.13"},
        {999.995, 2, "1000.00"},     {0.045, 2, "0.04"},   {1.005, 2, "1.00"},
        {-0.001, 2, "-0.00"},        {-0.0, 2, "0.00"},   {5e-324, 2, "0.00"},
        {0.5, 0, "1"},               {1.5, 0, "2"},        {-2.5, 0, "-3"},
        {9.5, 0, "10"},              {-0.4, 0, "-0"},      {1234.5, 0, "1235"},
        {1e21, 2, "1000000000000000000000.00"},            {-std::nan(""), 2, "nan"},
        {nan, 0, "nan"},             {inf, 2, "inf"},      {-inf, 0, "-inf"},
    };
    // Every case goes through the same call, and the value and decimals are printed on failure to
    // identify it.
    for (const auto& c : casos) EXPECT_EQ(Numero_Fijo(c.valor, c.decimales), c.texto) << c.valor << " " << c.decimales;
}

TEST(Textos, HtmlBlancosYLargo) {
    // `<`, `>`, `&` and `"` are escaped; the single quote and the non-ASCII letter pass through
    // unchanged.
    EXPECT_EQ(Escapar_Html("a<b>&\"c' ñ"), "a&lt;b&gt;&amp;&quot;c' ñ");
    // Blanks are trimmed only at the ends. These include tabs and line breaks plus Unicode spaces
    // such as no-break, em, ideographic and narrow no-break; the inner space of "x y" stays.
    const std::pair<const char*, const char*> recortes[] = {
        {" \t Ñandú \r\n", "Ñandú"},
        {"\u00a0\u2003x y\u3000\u202f", "x y"},
        {"   ", ""},
        {"ñ", "ñ"},  // sus bytes no son blancos
        {"\u2003", ""},
    };
    // `"ñ"` guards against testing single bytes of a multibyte character: its UTF-8 bytes must not
    // be mistaken for a blank.
    for (const auto& [texto, recortado] : recortes) EXPECT_EQ(Recortar_Blancos(texto), recortado) << texto;
    // The count is in UTF-16 code units, not bytes. "Año" has four UTF-8 bytes but three units,
    // and a character beyond U+FFFF takes a surrogate pair.
    EXPECT_EQ(Largo_Utf16("Año"), 3u);
    EXPECT_EQ(Largo_Utf16("x\U0001F352"), 3u) << "fuera del plano básico, dos unidades";
}

TEST(Graficos, TortaConErroresYConValores) {
    auto vacio = Crear_Modelo();
    // An empty model makes most slices fail. Each failure is written as the model's error text,
    // while a slice that computes 0 is written as 0. Lines end in CRLF and slices are indented
    // four spaces.
    const std::string sin_datos = Datos_Grafico(*vacio, *Buscar_Grafico("inversiones0"));
    EXPECT_EQ(sin_datos,
              "<pie>\r\n"
              "    <slice title=\"Inversiones en chacra\">#DIV/0!</slice>\r\n"
              "    <slice title=\"Inversiones en monte de cereza\">#DIV/0!</slice>\r\n"
              "    <slice title=\"Inversiones comerciales\">0</slice>\r\n"
              "    <slice title=\"Intangibles\">#DIV/0!</slice>\r\n"
              "</pie>\r\n");
    // The total over the same slices is shown as money, with the failed values taken as zero.
    EXPECT_EQ(Total_Grafico(*vacio, *Buscar_Grafico("inversiones0")), "Costo Total:\r\n$ 0,00");
    auto libro = Modelo_Con_Ejemplo();
    const std::string c6 = Datos_Grafico(*libro, *Buscar_Grafico("costos6"));
    EXPECT_TRUE(c6.starts_with("<pie>\r\n    <slice title=\"Cajas de 5 kilos\">")) << c6;
    const std::string c5 = Datos_Grafico(*libro, *Buscar_Grafico("costos5"));
    // Slice titles come out untrimmed, so a title ending in a blank keeps it.
    EXPECT_TRUE(Contiene(c5, "<slice title=\"Reposición anual de cajones \">")) << "el blanco final queda";
    // These slice counts fix how many rows each chart reads from the example model.
    EXPECT_EQ(Cuenta(Datos_Grafico(*libro, *Buscar_Grafico("costos3")), "<slice "), 8u);
    EXPECT_EQ(Cuenta(Datos_Grafico(*libro, *Buscar_Grafico("costos4")), "<slice "), 2u);
}

TEST(Graficos, EvolucionConSusEjesYRedondeos) {
    auto libro = Crear_Modelo();
    // Assigning any cell is enough here; the checks below look only at the shape of the XML, not
    // its numbers.
    Asignar_Celda(*libro, "Plantación!D9=0");  // cualquier celda; lo que importa es la forma
    const std::string c0 = Datos_Grafico(*libro, *Buscar_Grafico("costos0"));
    // The x axis has 20 values: ids 0 to 19 labelled 1 to 20. Three graphs of 20 values each give
    // the 60 value lines counted below.
    EXPECT_TRUE(c0.starts_with("<chart>\r\n    <xaxis>\r\n        <value xid=\"0\">1</value>\r\n"));
    EXPECT_TRUE(Contiene(c0, "        <value xid=\"19\">20</value>\r\n    </xaxis>\r\n    <graphs>\r\n        <graph gid=\"1\">\r\n"));
    EXPECT_EQ(Cuenta(c0, "<graph gid="), 3u);
    EXPECT_EQ(Cuenta(c0, "            <value xid="), 60u);
    EXPECT_TRUE(c0.ends_with("        </graph>\r\n    </graphs>\r\n</chart>\r\n"));
    const std::string f0 = Datos_Grafico(*libro, *Buscar_Grafico("fondos0"));
    // The funds chart instead uses a series from year 0 to 20 (21 points), and its two graphs give
    // 42 values.
    EXPECT_TRUE(Contiene(f0, "    <series>\r\n        <value xid=\"0\">0</value>\r\n"));
    EXPECT_TRUE(Contiene(f0, "        <value xid=\"20\">20</value>\r\n    </series>"));
    EXPECT_EQ(Cuenta(f0, "            <value xid="), 42u);
    // 0 se escribe 0 y 12,49 da 12 (el ingreso del año 1).
    const std::string i0 = Datos_Grafico(*libro, *Buscar_Grafico("ingresos0"));
    EXPECT_TRUE(Contiene(i0, "            <value xid=\"0\">0</value>"));
    // With these inputs at 1, the year-1 income checked below follows the value given to
    // Entrada!C12.
    for (const char* e : {"Entrada!C3=1", "Entrada!C6=1", "Entrada!C7=1", "Entrada!B136=1", "Entrada!C166=1"})
        Asignar_Celda(*libro, e);
    // The assignment text uses a decimal comma. The written 12 shows the chart rounds the 12,49
    // income to a whole number.
    Asignar_Celda(*libro, "Entrada!C12=12,49");
    EXPECT_TRUE(Contiene(Datos_Grafico(*libro, *Buscar_Grafico("ingresos0")), "<value xid=\"1\">12</value>"));
}

// Los data.xml del tornado y del riesgo: atributos escapados, números con
// punto y dos decimales, los errores por su texto.
TEST(Graficos, TornadoYRiesgo) {
    Tornado t;
    // The variation appears twice: with a decimal comma in the visible labels ("-12,5 %"), and as
    // the basis of the title.
    t.variacion = 12.5;
    t.van_caso = Valor::Numero(1234.125);
    // The name exercises attribute escaping. The values exercise two-decimal rounding: -0.001
    // gives "-0.00" and 2.675 gives "2.67", while the Div0 error is written as "#DIV/0!".
    t.barras = {{"Precio <interno> & \"otros\"", Valor::Numero(-0.001), Valor::Numero(2.675)},
                {"Jornal", Valor::Error(CodigoError::Div0), Valor::Numero(10)}};
    EXPECT_EQ(Datos_Tornado(t),
              "<tornado base=\"1234.13\" bajo=\"-12,5 %\" alto=\"+12,5 %\" titulo=\"VAN sin financiamiento con cada "
              "variable -12,5 % y +12,5 %\">\r\n"
              "<barra nombre=\"Precio &lt;interno&gt; &amp; &quot;otros&quot;\" bajo=\"-0.00\" alto=\"2.67\"/>\r\n"
              "<barra nombre=\"Jornal\" bajo=\"#DIV/0!\" alto=\"10.00\"/>\r\n"
              "</tornado>\r\n");

    ResumenRiesgo r;
    // 12000 is grouped as "12.000" in the title. Three limits make two bars, and each cumulative
    // value is the running count over the total: 3000/12000 = 25.00, then 12000/12000 = 100.00.
    r.simulaciones = 12000;
    r.van_caso = -1500.5;
    r.limites = {-2000, 0.125, 3000};
    r.cantidades = {3000, 9000};
    // Each payback fraction becomes a percentage with its index as the year: 0.5 gives p="50.00"
    // for year 1.
    r.recupero_hasta = {0, 0.5};
    EXPECT_EQ(Datos_Riesgo(r),
              "<riesgo caso=\"-1500.50\" titulo=\"Distribución del VAN sin financiamiento en 12.000 simulaciones\">\r\n"
              "<barra desde=\"-2000.00\" hasta=\"0.13\" n=\"3000\" acumulada=\"25.00\"/>\r\n"
              "<barra desde=\"0.13\" hasta=\"3000.00\" n=\"9000\" acumulada=\"100.00\"/>\r\n"
              "<recupero anio=\"0\" p=\"0.00\"/>\r\n"
              "<recupero anio=\"1\" p=\"50.00\"/>\r\n"
              "</riesgo>\r\n");
    // A NaN case value is written as "#NUM!" rather than "nan".
    r.van_caso = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(Datos_Riesgo(r).starts_with("<riesgo caso=\"#NUM!\""));
}

// Los dos gráficos de la comparación: los años, una línea por caso (enteros
// redondeados, las mitades lejos del cero) y una barra por caso y financiamiento.
TEST(Graficos, LosDeLaComparacion) {
    Comparacion c;
    const char* nombres[] = {"A<b>", "Ñandú"};
    for (int k = 0; k < 2; ++k) {
        CasoComparado caso;
        caso.nombre = nombres[k];
        // The accumulated values round half away from zero: -0.4 gives "-0" with its sign kept,
        // 0.5 gives 1, and 1234.5 and 1235.5 give 1235 and 1236.
        caso.acumulado_sin = {-0.4, 0.5, 1234.5 + k};
        caso.acumulado_con = {0, 0, 0};
        caso.cifras.sin.van = Valor::Numero(-2.5);
        // The second case has a failing financed NPV. It must appear as "#NUM!" in graph 2, while
        // the first case's 99.5 rounds to 100.
        caso.cifras.con.van = k ? Valor::Error(CodigoError::Num) : Valor::Numero(99.5);
        c.casos.push_back(caso);
    }
    const auto archivos = Datos_Graficos_Comparacion(c);
    // Two charts, each with a data file followed by its settings file, always in this order.
    ASSERT_EQ(archivos.size(), 4u);
    EXPECT_EQ(archivos[0].first, "acumulado.xml");
    EXPECT_EQ(archivos[0].second,
              "<chart>\r\n    <xaxis>\r\n"
              "        <value xid=\"0\">0</value>\r\n        <value xid=\"1\">1</value>\r\n"
              "        <value xid=\"2\">2</value>\r\n    </xaxis>\r\n    <graphs>\r\n"
              "        <graph gid=\"1\">\r\n"
              "            <value xid=\"0\">-0</value>\r\n            <value xid=\"1\">1</value>\r\n"
              "            <value xid=\"2\">1235</value>\r\n        </graph>\r\n"
              "        <graph gid=\"2\">\r\n"
              "            <value xid=\"0\">-0</value>\r\n            <value xid=\"1\">1</value>\r\n"
              "            <value xid=\"2\">1236</value>\r\n        </graph>\r\n"
              "    </graphs>\r\n</chart>\r\n");
    EXPECT_EQ(archivos[1].first, "acumulado.settings.xml");
    // Series names in settings are escaped like any other attribute, and each gets the gid of its
    // line.
    EXPECT_TRUE(Contiene(archivos[1].second, "<serie gid=\"1\" nombre=\"A&lt;b&gt;\"/>\r\n<serie gid=\"2\" nombre=\"Ñandú\"/>\r\n"));
    EXPECT_EQ(archivos[2].first, "van.xml");
    EXPECT_TRUE(Contiene(archivos[2].second, "        <value xid=\"0\">A&lt;b&gt;</value>\r\n"));
    EXPECT_TRUE(Contiene(archivos[2].second,
                         "        <graph gid=\"2\">\r\n            <value xid=\"0\">100</value>\r\n"
                         "            <value xid=\"1\">#NUM!</value>\r\n"));
    // Both cases share an unfinanced NPV of -2.5, which rounds to -3 once per case.
    EXPECT_EQ(Cuenta(archivos[2].second, ">-3</value>"), 2u);
    EXPECT_EQ(archivos[3].first, "van.settings.xml");
}

TEST(Tablas, RubrosYAnios) {
    auto libro = Modelo_Con_Ejemplo();
    // A category table: one row per item, with a label column and an amount column.
    const Grilla c3 = Armar_Tabla(*libro, *Buscar_Tabla("costos3"));
    EXPECT_EQ(c3.filas.size(), 8u);
    EXPECT_EQ(c3.filas[0][0], "Atado ramas");
    EXPECT_EQ(c3.encabezados, std::vector<std::string>({"Costo de labores y manejo", "Importe ($)"}));
    const Grilla c0 = Armar_Tabla(*libro, *Buscar_Tabla("costos0"));
    // The yearly table has rows labelled 1 to 20 and four columns. Its last column must match the
    // cell read directly with the same format.
    EXPECT_EQ(c0.filas.size(), 20u);
    EXPECT_EQ(c0.filas[0][0], "1");
    EXPECT_EQ(c0.filas[19][0], "20");
    EXPECT_EQ(c0.filas[0].size(), 4u);
    EXPECT_EQ(c0.filas[0][3], Leer_Celda(*libro, "F9", "operativos", false, false, "###,###,##0.00"));
    const Grilla i0 = Armar_Tabla(*libro, *Buscar_Tabla("ingresos0"));
    // The income table starts at year 0, so it has 21 rows.
    EXPECT_EQ(i0.filas.size(), 21u);
    EXPECT_EQ(i0.filas[0][0], "0");
    auto vacio = Crear_Modelo();
    const Grilla v = Armar_Tabla(*vacio, *Buscar_Tabla("inversiones0"));
    // The table shows a model error as a plain "0,00" amount, and the empty model still reports
    // the same fixed width.
    EXPECT_EQ(v.filas[0][1], "0,00") << "un error del modelo se muestra como 0,00";
    EXPECT_EQ(v.ancho, 5350);
}

// "Datos del caso" lleva solo lo que el caso usa: los datos del método de
// preplantación elegido (ninguno sin elegir) y, según la casilla, el costo de
// la hora contratada o las horas y el costo de la maquinaria propia.
TEST(Informe, LosDatosDelCasoSonLosQueUsaSegunSusElecciones) {
    struct Eleccion {
        int metodo;
        bool propia;
        std::vector<const char*> estan, faltan;
    } casos[] = {
        {0, false, {"Glifosato", "Costo de hora máquina ($ / ha)"}, {"Semilla vicia", "Horas maquinaria propia", "Costo maquinaria propia"}},
        {1, true, {"Semilla vicia", "Semilla avena", "Glifosato", "Horas maquinaria propia para labores", "Costo maquinaria propia"},
         {"Costo de hora máquina ($ / ha)"}},
        {-1, false, {"Costo de hora máquina ($ / ha)", "Sin elegir"}, {"Glifosato", "Semilla vicia", "Semilla avena"}},
    };
    auto libro = Modelo_Con_Ejemplo();
    // A fresh request per choice, with only the method and machinery flag set, so each case sees
    // only its own choices.
    for (const Eleccion& e : casos) {
        PedidoInforme pedido;
        pedido.fecha = {2026, 12, 14};
        pedido.caso = Caso{};
        pedido.caso->metodo = e.metodo;
        pedido.caso->maquinaria_propia = e.propia;
        pedido.riesgo = Opciones_Riesgo_Caso(*libro);
        pedido.riesgo->simulaciones = 100;
        const std::string html = Armar_Paginas_Informe(*libro, pedido, {}).html;
        // Only the text from the "Datos del caso" heading onward is searched, so matches in
        // earlier sections cannot satisfy these checks.
        const std::size_t desde = html.find("<h2>Datos del caso");
        ASSERT_NE(desde, std::string::npos);
        const std::string datos = html.substr(desde);
        for (const char* t : e.estan) EXPECT_TRUE(Contiene(datos, t)) << e.metodo << " " << t;
        // Absence is checked by substring. "Horas maquinaria propia" therefore also rules out any
        // longer title starting with it.
        for (const char* t : e.faltan) EXPECT_FALSE(Contiene(datos, t)) << e.metodo << " " << t;
    }
}

// "Datos del caso" dice la unidad de cada dato junto a su valor, la del
// catálogo: los «Otros gastos» de cosecha son por año y los de
// comercialización por kilo; el zanjeado, por metro.
TEST(Informe, CadaDatoDelCasoLlevaSuUnidad) {
    auto libro = Modelo_Con_Ejemplo();
    PedidoInforme pedido;
    pedido.caso = Caso{};
    pedido.caso->metodo = 0;
    pedido.caso->maquinaria_propia = true;
    pedido.riesgo = OpcionesRiesgo{};
    pedido.riesgo->simulaciones = 100;
    const std::string html = Armar_Paginas_Informe(*libro, pedido, {}).html;
    const std::string datos = html.substr(html.find("<h2>Datos del caso"));
    // Las unidades que puede llevar cada título (el mismo título en dos páginas).
    std::map<std::string, std::set<std::string>> unidades;
    // A set per title, because the same full title can appear on two pages with different units.
    for (const DefCampo& c : Catalogo()) unidades[Titulo_Completo(c)].insert(c.unidad);
    // The own-machinery cost is also allowed the unit of the contracted machine hour field.
    unidades["Costo maquinaria propia"].insert(Buscar_Campo(kHoraMaquinaContratada)->unidad);
    const std::string rotulo = "<div class=\"renglon\"><span class=\"rotulo\">", valor = "</span><span class=\"valor\">",
                      unidad = "</span><span class=\"unidad\">", fin = "</span></div>";
    std::map<std::string, std::string> vistas;
    // Each row is parsed as label, value, unit and end. The search restarts one character after
    // the last label start.
    for (std::size_t i = datos.find(rotulo); i != std::string::npos; i = datos.find(rotulo, i + 1)) {
        const std::size_t r = i + rotulo.size(), v = datos.find(valor, r), u = datos.find(unidad, v), f = datos.find(fin, u);
        ASSERT_TRUE(v != std::string::npos && u != std::string::npos && f != std::string::npos) << datos.substr(i, 200);
        // The unit span must come before the next `<div`, so a row without its own unit cannot
        // borrow the next row's.
        ASSERT_LT(u, datos.find("<div", r)) << "un renglón sin unidad: " << datos.substr(i, 200);
        // A repeated label keeps the unit of its last occurrence.
        vistas[datos.substr(r, v - r)] = datos.substr(u + unidad.size(), f - u - unidad.size());
    }
    int con_unidad = 0;
    for (const auto& [titulo, u] : vistas) {
        const auto it = unidades.find(titulo);
        // Rows whose label is not a catalog title must carry an empty unit.
        if (it == unidades.end()) {
            EXPECT_EQ(u, "") << titulo << ": no es un campo";
            continue;
        }
        EXPECT_TRUE(it->second.contains(u)) << titulo << ": " << u;
        ++con_unidad;
    }
    // A high floor on matched titles ensures the parser actually found the section's rows, not
    // just a handful.
    EXPECT_GT(con_unidad, 150);
    // These pairs fix the units named in the comment above, plus a few common ones.
    for (const auto& [titulo, u] : std::map<std::string, std::string>{
             {"Zanjeado e instalaciones", "$/m"},
             {"Otros gastos (Gastos de cosecha y postcosecha)", "$/año"},
             {"Otros gastos (Gastos de comercialización)", "$/kg"},
             {"Superficie (ha)", "ha"},
             {"Comisión empacadora", "%"},
             {"Costo maquinaria propia", "$/h"}})
        EXPECT_EQ(vistas[titulo], u) << titulo;
}

// Las hojas del informe del ejemplo: cada sección empieza una hoja (su título
// es lo primero de la hoja), salvo las dos de la primera, bajo la portada.
TEST(Informe, CadaSeccionEmpiezaUnaHoja) {
    auto libro = Modelo_Con_Ejemplo();
    PedidoInforme pedido;
    pedido.fecha = {2026, 12, 14};
    pedido.riesgo = Opciones_Riesgo_Caso(*libro);
    pedido.riesgo->simulaciones = 100;
    const PaginasInforme informe = Armar_Paginas_Informe(*libro, pedido, {});
    // Splitting on the sheet tag leaves the document head as the first piece, which is dropped.
    // The remaining pieces must match the reported sheet count.
    std::vector<std::string> hojas = Partir(informe.html, "<section class=\"hoja\">");
    hojas.erase(hojas.begin());  // la cabecera
    ASSERT_EQ(hojas.size(), static_cast<std::size_t>(informe.hojas));
    // Cada título de sección: en qué hoja está y si es lo primero de ella.
    std::vector<std::tuple<std::string, int, bool>> titulos;
    for (std::size_t i = 0; i < hojas.size(); ++i) {
        // After each title the search resumes at its `</h2>`. A title found at position 0 is the
        // very first thing on its sheet.
        for (std::size_t desde = hojas[i].find("<h2>"); desde != std::string::npos; desde = hojas[i].find("<h2>", desde)) {
            const std::size_t fin = hojas[i].find("</h2>", desde);
            // The 4 skips the length of "<h2>", and sheets are numbered from 1.
            titulos.emplace_back(hojas[i].substr(desde + 4, fin - desde - 4), static_cast<int>(i) + 1, desde == 0);
            desde = fin;
        }
    }
    // The first sheet holds two sections under the cover, so neither starts it. Every later
    // section opens its own sheet, and the case data spans three sheets.
    const std::vector<std::tuple<std::string, int, bool>> esperados = {
        {"Indicadores", 1, false},
        {"Punto de equilibrio", 1, false},
        {"Gráficos", 2, true},  // inversiones y costos; en la 3, los ingresos
        {"Flujo de fondos", 4, true},
        {"Sensibilidad", 5, true},  // las grillas; en la 6, el tornado
        {"Riesgo", 7, true},
        {"Datos del caso", 8, true},
        {"Datos del caso (continuación)", 9, true},
        {"Datos del caso (continuación)", 10, true},
    };
    EXPECT_EQ(titulos, esperados);
}

// "Datos del caso" lleva, justo debajo de "Plantas / ha", las plantas que da
// el marco cuando se apartan más del 1 % de las escritas (como la ventana).
TEST(Informe, LaPistaDelMarcoVaDebajoDeLasPlantas) {
    const std::string pista = "<span class=\"rotulo\">Con este marco corresponden 2.667 plantas / ha</span>";
    // 2000 plants is far from what the spacing gives and must show the hint. 2667 is within 1 % of
    // 2.667 and must not.
    for (const auto& [plantas, con_pista] : {std::pair{"2000", true}, std::pair{"2667", false}}) {
        SCOPED_TRACE(plantas);
        auto libro = Modelo_Con_Ejemplo();
        Asignar_Celda(*libro, std::string("Entrada!C6=") + plantas);
        PedidoInforme pedido;
        pedido.riesgo = Opciones_Riesgo_Caso(*libro);
        pedido.riesgo->simulaciones = 100;
        const std::string html = Armar_Paginas_Informe(*libro, pedido, {}).html;
        const std::size_t fila = html.find("<span class=\"rotulo\">Plantas / ha</span>");
        ASSERT_NE(fila, std::string::npos);
        EXPECT_EQ(Contiene(html, pista), con_pista);
        if (con_pista) {
            // El renglón que sigue al de las plantas.
            const std::size_t siguiente = html.find("<div class=\"renglon", fila);
            EXPECT_EQ(html.find(pista, fila), html.find("<span", siguiente));
        }
    }
}

// La portada y el pie de cada hoja: el nombre sin blancos en los extremos y
// escapado (tal cual, aunque lleve %1), el número y la fecha; sin fecha, vacía.
TEST(Informe, PortadaYPieDicenElCasoYLaFecha) {
    auto libro = Modelo_Con_Ejemplo();
    PedidoInforme pedido;
    // Leading spaces, a no-break space and a trailing tab are trimmed. `<&>` is escaped, and "%1
    // %2" must stay literal, not be treated as placeholders.
    pedido.nombre = " \u00a0Ñandú <&> 10%1 %2\t";
    pedido.numero = 42;
    pedido.fecha = {2026, 9, 5};
    pedido.riesgo = Opciones_Riesgo_Caso(*libro);
    pedido.riesgo->simulaciones = 100;
    PaginasInforme informe = Armar_Paginas_Informe(*libro, pedido, {});
    EXPECT_TRUE(Contiene(informe.html, "<title>Informe: Ñandú &lt;&amp;&gt; 10%1 %2</title>"));
    EXPECT_TRUE(Contiene(informe.html, "<h1>Ñandú &lt;&amp;&gt; 10%1 %2</h1><div class=\"datos\">Caso Nº 42 · 5 de "
                                       "septiembre de 2026 · Cereza "));
    // The footer uses the date as dd/mm/yyyy and appears once per sheet.
    EXPECT_EQ(Cuenta(informe.html, "<div class=\"pie\"><span>Cereza · Ñandú &lt;&amp;&gt; 10%1 %2 · 05/09/2026</span>"),
              static_cast<std::size_t>(informe.hojas));
    // The last sheet closes the document and says 10 of 10.
    EXPECT_TRUE(Contiene(informe.html, "<span>Página 10 de 10</span></div></section>\n</body>\n</html>\n"));

    // A valid leap day is written out, while a nonexistent date and an empty date both leave the
    // date text empty.
    const std::pair<FechaInforme, const char*> fechas[] = {
        {{2026, 1, 31}, "31 de enero de 2026"},
        {{2024, 2, 29}, "29 de febrero de 2024"},
        {{2025, 2, 29}, ""},  // no existe
        {{}, ""},
    };
    for (const auto& [fecha, texto] : fechas) {
        // An empty name and number 0 make the cover say "Caso sin nombre" and "Caso sin guardar".
        pedido.nombre = "";
        pedido.numero = 0;
        pedido.fecha = fecha;
        informe = Armar_Paginas_Informe(*libro, pedido, {});
        EXPECT_TRUE(Contiene(informe.html, std::string("<h1>Caso sin nombre</h1><div class=\"datos\">Caso sin guardar · ") +
                                               texto + " · Cereza "))
            << texto;
    }
}

// Los archivos de los gráficos: los de cada resultado con ajustes (sin ellos,
// un aviso en su lugar) y los del tornado y el riesgo, con los ajustes de sus
// ventanas copiados de la carpeta de los gráficos.
TEST(Informe, LosArchivosDeLosGraficos) {
    auto libro = Modelo_Con_Ejemplo();
    PedidoInforme pedido;
    pedido.riesgo = Opciones_Riesgo_Caso(*libro);
    pedido.riesgo->simulaciones = 100;
    // The callback supplies each chart's settings by id, and returning nullopt for costos0
    // simulates a missing template.
    const PaginasInforme informe = Armar_Paginas_Informe(*libro, pedido, [](const std::string& id) {
        return id == "costos0" ? std::nullopt : std::optional<std::string>("<grafico id=\"" + id + "\"/>");
    });
    std::vector<std::string> nombres;
    // Files copied from elsewhere show their source after an arrow. Only the tornado and risk
    // settings are copied.
    for (const ArchivoInforme& a : informe.archivos) nombres.push_back(a.nombre + (a.copia_de.empty() ? "" : " ← " + a.copia_de));
    // Each chart contributes settings, data and page in that order; costos0 contributes nothing.
    const std::vector<std::string> esperados = {
        "inversiones0.settings.xml", "inversiones0.xml", "grafico-inversiones0.html",
        "ingresos0.settings.xml",    "ingresos0.xml",    "grafico-ingresos0.html",
        "fondos0.settings.xml",      "fondos0.xml",      "grafico-fondos0.html",
        "tornado.settings.xml ← analisis/tornado.settings.xml", "tornado.xml", "grafico-tornado.html",
        "riesgo.settings.xml ← riesgo/riesgo.settings.xml",    "riesgo.xml",  "grafico-riesgo.html",
    };
    EXPECT_EQ(nombres, esperados);
    // The settings file's text is exactly what the callback returned for that id.
    EXPECT_EQ(informe.archivos[0].texto, "<grafico id=\"inversiones0\"/>");
    EXPECT_EQ(informe.archivos[1].texto, Datos_Grafico(*libro, *Buscar_Grafico("inversiones0")));
    EXPECT_TRUE(Contiene(informe.archivos[2].texto, "cerezaGrafico({resultado: \"inversiones0\", ajustes: "
                                                    "\"inversiones0.settings.xml\", datos: \"inversiones0.xml\", informe: true});"));
    // The chart without settings is replaced by a notice naming it, and no frame points to its
    // page.
    EXPECT_TRUE(Contiene(informe.html, "la base de casos no trae la plantilla de este gráfico (costos0)."));
    EXPECT_TRUE(Contiene(informe.html, "src=\"grafico-fondos0.html\""));
    EXPECT_FALSE(Contiene(informe.html, "src=\"grafico-costos0.html\""));
}

}  // namespace
}  // namespace cereza
