/*
 * Builds a side-by-side comparison of saved cases. Comparar_Casos writes each case into a copy of
 * one model built once, then reads its figures and two yearly series from the "cash flow" sheet.
 * Armar_Indicadores then adds one row per result, with its display texts and which cases are best.
 * Armar_Datos adds one row per catalogue field, plus the two choices that are not fields, and
 * flags the rows where the cases differ. Tabla_Comparacion and Texto_Comparacion turn this into a
 * text table, preceded by a warning when the discount rates differ.
 */
#include "analysis/comparacion.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "model/modelo.h"

namespace cereza {

namespace {

constexpr int kAnios = kDuracionModelo + 1;  // años 0 a 20

// Reads row fila from column C onward, one cell per year. Text, error and empty cells become 0, so
// the series always has kAnios entries.
std::vector<double> Serie(const Libro& libro, int hoja, int fila) {
    std::vector<double> serie;
    for (int y = 0; y < kAnios; ++y) {
        const Valor v = libro.Valor_Celda(hoja, {fila, 3 + y});  // columnas C a W
        serie.push_back(v.tipo == TipoValor::Numero ? v.numero : 0.0);
    }
    return serie;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A negative year means there is none. It becomes an empty Valor, which Agregar_Indicador then
// shows as an empty text.
Valor Anio(int anio) { return anio >= 0 ? Valor::Numero(anio) : Valor{}; }

// Cuáles valores son los mejores de la fila (todos los empatados); ninguno si
// todos son iguales. Un valor que no es número cuenta como `sin_valor`; uno
// vacío (una exposición que no hay) puede ser el mejor, un error nunca.
std::vector<bool> Mejores(const std::vector<Valor>& valores, bool mayor, double sin_valor) {
    std::vector<double> x;
    for (const Valor& v : valores) x.push_back(v.tipo == TipoValor::Numero ? v.numero : sin_valor);
    std::vector<bool> mejores(x.size(), false);
    // When all the values are equal (adjacent_find finds no differing pair) or there are none, no
    // case is marked. For example, {5, 5, 5} gives {false, false, false}.
    if (x.empty() || std::adjacent_find(x.begin(), x.end(), std::not_equal_to<>()) == x.end()) return mejores;
    const double mejor = mayor ? *std::max_element(x.begin(), x.end()) : *std::min_element(x.begin(), x.end());
    for (std::size_t i = 0; i < x.size(); ++i)
        mejores[i] = x[i] == mejor && (valores[i].tipo == TipoValor::Numero || valores[i].tipo == TipoValor::Vacio);
    return mejores;
}

// Ninguno is for rows that are shown but never ranked.
enum class Sentido { Mayor, Menor, Ninguno };
constexpr double kInfinito = std::numeric_limits<double>::infinity();

// `sin_valor`: cómo cuenta, para elegir el mejor, un caso sin valor (un error
// del modelo, un recupero que no llega, una exposición que no hay).
void Agregar_Indicador(Comparacion& c, const char* rotulo, IndicadorComparado::Clase clase, Sentido sentido,
                       const std::function<Valor(const Cifras&)>& leer, std::optional<double> sin_valor = {}) {
    IndicadorComparado fila{QString::fromUtf8(rotulo), clase, {}, {}, {}};
    for (const CasoComparado& caso : c.casos) {
        const Valor v = leer(caso.cifras);
        fila.valores.push_back(v);
        switch (clase) {
            case IndicadorComparado::Clase::Importe:
                fila.textos << (v.tipo == TipoValor::Vacio ? QString() : Q(Texto_Importe(v)));
                break;
            case IndicadorComparado::Clase::Tasa: fila.textos << Q(Texto_Tasa(v)); break;
            case IndicadorComparado::Clase::Anio:
                fila.textos << (v.tipo == TipoValor::Numero ? QStringLiteral("Año %1").arg(v.numero) : QString());
                break;
        }
    }
    const bool mayor = sentido == Sentido::Mayor;
    fila.mejores = sentido == Sentido::Ninguno
                       ? std::vector<bool>(c.casos.size(), false)
                       : Mejores(fila.valores, mayor, sin_valor.value_or(mayor ? -kInfinito : kInfinito));
    c.indicadores.push_back(std::move(fila));
}

// This must run after c.casos and c.tasas_distintas are filled, because the rows are read from the
// cases and the discounted rows depend on that flag.
void Armar_Indicadores(Comparacion& c) {
    using K = IndicadorComparado::Clase;
    // Un VAN a otra tasa no es mejor ni peor: es otra cuenta.
    const Sentido descontado = c.tasas_distintas ? Sentido::Ninguno : Sentido::Mayor;
    Agregar_Indicador(c, "Inversión total", K::Importe, Sentido::Menor, [](const Cifras& x) { return x.inversion; });
    // con is 0 for the figures without financing (x.sin) and 1 for those with it (x.con).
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
        // The lambdas capture parte by reference. This holds because Agregar_Indicador calls them
        // before returning.
        Agregar_Indicador(c, r[0], K::Tasa, Sentido::Mayor, [&](const Cifras& x) { return parte(x).tir; });
        Agregar_Indicador(c, r[1], K::Importe, descontado, [&](const Cifras& x) { return parte(x).van; });
        Agregar_Indicador(c, r[2], K::Anio, Sentido::Menor,
                          [&](const Cifras& x) { return Anio(parte(x).anios.recupero); });
        // The year of maximum exposure is shown, but an earlier or later year is neither better
        // nor worse.
        Agregar_Indicador(c, r[3], K::Anio, Sentido::Ninguno,
                          [&](const Cifras& x) { return Anio(parte(x).anios.maxima_exposicion); });
        // Lo que se llega a deber: cuanto menos negativo, mejor; no deber nada es 0.
        Agregar_Indicador(
            c, r[4], K::Importe, Sentido::Mayor,
            [&](const Cifras& x) {
                const AniosSerie& a = parte(x).anios;
                return a.maxima_exposicion >= 0 ? Valor::Numero(a.monto_exposicion) : Valor{};
            },
            0.0);
        Agregar_Indicador(c, r[5], K::Importe, descontado, [&](const Cifras& x) { return parte(x).renta_anual; });
    }
}

// Indexed by metodo + 1: -1 gives "Sin elegir", 0 the first method and 1 the second.
const char* kMetodos[] = {"Sin elegir", "Pre plantación Round Up", "Pre plantación verdeo"};

void Armar_Datos(Comparacion& c, const std::vector<Caso>& casos) {
    for (const DefCampo& def : Catalogo()) {
        DatoComparado d;
        d.pagina = QString::fromUtf8(kTitulosPaginas[def.pagina]);
        d.titulo = Q(Titulo_Completo(def));
        d.porcentaje = Es_Porcentaje(def.tipo);
        for (const Caso& caso : casos) {
            const QString texto = caso.Texto(def.pagina, def.indice);
            // An empty field is read as "0" so it compares equal to a 0. An unreadable text gets
            // the value 0 but keeps its raw text on screen.
            const std::optional<double> valor = Valor_Para_Modelo(def, texto.isEmpty() ? QStringLiteral("0") : texto);
            d.valores.push_back(valor.value_or(0.0));
            d.textos << (valor ? Texto_Pantalla(def, *valor) : texto);
        }
        // A row is flagged when the texts or the values differ between any two neighbouring cases.
        d.distinto = std::adjacent_find(d.textos.begin(), d.textos.end(), std::not_equal_to<>()) != d.textos.end() ||
                     std::adjacent_find(d.valores.begin(), d.valores.end(), std::not_equal_to<>()) != d.valores.end();
        c.datos.push_back(std::move(d));
    }
    // Las dos elecciones que no son campos, en la página que las muestra.
    DatoComparado maquinaria{QString::fromUtf8(kTitulosPaginas[kPaginaMaquinariaPropia]),
                             QStringLiteral("Utiliza maquinaria propia"), {}, {}, false, false, false};
    DatoComparado metodo{QString::fromUtf8(kTitulosPaginas[kPaginaMetodo]), QStringLiteral("Método de preplantación"),
                         {}, {}, false, false, false};
    for (const Caso& caso : casos) {
        maquinaria.textos << (caso.maquinaria_propia ? QStringLiteral("Sí") : QStringLiteral("No"));
        maquinaria.valores.push_back(caso.maquinaria_propia ? 1 : 0);
        // Clamping keeps the index into kMetodos in the range 0 to 2.
        const int m = std::clamp(caso.metodo, -1, 1);
        metodo.textos << QString::fromUtf8(kMetodos[m + 1]);
        metodo.valores.push_back(m);
    }
    for (DatoComparado* d : {&maquinaria, &metodo}) {
        d->distinto = std::adjacent_find(d->valores.begin(), d->valores.end(), std::not_equal_to<>()) != d->valores.end();
        // Junto a los campos de su página: después del último de ella.
        const auto despues = std::find_if(c.datos.rbegin(), c.datos.rend(),
                                          [&](const DatoComparado& x) { return x.pagina == d->pagina; });
        // base() of the reverse iterator points one past the matching row, so the insert lands
        // right after it. With no row of that page, it lands at the front. When both choices share
        // a page, method ends up after machinery.
        c.datos.insert(despues.base(), std::move(*d));
    }
}

}  // namespace

// Counts the data rows flagged as differing, whether or not a table shows them.
std::size_t Comparacion::Distintos() const {
    return static_cast<std::size_t>(std::count_if(datos.begin(), datos.end(), [](const DatoComparado& d) { return d.distinto; }));
}

Comparacion Comparar_Casos(const std::vector<Caso>& casos) {
    Comparacion c;
    const auto vacio = Crear_Modelo();
    // The index found on the base model holds for every copy made from it below.
    const int flujo = vacio->Buscar_Hoja("cash flow");
    for (const Caso& caso : casos) {
        Libro libro(*vacio);
        Escribir_Caso(libro, caso);
        c.casos.push_back({caso.numero, caso.nombre, Leer_Cifras(libro), Serie(libro, flujo, 14), Serie(libro, flujo, 23)});
    }
    // True when any two neighbouring cases have different rates, so it is false with one case or
    // none.
    c.tasas_distintas = std::adjacent_find(c.casos.begin(), c.casos.end(), [](const auto& a, const auto& b) {
                            return a.cifras.tasa != b.cifras.tasa;
                        }) != c.casos.end();
    Armar_Indicadores(c);
    Armar_Datos(c, casos);
    return c;
}

TablaTexto Tabla_Comparacion(const Comparacion& c, bool todos_los_datos) {
    TablaTexto t;
    t.encabezados.push_back("Indicador");
    for (const CasoComparado& caso : c.casos) t.encabezados.push_back(caso.nombre.toStdString());
    for (const IndicadorComparado& i : c.indicadores) {
        std::vector<std::string> fila{i.rotulo.toStdString()};
        for (const QString& texto : i.textos) fila.push_back(texto.toStdString());
        t.filas.push_back(std::move(fila));
    }
    t.filas.push_back({kTituloDatosComparados});
    t.filas.back().resize(t.encabezados.size());
    for (const DatoComparado& d : c.datos) {
        if (!todos_los_datos && !d.distinto) continue;
        std::vector<std::string> fila{(d.pagina + QStringLiteral(": ") + d.titulo).toStdString()};
        for (const QString& texto : d.textos) fila.push_back(texto.toStdString());
        t.filas.push_back(std::move(fila));
    }
    return t;
}

std::string Aviso_Comparacion(const Comparacion& c) { return c.tasas_distintas ? kAvisoTasasDistintas : ""; }

std::string Texto_Comparacion(const Comparacion& c, bool todos_los_datos) {
    const std::string aviso = Aviso_Comparacion(c);
    // The warning, when there is one, takes its own line above the tab-separated table.
    return (aviso.empty() ? std::string() : aviso + "\n") + Con_Tabuladores(Tabla_Comparacion(c, todos_los_datos));
}

// All or nothing: "3, 7" gives {3, 7}, but "3, x" or "0" gives an empty list. An empty text also
// gives an empty list, because its single empty part does not parse. Repeated numbers are kept.
std::vector<qlonglong> Leer_Lista_Casos(const QString& texto) {
    std::vector<qlonglong> numeros;
    for (const QString& parte : texto.split(QLatin1Char(','))) {
        bool ok = false;
        const qlonglong n = parte.trimmed().toLongLong(&ok);
        if (!ok || n < 1) return {};
        numeros.push_back(n);
    }
    return numeros;
}

}  // namespace cereza
