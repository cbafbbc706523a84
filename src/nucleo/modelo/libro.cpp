/*
 * Stores the cells of every sheet in an open-addressing hash index keyed by sheet and position,
 * holding each value as a packed double. Formulas are read as text while the book is built.
 * Preparar then compiles them all into one stack code and builds, for each cell, the list of
 * formulas that depend on it. It sorts the formulas in dependency order (reporting a cycle if
 * there is one), lays their code out in that order and computes everything. After that, writes
 * through Poner recompute only the formulas they reach, either at once or when the outermost batch
 * ends, with reach lists cached until a formula is replaced.
 */
#include "nucleo/modelo/libro.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <span>

#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/tir.h"
#include "nucleo/modelo/valor_empacado.h"

namespace cereza {
namespace {

using namespace empacado;

// Marks an empty slot in the index; Buscar also returns it for a position that has no cell.
constexpr std::uint32_t kNinguna = std::numeric_limits<std::uint32_t>::max();

// Celdas de un libro en armado, las que nombran sus fórmulas incluidas: el
// modelo usa unas siete mil; el tope ataja un contenido que pediría millones.
constexpr std::size_t kMaxCeldasArmado = 200000;

// Dos números son iguales para las comparaciones cuando coinciden redondeados a
// 15 cifras significativas: así seis sextos de un monto igualan al monto.
bool Iguales_15(double a, double b) {
    // Exact equality, including both zeros, skips the formatting below.
    if (a == b) return true;
    const double m = std::max(std::fabs(a), std::fabs(b));
    // Si distan más que un paso de la cifra 15, no pueden redondear igual.
    if (!(std::fabs(a - b) <= m * 1e-13)) return false;
    // Each number is printed with 15 significant digits and the strings are compared. For example,
    // 0.1+0.2 and 0.3 both print as 3.00000000000000e-01, so they compare equal.
    char x[40], y[40];
    std::snprintf(x, sizeof x, "%.14e", a);
    std::snprintf(y, sizeof y, "%.14e", b);
    return std::strcmp(x, y) == 0;
}

// -1, 0 o 1. Los números van antes que los rótulos, como en una planilla.
template <class Textos>
int Comparar(const Valor& a, const Valor& b, const Textos& textos) {
    // Two labels compare by their stored text, looked up through their text ids. A label sorts
    // after any non-label.
    const bool ta = a.tipo == TipoValor::Texto, tb = b.tipo == TipoValor::Texto;
    if (ta && tb) {
        int c = textos[a.texto].compare(textos[b.texto]);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (ta) return 1;
    if (tb) return -1;
    // Any non-number that is not a label counts as 0, so an empty cell equals 0. Callers in
    // Calcular let errors through before reaching this point.
    const double x = a.tipo == TipoValor::Numero ? a.numero : 0.0;
    const double y = b.tipo == TipoValor::Numero ? b.numero : 0.0;
    if (Iguales_15(x, y)) return 0;
    return x < y ? -1 : 1;
}

// Número de un operando aritmético: vacío es 0, un rótulo es #VALUE!.
inline bool A_Numero(const Valor& v, double& n, Valor& error) {
    // The error is written only when the function returns false; on success `n` holds the number
    // to use.
    switch (v.tipo) {
        case TipoValor::Numero: n = v.numero; return true;
        case TipoValor::Vacio: n = 0.0; return true;
        case TipoValor::Texto: error = Valor::Error(CodigoError::Valor); return false;
        case TipoValor::Error: error = v; return false;
    }
    return false;
}

// Infinity and NaN become #NUM!, so an overflow never reaches a cell as a plain number.
inline Valor Resultado(double n) {
    if (!std::isfinite(n)) return Valor::Error(CodigoError::Num);
    return Valor::Numero(n);
}

// Funciones y no constantes: sin bit_cast no son constexpr, y una constante
// esperaría a inicializarse al arrancar y se leería de la memoria.
inline double Error_Div0() { return Error_Empacado(CodigoError::Div0); }
inline double Error_Num() { return Error_Empacado(CodigoError::Num); }
inline double Error_Valor() { return Error_Empacado(CodigoError::Valor); }

// The packed counterpart of Resultado: a non-finite result becomes the packed #NUM! value.
inline double Resultado_Empacado(double n) { return std::isfinite(n) ? n : Error_Num(); }

// r ← a (+ - * /) b según `cual` 0 … 3. Con dos números, la cuenta misma es
// el resultado si es finita; un NaN marcado de cualquier lado da NaN y, como
// una división por cero o un desborde, devuelve false: va por Operar_Lento.
template <int cual>
[[gnu::always_inline]] inline bool Contar(double a, double b, double& r) {
    if constexpr (cual == 0) r = a + b;
    else if constexpr (cual == 1) r = a - b;
    else if constexpr (cual == 2) r = a * b;
    else r = a / b;
    // Besides markers, this is also false for 0/0 and x/0, which give NaN or infinity, and for any
    // overflow. Operar_Lento decides which of those cases is an error.
    return std::isfinite(r);
}

// Como A_Numero: vacío es 0, un rótulo es #VALUE!, un error pasa.
inline bool A_Numero_Empacado(double& v, double& error) {
    // The top 16 bits identify a packed marker. Any other pattern is an ordinary number and is
    // left unchanged.
    switch (Bits(v) >> 48) {
        case kBitsVacio >> 48: v = 0.0; return true;
        case kMarcaRotulo >> 48: error = Error_Valor(); return false;
        case kMarcaError >> 48: error = v; return false;
        default: return true;
    }
}

// La cuenta que Contar no resolvió: los errores pasan de izquierda a derecha.
[[gnu::noinline]] double Operar_Lento(double x, double y, int cual) {
    double error;
    // `x` is checked first, so a left-hand error wins. For example, #DIV/0! + "abc" gives #DIV/0!,
    // not #VALUE!.
    if (!A_Numero_Empacado(x, error) || !A_Numero_Empacado(y, error)) return error;
    switch (cual) {
        case 0: return Resultado_Empacado(x + y);
        case 1: return Resultado_Empacado(x - y);
        case 2: return Resultado_Empacado(x * y);
        // The zero test comes after the conversion, so an empty divisor counts as 0 and gives
        // #DIV/0!.
        default: return y == 0.0 ? Error_Div0() : Resultado_Empacado(x / y);
    }
}

template <int cual>
[[gnu::always_inline]] inline double Operar(double x, double y) {
    double r;
    // The common case, two finite numbers with a finite result, never leaves the inlined code.
    if (Contar<cual>(x, y, r)) [[likely]] return r;
    return Operar_Lento(x, y, cual);
}

// El valor actual de los flujos a la tasa r: la suma de v(t) / (1 + r)^t.
double Valor_Actual(const std::vector<double>& flujos, double r) {
    // `d` runs through x^0, x^1, …, so the first flow is not discounted. With flows {-100, 110} at
    // r = 0.1: -100 + 110/1.1 = 0.
    const double x = 1.0 / (1.0 + r);
    double f = 0.0, d = 1.0;
    for (double v : flujos) {
        f += v * d;
        d *= x;
    }
    return f;
}

// La tasa buscada por partición entre −99,9999 % y 1000 %, cuando Newton no
// llega: la raíz del primer tramo con cambio de signo, recorriendo desde 10 %
// hacia afuera (la más cercana a donde parte Newton); nullopt si ningún tramo
// cambia.
std::optional<double> Tir_Por_Particion(const std::vector<double>& flujos) {
    // Puntos del recorrido: más juntos cerca de 0, donde caen las tasas de un
    // monte; cada tramo se parte después hasta la precisión del número.
    static const std::vector<double> puntos = [] {
        std::vector<double> p;
        // Bajo −99 %, de a un décimo de decena en 1 + r, hasta 1 + r = 10^−6.
        // Ahí 1 + r sale exacto (r está entre −1 y −0,5) y el descuento
        // 1/(1 + r) de 20 años llega a 10^120, lejos del límite del número; si
        // una serie larga se pasa, el tramo queda afuera por no ser finito.
        // El primero es kTirMinima.
        for (int k = 40; k >= 1; --k) p.push_back(std::pow(10.0, -2.0 - k / 10.0) - 1.0);
        for (int i = -99; i < 100; ++i) p.push_back(i / 100.0);  // −99 % … 99 %, de a 1 %
        for (int i = 10; i <= kTirMaxima * 10; ++i) p.push_back(i / 10.0);  // 100 % … kTirMaxima, de a 10 %
        return p;
    }();
    // Each grid point's present value is computed once. The loop below only compares these values.
    std::vector<double> valores(puntos.size());
    for (std::size_t i = 0; i < puntos.size(); ++i) valores[i] = Valor_Actual(flujos, puntos[i]);
    // Los tramos, ordenados por su distancia a 10 %; un punto donde el valor es
    // justo 0 compite como un tramo más.
    std::optional<std::size_t> elegido;
    bool exacto = false;
    double distancia = 0;
    for (std::size_t i = 0; i < puntos.size(); ++i) {
        const double a = valores[i];
        // A non-finite value at a point removes both segments that touch it; a point is checked
        // again as the start of its own segment.
        if (!std::isfinite(a)) continue;
        if (a == 0.0) {
            const double d = std::fabs(puntos[i] - kTirInicial);
            if (!elegido || d < distancia) {
                elegido = i;
                exacto = true;
                distancia = d;
            }
            continue;
        }
        // The last point has no segment after it, so only its exact-zero case can count.
        if (i + 1 == puntos.size()) break;
        const double b = valores[i + 1];
        // A segment needs a strict change of sign. If the far end is exactly 0, it is handled as
        // its own point in the next pass.
        if (!std::isfinite(b) || b == 0.0 || (a < 0) == (b < 0)) continue;
        // A segment is ranked by whichever of its ends is closer to kTirInicial.
        const double d = std::min(std::fabs(puntos[i] - kTirInicial), std::fabs(puntos[i + 1] - kTirInicial));
        if (!elegido || d < distancia) {
            elegido = i;
            exacto = false;
            distancia = d;
        }
    }
    // An exact zero at a grid point needs no search.
    if (elegido && exacto) return puntos[*elegido];
    if (!elegido) return std::nullopt;
    // Bisection keeps `bajo` on the side whose sign matches `f_bajo`, so the root stays between
    // `bajo` and `alto`.
    double bajo = puntos[*elegido], alto = puntos[*elegido + 1];
    double f_bajo = valores[*elegido];
    // The loop stops after 200 halvings or once the interval is about 1e-15 wide relative to
    // `bajo`.
    for (int iter = 0; iter < 200 && alto - bajo > 1e-15 * (1.0 + std::fabs(bajo)); ++iter) {
        const double medio = 0.5 * (bajo + alto);
        const double f = Valor_Actual(flujos, medio);
        if (f == 0.0) return medio;
        if ((f < 0) == (f_bajo < 0)) {
            bajo = medio;
            f_bajo = f;
        } else {
            alto = medio;
        }
    }
    // The midpoint of the final interval is the rate returned.
    return 0.5 * (bajo + alto);
}

// Tasa r tal que la suma de v(t) / (1 + r)^t es cero, por Newton desde 10 %;
// si Newton no llega (se aleja en un caso que pierde, por ejemplo), por
// partición entre −99,9999 % y 1000 %.
Valor Tir(const std::vector<double>& flujos) {
    // A rate can make the sum zero only if there is at least one positive and one negative flow.
    // Otherwise the result is #NUM! at once.
    bool positivo = false, negativo = false;
    for (double v : flujos) {
        positivo = positivo || v > 0;
        negativo = negativo || v < 0;
    }
    if (!positivo || !negativo) return Valor::Error(CodigoError::Num);
    double r = kTirInicial;
    // At most 100 Newton steps. Any break below falls through to the bisection search.
    for (int iter = 0; iter < 100; ++iter) {
        const double x = 1.0 / (1.0 + r);
        double f = 0.0, df = 0.0, d = 1.0;
        for (std::size_t t = 0; t < flujos.size(); ++t) {
            f += flujos[t] * d;
            // This is the derivative of v·(1+r)^-t, which is -t·v·(1+r)^-(t+1), written as
            // -t·v·d·x.
            df -= static_cast<double>(t) * flujos[t] * d * x;
            d *= x;
        }
        if (!std::isfinite(f) || !std::isfinite(df) || df == 0.0) break;
        const double nueva = r - f / df;
        // A rate at or below -100% makes 1/(1+r) meaningless, so Newton gives up.
        if (!std::isfinite(nueva) || nueva <= -1.0) break;
        // The step is accepted as converged once it is within 1e-12 of r, relative to 1 + |r|.
        if (std::fabs(nueva - r) <= 1e-12 * (1.0 + std::fabs(r))) return Valor::Numero(nueva);
        r = nueva;
    }
    if (const auto tasa = Tir_Por_Particion(flujos)) return Valor::Numero(*tasa);
    return Valor::Error(CodigoError::Num);
}

}  // namespace

// Text id 0 is "General". Celdas_Hoja reads textos_[c.formato], so a cell whose formato is 0 shows
// "General".
Libro::Libro() { textos_.Agregar("General"); }

// Sheets are numbered from 1; the number returned is the new count. Sheets can only be added
// before Preparar.
int Libro::Agregar_Hoja(const std::string& nombre) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: no se pueden agregar hojas.");
    if (nombre.empty()) throw ErrorLibro("Una hoja necesita nombre.");
    if (Numero_Hoja(nombre)) throw ErrorLibro("Hoja repetida: «" + nombre + "».");
    // The limit matches Celda::hoja, which is stored as a uint16_t in Celda_Nueva.
    if (hojas_.size() >= 0xFFFF) throw ErrorLibro("Demasiadas hojas.");
    hojas_.push_back(nombre);
    areas_.push_back({});
    return static_cast<int>(hojas_.size());
}

void Libro::Comprobar_Hoja(int hoja) const {
    if (hoja < 1 || hoja > Cantidad_Hojas())
        throw ErrorLibro("No existe la hoja número " + std::to_string(hoja) + ".");
}

// A linear search by exact, case-sensitive name; the result is the index plus 1.
std::optional<int> Libro::Numero_Hoja(std::string_view nombre) const {
    for (std::size_t i = 0; i < hojas_.size(); ++i)
        if (hojas_[i] == nombre) return static_cast<int>(i + 1);
    return std::nullopt;
}

// An out-of-range number gives an empty name instead of throwing.
std::string Libro::Nombre_Hoja(int numero) const {
    if (numero < 1 || numero > Cantidad_Hojas()) return {};
    return hojas_[static_cast<std::size_t>(numero - 1)];
}

void Libro::Seleccionar_Hoja(int numero) {
    Comprobar_Hoja(numero);
    seleccionada_ = numero;
}

// Linear probing. The result is the slot that holds the key, or the first empty slot after its
// hash. This needs a non-empty table whose size is a power of two (for `mascara`) with at least
// one free slot, which the 70% limit in Indexar keeps. With 1024 slots, `desplazamiento_` is 54,
// so the top 10 bits of the product pick the slot.
std::size_t Libro::Lugar(std::uint64_t clave) const {
    // Fibonacci, con los bits altos del producto: las celdas contiguas quedan repartidas.
    const std::uint32_t* indice = indice_.data();
    const Celda* celdas = celdas_.data();
    const std::size_t mascara = indice_.size() - 1;
    std::size_t i = static_cast<std::size_t>((clave * 0x9E3779B97F4A7C15ull) >> desplazamiento_);
    while (indice[i] != kNinguna) {
        const Celda& c = celdas[indice[i]];
        if (Clave(c.hoja, c.pos) == clave) break;
        i = (i + 1) & mascara;
    }
    return i;
}

// The new cell is already in `celdas_` when this runs, so the test counts it. The first call sees
// an empty table and creates 1024 slots. After that, 1024 slots double once `celdas_` holds 716
// cells.
void Libro::Indexar(std::uint32_t id) {
    std::vector<std::uint32_t>& indice = indice_.Propio();
    if ((celdas_.size() + 1) * 10 > indice.size() * 7) {  // a lo sumo 70 % lleno
        indice.assign(std::max<std::size_t>(1024, indice.size() * 2), kNinguna);
        desplazamiento_ = 64 - std::countr_zero(indice.size());
        // A resize empties the table, so every earlier cell is inserted again before the new one
        // is placed.
        for (std::uint32_t k = 0; k < id; ++k) indice[Lugar(Clave(celdas_[k].hoja, celdas_[k].pos))] = k;
    }
    indice[Lugar(Clave(celdas_[id].hoja, celdas_[id].pos))] = id;
}

// Reservations are capped at the build limit, and formulas at the cell count, so a large hint
// cannot reserve huge buffers.
void Libro::Reservar(std::size_t celdas, std::size_t formulas) {
    celdas = std::min(celdas, kMaxCeldasArmado);
    celdas_.Propio().reserve(celdas);
    clases_.reserve(celdas);
    valores_.reserve(celdas);
    formulas_.reserve(std::min(formulas, celdas));
}

// An empty table returns kNinguna. Otherwise the slot itself is returned, which is kNinguna when
// the key is absent.
std::uint32_t Libro::Buscar(int hoja, Posicion p) const {
    if (indice_.empty()) return kNinguna;
    return indice_[Lugar(Clave(hoja, p))];
}

// The used area only grows: clearing a cell never shrinks it.
void Libro::Ampliar_Area(int hoja, Posicion p) {
    Posicion& a = areas_[static_cast<std::size_t>(hoja - 1)];
    a.fila = std::max(a.fila, p.fila);
    a.columna = std::max(a.columna, p.columna);
}

Posicion Libro::Area_Usada(int hoja) const {
    if (hoja < 1 || hoja > Cantidad_Hojas()) return {};
    return areas_[static_cast<std::size_t>(hoja - 1)];
}

bool Libro::Tiene_Formula(int hoja, Posicion p) const {
    const std::uint32_t id = Buscar(hoja, p);
    return id != kNinguna && clases_[id] == Clase::Formula;
}

// The cell limit applies only while building; after Preparar, writes can still create cells. A new
// cell starts empty and is indexed at once.
std::uint32_t Libro::Celda_Nueva(int hoja, Posicion p) {
    if (!preparado_ && celdas_.size() >= kMaxCeldasArmado)
        throw ErrorLibro("El libro pasa de " + std::to_string(kMaxCeldasArmado) + " celdas.");
    const auto id = static_cast<std::uint32_t>(celdas_.size());
    Celda c;
    c.hoja = static_cast<std::uint16_t>(hoja);
    c.pos = p;
    celdas_.Propio().push_back(c);
    clases_.push_back(Clase::Vacia);
    valores_.push_back(Vacio());
    Indexar(id);
    return id;
}

// Finds the cell or creates an empty one, so a formula can name a cell that holds nothing yet.
std::uint32_t Libro::Id_Celda(int hoja, Posicion p) {
    const std::uint32_t id = Buscar(hoja, p);
    return id != kNinguna ? id : Celda_Nueva(hoja, p);
}

// First a one-entry cache of the last id, then any texts added without the map (such as "General")
// are indexed on demand. A repeated text returns its earlier id, so each distinct text is stored
// once.
std::uint32_t Libro::Texto_Id(std::string_view s) {
    // Un formato se define celda por celda, casi siempre el mismo de la anterior.
    if (ultimo_texto_ < textos_.size() && textos_[ultimo_texto_] == s) return ultimo_texto_;
    for (; textos_indexados_ < textos_.size(); ++textos_indexados_)
        indice_textos_.emplace(std::string(textos_[textos_indexados_]), textos_indexados_);
    auto it = indice_textos_.find(s);
    if (it != indice_textos_.end()) return ultimo_texto_ = it->second;
    const std::uint32_t id = textos_.Agregar(s);
    indice_textos_.emplace(std::string(s), id);
    textos_indexados_ = id + 1;
    ultimo_texto_ = id;
    return id;
}

// Before Preparar, the parsed formulas are still in `leidas_`. Afterwards only the source text and
// shift are kept: an unshifted formula returns its text directly, and a shifted one is parsed
// again once per source in the caller's map.
std::string Libro::Texto_Formula(std::uint32_t formula, std::unordered_map<std::uint32_t, FormulaLeida>& leidas) const {
    if (!preparado_) {
        const Formula& f = formulas_[formula];
        return leidas_[f.leida].Texto_Desplazado(f.filas, f.columnas);
    }
    const Origen& o = origenes_[formula];
    const std::string_view texto = textos_leidas_[o.leida];
    if (o.filas == 0 && o.columnas == 0) return std::string(texto);
    auto it = leidas.find(o.leida);
    if (it == leidas.end()) it = leidas.emplace(o.leida, FormulaLeida(std::string(texto))).first;
    return it->second.Texto_Desplazado(o.filas, o.columnas);
}

// The sheet name, "!", and the position as written by Texto_Posicion.
std::string Libro::Nombre_Celda(std::uint32_t id) const {
    const Celda& c = celdas_[id];
    return hojas_[c.hoja - 1u] + "!" + Texto_Posicion(c.pos);
}

// A cell that exists in the index but is empty does not count as defined.
bool Libro::Definida(int hoja, Posicion p) const {
    std::uint32_t id = Buscar(hoja, p);
    return id != kNinguna && clases_[id] != Clase::Vacia;
}

// The Definir_* methods build the book. After Preparar they throw, and Poner_Entrada or
// Poner_Numero must be used instead.
void Libro::Definir_Numero(int hoja, Posicion p, double numero) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: use Poner_Entrada.");
    Comprobar_Hoja(hoja);
    const std::uint32_t id = Id_Celda(hoja, p);
    Ampliar_Area(hoja, p);
    clases_[id] = Clase::Numero;
    valores_[id] = Empacar_Numero(numero);
}

void Libro::Definir_Rotulo(int hoja, Posicion p, const std::string& texto) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: use Poner_Entrada.");
    Comprobar_Hoja(hoja);
    const std::uint32_t t = Texto_Id(texto);
    const std::uint32_t id = Id_Celda(hoja, p);
    Ampliar_Area(hoja, p);
    clases_[id] = Clase::Rotulo;
    valores_[id] = Empacar(Valor::Texto(t));
}

// A leading "=" is added if it is missing. Read errors are not thrown here; Preparar reports them
// with the cell name.
void Libro::Definir_Formula(int hoja, Posicion p, const std::string& formula) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: use Poner_Entrada.");
    Comprobar_Hoja(hoja);
    // Lo que no se pueda leer se dice al preparar, con el nombre de la celda.
    leidas_.emplace_back(formula.empty() || formula[0] != '=' ? "=" + formula : formula);
    Definir_Formula(hoja, p, static_cast<std::uint32_t>(leidas_.size() - 1), 0, 0);
}

// Reads and checks a formula once, throwing ErrorFormula straight away. It returns an id that
// Definir_Formula can reuse across a fill with different shifts.
std::uint32_t Libro::Leer_Formula(std::string_view formula) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: use Poner_Entrada.");
    FormulaLeida leida(formula.empty() || formula[0] != '=' ? "=" + std::string(formula) : std::string(formula));
    leida.Comprobar();
    leidas_.push_back(std::move(leida));
    return static_cast<std::uint32_t>(leidas_.size() - 1);
}

void Libro::Definir_Formula(int hoja, Posicion p, std::uint32_t leida, int filas, int columnas) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: use Poner_Entrada.");
    Comprobar_Hoja(hoja);
    if (leida >= leidas_.size()) throw ErrorLibro("No hay una fórmula leída número " + std::to_string(leida) + ".");
    // A non-zero shift is checked now, so a reference pushed out of the book fails here and not in
    // Preparar.
    if (filas != 0 || columnas != 0) leidas_[leida].Comprobar(filas, columnas);
    const std::uint32_t id = Id_Celda(hoja, p);
    Ampliar_Area(hoja, p);
    clases_[id] = Clase::Formula;
    // The cell keeps the index of its formula in `formulas_`. Poner_En_Orden later replaces it
    // with the formula's place in the calculation order.
    celdas_.Propio()[id].formula = static_cast<std::uint32_t>(formulas_.size());
    Formula f;
    f.celda = id;
    f.leida = leida;
    f.filas = filas;
    f.columnas = columnas;
    formulas_.push_back(f);
}

// The format is kept as a text id on the cell. A cell with only a format still widens the used
// area.
void Libro::Definir_Formato(int hoja, Posicion p, std::string_view codigo) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado.");
    Comprobar_Hoja(hoja);
    const std::uint32_t t = Texto_Id(codigo);
    const std::uint32_t id = Id_Celda(hoja, p);
    celdas_.Propio()[id].formato = t;
    Ampliar_Area(hoja, p);
}

void Libro::Preparar() {
    if (preparado_) return;
    if (hojas_.empty()) throw ErrorLibro("El libro no tiene hojas.");
    // Compilar: los precedentes de cada fórmula, sin repetir, van todos
    // seguidos en `precedentes` (los de la fórmula i desde prec_desde[i]).
    std::vector<std::uint32_t> precedentes, prec_desde, rangos;
    std::vector<Instr> codigo;
    {
        // Cada pieza de una fórmula da a lo sumo una operación, y la fórmula
        // una más que guarda: todo el código entra sin volver a copiarlo.
        std::size_t piezas = 0;
        for (const Formula& f : formulas_) piezas += leidas_[f.leida].Piezas().size();
        codigo.reserve(piezas);
    }
    precedentes.reserve(formulas_.size() * 4);
    prec_desde.reserve(formulas_.size() + 1);
    // Starts at 1 so the stack buffer has room even when there are no formulas.
    int pila = 1;
    for (std::size_t i = 0; i < formulas_.size(); ++i) {
        Formula& f = formulas_[i];
        const std::size_t desde = precedentes.size();
        prec_desde.push_back(static_cast<std::uint32_t>(desde));
        try {
            f.codigo = Compilar_Formula(leidas_[f.leida], f.filas, f.columnas, celdas_[f.celda].hoja, *this, codigo,
                                        rangos, precedentes);
        } catch (const std::runtime_error& e) {  // ErrorFormula, o ErrorLibro de una celda nueva
            // The trailing period is dropped so the wrapped message ends with exactly one, e.g.
            // "Fórmula no válida en Hoja!A1: <detail>.".
            std::string que = e.what();
            if (!que.empty() && que.back() == '.') que.pop_back();
            throw ErrorLibro("Fórmula no válida en " + Nombre_Celda(f.celda) + ": " + que + ".");
        }
        // Sin saltos, la última operación guarda; con saltos, alguno llega al
        // final y hace falta una operación más.
        const auto fin_formula = codigo.end();
        // Only this formula's instructions are scanned: the last `largo` entries just appended.
        const auto con_saltos = std::any_of(fin_formula - f.codigo.largo, fin_formula, [](const Instr& in) {
            return in.op == Op::SiPrueba || in.op == Op::Salto;
        });
        if (con_saltos) {
            Instr guardar;
            guardar.op = Op::Guardar;
            codigo.push_back(guardar);
            // The extra Guardar is part of the formula, so its length must count it or the jumps
            // and `inicios_` would miss it.
            ++f.codigo.largo;
        } else {
            codigo.back().guardar = true;
        }
        pila = std::max(pila, f.codigo.pila_maxima);
        const auto inicio = precedentes.begin() + static_cast<std::ptrdiff_t>(desde);
        // Duplicates are removed only within this formula's slice. Each formula then lists a
        // precedent cell once, which keeps the counts in the ordering below balanced.
        std::sort(inicio, precedentes.end());
        precedentes.erase(std::unique(inicio, precedentes.end()), precedentes.end());
    }
    prec_desde.push_back(static_cast<std::uint32_t>(precedentes.size()));
    // Returns the slice of precedents that belongs to formula i.
    auto precedentes_de = [&](std::size_t i) {
        return std::span<const std::uint32_t>(precedentes.data() + prec_desde[i], prec_desde[i + 1] - prec_desde[i]);
    };
    // The buffer is one slot larger than the deepest stack any formula reports.
    pila_.assign(static_cast<std::size_t>(pila) + 1, Vacio());
    // Dependientes por celda, cada lista en orden de fórmula.
    {
        // A counting sort: `desde[c]` to `desde[c+1]` will delimit the dependents of cell c. The
        // loop counts per cell, the prefix sums turn counts into starts, and `lleno` is the write
        // cursor for each cell.
        std::vector<std::uint32_t> desde(celdas_.size() + 1, 0), dependientes(precedentes.size());
        for (std::uint32_t p : precedentes) ++desde[p + 1];
        for (std::size_t c = 0; c < celdas_.size(); ++c) desde[c + 1] += desde[c];
        std::vector<std::uint32_t> lleno(desde.begin(), desde.end() - 1);
        for (std::size_t i = 0; i < formulas_.size(); ++i)
            for (std::uint32_t p : precedentes_de(i)) dependientes[lleno[p]++] = static_cast<std::uint32_t>(i);
        desde_.Tomar(std::move(desde));
        dependientes_.Tomar(std::move(dependientes));
    }
    rangos_.Tomar(std::move(rangos));
    // Cached reach lists belong to the old numbering, so both caches are emptied.
    alcanzadas_.clear();
    alcanzadas_lote_.clear();

    // Orden de dependencias (Kahn); lo que queda sin ordenar está en un ciclo.
    std::vector<std::uint32_t> pendientes(formulas_.size(), 0);
    // Each formula counts the precedents that are formulas. Because precedents were deduplicated,
    // one decrement per dependent entry brings the count exactly to zero.
    for (std::size_t i = 0; i < formulas_.size(); ++i)
        for (std::uint32_t p : precedentes_de(i))
            if (clases_[p] == Clase::Formula) ++pendientes[i];
    std::vector<std::uint32_t> cola;
    cola.reserve(formulas_.size());
    for (std::size_t i = 0; i < formulas_.size(); ++i)
        if (pendientes[i] == 0) cola.push_back(static_cast<std::uint32_t>(i));
    // The queue is a vector that grows while it is read, so it ends up holding the topological
    // order.
    for (std::size_t k = 0; k < cola.size(); ++k) {
        const std::uint32_t f = cola[k];
        for (std::uint32_t g : Dependientes(formulas_[f].celda))
            if (--pendientes[g] == 0) cola.push_back(g);
    }
    // Every unsorted formula still has an unsorted formula among its precedents, so the backward
    // walk always finds a next step. It must eventually revisit a formula, and `visto` gives that
    // formula's position in `camino`, where the cycle starts.
    if (cola.size() < formulas_.size()) {
        // Recorrer hacia atrás por precedentes sin ordenar hasta cerrar el ciclo.
        std::uint32_t f = 0;
        while (pendientes[f] == 0) ++f;
        std::vector<std::uint32_t> camino;
        std::vector<int> visto(formulas_.size(), -1);
        while (visto[f] < 0) {
            visto[f] = static_cast<int>(camino.size());
            camino.push_back(f);
            for (std::uint32_t p : precedentes_de(f)) {
                if (clases_[p] == Clase::Formula && pendientes[celdas_[p].formula] > 0) {
                    f = celdas_[p].formula;
                    break;
                }
            }
        }
        std::string ciclo;
        for (std::size_t k = static_cast<std::size_t>(visto[f]); k < camino.size(); ++k)
            ciclo = Nombre_Celda(formulas_[camino[k]].celda) + (ciclo.empty() ? "" : " → ") + ciclo;
        ciclo += " → " + Nombre_Celda(formulas_[f].celda);
        throw ErrorLibro("Referencia circular entre las celdas " + ciclo + ".");
    }
    // After reordering, only the source texts are kept, indexed as Origen::leida; the parsed
    // formulas are released. Marking the book prepared before Recalcular_Todo makes that call
    // compute every formula.
    Poner_En_Orden(cola, codigo);
    for (const FormulaLeida& leida : leidas_) textos_leidas_.Agregar(leida.Texto());
    leidas_ = {};
    formulas_ = {};
    preparado_ = true;
    Recalcular_Todo();
}

// `nuevo` maps a formula's old number to its place in `orden`.
void Libro::Poner_En_Orden(const std::vector<std::uint32_t>& orden, std::vector<Instr>& codigo) {
    // Las fórmulas y su código pasan al orden de cálculo: un recálculo recorre
    // la memoria de corrido, y el número de una fórmula es su lugar en el orden.
    std::vector<std::uint32_t> nuevo(formulas_.size());
    for (std::size_t k = 0; k < orden.size(); ++k) nuevo[orden[k]] = static_cast<std::uint32_t>(k);
    std::vector<Instr> ordenado;
    ordenado.reserve(codigo.size());
    std::vector<Origen> origenes;
    std::vector<std::uint32_t> destinos, inicios;
    origenes.reserve(orden.size());
    destinos.reserve(orden.size());
    inicios.reserve(orden.size() + 1);
    for (std::uint32_t f : orden) {
        const Formula& g = formulas_[f];
        const auto inicio = static_cast<std::uint32_t>(ordenado.size());
        // Jump targets are absolute positions, so adding the wrapped difference moves them. For
        // example, code moved from 40 to 10 turns a jump to 45 into a jump to 15.
        const std::uint32_t corrimiento = inicio - g.codigo.inicio;  // módulo 2^32, como los saltos
        for (std::uint32_t pc = g.codigo.inicio; pc < g.codigo.inicio + g.codigo.largo; ++pc) {
            Instr in = codigo[pc];
            if (in.op == Op::SiPrueba) {
                in.a += corrimiento;
                in.d.b += corrimiento;
            } else if (in.op == Op::Salto) {
                in.a += corrimiento;
            }
            ordenado.push_back(in);
        }
        origenes.push_back({g.leida, g.filas, g.columnas});
        destinos.push_back(g.celda);
        inicios.push_back(inicio);
    }
    // A final entry marks the end, so the code of formula f always runs from inicios_[f] to
    // inicios_[f+1].
    inicios.push_back(static_cast<std::uint32_t>(ordenado.size()));
    codigo_.Tomar(std::move(ordenado));
    origenes_.Tomar(std::move(origenes));
    destinos_.Tomar(std::move(destinos));
    inicios_.Tomar(std::move(inicios));
    std::vector<Celda>& celdas = celdas_.Propio();
    for (std::size_t id = 0; id < celdas.size(); ++id)
        if (clases_[id] == Clase::Formula) celdas[id].formula = nuevo[celdas[id].formula];
    // After renumbering, a cell's dependent list may no longer be sorted; Dependientes_Ordenados
    // sorts what it collects.
    for (std::uint32_t& d : dependientes_.Propio()) d = nuevo[d];
}

// Lists each empty cell named directly by a current formula, once each, sorted by name.
std::vector<std::string> Libro::Vacias_Nombradas() const {
    // Solo las referencias sueltas: en una suma de rango es normal que haya huecos.
    std::vector<bool> vista(celdas_.size(), false);
    std::vector<std::string> nombres;
    for (std::uint32_t f = 0; f + 1 < inicios_.size(); ++f) {
        if (!Vigente(f)) continue;
        for (std::uint32_t pc = inicios_[f]; pc < inicios_[f + 1]; ++pc) {
            const Instr& in = codigo_[pc];
            std::uint32_t sueltas[2];
            int n = 0;
            switch (in.op) {
                case Op::CeldaSumaCelda:
                case Op::CeldaRestaCelda:
                case Op::CeldaMultCelda:
                // The two-cell forms give a second cell in `d.b`, then fall through to record `a`.
                case Op::CeldaDivCelda: sueltas[n++] = in.d.b; [[fallthrough]];
                case Op::Celda:
                case Op::SumaCelda:
                case Op::RestaCelda:
                case Op::MultCelda:
                case Op::DivCelda: sueltas[n++] = in.a; break;
                default: break;
            }
            for (int k = 0; k < n; ++k) {
                if (clases_[sueltas[k]] == Clase::Vacia && !vista[sueltas[k]]) {
                    vista[sueltas[k]] = true;
                    nombres.push_back(Nombre_Celda(sueltas[k]));
                }
            }
        }
    }
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

// Without a replaced formula, the whole code runs in one pass. Otherwise only the current formulas
// are listed and run.
void Libro::Recalcular_Todo() {
    if (!preparado_) {
        Preparar();  // calcula todo
        return;
    }
    if (invalidadas_ == 0) {
        Calcular<true>(nullptr, 0);
        ultimas_recalculadas_ = Cantidad_Formulas();
        return;
    }
    vigentes_.clear();
    for (std::uint32_t f = 0; f < Cantidad_Formulas(); ++f)
        if (Vigente(f)) vigentes_.push_back(f);
    Calcular<false>(vigentes_.data(), vigentes_.size());
    ultimas_recalculadas_ = vigentes_.size();
}

// Marks are compared with a generation number, so a new search needs no clearing until the counter
// wraps to 0.
std::uint32_t Libro::Marca_Nueva() {
    if (++marca_ == 0) {  // la vuelta del contador: borrar marcas viejas
        std::fill(marcas_.begin(), marcas_.end(), 0);
        marca_ = 1;
    }
    return marca_;
}

// A depth-first search with an explicit stack. It appends every current formula reachable from the
// given cells, following each formula on to its own cell. The list comes out in discovery order,
// not calculation order.
void Libro::Alcanzar(const std::uint32_t* celdas, std::size_t cantidad, std::vector<std::uint32_t>& lista) {
    // The mark array is created when first needed.
    if (marcas_.size() != Cantidad_Formulas()) {
        marcas_.assign(Cantidad_Formulas(), 0);
        marca_ = 0;
    }
    const std::uint32_t marca = Marca_Nueva();
    // Cada fórmula se marca al encontrarla: entra una sola vez en `lista` y en
    // `pendientes`, aunque la nombren muchas celdas alcanzadas.
    std::vector<std::uint32_t>& pendientes = pendientes_;
    pendientes.clear();
    auto Encontrar = [&](std::uint32_t celda) {
        for (std::uint32_t g : Dependientes(celda)) {
            if (marcas_[g] == marca || !Vigente(g)) continue;
            marcas_[g] = marca;
            lista.push_back(g);
            pendientes.push_back(g);
        }
    };
    for (std::size_t k = 0; k < cantidad; ++k) Encontrar(celdas[k]);
    while (!pendientes.empty()) {
        const std::uint32_t f = pendientes.back();
        pendientes.pop_back();
        Encontrar(destinos_[f]);
    }
}

// The cached list stays valid until generacion_ changes, which Poner does whenever it replaces a
// formula.
const std::vector<std::uint32_t>& Libro::Dependientes_Ordenados(std::uint32_t celda) {
    Alcanzadas& memoria = alcanzadas_[celda];
    if (memoria.generacion == generacion_) return memoria.formulas;
    std::vector<std::uint32_t>& lista = memoria.formulas;
    lista.clear();
    Alcanzar(&celda, 1, lista);
    // Sorting puts the list in calculation order, so each formula runs after its precedents.
    std::sort(lista.begin(), lista.end());  // el número de una fórmula es su lugar en el orden
    memoria.generacion = generacion_;
    return lista;
}

// Batches nest; only the outermost Terminar_Lote recomputes.
void Libro::Empezar_Lote() {
    if (!preparado_) Preparar();
    ++lote_;
}

void Libro::Terminar_Lote() {
    if (lote_ == 0 || --lote_ > 0) return;
    if (cambiadas_.empty()) return;
    // Lo alcanzado depende solo del conjunto de celdas escritas.
    std::sort(cambiadas_.begin(), cambiadas_.end());
    cambiadas_.erase(std::unique(cambiadas_.begin(), cambiadas_.end()), cambiadas_.end());
    for (const AlcanzadasLote& memoria : alcanzadas_lote_) {
        if (memoria.generacion != generacion_ || memoria.celdas != cambiadas_) continue;
        cambiadas_.clear();
        Calcular<false>(memoria.formulas.data(), memoria.formulas.size());
        ultimas_recalculadas_ = memoria.formulas.size();
        return;
    }
    // Marcar la unión y recorrer el orden total: sin ordenar listas, y cada
    // fórmula una sola vez aunque la alcancen muchas entradas.
    std::vector<std::uint32_t>& alcanzadas = lista_lote_;
    alcanzadas.clear();
    Alcanzar(cambiadas_.data(), cambiadas_.size(), alcanzadas);
    // If few formulas were reached (fewer than one in 8), the list is sorted. Otherwise the marks
    // left by Alcanzar are scanned in formula order. For example, with 10000 formulas and 900
    // reached, 7200 < 10000, so the list is sorted.
    if (alcanzadas.size() * 8 < Cantidad_Formulas()) {
        std::sort(alcanzadas.begin(), alcanzadas.end());
    } else {
        alcanzadas.clear();
        for (std::uint32_t f = 0; f < Cantidad_Formulas(); ++f)
            if (marcas_[f] == marca_) alcanzadas.push_back(f);
    }
    // A ring of 8 remembered batches: the first 8 are appended, then the oldest is overwritten in
    // turn.
    constexpr std::size_t kMemoriasLote = 8;
    if (alcanzadas_lote_.size() < kMemoriasLote) {
        alcanzadas_lote_.emplace_back();
        proxima_lote_ = alcanzadas_lote_.size() - 1;
    }
    AlcanzadasLote& memoria = alcanzadas_lote_[proxima_lote_];
    proxima_lote_ = (proxima_lote_ + 1) % kMemoriasLote;
    memoria.generacion = generacion_;
    // The swap moves the written cells into the entry. The clear below empties what the swap left
    // behind in `cambiadas_`.
    memoria.celdas.swap(cambiadas_);
    memoria.formulas.assign(alcanzadas.begin(), alcanzadas.end());
    cambiadas_.clear();
    Calcular<false>(memoria.formulas.data(), memoria.formulas.size());
    ultimas_recalculadas_ = memoria.formulas.size();
}

// Writes on the selected sheet. Text that reads as a number becomes a number, other non-empty text
// a label, and empty text clears the cell. Any of these replaces a formula in the cell.
void Libro::Poner_Entrada(int fila, int columna, std::string_view texto) {
    if (!preparado_) Preparar();
    Comprobar_Hoja(seleccionada_);
    if (fila < 1 || columna < 1 || fila > kMaxFilas || columna > kMaxColumnas)
        throw ErrorLibro("Celda fuera del libro: fila " + std::to_string(fila) + ", columna " +
                         std::to_string(columna) + ".");
    while (!texto.empty() && (texto.back() == '\r' || texto.back() == '\n')) texto.remove_suffix(1);

    double nuevo = Vacio();
    Clase clase = Clase::Vacia;
    if (auto n = Leer_Numero(texto)) {
        nuevo = Empacar_Numero(*n);
        clase = Clase::Numero;
    } else if (!texto.empty()) {
        nuevo = Empacar(Valor::Texto(Texto_Id(texto)));
        clase = Clase::Rotulo;
    }

    Poner(seleccionada_, {fila, columna}, nuevo, clase);
}

void Libro::Poner_Numero(int hoja, Posicion p, double numero) {
    if (!preparado_) Preparar();
    Comprobar_Hoja(hoja);
    if (p.fila < 1 || p.columna < 1 || p.fila > kMaxFilas || p.columna > kMaxColumnas)
        throw ErrorLibro("Celda fuera del libro: " + Texto_Posicion(p) + ".");
    Poner(hoja, p, Empacar_Numero(numero), Clase::Numero);
}

// Finds or creates the cell, stores the new value, and recomputes what depends on it unless a
// batch is open.
void Libro::Poner(int hoja, Posicion p, double nuevo, Clase clase) {
    const std::uint32_t id = Id_Celda(hoja, p);
    if (clases_[id] == Clase::Formula) {
        // La fórmula deja de existir: nadie la recalcula más y lo ya ordenado
        // que pasaba por ella deja de valer.
        if (reemplazadas_.empty()) reemplazadas_.assign(Cantidad_Formulas(), 0);
        reemplazadas_[celdas_[id].formula] = 1;
        ++invalidadas_;
        ++generacion_;
    }
    clases_[id] = clase;
    valores_[id] = nuevo;
    if (clase != Clase::Vacia) Ampliar_Area(hoja, p);

    if (lote_ > 0) {  // se recalcula al terminar el lote
        cambiadas_.push_back(id);
        ultimas_recalculadas_ = 0;
        return;
    }
    // Outside a batch, only the formulas reachable from this cell are recomputed, in order.
    const auto& lista = Dependientes_Ordenados(id);
    Calcular<false>(lista.data(), lista.size());
    ultimas_recalculadas_ = lista.size();
}

// Reads from the selected sheet. A position outside the book gives an empty text instead of
// throwing.
std::string Libro::Texto_Celda(int fila, int columna) const {
    if (fila < 1 || columna < 1 || fila > kMaxFilas || columna > kMaxColumnas) return {};
    return Texto_Valor(Valor_Celda(seleccionada_, {fila, columna}));
}

// A position with no cell gives a default Valor without creating the cell.
Valor Libro::Valor_Celda(int hoja, Posicion p) const {
    const std::uint32_t id = Buscar(hoja, p);
    return id == kNinguna ? Valor{} : Expandir(valores_[id]);
}

std::string Libro::Texto_Valor(const Valor& v) const {
    switch (v.tipo) {
        case TipoValor::Vacio: return {};
        case TipoValor::Numero: return Numero_A_Texto(v.numero);
        case TipoValor::Texto: return std::string(textos_[v.texto]);
        case TipoValor::Error: return std::string(Texto_Error(v.error));
    }
    return {};
}

// Scans every cell and keeps those of this sheet that have content or a non-default format. The
// map parses each shifted source formula only once, and the result is sorted by row, then column.
std::vector<VistaCelda> Libro::Celdas_Hoja(int hoja) const {
    std::vector<VistaCelda> vista;
    std::unordered_map<std::uint32_t, FormulaLeida> leidas;
    for (std::size_t id = 0; id < celdas_.size(); ++id) {
        const Celda& c = celdas_[id];
        const Clase clase = clases_[id];
        if (c.hoja != hoja || (clase == Clase::Vacia && c.formato == 0)) continue;
        VistaCelda v;
        v.pos = c.pos;
        v.valor = Expandir(valores_[id]);
        v.texto = Texto_Valor(v.valor);
        v.formato = std::string(textos_[c.formato]);
        switch (clase) {
            case Clase::Formula:
                v.contenido = Texto_Formula(c.formula, leidas);
                v.es_formula = true;
                break;
            case Clase::Numero:
            case Clase::Rotulo: v.contenido = v.texto; break;
            case Clase::Vacia: break;
        }
        vista.push_back(std::move(v));
    }
    std::sort(vista.begin(), vista.end(), [](const VistaCelda& a, const VistaCelda& b) {
        return a.pos.fila != b.pos.fila ? a.pos.fila < b.pos.fila : a.pos.columna < b.pos.columna;
    });
    return vista;
}

// With `todas`, the whole code runs once from position 0, with `destino` stepping through the
// formula cells. Otherwise each listed formula runs, and consecutive numbers share one stretch.
// For example, {3,4,5,9} runs inicios[3]..inicios[6], then inicios[9]..inicios[10].
template <bool todas>
void Libro::Calcular(const std::uint32_t* lista, std::size_t cantidad) {
    const Instr* const codigo = codigo_.data();
    const std::uint32_t* const inicios = inicios_.data();
    const std::uint32_t* const rangos = rangos_.data();
    double* const valores = valores_.data();
    // El valor de arriba de la pila vive en `t` (en un registro); `pila` guarda
    // los de abajo. La última operación de cada fórmula guarda (ver
    // Instr::guardar) y deja `t` y la pila como estaban: el código corre de un
    // tirón de una fórmula a la otra.
    double* const pila = pila_.data();
    const std::uint32_t* destino = destinos_.data();  // la celda de la fórmula en curso
    // Each formula pushes the current `t` on its first load and pops it when it saves, so `sp` and
    // `t` are the same at every formula boundary.
    int sp = 0;
    double t = Vacio();
    std::size_t k = 0;
    std::uint32_t pc = 0;
    std::uint32_t fin = todas ? static_cast<std::uint32_t>(codigo_.size()) : 0;

    while (true) {
        if constexpr (!todas) {
            if (k == cantidad) break;
            // Fórmulas seguidas en el orden tienen el código seguido: un solo tramo.
            std::uint32_t f = lista[k++];
            pc = inicios[f];
            // `destino` advances once per save, which is correct only because a stretch holds
            // formulas with consecutive numbers.
            destino = destinos_.data() + f;
            while (k < cantidad && lista[k] == f + 1) f = lista[k++];
            fin = inicios[f + 1];
        }
        while (pc < fin) {
            const Instr& in = codigo[pc++];
            switch (in.op) {
                case Op::Numero:
                    pila[sp++] = t;
                    t = in.d.numero;
                    break;
                case Op::Celda:
                    pila[sp++] = t;
                    t = valores[in.a];
                    break;
                // The left operand comes from the stack and the right one is `t`.
                case Op::Suma: t = Operar<0>(pila[--sp], t); break;
                case Op::Resta: t = Operar<1>(pila[--sp], t); break;
                case Op::Mult: t = Operar<2>(pila[--sp], t); break;
                case Op::Div: t = Operar<3>(pila[--sp], t); break;
                case Op::SumaCelda: t = Operar<0>(t, valores[in.a]); break;
                case Op::RestaCelda: t = Operar<1>(t, valores[in.a]); break;
                case Op::MultCelda: t = Operar<2>(t, valores[in.a]); break;
                case Op::DivCelda: t = Operar<3>(t, valores[in.a]); break;
                case Op::SumaNumero: t = Operar<0>(t, in.d.numero); break;
                case Op::RestaNumero: t = Operar<1>(t, in.d.numero); break;
                case Op::MultNumero: t = Operar<2>(t, in.d.numero); break;
                case Op::DivNumero: t = Operar<3>(t, in.d.numero); break;
                // These load both operands themselves, so the old `t` is pushed first, just as a
                // load would push it.
                case Op::CeldaSumaCelda:
                    pila[sp++] = t;
                    t = Operar<0>(valores[in.a], valores[in.d.b]);
                    break;
                case Op::CeldaRestaCelda:
                    pila[sp++] = t;
                    t = Operar<1>(valores[in.a], valores[in.d.b]);
                    break;
                case Op::CeldaMultCelda:
                    pila[sp++] = t;
                    t = Operar<2>(valores[in.a], valores[in.d.b]);
                    break;
                case Op::CeldaDivCelda:
                    pila[sp++] = t;
                    t = Operar<3>(valores[in.a], valores[in.d.b]);
                    break;
                case Op::Neg:
                // An empty value counts as 0, a label gives #VALUE!, and an error passes through.
                case Op::Porcentaje: {
                    double x = t, error;
                    if (!A_Numero_Empacado(x, error)) {
                        t = error;
                        break;
                    }
                    t = Empacar_Numero(in.op == Op::Neg ? -x : x / 100.0);
                    break;
                }
                case Op::Igual:
                case Op::Menor:
                case Op::Mayor:
                case Op::MenorIgual:
                case Op::MayorIgual:
                case Op::Distinto: {
                    // A left-hand error wins over a right-hand one. A comparison between
                    // non-errors leaves 1 for true and 0 for false.
                    const double a = pila[--sp];
                    if (Es_Error(a)) {
                        t = a;
                        break;
                    }
                    if (Es_Error(t)) break;
                    const int c = Comparar(Expandir(a), Expandir(t), textos_);
                    bool r = false;
                    switch (in.op) {
                        case Op::Igual: r = c == 0; break;
                        case Op::Menor: r = c < 0; break;
                        case Op::Mayor: r = c > 0; break;
                        case Op::MenorIgual: r = c <= 0; break;
                        case Op::MayorIgual: r = c >= 0; break;
                        default: r = c != 0; break;
                    }
                    t = r ? 1.0 : 0.0;
                    break;
                }
                case Op::SumaRango:
                case Op::PromedioRango: {
                    // Suman los números; vacíos y rótulos no cuentan; el primer error gana.
                    double suma = 0.0, r = 0.0;
                    std::uint32_t cuenta = 0;
                    bool error = false;
                    for (std::uint32_t j = 0; j < in.d.b; ++j) {
                        const double v = valores[rangos[in.a + j]];
                        if (!Es_Marca(v)) {
                            suma += v;
                            ++cuenta;
                        } else if (Es_Error(v)) {
                            r = v;
                            error = true;
                            break;
                        }
                    }
                    if (!error) {
                        if (in.op == Op::SumaRango) r = Resultado_Empacado(suma);
                        else r = cuenta == 0 ? Error_Div0() : Resultado_Empacado(suma / cuenta);
                    }
                    pila[sp++] = t;
                    t = r;
                    break;
                }
                case Op::SumaN: {
                    // Los n argumentos: los n − 1 de la pila y `t`.
                    pila[sp++] = t;
                    const int n = static_cast<int>(in.a);
                    // With n = 3, the arguments are the three top slots. Lowering `sp` by 3
                    // removes them and `t` takes the sum, so the value below them is kept.
                    const double* args = pila + sp - n;
                    double suma = 0.0, r = 0.0;
                    bool error = false;
                    for (int j = 0; j < n; ++j) {
                        // Arguments that are empty or labels are skipped, and the first error
                        // becomes the result.
                        if (!Es_Marca(args[j])) suma += args[j];
                        else if (Es_Error(args[j])) {
                            r = args[j];
                            error = true;
                            break;
                        }
                    }
                    sp -= n;
                    t = error ? r : Resultado_Empacado(suma);
                    break;
                }
                case Op::TirRango: {
                    // `flujos_` is a buffer reused between calls. Empty cells and labels are left
                    // out, and any error in the range gives #NUM!.
                    flujos_.clear();
                    bool error = false;
                    for (std::uint32_t j = 0; j < in.d.b; ++j) {
                        const double v = valores[rangos[in.a + j]];
                        if (!Es_Marca(v)) flujos_.push_back(v);
                        else if (Es_Error(v)) error = true;
                    }
                    pila[sp++] = t;
                    t = error ? Error_Num() : Empacar(Tir(flujos_));
                    break;
                }
                case Op::Redondear: {
                    const Valor a = Expandir(pila[--sp]);
                    double x, d;
                    Valor error;
                    if (!A_Numero(a, x, error) || !A_Numero(Expandir(t), d, error)) {
                        t = Empacar(error);
                        break;
                    }
                    // Decimals are truncated toward zero, so ROUND(x, 1.9) uses 1 decimal. More
                    // than 300 in either direction gives #VALUE!.
                    const double digitos = std::trunc(d);
                    t = std::fabs(digitos) > 300 ? Error_Valor()
                                                  : Resultado_Empacado(Redondear(x, static_cast<int>(digitos)));
                    break;
                }
                case Op::VanN: {
                    pila[sp++] = t;
                    // `args[0]` is the rate and the flows follow it. Discounting starts at period
                    // 1, so NPV(10%, 110) = 100. A non-numeric argument gives its conversion
                    // error.
                    const int n = static_cast<int>(in.a);
                    const double* args = pila + sp - n;
                    sp -= n;
                    double tasa;
                    Valor r;
                    if (!A_Numero(Expandir(args[0]), tasa, r)) {
                        t = Empacar(r);
                        break;
                    }
                    double suma = 0.0, factor = 1.0;
                    bool error = false;
                    for (int j = 1; j < n; ++j) {
                        double v;
                        if (!A_Numero(Expandir(args[j]), v, r)) {
                            error = true;
                            break;
                        }
                        factor /= (1.0 + tasa);
                        suma += v * factor;
                    }
                    if (!error) r = tasa == -1.0 ? Valor::Error(CodigoError::Div0) : Resultado(suma);
                    t = Empacar(r);
                    break;
                }
                case Op::SiPrueba: {
                    // Saca la condición; en su lugar quedará el valor de la rama.
                    const double c = t;
                    t = pila[--sp];
                    const std::uint64_t marca = Bits(c) >> 48;
                    if (marca == kMarcaError >> 48 || marca == kMarcaRotulo >> 48) {
                        pila[sp++] = t;
                        t = marca == kMarcaError >> 48 ? c : Error_Valor();
                        pc = in.d.b;
                    } else if (!(marca != kBitsVacio >> 48 && c != 0.0)) {
                        pc = in.a;
                    }
                    break;
                }
                case Op::Salto: pc = in.a; break;
                case Op::Guardar: break;
            }
            if (in.guardar || in.op == Op::Guardar) {
                // Una fórmula que solo nombra una celda vacía vale 0, como en una planilla.
                valores[*destino++] = Bits(t) == kBitsVacio ? 0.0 : t;
                t = pila[--sp];
            }
        }
        // In the `todas` case the single stretch covered all the code, so one pass is enough.
        if constexpr (todas) break;
    }
}

}  // namespace cereza
