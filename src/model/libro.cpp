/*
 * Holds a workbook: sheets, cells with their values, and formulas compiled into one shared stack
 * code, which it evaluates and re-evaluates. While building, Agregar_Hoja and the Definir calls
 * record content. Preparar compiles every formula, builds per-cell dependent lists in `desde_` and
 * `dependientes_`, orders formulas by dependency and rejects cycles, renumbers formulas so that an
 * index is a place in evaluation order, and recalculates everything. After that, Poner_Entrada
 * changes cells and re-evaluates only the formulas reachable from them, either at once or when the
 * outermost batch ends. Cells are found through an open-addressing hash of sheet and position.
 */
#include "model/libro.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>

#include "model/numeros.h"

namespace cereza {
namespace {

// Marks an empty slot in `indice_`. Buscar returns it for "not found".
constexpr std::uint32_t kNinguna = std::numeric_limits<std::uint32_t>::max();

// Celdas de un libro en armado, las que nombran sus fórmulas incluidas: el
// modelo usa unas siete mil; el tope ataja un contenido que pediría millones.
constexpr std::size_t kMaxCeldasArmado = 200000;

// Dos números son iguales para las comparaciones cuando coinciden redondeados a
// 15 cifras significativas: así seis sextos de un monto igualan al monto.
bool Iguales_15(double a, double b) {
    if (a == b) return true;
    const double m = std::max(std::fabs(a), std::fabs(b));
    // Si distan más que un paso de la cifra 15, no pueden redondear igual.
    if (!(std::fabs(a - b) <= m * 1e-13)) return false;
    char x[40], y[40];
    std::snprintf(x, sizeof x, "%.14e", a);
    std::snprintf(y, sizeof y, "%.14e", b);
    return std::strcmp(x, y) == 0;
}

// -1, 0 o 1. Los números van antes que los rótulos, como en una planilla.
int Comparar(const Valor& a, const Valor& b, const std::vector<std::string>& textos) {
    // Texts compare by std::string::compare, so byte order and case matter. Any text sorts above
    // any number, and an empty value counts as 0. The caller filters out errors first.
    const bool ta = a.tipo == TipoValor::Texto, tb = b.tipo == TipoValor::Texto;
    if (ta && tb) {
        int c = textos[a.texto].compare(textos[b.texto]);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (ta) return 1;
    if (tb) return -1;
    const double x = a.tipo == TipoValor::Numero ? a.numero : 0.0;
    const double y = b.tipo == TipoValor::Numero ? b.numero : 0.0;
    if (Iguales_15(x, y)) return 0;
    return x < y ? -1 : 1;
}

// Número de un operando aritmético: vacío es 0, un rótulo es #VALUE!.
inline bool A_Numero(const Valor& v, double& n, Valor& error) {
    switch (v.tipo) {
        case TipoValor::Numero: n = v.numero; return true;
        case TipoValor::Vacio: n = 0.0; return true;
        case TipoValor::Texto: error = Valor::Error(CodigoError::Valor); return false;
        case TipoValor::Error: error = v; return false;
    }
    return false;
}

// Infinite or NaN results become #NUM!.
inline Valor Resultado(double n) {
    if (!std::isfinite(n)) return Valor::Error(CodigoError::Num);
    return Valor::Numero(n);
}

// a ← a (+ - * /) b, según `cual` 0 … 3. Los errores pasan de izquierda a derecha.
[[gnu::always_inline]] inline void Aritmetica(Valor& a, const Valor& b, int cual) {
    double x, y;
    if (a.tipo == TipoValor::Numero && b.tipo == TipoValor::Numero) {
        x = a.numero;
        y = b.numero;
    } else {
        Valor error;
        if (!A_Numero(a, x, error) || !A_Numero(b, y, error)) {
            a = error;
            return;
        }
    }
    switch (cual) {
        case 0: a = Resultado(x + y); break;
        case 1: a = Resultado(x - y); break;
        case 2: a = Resultado(x * y); break;
        default: a = y == 0.0 ? Valor::Error(CodigoError::Div0) : Resultado(x / y); break;
    }
}

// Tasa r tal que la suma de v(t) / (1 + r)^t es cero, por Newton desde 10 %.
Valor Tir(const std::vector<double>& flujos) {
    bool positivo = false, negativo = false;
    for (double v : flujos) {
        positivo = positivo || v > 0;
        negativo = negativo || v < 0;
    }
    if (!positivo || !negativo) return Valor::Error(CodigoError::Num);
    double r = 0.1;
    for (int iter = 0; iter < 100; ++iter) {
        const double x = 1.0 / (1.0 + r);
        double f = 0.0, df = 0.0, d = 1.0;
        for (std::size_t t = 0; t < flujos.size(); ++t) {
            f += flujos[t] * d;
            // The derivative of v·x^t with respect to r is −t·v·x^(t+1), where d·x equals x^(t+1).
            df -= static_cast<double>(t) * flujos[t] * d * x;
            d *= x;
        }
        if (!std::isfinite(f) || !std::isfinite(df) || df == 0.0) break;
        const double nueva = r - f / df;
        if (!std::isfinite(nueva) || nueva <= -1.0) break;
        if (std::fabs(nueva - r) <= 1e-12 * (1.0 + std::fabs(r))) return Valor::Numero(nueva);
        r = nueva;
    }
    return Valor::Error(CodigoError::Num);
}

}  // namespace

// Text id 0 is "General". A cell whose format is 0 has no format of its own, which is why
// Celdas_Hoja skips empty cells with format 0.
Libro::Libro() {
    textos_.push_back("General");
    indice_textos_.emplace("General", 0);
}

// Returns the new 1-based sheet number. The cap keeps the number within the 16 bits that a cell
// stores for its sheet. Names are compared exactly, so case matters.
int Libro::Agregar_Hoja(const std::string& nombre) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: no se pueden agregar hojas.");
    if (nombre.empty()) throw ErrorLibro("Una hoja necesita nombre.");
    if (Numero_Hoja(nombre)) throw ErrorLibro("Hoja repetida: «" + nombre + "».");
    if (hojas_.size() >= 0xFFFF) throw ErrorLibro("Demasiadas hojas.");
    hojas_.push_back(nombre);
    areas_.push_back({});
    return static_cast<int>(hojas_.size());
}

void Libro::Comprobar_Hoja(int hoja) const {
    if (hoja < 1 || hoja > Cantidad_Hojas())
        throw ErrorLibro("No existe la hoja número " + std::to_string(hoja) + ".");
}

std::optional<int> Libro::Numero_Hoja(std::string_view nombre) const {
    for (std::size_t i = 0; i < hojas_.size(); ++i)
        if (hojas_[i] == nombre) return static_cast<int>(i + 1);
    return std::nullopt;
}

std::string Libro::Nombre_Hoja(int numero) const {
    // Out of range returns an empty name instead of throwing.
    if (numero < 1 || numero > Cantidad_Hojas()) return {};
    return hojas_[static_cast<std::size_t>(numero - 1)];
}

void Libro::Seleccionar_Hoja(int numero) {
    Comprobar_Hoja(numero);
    seleccionada_ = numero;
}

// `indice_` has a power-of-two size, and `desplazamiento_` keeps the top log2(size) bits of the
// product as the start slot. Linear probing runs to a matching key or an empty slot, and that slot
// is returned either way. The probe ends because Indexar keeps the table at most 70 % full.
std::size_t Libro::Lugar(std::uint64_t clave) const {
    // Fibonacci, con los bits altos del producto: las celdas contiguas quedan repartidas.
    const std::size_t mascara = indice_.size() - 1;
    std::size_t i = static_cast<std::size_t>((clave * 0x9E3779B97F4A7C15ull) >> desplazamiento_);
    while (indice_[i] != kNinguna) {
        const Celda& c = celdas_[indice_[i]];
        if (Clave(c.hoja, c.pos) == clave) break;
        i = (i + 1) & mascara;
    }
    return i;
}

// The first call creates 1024 slots, because the condition compares against zero. Growth doubles
// the table and reinserts cells 0 to id−1 before inserting `id`. With 1024 slots, the table grows
// when the 716th cell arrives, because 717×10 = 7170 is more than 1024×7 = 7168.
void Libro::Indexar(std::uint32_t id) {
    if ((celdas_.size() + 1) * 10 > indice_.size() * 7) {  // a lo sumo 70 % lleno
        indice_.assign(std::max<std::size_t>(1024, indice_.size() * 2), kNinguna);
        desplazamiento_ = 64 - std::countr_zero(indice_.size());
        for (std::uint32_t k = 0; k < id; ++k) indice_[Lugar(Clave(celdas_[k].hoja, celdas_[k].pos))] = k;
    }
    indice_[Lugar(Clave(celdas_[id].hoja, celdas_[id].pos))] = id;
}

// Only a capacity hint. It is capped at the build limit and assumes about four instructions per
// formula.
void Libro::Reservar(std::size_t celdas, std::size_t formulas) {
    celdas = std::min(celdas, kMaxCeldasArmado);
    celdas_.reserve(celdas);
    valores_.reserve(celdas);
    formulas_.reserve(std::min(formulas, celdas));
    codigo_.reserve(std::min(formulas, celdas) * 4);
}

// With no cells yet the index is empty, so it answers "not found" without hashing.
std::uint32_t Libro::Buscar(int hoja, Posicion p) const {
    if (indice_.empty()) return kNinguna;
    return indice_[Lugar(Clave(hoja, p))];
}

// Keeps the largest row and the largest column separately, which gives a rectangle from A1. It
// never shrinks.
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
    return id != kNinguna && celdas_[id].clase == Clase::Formula;
}

// The cell limit applies only while building. After Preparar, a new cell gets a `desde_` entry
// that repeats the last offset, giving it an empty dependent list and keeping `desde_` one longer
// than `celdas_`. The returned reference is invalidated by the next cell added.
Libro::Celda& Libro::Celda_Nueva(int hoja, Posicion p) {
    if (!preparado_ && celdas_.size() >= kMaxCeldasArmado)
        throw ErrorLibro("El libro pasa de " + std::to_string(kMaxCeldasArmado) + " celdas.");
    const auto id = static_cast<std::uint32_t>(celdas_.size());
    Celda c;
    c.hoja = static_cast<std::uint16_t>(hoja);
    c.pos = p;
    celdas_.push_back(c);
    valores_.push_back(Valor{});
    Indexar(id);
    if (preparado_) desde_.push_back(desde_.back());
    return celdas_.back();
}

// Creates an empty cell when none exists. As the Resolutor callback, it gives every referenced but
// undefined cell an id.
std::uint32_t Libro::Id_Celda(int hoja, Posicion p) {
    std::uint32_t id = Buscar(hoja, p);
    if (id != kNinguna) return id;
    Celda_Nueva(hoja, p);
    return static_cast<std::uint32_t>(celdas_.size() - 1);
}

// Interns strings, so equal texts share one id. The last id is checked first because consecutive
// cells usually repeat a format.
std::uint32_t Libro::Texto_Id(std::string_view s) {
    // Un formato se define celda por celda, casi siempre el mismo de la anterior.
    if (ultimo_texto_ < textos_.size() && textos_[ultimo_texto_] == s) return ultimo_texto_;
    auto it = indice_textos_.find(s);
    if (it != indice_textos_.end()) return ultimo_texto_ = it->second;
    const auto id = static_cast<std::uint32_t>(textos_.size());
    textos_.emplace_back(s);
    indice_textos_.emplace(std::string(s), id);
    ultimo_texto_ = id;
    return id;
}

std::string Libro::Texto_Formula(const Formula& f) const {
    return leidas_[f.leida].Texto_Desplazado(f.filas, f.columnas);
}

std::string Libro::Nombre_Celda(std::uint32_t id) const {
    const Celda& c = celdas_[id];
    return hojas_[c.hoja - 1u] + "!" + Texto_Posicion(c.pos);
}

bool Libro::Definida(int hoja, Posicion p) const {
    std::uint32_t id = Buscar(hoja, p);
    return id != kNinguna && celdas_[id].clase != Clase::Vacia;
}

void Libro::Definir_Numero(int hoja, Posicion p, double numero) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: use Poner_Entrada.");
    Comprobar_Hoja(hoja);
    // Id_Celda may grow `celdas_` and must run before the reference is taken. The cell's index is
    // then recovered from the pointer.
    Celda& c = celdas_[Id_Celda(hoja, p)];
    Ampliar_Area(hoja, p);
    c.clase = Clase::Numero;
    valores_[static_cast<std::size_t>(&c - celdas_.data())] = Valor::Numero(numero);
}

void Libro::Definir_Rotulo(int hoja, Posicion p, const std::string& texto) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: use Poner_Entrada.");
    Comprobar_Hoja(hoja);
    const std::uint32_t t = Texto_Id(texto);
    const std::uint32_t id = Id_Celda(hoja, p);
    Ampliar_Area(hoja, p);
    celdas_[id].clase = Clase::Rotulo;
    valores_[id] = Valor::Texto(t);
}

// Only adds a leading "=" when it is missing. Errors appear at Preparar, together with the cell
// name.
void Libro::Definir_Formula(int hoja, Posicion p, const std::string& formula) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: use Poner_Entrada.");
    Comprobar_Hoja(hoja);
    // Lo que no se pueda leer se dice al preparar, con el nombre de la celda.
    leidas_.emplace_back(formula.empty() || formula[0] != '=' ? "=" + formula : formula);
    Definir_Formula(hoja, p, static_cast<std::uint32_t>(leidas_.size() - 1), 0, 0);
}

// Checks the text at once and returns an id that several cells can share through the overload with
// offsets.
std::uint32_t Libro::Leer_Formula(std::string_view formula) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: use Poner_Entrada.");
    FormulaLeida leida(formula.empty() || formula[0] != '=' ? "=" + std::string(formula) : std::string(formula));
    leida.Comprobar();
    leidas_.push_back(std::move(leida));
    return static_cast<std::uint32_t>(leidas_.size() - 1);
}

// The offsets are checked only when they are not zero. `f.celda` and `c.formula` link the cell and
// the formula in both directions.
void Libro::Definir_Formula(int hoja, Posicion p, std::uint32_t leida, int filas, int columnas) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado: use Poner_Entrada.");
    Comprobar_Hoja(hoja);
    if (leida >= leidas_.size()) throw ErrorLibro("No hay una fórmula leída número " + std::to_string(leida) + ".");
    if (filas != 0 || columnas != 0) leidas_[leida].Comprobar(filas, columnas);
    const std::uint32_t id = Id_Celda(hoja, p);
    Ampliar_Area(hoja, p);
    Celda& c = celdas_[id];
    c.clase = Clase::Formula;
    c.formula = static_cast<std::uint32_t>(formulas_.size());
    Formula f;
    f.celda = id;
    f.leida = leida;
    f.filas = filas;
    f.columnas = columnas;
    formulas_.push_back(f);
}

void Libro::Definir_Formato(int hoja, Posicion p, std::string_view codigo) {
    if (preparado_) throw ErrorLibro("El libro ya está preparado.");
    Comprobar_Hoja(hoja);
    const std::uint32_t t = Texto_Id(codigo);
    celdas_[Id_Celda(hoja, p)].formato = t;
    Ampliar_Area(hoja, p);
}

// Does nothing if already prepared. `pila` starts at 1 so the stack has room even for trivial
// formulas.
void Libro::Preparar() {
    if (preparado_) return;
    if (hojas_.empty()) throw ErrorLibro("El libro no tiene hojas.");
    // Compilar: los precedentes de cada fórmula, sin repetir, van todos
    // seguidos en `precedentes` (los de la fórmula i desde prec_desde[i]).
    std::vector<std::uint32_t> precedentes, prec_desde;
    precedentes.reserve(formulas_.size() * 4);
    prec_desde.reserve(formulas_.size() + 1);
    int pila = 1;
    for (std::size_t i = 0; i < formulas_.size(); ++i) {
        Formula& f = formulas_[i];
        const std::size_t desde = precedentes.size();
        prec_desde.push_back(static_cast<std::uint32_t>(desde));
        try {
            // Any runtime_error is wrapped with the cell's name. A trailing period is removed
            // first so the message does not end with two.
            f.codigo = Compilar_Formula(leidas_[f.leida], f.filas, f.columnas, celdas_[f.celda].hoja, *this, codigo_,
                                        rangos_, precedentes);
        } catch (const std::runtime_error& e) {  // ErrorFormula, o ErrorLibro de una celda nueva
            std::string que = e.what();
            if (!que.empty() && que.back() == '.') que.pop_back();
            throw ErrorLibro("Fórmula no válida en " + Nombre_Celda(f.celda) + ": " + que + ".");
        }
        pila = std::max(pila, f.codigo.pila_maxima);
        // Sorting and deduplicating each formula's precedents counts every dependency edge once.
        // The counts in the ordering below rely on that.
        const auto inicio = precedentes.begin() + static_cast<std::ptrdiff_t>(desde);
        std::sort(inicio, precedentes.end());
        precedentes.erase(std::unique(inicio, precedentes.end()), precedentes.end());
    }
    prec_desde.push_back(static_cast<std::uint32_t>(precedentes.size()));
    auto precedentes_de = [&](std::size_t i) {
        return std::span<const std::uint32_t>(precedentes.data() + prec_desde[i], prec_desde[i + 1] - prec_desde[i]);
    };
    // One slot more than the deepest stack, because Evaluar pushes its initial empty top as well.
    pila_.assign(static_cast<std::size_t>(pila) + 1, Valor{});
    // Dependientes por celda, cada lista en orden de fórmula.
    desde_.assign(celdas_.size() + 1, 0);
    for (std::uint32_t p : precedentes) ++desde_[p + 1];
    for (std::size_t c = 0; c < celdas_.size(); ++c) desde_[c + 1] += desde_[c];
    dependientes_.resize(precedentes.size());
    {
        // One write cursor per cell, starting at that cell's list offset.
        std::vector<std::uint32_t> lleno(desde_.begin(), desde_.end() - 1);
        for (std::size_t i = 0; i < formulas_.size(); ++i)
            for (std::uint32_t p : precedentes_de(i)) dependientes_[lleno[p]++] = static_cast<std::uint32_t>(i);
    }
    // Cached reach lists are dropped, because formula numbers are about to change.
    alcanzadas_.clear();

    // Orden de dependencias (Kahn); lo que queda sin ordenar está en un ciclo.
    std::vector<std::uint32_t> pendientes(formulas_.size(), 0);
    for (std::size_t i = 0; i < formulas_.size(); ++i)
        for (std::uint32_t p : precedentes_de(i))
            if (celdas_[p].clase == Clase::Formula) ++pendientes[i];
    std::vector<std::uint32_t> cola;
    cola.reserve(formulas_.size());
    for (std::size_t i = 0; i < formulas_.size(); ++i)
        if (pendientes[i] == 0) cola.push_back(static_cast<std::uint32_t>(i));
    // `cola` grows while it is read, so the loop uses indices rather than iterators.
    for (std::size_t k = 0; k < cola.size(); ++k) {
        const std::uint32_t f = cola[k];
        for (std::uint32_t g : Dependientes(formulas_[f].celda))
            if (--pendientes[g] == 0) cola.push_back(g);
    }
    // Every unordered formula has an unordered formula among its precedents, so this backward walk
    // always finds a next step. `visto` records each formula's place in `camino`, and the loop is
    // the part of the path from the first repeated formula.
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
                if (celdas_[p].clase == Clase::Formula && pendientes[celdas_[p].formula] > 0) {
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
    // After renumbering, ascending formula numbers follow dependencies. The first full
    // recalculation runs with the workbook already marked as prepared.
    Poner_En_Orden(cola);
    marcas_.assign(formulas_.size(), 0);
    preparado_ = true;
    Recalcular_Todo();
}

// Copies formulas and code into evaluation order. Jump targets in SiPrueba and Salto are shifted
// by the difference between the old and new start. Unsigned wraparound makes a backward shift
// work. Cell links and dependent lists are remapped to the new numbers, so those lists are no
// longer ascending.
void Libro::Poner_En_Orden(const std::vector<std::uint32_t>& orden) {
    // Las fórmulas y su código pasan al orden de cálculo: un recálculo recorre
    // la memoria de corrido, y el número de una fórmula es su lugar en el orden.
    std::vector<std::uint32_t> nuevo(formulas_.size());
    for (std::size_t k = 0; k < orden.size(); ++k) nuevo[orden[k]] = static_cast<std::uint32_t>(k);
    std::vector<Formula> formulas;
    formulas.reserve(formulas_.size());
    std::vector<Instr> codigo;
    codigo.reserve(codigo_.size());
    for (std::uint32_t f : orden) {
        Formula g = formulas_[f];
        const auto inicio = static_cast<std::uint32_t>(codigo.size());
        const std::uint32_t corrimiento = inicio - g.codigo.inicio;  // módulo 2^32, como los saltos
        for (std::uint32_t pc = g.codigo.inicio; pc < g.codigo.inicio + g.codigo.largo; ++pc) {
            Instr in = codigo_[pc];
            if (in.op == Op::SiPrueba) {
                in.a += corrimiento;
                in.d.b += corrimiento;
            } else if (in.op == Op::Salto) {
                in.a += corrimiento;
            }
            codigo.push_back(in);
        }
        g.codigo.inicio = inicio;
        formulas.push_back(g);
    }
    formulas_ = std::move(formulas);
    codigo_ = std::move(codigo);
    for (Celda& c : celdas_)
        if (c.clase == Clase::Formula) c.formula = nuevo[c.formula];
    for (std::uint32_t& d : dependientes_) d = nuevo[d];
}

// Only instructions that read one cell directly are checked: Celda and the four fused cell
// operations. Each empty cell is named once, and names are sorted as strings, so "Hoja!A10" comes
// before "Hoja!A2".
std::vector<std::string> Libro::Vacias_Nombradas() const {
    // Solo las referencias sueltas: en una suma de rango es normal que haya huecos.
    std::vector<bool> vista(celdas_.size(), false);
    std::vector<std::string> nombres;
    for (const Formula& f : formulas_) {
        if (!f.vigente) continue;
        for (std::uint32_t pc = f.codigo.inicio; pc < f.codigo.inicio + f.codigo.largo; ++pc) {
            const Instr& in = codigo_[pc];
            const bool celda = in.op == Op::Celda || in.op == Op::SumaCelda || in.op == Op::RestaCelda ||
                               in.op == Op::MultCelda || in.op == Op::DivCelda;
            if (celda && celdas_[in.a].clase == Clase::Vacia && !vista[in.a]) {
                vista[in.a] = true;
                nombres.push_back(Nombre_Celda(in.a));
            }
        }
    }
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

// Ascending index is a valid dependency order, so each formula reads precedents that are already
// up to date. Disabled formulas are skipped.
void Libro::Recalcular_Todo() {
    std::size_t n = 0;
    for (std::uint32_t f = 0; f < formulas_.size(); ++f) {
        if (!formulas_[f].vigente) continue;
        Evaluar(f);
        ++n;
    }
    ultimas_recalculadas_ = n;
}

// A new stamp replaces clearing `marcas_` for every traversal. Only when the counter wraps to 0
// are all marks reset.
std::uint32_t Libro::Marca_Nueva() {
    if (++marca_ == 0) {  // la vuelta del contador: borrar marcas viejas
        std::fill(marcas_.begin(), marcas_.end(), 0);
        marca_ = 1;
    }
    return marca_;
}

// Depth-first walk with the reusable stack `pendientes_`. Each reachable live formula is stamped
// once and appended to `lista` in discovery order, not evaluation order. The walk does not
// continue through disabled formulas.
void Libro::Alcanzar(const std::uint32_t* celdas, std::size_t cantidad, std::vector<std::uint32_t>& lista) {
    const std::uint32_t marca = Marca_Nueva();
    std::vector<std::uint32_t>& pendientes = pendientes_;
    pendientes.clear();
    for (std::size_t k = 0; k < cantidad; ++k) {
        const auto d = Dependientes(celdas[k]);
        pendientes.insert(pendientes.end(), d.begin(), d.end());
    }
    while (!pendientes.empty()) {
        const std::uint32_t f = pendientes.back();
        pendientes.pop_back();
        if (marcas_[f] == marca || !formulas_[f].vigente) continue;
        marcas_[f] = marca;
        lista.push_back(f);
        const auto siguientes = Dependientes(formulas_[f].celda);
        pendientes.insert(pendientes.end(), siguientes.begin(), siguientes.end());
    }
}

// One cached list per cell, valid while `generacion_` is unchanged. Disabling a formula raises the
// generation and invalidates every list. Sorting puts the formulas in evaluation order.
const std::vector<std::uint32_t>& Libro::Dependientes_Ordenados(std::uint32_t celda) {
    Alcanzadas& memoria = alcanzadas_[celda];
    if (memoria.generacion == generacion_) return memoria.formulas;
    std::vector<std::uint32_t>& lista = memoria.formulas;
    lista.clear();
    Alcanzar(&celda, 1, lista);
    std::sort(lista.begin(), lista.end());  // el número de una fórmula es su lugar en el orden
    memoria.generacion = generacion_;
    return lista;
}

// Batches nest. Only the outermost Terminar_Lote recalculates.
void Libro::Empezar_Lote() {
    if (!preparado_) Preparar();
    ++lote_;
}

// Collects every formula reachable from all changed cells, each once. If fewer than one eighth of
// the formulas are reached, it sorts that list. Otherwise it scans all formulas for the stamp just
// set. With 1000 formulas, 100 reached uses the sort and 200 reached uses the scan.
void Libro::Terminar_Lote() {
    if (lote_ == 0 || --lote_ > 0) return;
    if (cambiadas_.empty()) return;
    // Marcar la unión y recorrer el orden total: sin ordenar listas, y cada
    // fórmula una sola vez aunque la alcancen muchas entradas.
    std::vector<std::uint32_t>& alcanzadas = lista_lote_;
    alcanzadas.clear();
    Alcanzar(cambiadas_.data(), cambiadas_.size(), alcanzadas);
    cambiadas_.clear();
    std::size_t n = 0;
    if (alcanzadas.size() * 8 < formulas_.size()) {
        std::sort(alcanzadas.begin(), alcanzadas.end());
        for (std::uint32_t f : alcanzadas) Evaluar(f);
        n = alcanzadas.size();
    } else {
        for (std::uint32_t f = 0; f < formulas_.size(); ++f) {
            if (marcas_[f] != marca_) continue;
            Evaluar(f);
            ++n;
        }
    }
    ultimas_recalculadas_ = n;
}

// Works on the selected sheet. Trailing CR and LF are removed. Text that Leer_Numero accepts
// becomes a number, other text a label, and empty text an empty cell.
void Libro::Poner_Entrada(int fila, int columna, std::string_view texto) {
    if (!preparado_) Preparar();
    Comprobar_Hoja(seleccionada_);
    if (fila < 1 || columna < 1 || fila > kMaxFilas || columna > kMaxColumnas)
        throw ErrorLibro("Celda fuera del libro: fila " + std::to_string(fila) + ", columna " +
                         std::to_string(columna) + ".");
    while (!texto.empty() && (texto.back() == '\r' || texto.back() == '\n')) texto.remove_suffix(1);

    Valor nuevo;
    Clase clase = Clase::Vacia;
    if (auto n = Leer_Numero(texto)) {
        nuevo = Valor::Numero(*n);
        clase = Clase::Numero;
    } else if (!texto.empty()) {
        nuevo = Valor::Texto(Texto_Id(texto));
        clase = Clase::Rotulo;
    }

    const Posicion p{fila, columna};
    std::uint32_t id = Buscar(seleccionada_, p);
    if (id == kNinguna) {
        Celda_Nueva(seleccionada_, p);
        id = static_cast<std::uint32_t>(celdas_.size() - 1);
    }
    Celda& c = celdas_[id];
    // Overwriting a formula disables it for good. Formulas that depend on this cell are still
    // found through the cell's own dependent list.
    if (c.clase == Clase::Formula) {
        // La fórmula deja de existir: nadie la recalcula más y lo ya ordenado
        // que pasaba por ella deja de valer.
        formulas_[c.formula].vigente = false;
        ++generacion_;
    }
    c.clase = clase;
    valores_[id] = nuevo;
    // Emptying a cell leaves the used area as it was.
    if (clase != Clase::Vacia) Ampliar_Area(seleccionada_, p);

    // Inside a batch only the cell is recorded, and the count reads 0 until the batch ends.
    if (lote_ > 0) {  // se recalcula al terminar el lote
        cambiadas_.push_back(id);
        ultimas_recalculadas_ = 0;
        return;
    }
    const auto& lista = Dependientes_Ordenados(id);
    for (std::uint32_t f : lista) Evaluar(f);
    ultimas_recalculadas_ = lista.size();
}

// Reads the selected sheet. A position outside the workbook gives empty text instead of an error.
std::string Libro::Texto_Celda(int fila, int columna) const {
    if (fila < 1 || columna < 1 || fila > kMaxFilas || columna > kMaxColumnas) return {};
    return Texto_Valor(Valor_Celda(seleccionada_, {fila, columna}));
}

Valor Libro::Valor_Celda(int hoja, Posicion p) const {
    const std::uint32_t id = Buscar(hoja, p);
    return id == kNinguna ? Valor{} : valores_[id];
}

std::string Libro::Texto_Valor(const Valor& v) const {
    switch (v.tipo) {
        case TipoValor::Vacio: return {};
        case TipoValor::Numero: return Numero_A_Texto(v.numero);
        case TipoValor::Texto: return textos_[v.texto];
        case TipoValor::Error: return std::string(Texto_Error(v.error));
    }
    return {};
}

// Scans every cell of the workbook. Empty cells that carry a format are included. The result is
// sorted by row, then column. A formula's content is its text with the copy offsets applied.
std::vector<VistaCelda> Libro::Celdas_Hoja(int hoja) const {
    std::vector<VistaCelda> vista;
    for (std::size_t id = 0; id < celdas_.size(); ++id) {
        const Celda& c = celdas_[id];
        if (c.hoja != hoja || (c.clase == Clase::Vacia && c.formato == 0)) continue;
        VistaCelda v;
        v.pos = c.pos;
        v.valor = valores_[id];
        v.texto = Texto_Valor(v.valor);
        v.formato = textos_[c.formato];
        switch (c.clase) {
            case Clase::Formula:
                v.contenido = Texto_Formula(formulas_[c.formula]);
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

// The top of the stack stays in `t` and the values below it in `pila`. The first push stores the
// initial empty `t` in pila[0], which is why the stack has one slot more than `pila_maxima`.
void Libro::Evaluar(std::uint32_t indice) {
    const Formula& f = formulas_[indice];
    const Instr* codigo = codigo_.data();
    std::uint32_t pc = f.codigo.inicio;
    const std::uint32_t fin = pc + f.codigo.largo;
    // El valor de arriba de la pila vive en `t` (en registros); `pila` guarda
    // los de abajo. Así casi ninguna operación toca memoria.
    Valor* pila = pila_.data();
    int sp = 0;
    Valor t;

    while (pc < fin) {
        const Instr& in = codigo[pc++];
        switch (in.op) {
            case Op::Numero:
                pila[sp++] = t;
                t = Valor::Numero(in.d.numero);
                break;
            case Op::Celda:
                pila[sp++] = t;
                t = valores_[in.a];
                break;
            case Op::Suma:
            case Op::Resta:
            case Op::Mult:
            case Op::Div: {
                // The left operand comes from the stack and the right operand is `t`. The result
                // goes back into `t`.
                Valor a = pila[--sp];
                Aritmetica(a, t, static_cast<int>(in.op) - static_cast<int>(Op::Suma));
                t = a;
                break;
            }
            case Op::SumaCelda:
            case Op::RestaCelda:
            case Op::MultCelda:
            case Op::DivCelda:
                // In the fused forms `t` is the left operand and the right operand comes from the
                // instruction.
                Aritmetica(t, valores_[in.a], static_cast<int>(in.op) - static_cast<int>(Op::SumaCelda));
                break;
            case Op::SumaNumero:
            case Op::RestaNumero:
            case Op::MultNumero:
            case Op::DivNumero:
                Aritmetica(t, Valor::Numero(in.d.numero), static_cast<int>(in.op) - static_cast<int>(Op::SumaNumero));
                break;
            case Op::Neg:
            case Op::Porcentaje: {
                double x;
                Valor error;
                if (!A_Numero(t, x, error)) {
                    t = error;
                    break;
                }
                t = Valor::Numero(in.op == Op::Neg ? -x : x / 100.0);
                break;
            }
            case Op::Igual:
            case Op::Menor:
            case Op::Mayor:
            case Op::MenorIgual:
            case Op::MayorIgual:
            case Op::Distinto: {
                // An error on the left wins, then an error on the right, which stays in `t`.
                const Valor a = pila[--sp];
                if (a.es_error()) {
                    t = a;
                    break;
                }
                if (t.es_error()) break;
                const int c = Comparar(a, t, textos_);
                bool r = false;
                switch (in.op) {
                    case Op::Igual: r = c == 0; break;
                    case Op::Menor: r = c < 0; break;
                    case Op::Mayor: r = c > 0; break;
                    case Op::MenorIgual: r = c <= 0; break;
                    case Op::MayorIgual: r = c >= 0; break;
                    default: r = c != 0; break;
                }
                t = Valor::Numero(r ? 1.0 : 0.0);
                break;
            }
            // Labels and empty cells are skipped, and the first error found becomes the result.
            // AVERAGE divides by the count of numbers only, so a range with no numbers gives
            // #DIV/0!.
            case Op::SumaRango:
            case Op::PromedioRango: {
                double suma = 0.0;
                std::uint32_t cuenta = 0;
                Valor r;
                bool error = false;
                for (std::uint32_t k = 0; k < in.d.b; ++k) {
                    const Valor& v = valores_[rangos_[in.a + k]];
                    if (v.tipo == TipoValor::Numero) {
                        suma += v.numero;
                        ++cuenta;
                    } else if (v.tipo == TipoValor::Error) {
                        r = v;
                        error = true;
                        break;
                    }
                }
                if (!error) {
                    if (in.op == Op::SumaRango) r = Resultado(suma);
                    else r = cuenta == 0 ? Valor::Error(CodigoError::Div0) : Resultado(suma / cuenta);
                }
                pila[sp++] = t;
                t = r;
                break;
            }
            // After `t` is pushed, the n arguments sit together in the stack. Labels are ignored
            // here, while an arithmetic operator would turn them into #VALUE!.
            case Op::SumaN: {
                // Los n argumentos: los n − 1 de la pila y `t`.
                pila[sp++] = t;
                const int n = static_cast<int>(in.a);
                const Valor* args = pila + sp - n;
                double suma = 0.0;
                Valor r;
                bool error = false;
                for (int k = 0; k < n; ++k) {
                    if (args[k].tipo == TipoValor::Numero) suma += args[k].numero;
                    else if (args[k].tipo == TipoValor::Error) {
                        r = args[k];
                        error = true;
                        break;
                    }
                }
                // Removing the n arguments and leaving the sum in `t` gives the net effect 1−n
                // that the compiler counted.
                sp -= n;
                t = error ? r : Resultado(suma);
                break;
            }
            // Only numbers become flows, in range order. Any error in the range gives #NUM!, not
            // the error itself.
            case Op::TirRango: {
                flujos_.clear();
                bool error = false;
                for (std::uint32_t k = 0; k < in.d.b; ++k) {
                    const Valor& v = valores_[rangos_[in.a + k]];
                    if (v.tipo == TipoValor::Numero) flujos_.push_back(v.numero);
                    else if (v.tipo == TipoValor::Error) error = true;
                }
                pila[sp++] = t;
                t = error ? Valor::Error(CodigoError::Num) : Tir(flujos_);
                break;
            }
            // The number of digits is truncated toward zero, so 2.9 becomes 2. Values beyond ±300
            // give #VALUE!.
            case Op::Redondear: {
                Valor a = pila[--sp];
                double x, d;
                Valor error;
                if (!A_Numero(a, x, error) || !A_Numero(t, d, error)) {
                    t = error;
                    break;
                }
                const double digitos = std::trunc(d);
                t = std::fabs(digitos) > 300 ? Valor::Error(CodigoError::Valor)
                                              : Resultado(Redondear(x, static_cast<int>(digitos)));
                break;
            }
            // args[0] is the rate, and the first value is discounted once: NPV(10%, 110) = 100. A
            // label or error among the arguments ends the loop with that argument's error. A rate
            // of exactly -1 gives #DIV/0! when no argument error comes first.
            case Op::VanN: {
                pila[sp++] = t;
                const int n = static_cast<int>(in.a);
                const Valor* args = pila + sp - n;
                sp -= n;
                double tasa;
                Valor r;
                if (!A_Numero(args[0], tasa, r)) {
                    t = r;
                    break;
                }
                double suma = 0.0, factor = 1.0;
                bool error = false;
                for (int k = 1; k < n; ++k) {
                    double v;
                    if (!A_Numero(args[k], v, r)) {
                        error = true;
                        break;
                    }
                    factor /= (1.0 + tasa);
                    suma += v * factor;
                }
                if (!error) r = tasa == -1.0 ? Valor::Error(CodigoError::Div0) : Resultado(suma);
                t = r;
                break;
            }
            // The condition is in `t`. Popping it exposes the value below it, which the branch's
            // push then saves. A label or error condition pushes that value back, sets an error
            // and jumps to the end, leaving the same stack shape as a branch. Anything other than
            // a nonzero number, including an empty value, counts as false and jumps to the else
            // branch.
            case Op::SiPrueba: {
                // Saca la condición; en su lugar quedará el valor de la rama.
                const Valor c = t;
                t = pila[--sp];
                if (c.tipo == TipoValor::Error || c.tipo == TipoValor::Texto) {
                    pila[sp++] = t;
                    t = c.tipo == TipoValor::Error ? c : Valor::Error(CodigoError::Valor);
                    pc = in.d.b;
                } else if (!(c.tipo == TipoValor::Numero && c.numero != 0.0)) {
                    pc = in.a;
                }
                break;
            }
            case Op::Salto: pc = in.a; break;
        }
    }
    // Una fórmula que solo nombra una celda vacía vale 0, como en una planilla.
    valores_[f.celda] = t.tipo == TipoValor::Vacio ? Valor::Numero(0.0) : t;
}

}  // namespace cereza
