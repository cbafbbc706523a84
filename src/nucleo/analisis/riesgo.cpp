/*
 * Runs a Monte Carlo risk simulation on copies of the model workbook. Each run draws triangular
 * percentage changes for the fruit prices, the wages and each year's productive capacity, plus
 * optional frost losses, writes them in one batch, and reads NPV, IRR and payback year from the
 * cash flow sheet. Simular spreads the runs over threads that each own a workbook copy and take
 * batches from a shared counter, while Simular_Tramo runs one slice on the calling thread. Each
 * run's random series depends only on the seed and the run number, so results do not depend on how
 * runs are split. Resumir turns the result vectors into statistics and a histogram, and
 * Leer_Config_Riesgo and Texto_Riesgo read and write the options as key=value text.
 */
#include "nucleo/analisis/riesgo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/citar.h"
#include "nucleo/modelo/lineas.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/referencia.h"

namespace cereza {

namespace {

// Names used in validation messages; the index matches o.precios and kPreciosFruta.
constexpr const char* kNombresPrecios[] = {"Precio mercado interno", "Precio exportación", "Precio industria"};
// Same order as kJornales and o.jornales.
constexpr const char* kNombresJornales[] = {"Jornal no calificado", "Jornal calificado"};
constexpr ClaveCampo kJornales[] = {{0, 10}, {0, 11}};
constexpr int kAniosCapacidad = 20;  // la capacidad productiva de los años 1 a 20: campos (5, 1) … (5, 20)

// SplitMix64: mezcla la semilla con el número de la simulación.
std::uint64_t Mezclar(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// xoshiro256**: la serie de una simulación.
class Azar {
public:
    // The run number is mixed before combining with the seed, so runs 0 and 1 get unrelated
    // streams; four successive outputs from that start fill the whole state.
    Azar(std::uint64_t semilla, std::uint64_t simulacion) {
        std::uint64_t x = semilla ^ Mezclar(simulacion);
        for (auto& s : s_) s = Mezclar(x);
    }
    // En [0, 1).
    double Uniforme() { return static_cast<double>(Siguiente() >> 11) * 0x1.0p-53; }
    // Inverse of the triangular distribution: f is the share of the range left of the mode.
    // Example a = −10, c = 0, b = 20: f = 1/3; u = 0.25 gives −10 + √75 ≈ −1.34, and u = 1/3 lands
    // exactly on the mode. A range with max ≤ min returns the minimum without drawing, so it uses
    // no random number.
    double Triangular(const cereza::Triangular& t) {
        const double a = t.minimo, b = t.maximo, c = t.moda;
        if (b <= a) return a;
        const double u = Uniforme();
        const double f = (c - a) / (b - a);
        return u < f ? a + std::sqrt(u * (b - a) * (c - a)) : b - std::sqrt((1 - u) * (b - a) * (b - c));
    }

private:
    // Only called with k = 7 and k = 45; k = 0 would shift by 64, which is undefined.
    static std::uint64_t Rotar(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    // The output is taken from s_[1] before the state is stepped.
    std::uint64_t Siguiente() {
        const std::uint64_t r = Rotar(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotar(s_[3], 45);
        return r;
    }
    std::uint64_t s_[4];
};

// Precondition: the field is in the catalog and its cell text reads as a position; neither result
// is checked here.
Posicion Celda(ClaveCampo campo) { return *Leer_Posicion(Buscar_Campo(campo)->celda); }

// Errors, text and empty cells count as 0.
double Numero(const Valor& v) { return v.tipo == TipoValor::Numero ? v.numero : 0.0; }

// Las celdas que se sortean y sus valores en el caso.
struct Entradas {
    int hoja = 0, flujo = 0;
    std::array<Posicion, 3> precios;
    std::array<Posicion, 2> jornales;
    std::array<Posicion, kAniosCapacidad> capacidad;
    std::array<double, 3> precio_caso{};
    std::array<double, 2> jornal_caso{};
    std::array<double, kAniosCapacidad> capacidad_caso{};

    // Buscar_Hoja gives 0 for a missing sheet, which is what this check relies on.
    explicit Entradas(const Libro& libro) : hoja(libro.Buscar_Hoja("Entrada")), flujo(libro.Buscar_Hoja("cash flow")) {
        if (hoja == 0 || flujo == 0) throw ErrorLibro("El libro no es el del modelo: faltan sus hojas.");
        for (std::size_t k = 0; k < 3; ++k) {
            precios[k] = Celda(kPreciosFruta[k]);
            precio_caso[k] = Numero(libro.Valor_Celda(hoja, precios[k]));
        }
        for (std::size_t k = 0; k < 2; ++k) {
            jornales[k] = Celda(kJornales[k]);
            jornal_caso[k] = Numero(libro.Valor_Celda(hoja, jornales[k]));
        }
        for (int y = 0; y < kAniosCapacidad; ++y) {
            // Year y + 1 lives at field (5, y + 1), so index 0 holds year 1.
            capacidad[static_cast<std::size_t>(y)] = Celda({5, y + 1});
            capacidad_caso[static_cast<std::size_t>(y)] = Numero(libro.Valor_Celda(hoja, capacidad[static_cast<std::size_t>(y)]));
        }
    }
};

// La simulación número `i`: sortea, escribe en un lote y deja lo que dio en el
// lugar `lugar` de `s`.
void Simular_Una(Libro& libro, const Entradas& e, const OpcionesRiesgo& o, std::size_t i, Simulaciones& s,
                 std::size_t lugar) {
    // Seeded only by the seed and the run number, so run i gives the same draws on any thread or
    // slice.
    Azar azar(o.semilla, i);
    {
        // The draw order (prices, wages, then per year yield and frost) fixes which random number
        // goes where; reordering changes every result for the same seed. The results are read only
        // after this block closes the batch.
        Lote lote(libro);
        for (std::size_t k = 0; k < 3; ++k)
            if (o.precios[k].activa)
                libro.Poner_Numero(e.hoja, e.precios[k], e.precio_caso[k] * (1 + azar.Triangular(o.precios[k].t) / 100));
        for (std::size_t k = 0; k < 2; ++k)
            if (o.jornales[k].activa)
                libro.Poner_Numero(e.hoja, e.jornales[k],
                                   e.jornal_caso[k] * (1 + azar.Triangular(o.jornales[k].t) / 100));
        const bool rinde = o.rendimiento.activa;
        // Per simulation, one yield draw is shared by all years; per year, each year draws its own
        // inside the loop and this stays unused.
        const double de_la_corrida = rinde && !o.rendimiento.por_anio ? 1 + azar.Triangular(o.rendimiento.t) / 100 : 1;
        for (std::size_t y = 0; y < e.capacidad.size(); ++y) {
            double factor = rinde ? (o.rendimiento.por_anio ? 1 + azar.Triangular(o.rendimiento.t) / 100 : de_la_corrida)
                                  : 1;
            // The frost test draws a uniform number every year, whether or not a frost comes, and
            // compares it with the probability in percent.
            if (o.helada.activa && azar.Uniforme() * 100 < o.helada.probabilidad) {
                double perdida = azar.Triangular(o.helada.perdida) / 100;
                // Example: a 40 % loss with factor 0.5 becomes 20 %, so capacity is multiplied by
                // 0.8; the max keeps the factor from going negative.
                if (o.helada.con_antiheladas) perdida *= o.helada.factor_antiheladas;
                factor *= std::max(0.0, 1 - perdida);
            }
            // When neither yield nor frost is active, capacity is never written and keeps its case
            // value in every run.
            if (rinde || o.helada.activa) libro.Poner_Numero(e.hoja, e.capacidad[y], e.capacidad_caso[y] * factor);
        }
    }
    const Valor van = libro.Valor_Celda(e.flujo, {18, 3});  // C18
    const Valor tir = libro.Valor_Celda(e.flujo, {17, 3});  // C17
    // Non-numeric NPV or IRR become NaN, which Medir and the histogram leave out.
    s.van[lugar] = van.tipo == TipoValor::Numero ? van.numero : std::numeric_limits<double>::quiet_NaN();
    s.tir[lugar] = tir.tipo == TipoValor::Numero ? tir.numero : std::numeric_limits<double>::quiet_NaN();
    // Payback is the first year from 0 whose row 14 value on the cash flow sheet is positive;
    // non-numbers count as 0 and never qualify, and −1 means it never happens.
    int recupero = -1;
    for (int y = 0; y < kDuracionModelo && recupero < 0; ++y)  // años 0 a 19, columnas C a V
        if (Numero(libro.Valor_Celda(e.flujo, {14, 3 + y})) > 0) recupero = y;
    s.recupero[lugar] = recupero;
}

std::string Texto_Por_Ciento(double x) { return Texto_Corto(x) + " %"; }

// Returns the first problem found, checking finiteness first (so NaN is caught), then min ≤ mode ≤
// max, then the allowed bounds; empty if all pass.
std::string Validar_Triangular(const char* nombre, const Triangular& t, double minimo_posible, double maximo_posible) {
    const std::string n(nombre);
    if (!std::isfinite(t.minimo) || !std::isfinite(t.moda) || !std::isfinite(t.maximo))
        return n + ": los tres valores tienen que ser números.";
    if (t.minimo > t.moda)
        return n + ": el mínimo (" + Texto_Por_Ciento(t.minimo) + ") no puede ser mayor que el más probable (" +
               Texto_Por_Ciento(t.moda) + ").";
    if (t.moda > t.maximo)
        return n + ": el más probable (" + Texto_Por_Ciento(t.moda) + ") no puede ser mayor que el máximo (" +
               Texto_Por_Ciento(t.maximo) + ").";
    if (t.minimo < minimo_posible)
        return n + ": el mínimo no puede ser menor que " + Texto_Por_Ciento(minimo_posible) + ".";
    if (t.maximo > maximo_posible)
        return n + ": el máximo no puede ser mayor que " + Texto_Por_Ciento(maximo_posible) + ".";
    return {};
}

}  // namespace

// A floor of −100 % keeps a scaled value at zero or above, since case × (1 − 1) = 0; the ceiling
// is only a large number. Checks run in a fixed order and the first message wins.
std::string Validar_Riesgo(const OpcionesRiesgo& o) {
    constexpr double kSinTope = 1e6;
    for (std::size_t k = 0; k < 3; ++k)
        if (auto a = Validar_Triangular(kNombresPrecios[k], o.precios[k].t, -100, kSinTope); !a.empty()) return a;
    if (auto a = Validar_Triangular("Rendimiento máximo por planta", o.rendimiento.t, -100, kSinTope); !a.empty())
        return a;
    for (std::size_t k = 0; k < 2; ++k)
        if (auto a = Validar_Triangular(kNombresJornales[k], o.jornales[k].t, -100, kSinTope); !a.empty()) return a;
    // Written negated so that a NaN probability also fails.
    if (!(o.helada.probabilidad >= 0 && o.helada.probabilidad <= 100))
        return "Helada: la probabilidad tiene que estar entre 0 y 100 %.";
    if (auto a = Validar_Triangular("Pérdida por helada", o.helada.perdida, 0, 100); !a.empty()) return a;
    if (!(o.helada.factor_antiheladas >= 0 && o.helada.factor_antiheladas <= 1))
        return "Helada: con equipo antiheladas la pérdida se multiplica por un factor entre 0 y 1.";
    if (o.simulaciones < kMinimoSimulaciones || o.simulaciones > kMaximoSimulaciones)
        return "La cantidad de simulaciones tiene que estar entre 100 y 1.000.000.";
    return {};
}

// A positive number in cell E13 of Inversiones counts as having the equipment; any other value
// does not.
bool Tiene_Antiheladas(const Libro& modelo) {
    // Inversiones!E13: el equipo antiheladas, que el flujo invierte en el año 4.
    const Valor v = modelo.Valor_Celda(modelo.Buscar_Hoja("Inversiones"), {13, 5});
    return v.tipo == TipoValor::Numero && v.numero > 0;
}

// Only the frost equipment flag is taken from the model; every other option is left as it was.
void Poner_Partida_Del_Caso(OpcionesRiesgo& opciones, const Libro& modelo) {
    opciones.helada.con_antiheladas = Tiene_Antiheladas(modelo);
}

OpcionesRiesgo Opciones_Riesgo_Caso(const Libro& modelo) {
    OpcionesRiesgo opciones;
    Poner_Partida_Del_Caso(opciones, modelo);
    return opciones;
}

// Throws invalid_argument before any work if the options do not validate.
Simulaciones Simular(const Libro& modelo, const OpcionesRiesgo& o, int hilos, std::atomic<int>* hechas,
                     const std::atomic<bool>* cancelar) {
    if (const std::string aviso = Validar_Riesgo(o); !aviso.empty()) throw std::invalid_argument(aviso);
    const Entradas entradas(modelo);
    const auto n = static_cast<std::size_t>(o.simulaciones);
    Simulaciones s;
    s.van.assign(n, 0);
    s.tir.assign(n, 0);
    s.recupero.assign(n, -1);
    // hardware_concurrency may return 0, hence the max with 1; the count is then capped at the
    // number of runs so no thread starts with nothing to take.
    if (hilos <= 0) hilos = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    hilos = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(hilos), n));
    // Cada hilo toma tandas de simulaciones en orden; cada una escribe solo su lugar.
    std::atomic<std::size_t> siguiente{0};
    // Each fetch_add claims 64 consecutive runs. Example n = 150: batches start at 0, 64 and 128,
    // the last covering 128 to 149; a later claim starts at 192 ≥ n and ends that thread.
    constexpr std::size_t kTanda = 64;
    auto trabajar = [&] {
        // Each thread owns its workbook copy; the shared vectors in s are written at distinct
        // indices, so no lock is needed.
        Libro libro(modelo);
        for (;;) {
            const std::size_t desde = siguiente.fetch_add(kTanda);
            if (desde >= n) return;
            for (std::size_t i = desde; i < std::min(n, desde + kTanda); ++i) {
                // Checked before each run; after a cancel, runs not done keep their initial values
                // (NPV 0, IRR 0, payback −1) in the returned result.
                if (cancelar && cancelar->load(std::memory_order_relaxed)) return;
                Simular_Una(libro, entradas, o, i, s, i);
                // Counts finished runs for progress only; relaxed order is enough since it orders
                // no other data.
                if (hechas) hechas->fetch_add(1, std::memory_order_relaxed);
            }
        }
    };
    std::vector<std::thread> otros;
    // Donde no se puede abrir otro hilo (WebAssembly sin hilos, un límite del
    // sistema) lo que falta lo hacen los que ya corren, este al menos.
    try {
        // If creating a thread throws, the loop stops there; the threads already started and this
        // one still take every batch from the shared counter.
        for (int h = 1; h < hilos; ++h) otros.emplace_back(trabajar);
    } catch (const std::system_error&) {
    }
    // The calling thread is one of the workers, which is why the loop above starts at 1.
    trabajar();
    // All threads capture s and the counter by reference, so they must be joined before returning.
    for (std::thread& t : otros) t.join();
    return s;
}

// Runs [desde, hasta) using their global numbers as seeds but stores them from index 0, so the
// slice equals those same lanes of a full Simular with the same options; desde == hasta gives
// empty vectors.
Simulaciones Simular_Tramo(const Libro& modelo, const OpcionesRiesgo& o, int desde, int hasta) {
    if (const std::string aviso = Validar_Riesgo(o); !aviso.empty()) throw std::invalid_argument(aviso);
    if (desde < 0 || desde > hasta || hasta > o.simulaciones)
        throw std::invalid_argument("El tramo de simulaciones tiene que estar entre 0 y " +
                                    std::to_string(o.simulaciones) + ".");
    const Entradas entradas(modelo);
    const auto n = static_cast<std::size_t>(hasta - desde);
    Simulaciones s;
    s.van.assign(n, 0);
    s.tir.assign(n, 0);
    s.recupero.assign(n, -1);
    Libro libro(modelo);
    for (std::size_t k = 0; k < n; ++k) Simular_Una(libro, entradas, o, static_cast<std::size_t>(desde) + k, s, k);
    return s;
}

namespace {

// Linear interpolation between ranks of sorted data. Example: 10 values, p = 0.5 gives place 4.5,
// halfway between elements 4 and 5; 21 values, p = 0.05 gives place 1, exactly element 1. Empty
// input gives NaN.
double Percentil(const std::vector<double>& ordenados, double p) {
    if (ordenados.empty()) return std::numeric_limits<double>::quiet_NaN();
    const double lugar = p * static_cast<double>(ordenados.size() - 1);
    const auto abajo = static_cast<std::size_t>(std::floor(lugar));
    const std::size_t arriba = std::min(abajo + 1, ordenados.size() - 1);
    return ordenados[abajo] + (lugar - static_cast<double>(abajo)) * (ordenados[arriba] - ordenados[abajo]);
}

// Taken by value so that dropping non-finite values and sorting leave the caller's vector
// untouched; cantidad counts only the finite ones.
Medidas Medir(std::vector<double> valores) {
    std::erase_if(valores, [](double v) { return !std::isfinite(v); });
    Medidas m;
    m.cantidad = valores.size();
    if (valores.empty()) {
        m.media = m.desvio = m.p5 = m.p50 = m.p95 = std::numeric_limits<double>::quiet_NaN();
        return m;
    }
    // Sumar las diferencias con el primero: más exacto, y con valores iguales
    // la media es ese valor y el desvío 0, sin restos de redondeo.
    const double primero = valores.front();
    double suma = 0;
    for (double v : valores) suma += v - primero;
    m.media = primero + suma / static_cast<double>(valores.size());
    double cuadrados = 0;
    for (double v : valores) cuadrados += (v - m.media) * (v - m.media);
    // Sample standard deviation (divides by n − 1); a single value gives 0.
    m.desvio = valores.size() > 1 ? std::sqrt(cuadrados / static_cast<double>(valores.size() - 1)) : 0;
    std::sort(valores.begin(), valores.end());
    m.p5 = Percentil(valores, 0.05);
    m.p50 = Percentil(valores, 0.50);
    m.p95 = Percentil(valores, 0.95);
    return m;
}

}  // namespace

// Precondition: barras is positive, since it divides the range and sizes the counts.
ResumenRiesgo Resumir(const Simulaciones& s, double van_caso, int barras) {
    ResumenRiesgo r;
    r.simulaciones = s.van.size();
    r.van_caso = van_caso;
    if (s.van.empty()) return r;
    const double n = static_cast<double>(s.van.size());
    r.van = Medir(s.van);
    // Entre las que tienen VAN: una sin VAN no es ni pérdida ni ganancia.
    if (r.van.cantidad > 0)
        r.probabilidad_perdida =
            static_cast<double>(std::count_if(s.van.begin(), s.van.end(), [](double v) { return v < 0; })) /
            static_cast<double>(r.van.cantidad);
    // tir_sin_valor counts the runs whose IRR is NaN or infinite.
    r.tir = Medir(s.tir);
    r.tir_sin_valor = s.tir.size() - r.tir.cantidad;
    // Cumulative share of all runs, those without NPV included, that pay back by year y, so
    // entries never decrease.
    r.recupero_hasta.assign(kDuracionModelo, 0);
    for (int y = 0; y < kDuracionModelo; ++y)
        r.recupero_hasta[static_cast<std::size_t>(y)] =
            static_cast<double>(std::count_if(s.recupero.begin(), s.recupero.end(),
                                              [y](int a) { return a >= 0 && a <= y; })) /
            n;
    // Histograma del VAN entre el menor y el mayor.
    double menor = std::numeric_limits<double>::infinity(), mayor = -menor;
    for (double v : s.van)
        if (std::isfinite(v)) menor = std::min(menor, v), mayor = std::max(mayor, v);
    // No finite NPV at all: the summary is returned without limits or counts.
    if (!std::isfinite(menor)) return r;
    // All NPVs equal: widened to a range of 1 so the bar width is not zero.
    if (mayor == menor) menor -= 0.5, mayor += 0.5;
    // Example: lowest 0, highest 100, 4 bars gives width 25 and limits 0, 25, 50, 75, 100; a value
    // of exactly 100 computes bar 4 and is clamped into bar 3.
    const double ancho = (mayor - menor) / barras;
    for (int b = 0; b <= barras; ++b) r.limites.push_back(menor + ancho * b);
    r.cantidades.assign(static_cast<std::size_t>(barras), 0);
    for (double v : s.van) {
        if (!std::isfinite(v)) continue;
        const auto b = std::min<std::size_t>(static_cast<std::size_t>((v - menor) / ancho), static_cast<std::size_t>(barras - 1));
        ++r.cantidades[b];
    }
    return r;
}

// --- El archivo de opciones ---

namespace {

// Splits on ';' and trims blanks and tabs from each part, keeping empty parts: "a; ;b" gives "a",
// "", "b", and an empty string gives one empty part.
std::vector<std::string> Partes(std::string_view valor) {
    std::vector<std::string> partes;
    std::size_t desde = 0;
    for (;;) {
        const std::size_t hasta = valor.find(';', desde);
        std::string parte(valor.substr(desde, hasta == std::string_view::npos ? std::string_view::npos : hasta - desde));
        const auto a = parte.find_first_not_of(" \t"), b = parte.find_last_not_of(" \t");
        partes.push_back(a == std::string::npos ? std::string() : parte.substr(a, b - a + 1));
        if (hasta == std::string_view::npos) return partes;
        desde = hasta + 1;
    }
}

// Numbers use the program's notation, with a decimal comma as the message says.
double Leer(const std::string& texto) {
    const auto n = Leer_Numero(texto);
    if (!n) throw std::invalid_argument(Citar(texto) + " no es un número (se escribe con coma decimal: 0,2).");
    return *n;
}

// Exact, case-sensitive: only "sí", "si" and "no".
bool Leer_Si(const std::string& texto) {
    if (texto == "sí" || texto == "si") return true;
    if (texto == "no") return false;
    throw std::invalid_argument("se espera «sí» o «no», no " + Citar(texto) + ".");
}

// Precondition: p has at least desde + 3 entries; callers ensure it with Exigir first.
Triangular Leer_Triangular(const std::vector<std::string>& p, std::size_t desde) {
    return {Leer(p[desde]), Leer(p[desde + 1]), Leer(p[desde + 2])};
}

// The count must match exactly; extra parts are an error too.
void Exigir(const std::vector<std::string>& p, std::size_t cuantas, const char* forma) {
    if (p.size() != cuantas) throw std::invalid_argument(std::string("se esperan ") + std::to_string(cuantas) + " valores separados por «;»: " + forma + ".");
}

constexpr const char* kFormaIncierta = "sí o no; mínimo; más probable; máximo (en % sobre el caso)";

std::string Numero_Texto(double x) { return Numero_A_Texto(x); }

// Writes the same four parts in the order Incierta_De reads them, so a written file reads back.
std::string Texto_Incierta(const Incierta& i) {
    return std::string(i.activa ? "sí" : "no") + ";" + Numero_Texto(i.t.minimo) + ";" + Numero_Texto(i.t.moda) + ";" +
           Numero_Texto(i.t.maximo);
}

}  // namespace

// Works on a copy and assigns only at the end, so any error leaves o unchanged. Keys not given
// keep their previous values, and a repeated key keeps the last one; ranges are left to
// Validar_Riesgo.
void Leer_Config_Riesgo(std::string_view texto, OpcionesRiesgo& o) {
    OpcionesRiesgo nuevas = o;
    int numero = 0;
    std::size_t desde = 0;
    // The ≤ also processes a last line without a newline; after it desde becomes size + 1 and the
    // loop ends.
    while (desde <= texto.size()) {
        const std::size_t fin = texto.find('\n', desde);
        std::string linea(texto.substr(desde, fin == std::string_view::npos ? std::string_view::npos : fin - desde));
        desde = fin == std::string_view::npos ? texto.size() + 1 : fin + 1;
        // Counts every line, skipped ones included, so error messages give the line number in the
        // text.
        ++numero;
        const auto util = Inicio_Linea_Util(linea, numero);
        if (!util) continue;
        const std::size_t inicio = *util;
        try {
            const auto igual = linea.find('=');
            if (igual == std::string::npos) throw std::invalid_argument("se espera clave=valor.");
            // The key is the text from the useful start up to the first '=', with trailing blanks
            // removed below.
            std::string clave = linea.substr(inicio, igual - inicio);
            while (!clave.empty() && (clave.back() == ' ' || clave.back() == '\t')) clave.pop_back();
            const std::vector<std::string> p = Partes(std::string_view(linea).substr(igual + 1));
            auto Incierta_De = [&](Incierta& i) {
                Exigir(p, 4, kFormaIncierta);
                i.activa = Leer_Si(p[0]);
                i.t = Leer_Triangular(p, 1);
            };
            if (clave == "simulaciones") {
                Exigir(p, 1, "un número");
                const double n = Leer(p[0]);
                // Must be a whole number from 0 to 1e9 so the cast to int fits; the 100 to
                // 1,000,000 range is checked later by Validar_Riesgo.
                if (n != std::floor(n) || n < 0 || n > 1e9) throw std::invalid_argument("se espera un número entero.");
                nuevas.simulaciones = static_cast<int>(n);
            } else if (clave == "semilla") {
                Exigir(p, 1, "un número entero");
                // Called only so that a non-number gets the number message; Leer_Entero then
                // enforces a whole number up to kMaximaSemilla.
                Leer(p[0]);  // si no es un número, dice por qué
                const auto n = Leer_Entero(p[0], kMaximaSemilla);
                if (!n) throw std::invalid_argument("la semilla es un número entero de 0 a 9.007.199.254.740.992, no " +
                                                    Citar(p[0]) + ".");
                nuevas.semilla = *n;
            } else if (clave == "precio_mercado_interno") {
                Incierta_De(nuevas.precios[0]);
            } else if (clave == "precio_exportacion") {
                Incierta_De(nuevas.precios[1]);
            } else if (clave == "precio_industria") {
                Incierta_De(nuevas.precios[2]);
            } else if (clave == "jornal_no_calificado") {
                Incierta_De(nuevas.jornales[0]);
            } else if (clave == "jornal_calificado") {
                Incierta_De(nuevas.jornales[1]);
            } else if (clave == "rendimiento") {
                Exigir(p, 5, "sí o no; mínimo; más probable; máximo; por año o por simulación");
                nuevas.rendimiento.activa = Leer_Si(p[0]);
                nuevas.rendimiento.t = Leer_Triangular(p, 1);
                if (p[4] != "por año" && p[4] != "por simulación")
                    throw std::invalid_argument("el sorteo es «por año» o «por simulación».");
                nuevas.rendimiento.por_anio = p[4] == "por año";
            } else if (clave == "helada") {
                Exigir(p, 7, "sí o no; probabilidad; pérdida mínima; más probable; máxima; con equipo o sin equipo; factor");
                nuevas.helada.activa = Leer_Si(p[0]);
                nuevas.helada.probabilidad = Leer(p[1]);
                nuevas.helada.perdida = Leer_Triangular(p, 2);
                if (p[5] != "con equipo" && p[5] != "sin equipo")
                    throw std::invalid_argument("se espera «con equipo» o «sin equipo».");
                nuevas.helada.con_antiheladas = p[5] == "con equipo";
                nuevas.helada.factor_antiheladas = Leer(p[6]);
            } else {
                throw std::invalid_argument("clave desconocida " + Citar(clave) + ".");
            }
        } catch (const std::invalid_argument& e) {
            // Every parse error is rethrown with its line number prefixed.
            throw std::invalid_argument("línea " + std::to_string(numero) + ": " + e.what());
        }
    }
    o = nuevas;
}

// Writes every key that Leer_Config_Riesgo accepts, each in the part order it reads.
std::string Texto_Riesgo(const OpcionesRiesgo& o) {
    std::string t;
    t += "# Simulación de riesgo de Cereza. Números con coma decimal; valores separados por «;».\n";
    t += "# Los precios, el rendimiento y los jornales: sí o no; mínimo; más probable; máximo,\n";
    t += "# en % de cambio sobre el valor del caso (0 es el valor del caso).\n";
    t += "simulaciones=" + std::to_string(o.simulaciones) + "\n";
    t += "semilla=" + std::to_string(o.semilla) + "\n";
    t += "precio_mercado_interno=" + Texto_Incierta(o.precios[0]) + "\n";
    t += "precio_exportacion=" + Texto_Incierta(o.precios[1]) + "\n";
    t += "precio_industria=" + Texto_Incierta(o.precios[2]) + "\n";
    t += "# El rendimiento se sortea por año (sobre la capacidad productiva de cada año) o uno por simulación.\n";
    t += "rendimiento=" + Texto_Incierta(o.rendimiento) + ";" + (o.rendimiento.por_anio ? "por año" : "por simulación") +
         "\n";
    t += "# Helada: sí o no; probabilidad de un año con helada (%); pérdida de la cosecha del año (%): mínima;\n";
    t += "# más probable; máxima; con equipo o sin equipo; con equipo, la pérdida por este factor.\n";
    t += "helada=" + std::string(o.helada.activa ? "sí" : "no") + ";" + Numero_Texto(o.helada.probabilidad) + ";" +
         Numero_Texto(o.helada.perdida.minimo) + ";" + Numero_Texto(o.helada.perdida.moda) + ";" +
         Numero_Texto(o.helada.perdida.maximo) + ";" + (o.helada.con_antiheladas ? "con equipo" : "sin equipo") + ";" +
         Numero_Texto(o.helada.factor_antiheladas) + "\n";
    t += "jornal_no_calificado=" + Texto_Incierta(o.jornales[0]) + "\n";
    t += "jornal_calificado=" + Texto_Incierta(o.jornales[1]) + "\n";
    return t;
}

}  // namespace cereza
