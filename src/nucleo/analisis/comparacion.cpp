/*
 * Builds a side-by-side comparison of saved cases. Comparar_Casos writes each case into its own
 * copy of a freshly built model, reads its figures and cumulative rows, and decides whether
 * discount rates differ. Only then does it call Armar_Indicadores, which needs tasas_distintas,
 * followed by Armar_Datos. Indicator rows keep raw values, display texts, help texts and best
 * flags as parallel vectors indexed by case position. Tabla_Comparacion, Aviso_Comparacion and
 * Texto_Comparacion turn the result into text, and Leer_Lista_Casos parses comma-separated case
 * numbers.
 */
#include "nucleo/analisis/comparacion.h"

#include "nucleo/caso/validador.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <optional>

#include "nucleo/caso/cadenas.h"
#include "nucleo/modelo/modelo.h"

namespace cereza {

namespace {

constexpr int kAnios = kDuracionModelo + 1;  // años 0 a 20

// Reads 21 values; cells that are not numbers become 0.
std::vector<double> Serie(const Libro& libro, int hoja, int fila) {
    std::vector<double> serie;
    for (int y = 0; y < kAnios; ++y) {
        const Valor v = libro.Valor_Celda(hoja, {fila, 3 + y});  // columnas C a W
        serie.push_back(v.tipo == TipoValor::Numero ? v.numero : 0.0);
    }
    return serie;
}

// AniosSerie uses -1 for "no such year", which becomes an empty Valor.
Valor Anio(int anio) { return anio >= 0 ? Valor::Numero(anio) : Valor{}; }

// Cuáles valores son los mejores de la fila (todos los empatados); ninguno si
// todos son iguales. Un valor que no es número cuenta como `sin_valor`; uno
// vacío (una exposición que no hay) puede ser el mejor, un error nunca.
std::vector<bool> Mejores(const std::vector<Valor>& valores, bool mayor, double sin_valor) {
    std::vector<double> x;
    for (const Valor& v : valores) x.push_back(v.tipo == TipoValor::Numero ? v.numero : sin_valor);
    std::vector<bool> mejores(x.size(), false);
    // adjacent_find with not_equal_to finds no differing neighbours only when every value is
    // equal, so an all-equal row has no best.
    if (x.empty() || std::adjacent_find(x.begin(), x.end(), std::not_equal_to<>()) == x.end()) return mejores;
    const double mejor = mayor ? *std::max_element(x.begin(), x.end()) : *std::min_element(x.begin(), x.end());
    for (std::size_t i = 0; i < x.size(); ++i)
        mejores[i] = x[i] == mejor && (valores[i].tipo == TipoValor::Numero || valores[i].tipo == TipoValor::Vacio);
    return mejores;
}

enum class Sentido { Mayor, Menor, Ninguno };
constexpr double kInfinito = std::numeric_limits<double>::infinity();

// El texto de un valor de la fila. Lo que no tiene valor: con palabras, lo
// que dice `vacio` (una TIR que no hay, «Sin TIR»); con Error_Modelo, el
// error del modelo o nada.
std::string Texto_Valor(IndicadorComparado::Clase clase, const Valor& v, SinValor sin_valor, const std::string& vacio) {
    // In word mode, any non-number with a nonempty `vacio` shows that word; otherwise formatting
    // falls through to the value's class.
    if (sin_valor == SinValor::Palabras && v.tipo != TipoValor::Numero && !vacio.empty()) return vacio;
    switch (clase) {
        // An empty amount prints nothing; errors and numbers go to Texto_Importe.
        case IndicadorComparado::Clase::Importe: return v.tipo == TipoValor::Vacio ? std::string() : Texto_Importe(v);
        case IndicadorComparado::Clase::Tasa: return Texto_Tasa(v);
        case IndicadorComparado::Clase::Anio:
            // Los años son enteros (Anio).
            return v.tipo == TipoValor::Numero ? "Año " + std::to_string(static_cast<long long>(v.numero))
                                               : std::string();
    }
    return {};
}

// Lo que dice, con palabras, un caso sin valor en la fila, y por qué.
struct SinValorFila {
    std::string texto, ayuda;
};

// `sin_valor`: cómo cuenta, para elegir el mejor, un caso sin valor (un error
// del modelo, un recupero que no llega, una exposición que no hay). `vacio`
// dice qué se escribe en un caso sin valor, con palabras (nada: el error).
void Agregar_Indicador(Comparacion& c, const char* rotulo, IndicadorComparado::Clase clase, Sentido sentido,
                       const std::function<Valor(const Cifras&)>& leer, std::optional<double> sin_valor = {},
                       const std::function<SinValorFila(const Cifras&)>& vacio = {}) {
    // Aggregate order: rotulo, clase, valores, textos, ayudas, mejores.
    IndicadorComparado fila{rotulo, clase, {}, {}, {}, {}};
    for (const CasoComparado& caso : c.casos) {
        const Valor v = leer(caso.cifras);
        // The `vacio` callback is only consulted for cases without a numeric value.
        const SinValorFila sin = vacio && v.tipo != TipoValor::Numero ? vacio(caso.cifras) : SinValorFila{};
        fila.valores.push_back(v);
        fila.textos.push_back(Texto_Valor(clase, v, SinValor::Palabras, sin.texto));
        fila.ayudas.push_back(sin.ayuda);
    }
    const bool mayor = sentido == Sentido::Mayor;
    // The default sin_valor is −∞ when higher is better and +∞ when lower is better, so missing
    // values never beat a number.
    fila.mejores = sentido == Sentido::Ninguno
                       ? std::vector<bool>(c.casos.size(), false)
                       : Mejores(fila.valores, mayor, sin_valor.value_or(mayor ? -kInfinito : kInfinito));
    c.indicadores.push_back(std::move(fila));
}

void Armar_Indicadores(Comparacion& c) {
    using K = IndicadorComparado::Clase;
    // Un VAN a otra tasa no es mejor ni peor: es otra cuenta.
    const Sentido descontado = c.tasas_distintas ? Sentido::Ninguno : Sentido::Mayor;
    Agregar_Indicador(c, "Inversión total", K::Importe, Sentido::Menor, [](const Cifras& x) { return x.inversion; });
    // con 0 is without financing and 1 is with it; each pass appends six rows after the investment
    // row, so row order is fixed.
    for (int con = 0; con < 2; ++con) {
        const auto parte = [con](const Cifras& x) -> const CifrasFlujo& { return con ? x.con : x.sin; };
        const char* const rotulos[2][7] = {
            {"TIR sin financiamiento", "Valor Actual Neto sin financiamiento", "Recupero inversión sin financiamiento",
             "Máxima exposición sin financiamiento", "Monto de la máxima exposición sin financiamiento",
             "Renta anual equivalente sin financiamiento", ""},
            {"TIR con financiamiento", "Valor Actual Neto con financiamiento", "Recupero inversión con financiamiento",
             "Máxima exposición con financiamiento", "Monto de la máxima exposición con financiamiento",
             "Renta anual equivalente con financiamiento", ""}};
        const auto& r = rotulos[con];
        const auto sin_exposicion = [](const Cifras&) { return SinValorFila{kSinExposicion, kAyudaSinExposicion}; };
        Agregar_Indicador(
            c, r[0], K::Tasa, Sentido::Mayor, [&](const Cifras& x) { return parte(x).tir; }, {},
            [&](const Cifras& x) { return SinValorFila{kSinTir, Ayuda_Sin_Tir(parte(x).sin_tir)}; });
        Agregar_Indicador(c, r[1], K::Importe, descontado, [&](const Cifras& x) { return parte(x).van; });
        Agregar_Indicador(
            c, r[2], K::Anio, Sentido::Menor, [&](const Cifras& x) { return Anio(parte(x).anios.recupero); }, {},
            [](const Cifras&) { return SinValorFila{kNoSeRecupera, kAyudaNoSeRecupera}; });
        // The exposure year has no better direction, so no case is marked best.
        Agregar_Indicador(
            c, r[3], K::Anio, Sentido::Ninguno,
            [&](const Cifras& x) { return Anio(parte(x).anios.maxima_exposicion); }, {}, sin_exposicion);
        // Lo que se llega a deber: cuanto menos negativo, mejor; no deber nada es 0.
        Agregar_Indicador(
            c, r[4], K::Importe, Sentido::Mayor,
            [&](const Cifras& x) {
                const AniosSerie& a = parte(x).anios;
                return a.maxima_exposicion >= 0 ? Valor::Numero(a.monto_exposicion) : Valor{};
            },
            0.0, sin_exposicion);
        Agregar_Indicador(c, r[5], K::Importe, descontado, [&](const Cifras& x) { return parte(x).renta_anual; });
    }
}

// Indexed with metodo + 1 after clamping to -1..1, so any out-of-range method shows as a
// neighbouring label.
const char* kMetodos[] = {"Sin elegir", "Pre plantación Round Up", "Pre plantación verdeo"};

void Armar_Datos(Comparacion& c, const std::vector<Caso>& casos) {
    for (const DefCampo& def : Catalogo()) {
        DatoComparado d;
        d.pagina = kTitulosPaginas[def.pagina];
        d.titulo = Titulo_Completo(def);
        d.unidad = def.unidad;
        d.porcentaje = Es_Porcentaje(def.tipo);
        for (const Caso& caso : casos) {
            const std::string& texto = caso.Texto(def.pagina, def.indice);
            // An empty field is read as "0"; an unparsable text gets value 0 and is shown as
            // typed.
            const std::optional<double> valor = Valor_Para_Modelo(def, texto.empty() ? std::string_view("0") : texto);
            d.valores.push_back(valor.value_or(0.0));
            d.textos.push_back(valor ? Texto_Pantalla(def, *valor) : texto);
        }
        // A datum differs if either its display texts or its numeric values differ between any two
        // neighbouring cases.
        d.distinto = std::adjacent_find(d.textos.begin(), d.textos.end(), std::not_equal_to<>()) != d.textos.end() ||
                     std::adjacent_find(d.valores.begin(), d.valores.end(), std::not_equal_to<>()) != d.valores.end();
        c.datos.push_back(std::move(d));
    }
    // Las dos elecciones que no son campos, en la página que las muestra.
    DatoComparado maquinaria{kTitulosPaginas[kPaginaMaquinariaPropia], "Utiliza maquinaria propia", "", {}, {},
                             false, false, false};
    DatoComparado metodo{kTitulosPaginas[kPaginaMetodo], "Método de preplantación", "", {}, {}, false, false, false};
    for (const Caso& caso : casos) {
        maquinaria.textos.push_back(caso.maquinaria_propia ? "Sí" : "No");
        maquinaria.valores.push_back(caso.maquinaria_propia ? 1 : 0);
        const int m = std::clamp(caso.metodo, -1, 1);
        metodo.textos.push_back(kMetodos[m + 1]);
        metodo.valores.push_back(m);
    }
    for (DatoComparado* d : {&maquinaria, &metodo}) {
        d->distinto = std::adjacent_find(d->valores.begin(), d->valores.end(), std::not_equal_to<>()) != d->valores.end();
        // Junto a los campos de su página: después del último de ella.
        const auto despues = std::find_if(c.datos.rbegin(), c.datos.rend(),
                                          [&](const DatoComparado& x) { return x.pagina == d->pagina; });
        c.datos.insert(despues.base(), std::move(*d));
    }
}

}  // namespace

std::string IndicadorComparado::Texto(std::size_t k, SinValor sin_valor) const {
    // Modes other than words re-render from the raw value with an empty `vacio`, so no words
    // replace missing values.
    return sin_valor == SinValor::Palabras ? textos[k] : Texto_Valor(clase, valores[k], sin_valor, {});
}

std::size_t Comparacion::Distintos() const {
    return static_cast<std::size_t>(std::count_if(datos.begin(), datos.end(), [](const DatoComparado& d) { return d.distinto; }));
}

Comparacion Comparar_Casos(const std::vector<Caso>& casos) {
    Comparacion c;
    // The empty model is built once, and each case gets a Libro copied from it, so writing one
    // case cannot affect another.
    const auto vacio = Crear_Modelo();
    const int flujo = vacio->Buscar_Hoja("cash flow");
    for (const Caso& caso : casos) {
        Libro libro(*vacio);
        Escribir_Caso(libro, caso);
        // Rows 14 and 23 of "cash flow" are the cumulative rows that Leer_Cifras also reads.
        c.casos.push_back({caso.numero, caso.nombre, Leer_Cifras(libro), Serie(libro, flujo, 14), Serie(libro, flujo, 23),
                           Falla_Reglas(caso)});
    }
    // Rates are compared with exact !=, so any difference marks the comparison as mixed.
    c.tasas_distintas = std::adjacent_find(c.casos.begin(), c.casos.end(), [](const auto& a, const auto& b) {
                            return a.cifras.tasa != b.cifras.tasa;
                        }) != c.casos.end();
    Armar_Indicadores(c);
    Armar_Datos(c, casos);
    return c;
}

TablaTexto Tabla_Comparacion(const Comparacion& c, bool todos_los_datos, SinValor sin_valor) {
    TablaTexto t;
    t.encabezados = {"Indicador", "Unidad"};
    for (const CasoComparado& caso : c.casos) t.encabezados.push_back(caso.nombre);
    for (const IndicadorComparado& i : c.indicadores) {
        std::vector<std::string> fila{i.rotulo, ""};
        for (std::size_t k = 0; k < i.valores.size(); ++k) {
            fila.push_back(i.Texto(k, sin_valor));
            // The help text goes to the row about to be pushed (current filas.size()) and to
            // column k + 2, past the label and unit columns.
            if (sin_valor == SinValor::Palabras) t.Ayudar(t.filas.size(), k + 2, i.ayudas[k]);
        }
        t.filas.push_back(std::move(fila));
    }
    t.filas.push_back({kTituloDatosComparados});
    // The section title row is padded with empty cells to the header width.
    t.filas.back().resize(t.encabezados.size());
    for (const DatoComparado& d : c.datos) {
        if (!todos_los_datos && !d.distinto) continue;
        std::vector<std::string> fila{d.pagina + ": " + d.titulo, d.unidad};
        fila.insert(fila.end(), d.textos.begin(), d.textos.end());
        t.filas.push_back(std::move(fila));
    }
    return t;
}

std::string Aviso_Comparacion(const Comparacion& c) {
    std::string aviso = c.tasas_distintas ? kAvisoTasasDistintas : "";
    for (const CasoComparado& caso : c.casos) {
        if (caso.falla_reglas.empty()) continue;
        if (!aviso.empty()) aviso += ". ";
        aviso += "El caso " + std::to_string(caso.numero) + " «" + caso.nombre +
                 "» no cumple una regla de los campos y se compara como está guardado: " + caso.falla_reglas;
        // A trailing period of each rule message is dropped so the ". " joiner does not double it.
        if (aviso.ends_with('.')) aviso.pop_back();
    }
    return aviso;
}

std::string Texto_Comparacion(const Comparacion& c, bool todos_los_datos, SinValor sin_valor) {
    const std::string aviso = Aviso_Comparacion(c);
    return (aviso.empty() ? std::string() : aviso + "\n") +
           Con_Tabuladores(Tabla_Comparacion(c, todos_los_datos, sin_valor));
}

// Example: " 1, +4 ,7" gives {1, 4, 7}. "1,,2", "0", "-3" and a trailing comma give an empty list,
// because any bad part rejects the whole text.
std::vector<std::int64_t> Leer_Lista_Casos(std::string_view texto) {
    std::vector<std::int64_t> numeros;
    while (true) {
        const std::size_t coma = texto.find(',');
        // Cada número, en cifras de 0 a 9 con un "+" optativo delante y blancos alrededor.
        std::string_view parte = Recortar_Blancos(texto.substr(0, coma));
        if (parte.starts_with('+')) parte.remove_prefix(1);
        std::int64_t n = 0;
        const auto [fin, error] = std::from_chars(parte.data(), parte.data() + parte.size(), n);
        // from_chars accepts a leading minus, so it is rejected explicitly. The whole part must be
        // consumed, overflow yields an error, and 0 fails n < 1.
        if (parte.empty() || parte.front() == '-' || error != std::errc() || fin != parte.data() + parte.size() || n < 1)
            return {};
        numeros.push_back(n);
        if (coma == std::string_view::npos) return numeros;
        texto.remove_prefix(coma + 1);
    }
}

}  // namespace cereza
