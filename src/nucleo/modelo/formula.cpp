/*
 * Reads spreadsheet-style formula text into Pieza tokens, moves relative references when a formula
 * is copied by a row and column offset, and compiles the tokens into stack-machine Instr code.
 * Tokenizing happens once, in FormulaLeida's constructor; a read error is stored there and thrown
 * later by Comprobar, Texto_Desplazado and Compilar_Formula. Compilador is a recursive-descent
 * parser: Expresion (comparisons) calls Suma, which calls Producto, Unario, Postfijo and Primario.
 * It emits operands before operators, tracks the stack depth to report pila_maxima, and fuses
 * common operand patterns into single instructions. Its code, range cells and precedents are
 * appended to vectors owned by the caller, and Compilar_Formula restores all three when
 * compilation fails.
 */
#include "nucleo/modelo/formula.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "nucleo/modelo/numeros.h"

namespace cereza {
namespace {

// Niveles de paréntesis, funciones y signos que una fórmula puede anidar. El
// compilador baja por recursión un nivel por cada uno: sin límite, una fórmula
// escrita a propósito agotaría la pila. El libro del modelo no pasa de diez.
constexpr int kMaxAnidamiento = 256;

// Celdas de rangos de todas las fórmulas juntas: acota la memoria y el tiempo
// de cada recálculo. El libro del modelo usa unas pocas miles.
constexpr std::size_t kMaxCeldasRangos = 1000000;

using Clase = Pieza::Clase;

// Sin std::isalnum: no depende de la configuración regional y no es una llamada.
bool Es_Letra_Nombre(unsigned char c) {
    // '$' and '.' count as name characters so "$A$1" is read as one word. Any byte from 0x80 up
    // also counts, so an unquoted sheet name in UTF-8 is read whole.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.' ||
           c == '$' || c >= 0x80;
}

bool Es_Digito(char c) { return c >= '0' && c <= '9'; }

// `pos` counts from 0 and the message counts from 1: a fault at pos 0 is reported as "posición 1".
std::string Descripcion(std::string_view texto, std::size_t pos, const std::string& que) {
    return que + " en la posición " + std::to_string(pos + 1) + " de «" + std::string(texto) + "»";
}

// Lee "$A$1", "B8", "AA17" (sin hoja) con los límites de Leer_Posicion.
// Devuelve false si no es una celda.
bool Leer_Celda_Texto(std::string_view s, Pieza& t) {
    // Only uppercase letters are read as a column, so "a1" is not a cell.
    std::size_t i = 0;
    t.col_fija = false;
    t.fila_fija = false;
    if (i < s.size() && s[i] == '$') {
        t.col_fija = true;
        ++i;
    }
    const std::size_t ini_col = i;
    long col = 0;
    while (i < s.size() && s[i] >= 'A' && s[i] <= 'Z') {
        // Column letters are read in bijective base 26: "AA" gives 1×26+1 = 27. The limit is
        // checked on every letter, so a long run of letters stops before `col` can overflow.
        col = col * 26 + (s[i] - 'A' + 1);
        if (col > kMaxColumnas) return false;
        ++i;
    }
    if (i == ini_col) return false;
    if (i < s.size() && s[i] == '$') {
        t.fila_fija = true;
        ++i;
    }
    const std::size_t ini_fila = i;
    long fila = 0;
    // Every character after the column must be a digit, so "A1B" is rejected.
    for (; i < s.size(); ++i) {
        if (!Es_Digito(s[i])) return false;
        fila = fila * 10 + (s[i] - '0');
        if (fila > kMaxFilas) return false;
    }
    // Rejects a column without a row ("A") and row 0 ("A0").
    if (i == ini_fila || fila < 1) return false;
    t.dato.pos = {static_cast<int>(fila), static_cast<int>(col)};
    return true;
}

// Parte el texto en piezas. Lanza ErrorFormula si algo no se puede leer.
void Tokenizar(std::string_view texto, std::vector<Pieza>& piezas) {
    std::size_t i = 0;
    // A leading '=' is skipped, but token positions still index the full text, so error positions
    // and inicio_celda match what the user typed.
    if (!texto.empty() && texto[0] == '=') i = 1;
    const std::size_t n = texto.size();
    auto u32 = [](std::size_t x) { return static_cast<std::uint32_t>(x); };
    while (true) {
        while (i < n && (texto[i] == ' ' || texto[i] == '\t')) ++i;
        Pieza t;
        t.inicio = u32(i);
        // Every token list ends with a Fin token. The parser depends on this: Actual never runs
        // past the end, and Siguiente stops on Fin.
        if (i >= n) {
            t.clase = Clase::Fin;
            t.fin = u32(i);
            piezas.push_back(t);
            return;
        }
        const char c = texto[i];
        // The loop takes every digit and dot, so whether the run is a valid number is decided by
        // the end-pointer check below.
        if (Es_Digito(c) || (c == '.' && i + 1 < n && Es_Digito(texto[i + 1]))) {
            std::size_t j = i;
            while (j < n && (Es_Digito(texto[j]) || texto[j] == '.')) ++j;
            // The exponent is taken only if digits follow it. In "2e" the 'e' is left for the next
            // token and then rejected as a reference.
            if (j < n && (texto[j] == 'e' || texto[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (texto[k] == '+' || texto[k] == '-')) ++k;
                if (k < n && Es_Digito(texto[k])) {
                    while (k < n && Es_Digito(texto[k])) ++k;
                    j = k;
                }
            }
            // Leer_Double no depende de la configuración regional del proceso.
            auto [fin, ec] = Leer_Double(texto.data() + i, texto.data() + j, t.dato.numero);
            if (ec != std::errc() || fin != texto.data() + j)
                throw ErrorFormula(Descripcion(texto, i, "Número mal escrito"));
            t.clase = Clase::Numero;
            i = j;
        } else if (c == '\'' || Es_Letra_Nombre(static_cast<unsigned char>(c))) {
            // Una hoja ('nombre con blancos'! o nombre!), una función o una celda.
            std::size_t j = i;
            // In a quoted sheet name, '' stands for one quote. largo_nombre spans everything
            // between the outer quotes, doubled quotes included; Hoja_De collapses them later.
            if (c == '\'') {
                ++j;
                t.hoja_citada = true;
                while (true) {
                    if (j >= n) throw ErrorFormula(Descripcion(texto, i, "Falta cerrar la comilla del nombre de hoja"));
                    if (texto[j] == '\'') {
                        if (j + 1 < n && texto[j + 1] == '\'') {
                            t.hoja_con_comillas = true;
                            j += 2;
                            continue;
                        }
                        t.largo_nombre = u32(j - i - 1);
                        ++j;
                        break;
                    }
                    ++j;
                }
                if (j >= n || texto[j] != '!') throw ErrorFormula(Descripcion(texto, i, "Falta \"!\" después del nombre de hoja"));
                t.con_hoja = true;
                ++j;
            } else {
                while (j < n && Es_Letra_Nombre(static_cast<unsigned char>(texto[j]))) ++j;
                // An unquoted word followed by "!" is a sheet prefix. Otherwise `j` goes back to
                // `i` and the same word is read again as a function or a cell.
                if (j < n && texto[j] == '!') {
                    t.largo_nombre = u32(j - i);
                    t.con_hoja = true;
                    ++j;
                } else {
                    j = i;
                }
            }
            const std::size_t ini = j;
            while (j < n && Es_Letra_Nombre(static_cast<unsigned char>(texto[j]))) ++j;
            std::string_view palabra = texto.substr(ini, j - ini);
            std::size_t k = j;
            while (k < n && texto[k] == ' ') ++k;
            // A word is a function only if it has no sheet prefix and the next non-blank character
            // is "(". So "SUM (A1)" is a call, while "Hoja!SUM(" goes through the reference path
            // and fails.
            if (!t.con_hoja && k < n && texto[k] == '(' && !palabra.empty()) {
                t.clase = Clase::Funcion;  // sin hoja: ini == i
                t.largo_nombre = u32(j - ini);
                i = j;
            } else {
                if (!Leer_Celda_Texto(palabra, t))
                    throw ErrorFormula(Descripcion(texto, ini, "Referencia no válida «" + std::string(palabra) + "»"));
                t.clase = Clase::Referencia;
                // inicio_celda marks where the cell part begins, after any sheet prefix, so
                // Texto_Desplazado rewrites only that part.
                t.inicio_celda = u32(ini);
                i = j;
            }
        } else if (c == '(') {
            t.clase = Clase::Abre;
            ++i;
        } else if (c == ')') {
            t.clase = Clase::Cierra;
            ++i;
        } else if (c == ',' || c == ';') {
            // ';' is read as the same argument separator as ','.
            t.clase = Clase::Coma;
            ++i;
        } else if (c == ':') {
            t.clase = Clase::DosPuntos;
            ++i;
        } else if (c == '<' || c == '>') {
            t.clase = Clase::Operador;
            t.op = c;
            if (i + 1 < n && texto[i + 1] == '=') {
                // Two-character comparisons get one-character codes: "<=" becomes 'm', ">="
                // becomes 'M', and "<>" becomes 'd'. Expresion maps these codes to Op.
                t.op = c == '<' ? 'm' : 'M';
                ++i;
            } else if (c == '<' && i + 1 < n && texto[i + 1] == '>') {
                t.op = 'd';
                ++i;
            }
            ++i;
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '=') {
            t.clase = Clase::Operador;
            t.op = c;
            ++i;
        } else {
            throw ErrorFormula(Descripcion(texto, i, std::string("Carácter inesperado «") + c + "»"));
        }
        t.fin = u32(i);
        piezas.push_back(t);
    }
}

// La posición de una referencia copiada `filas` × `columnas` más allá; false si
// sale del libro.
bool Desplazar(const Pieza& t, int filas, int columnas, Posicion& p) {
    // Parts marked with '$' do not move: $A1 moved by 2 rows and 3 columns becomes $A3.
    p = t.dato.pos;
    if (!t.col_fija) p.columna += columnas;
    if (!t.fila_fija) p.fila += filas;
    return p.fila >= 1 && p.columna >= 1 && p.fila <= kMaxFilas && p.columna <= kMaxColumnas;
}

[[noreturn]] void Fallar_Desplazamiento(std::string_view texto, const Pieza& t) {
    throw ErrorFormula(Descripcion(texto, t.inicio, "Al copiar, la referencia sale del libro"));
}

// Nombres de función sin distinguir mayúsculas, como los escribe una planilla.
std::string Mayusculas(std::string_view palabra) {
    std::string r(palabra);
    for (auto& ch : r) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return r;
}

bool Es_Funcion(std::string_view palabra, std::string_view nombre) {
    if (palabra.size() != nombre.size()) return false;
    for (std::size_t i = 0; i < palabra.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(palabra[i])) != nombre[i]) return false;
    return true;
}

}  // namespace

FormulaLeida::FormulaLeida(std::string texto) : texto_(std::move(texto)) {
    try {
        Tokenizar(texto_, piezas_);
    } catch (const ErrorFormula& e) {
        // The error is kept instead of thrown, so building a FormulaLeida never fails. The token
        // list is emptied, and later calls throw the stored message.
        error_ = e.what();
        piezas_.clear();
        return;
    }
    // Records the smallest and largest relative row and column so that Comprobar can usually check
    // an offset without visiting each token.
    for (const Pieza& t : piezas_) {
        if (t.clase != Clase::Referencia) continue;
        if (!t.fila_fija) {
            minima_.fila = std::min(minima_.fila, t.dato.pos.fila);
            maxima_.fila = std::max(maxima_.fila, t.dato.pos.fila);
        }
        if (!t.col_fija) {
            minima_.columna = std::min(minima_.columna, t.dato.pos.columna);
            maxima_.columna = std::max(maxima_.columna, t.dato.pos.columna);
        }
    }
}

void FormulaLeida::Comprobar(int filas, int columnas) const {
    if (!error_.empty()) throw ErrorFormula(error_);
    // Casi siempre todo cabe y no hace falta mirar pieza por pieza.
    const long f = filas, c = columnas;
    // `f` and `c` are long, so adding a large offset to the stored bounds cannot overflow int. If
    // every bound fits, every reference fits.
    if (minima_.fila + f >= 1 && maxima_.fila + f <= kMaxFilas && minima_.columna + c >= 1 &&
        maxima_.columna + c <= kMaxColumnas)
        return;
    // Slow path: finds the first reference that leaves the sheet, so the message points at it.
    Posicion p;
    for (const Pieza& t : piezas_)
        if (t.clase == Clase::Referencia && !Desplazar(t, filas, columnas, p)) Fallar_Desplazamiento(texto_, t);
}

std::string FormulaLeida::Texto_Desplazado(int filas, int columnas) const {
    // Comprobar has already checked every reference, so the Desplazar result below can be ignored.
    Comprobar(filas, columnas);
    // A zero offset returns the text exactly as written, spacing included.
    if (filas == 0 && columnas == 0) return texto_;
    std::string salida;
    salida.reserve(texto_.size() + 8);
    std::size_t copiado = 0;
    // Copies the text between references unchanged, sheet prefixes included, and rewrites only
    // each cell part. For example, "=B2+$C$1" moved 1 row becomes "=B3+$C$1".
    for (const Pieza& t : piezas_) {
        if (t.clase != Clase::Referencia) continue;
        Posicion p;
        Desplazar(t, filas, columnas, p);
        salida.append(texto_, copiado, t.inicio_celda - copiado);
        if (t.col_fija) salida += '$';
        salida += Nombre_Columna(p.columna);
        if (t.fila_fija) salida += '$';
        salida += std::to_string(p.fila);
        copiado = t.fin;
    }
    salida.append(texto_, copiado);
    return salida;
}

namespace {

class Compilador {
public:
    // Holds a view of the formula's text and references to its tokens, so the FormulaLeida must
    // outlive the Compilador. Code is appended to the caller's vectors.
    Compilador(const FormulaLeida& formula, int filas, int columnas, int hoja, Resolutor& r,
               std::vector<Instr>& codigo, std::vector<std::uint32_t>& rangos, std::vector<std::uint32_t>& precedentes)
        : texto_(formula.Texto()), tokens_(formula.Piezas()), filas_(filas), columnas_(columnas), hoja_(hoja),
          resolutor_(r), codigo_(codigo), rangos_(rangos), precedentes_(precedentes) {}

    Compilado Compilar() {
        Compilado c;
        // The formula's code is the slice codigo[inicio, inicio+largo) of the shared vector. Jump
        // targets are absolute indexes into that vector.
        c.inicio = static_cast<std::uint32_t>(codigo_.size());
        if (Actual().clase == Clase::Fin) Fallar("Fórmula vacía");
        Expresion();
        // Tokens left after a complete expression, as in "1 2", are an error.
        if (Actual().clase != Clase::Fin) Fallar("Sobra texto");
        c.largo = static_cast<std::uint32_t>(codigo_.size()) - c.inicio;
        c.pila_maxima = maxima_;
        return c;
    }

private:
    const Pieza& Actual() const { return tokens_[pos_]; }
    // Clamped to the last token (Fin), so looking ahead from Fin returns Fin.
    const Pieza& Siguiente() const { return tokens_[std::min(pos_ + 1, tokens_.size() - 1)]; }
    bool Es_Op(char op) const { return Actual().clase == Clase::Operador && Actual().op == op; }
    std::string_view Nombre(const Pieza& t) const {
        // For a quoted sheet name, skips the opening quote.
        return texto_.substr(t.inicio + (t.hoja_citada ? 1 : 0), t.largo_nombre);
    }
    // La posición de la referencia en la celda que se compila.
    Posicion Pos(const Pieza& t) const {
        Posicion p;
        if (!Desplazar(t, filas_, columnas_, p)) Fallar_Desplazamiento(texto_, t);
        return p;
    }

    [[noreturn]] void Fallar(const std::string& que) const { throw ErrorFormula(Descripcion(texto_, Actual().inicio, que)); }

    // `efecto` is the net change in stack depth that the instruction causes.
    void Emitir(Op op, std::uint32_t a = 0, int efecto = 0) {
        Instr in;
        in.op = op;
        in.a = a;
        codigo_.push_back(in);
        Pila(efecto);
    }
    // Una operación binaria; si el operando derecho fue una celda o un número
    // recién apilado (y nadie salta a la operación), se funden en una. Si los
    // dos operandos son celdas (y nadie salta a la segunda), las tres en una.
    void Emitir_Binaria(Op op) {
        const std::size_t n = codigo_.size();
        // `cual` is the operator's offset from Op::Suma. It is added to the first member of each
        // fused family, so those families must list their operators in the same order as Op::Suma
        // onward.
        const int cual = static_cast<int>(op) - static_cast<int>(Op::Suma);
        // No fusion when an IF jumps to index n. Then the last instruction ends an IF's else
        // branch, and the then branch jumps past it, so folding the operator into it would make
        // that branch skip the operation.
        if (n > 0 && n != destino_ && (codigo_[n - 1].op == Op::Celda || codigo_[n - 1].op == Op::Numero)) {
            const bool celda = codigo_[n - 1].op == Op::Celda;
            // Both operands are cells and nothing jumps to the right-hand one. The left Celda
            // becomes, for example, CeldaSumaCelda with the left id in `a` and the right id in
            // d.b.
            if (celda && n >= 2 && codigo_[n - 2].op == Op::Celda && destino_ + 1 != n) {
                codigo_[n - 2].op = static_cast<Op>(static_cast<int>(Op::CeldaSumaCelda) + cual);
                codigo_[n - 2].d.b = codigo_[n - 1].a;
                codigo_.pop_back();
                Pila(-1);
                return;
            }
            const int base = celda ? static_cast<int>(Op::SumaCelda) : static_cast<int>(Op::SumaNumero);
            // Only the right operand is folded: it becomes SumaCelda or SumaNumero, which uses the
            // value already on the stack as the left operand.
            codigo_[n - 1].op = static_cast<Op>(base + cual);
            Pila(-1);
            return;
        }
        Emitir(op, 0, -1);
    }
    void Pila(int efecto) {
        profundidad_ += efecto;
        maxima_ = std::max(maxima_, profundidad_);
    }

    void Expresion() {
        Suma();
        while (Actual().clase == Clase::Operador) {
            Op op;
            switch (Actual().op) {
                case '=': op = Op::Igual; break;
                case '<': op = Op::Menor; break;
                case '>': op = Op::Mayor; break;
                case 'm': op = Op::MenorIgual; break;
                case 'M': op = Op::MayorIgual; break;
                case 'd': op = Op::Distinto; break;
                default: return;
            }
            ++pos_;
            Suma();
            // Comparisons are never fused and are read left to right: "1<2=1" compares (1<2) with
            // 1.
            Emitir(op, 0, -1);
        }
    }

    void Suma() {
        Producto();
        while (Es_Op('+') || Es_Op('-')) {
            Op op = Es_Op('+') ? Op::Suma : Op::Resta;
            ++pos_;
            Producto();
            Emitir_Binaria(op);
        }
    }

    void Producto() {
        Unario();
        while (Es_Op('*') || Es_Op('/')) {
            Op op = Es_Op('*') ? Op::Mult : Op::Div;
            ++pos_;
            Unario();
            Emitir_Binaria(op);
        }
    }

    // Cuenta un nivel de anidamiento mientras vive.
    class Nivel {
    public:
        explicit Nivel(Compilador& c) : c_(c) {
            if (++c_.nivel_ > kMaxAnidamiento)
                c_.Fallar("La fórmula anida más de " + std::to_string(kMaxAnidamiento) +
                          " niveles de paréntesis, funciones o signos");
        }
        ~Nivel() { --c_.nivel_; }
        Nivel(const Nivel&) = delete;
        Nivel& operator=(const Nivel&) = delete;

    private:
        Compilador& c_;
    };

    void Unario() {
        // Unary plus emits nothing, so "+A1" compiles like "A1". It still counts one level, so a
        // long run of '+' stays bounded.
        if (Es_Op('+')) {  // sin efecto, como en una planilla
            ++pos_;
            Nivel nivel(*this);
            Unario();
        } else if (Es_Op('-')) {
            ++pos_;
            Nivel nivel(*this);
            Unario();
            // Unario sits above Postfijo, so "-15%" compiles as Neg applied to 0.15.
            Emitir(Op::Neg);
        } else {
            Postfijo();
        }
    }

    void Postfijo() {
        Primario();
        while (Es_Op('%')) {
            ++pos_;
            // "15%" is folded into the constant 0.15 only when the last instruction is the literal
            // just emitted and no IF jumps to the end. Otherwise Porcentaje divides at run time,
            // and "15%%" folds twice to 0.0015.
            if (!codigo_.empty() && codigo_.size() != destino_ && codigo_.back().op == Op::Numero &&
                Literal_Recien_Emitido())
                codigo_.back().d.numero /= 100.0;  // "15%" es la constante 0,15
            else
                Emitir(Op::Porcentaje);
        }
    }

    int Hoja_De(const Pieza& t) const {
        // Without a prefix, the reference belongs to the sheet being compiled.
        if (!t.con_hoja) return hoja_;
        std::string sin_comillas;
        std::string_view nombre = Nombre(t);
        if (t.hoja_con_comillas) {  // 'l''hoja' se llama l'hoja
            for (std::size_t i = 0; i < nombre.size(); ++i) {
                sin_comillas += nombre[i];
                // Skips the second quote of each pair, so 'l''hoja' resolves to l'hoja.
                if (nombre[i] == '\'') ++i;
            }
            nombre = sin_comillas;
        }
        auto h = resolutor_.Numero_Hoja(nombre);
        if (!h) throw ErrorFormula(Descripcion(texto_, t.inicio, "Hoja desconocida «" + std::string(nombre) + "»"));
        return *h;
    }

    // Each use of a cell is appended as a precedent, so a cell read twice is recorded twice.
    std::uint32_t Celda(int hoja, Posicion p) {
        std::uint32_t id = resolutor_.Id_Celda(hoja, p);
        precedentes_.push_back(id);
        return id;
    }

    // Un rango A1:B2 como argumento: sus celdas, fila por fila, en `rangos`.
    // Devuelve false si en esa posición no hay un rango.
    bool Rango(std::uint32_t& inicio, std::uint32_t& largo) {
        if (Actual().clase != Clase::Referencia || Siguiente().clase != Clase::DosPuntos) return false;
        const Pieza& a = Actual();
        const Posicion pa = Pos(a);
        pos_ += 2;
        // The second end of a range may not name a sheet, since the sheet comes from the first
        // end: "A1:Hoja!B2" is rejected.
        if (Actual().clase != Clase::Referencia || Actual().con_hoja) Fallar("Rango no válido");
        const Posicion pb = Pos(Actual());
        ++pos_;
        int hoja = Hoja_De(a);
        // Corners are put in order, so B2:A1 gives the same cells as A1:B2.
        int f1 = std::min(pa.fila, pb.fila), f2 = std::max(pa.fila, pb.fila);
        int c1 = std::min(pa.columna, pb.columna), c2 = std::max(pa.columna, pb.columna);
        // Un rango más allá de lo usado de la hoja solo sumaría celdas vacías, y
        // uno como A1:XFD1048576 pediría miles de millones.
        const Posicion area = resolutor_.Area_Usada(hoja);
        // Example: if the used area ends at C10, A1:C11 is rejected. A used row of 0 is reported
        // as an empty sheet.
        if (f2 > area.fila || c2 > area.columna)
            throw ErrorFormula(Descripcion(texto_, a.inicio,
                                           "El rango pasa de lo usado de la hoja (" +
                                               (area.fila == 0 ? std::string("vacía")
                                                               : "hasta " + Texto_Posicion(area)) + ")"));
        // En 64 bits también donde size_t tiene 32 (WebAssembly).
        const auto celdas = static_cast<std::uint64_t>(f2 - f1 + 1) * static_cast<std::uint64_t>(c2 - c1 + 1);
        // The limit counts every range cell in the shared `rangos`, so it applies to all formulas
        // compiled into the same vectors.
        if (rangos_.size() + celdas > kMaxCeldasRangos)
            throw ErrorFormula(Descripcion(texto_, a.inicio, "Los rangos del libro pasan de " +
                                                                 std::to_string(kMaxCeldasRangos) + " celdas"));
        inicio = static_cast<std::uint32_t>(rangos_.size());
        // Cells are stored row by row, and each is also recorded as a precedent through Celda.
        for (int f = f1; f <= f2; ++f)
            for (int c = c1; c <= c2; ++c) rangos_.push_back(Celda(hoja, {f, c}));
        largo = static_cast<std::uint32_t>(rangos_.size()) - inicio;
        return true;
    }

    // Un argumento que es una celda sola, sin nada más: la agrega a `rangos`.
    bool Celda_Sola() {
        if (Actual().clase != Clase::Referencia) return false;
        Clase sig = Siguiente().clase;
        // Only a reference followed directly by ',' or ')' counts, so in "SUM(A1+1)" the A1 is not
        // a lone cell.
        if (sig != Clase::Coma && sig != Clase::Cierra) return false;
        rangos_.push_back(Celda(Hoja_De(Actual()), Pos(Actual())));
        ++pos_;
        return true;
    }

    void Esperar(Clase c, const char* que) {
        if (Actual().clase != c) Fallar(que);
        ++pos_;
    }

    // Lista de rangos y celdas (SUM, AVERAGE, IRR) en un solo tramo de `rangos`.
    // Devuelve false si algún argumento es otra cosa; entonces no consume nada.
    bool Lista_De_Celdas(std::uint32_t& inicio, std::uint32_t& largo) {
        // Saves the cursor and both vector sizes, so a failed attempt can be undone and the
        // arguments read again as expressions.
        std::size_t pos_guardada = pos_;
        std::size_t rangos_guardados = rangos_.size();
        std::size_t prec_guardados = precedentes_.size();
        inicio = static_cast<std::uint32_t>(rangos_.size());
        while (true) {
            std::uint32_t i, l;
            if (!Rango(i, l) && !Celda_Sola()) {
                pos_ = pos_guardada;
                rangos_.resize(rangos_guardados);
                precedentes_.resize(prec_guardados);
                return false;
            }
            if (Actual().clase == Clase::Coma) {
                ++pos_;
                continue;
            }
            // A range followed by an operator, as in "SUM(A1:B2+1)", is an error, not a reason to
            // fall back.
            if (Actual().clase != Clase::Cierra) Fallar("Se esperaba \")\"");
            break;
        }
        largo = static_cast<std::uint32_t>(rangos_.size()) - inicio;
        return true;
    }

    int Argumentos() {  // expresiones separadas por comas hasta ")"; devuelve cuántas
        int n = 0;
        // An empty list gives 0, so "ROUND()" fails the argument count.
        if (Actual().clase == Clase::Cierra) return 0;
        while (true) {
            std::uint32_t i, l;
            if (Rango(i, l)) Fallar("Un rango solo puede ir en SUM, AVERAGE o IRR");
            Expresion();
            ++n;
            if (Actual().clase == Clase::Coma) {
                ++pos_;
                continue;
            }
            return n;
        }
    }

    void Funcion() {
        const std::string_view palabra = Nombre(Actual());
        pos_ += 1;
        Esperar(Clase::Abre, "Se esperaba \"(\"");
        const bool suma = Es_Funcion(palabra, "SUM");
        if (suma || Es_Funcion(palabra, "AVERAGE") || Es_Funcion(palabra, "IRR")) {
            std::uint32_t ini, largo;
            // When every argument is a cell or a range, the call compiles to one instruction over
            // one slice of `rangos`: SUM(A1:B2,C3) covers 5 ids.
            if (Lista_De_Celdas(ini, largo)) {
                Instr in;
                in.op = suma ? Op::SumaRango : Es_Funcion(palabra, "AVERAGE") ? Op::PromedioRango : Op::TirRango;
                in.a = ini;
                in.d.b = largo;
                codigo_.push_back(in);
                Pila(1);
            } else if (suma) {
                // SUM con expresiones: cada rango suma por su lado y SumaN junta todo.
                int n = 0;
                while (true) {
                    std::uint32_t i, l;
                    if (Rango(i, l)) {
                        Instr in;
                        in.op = Op::SumaRango;
                        in.a = i;
                        in.d.b = l;
                        codigo_.push_back(in);
                        Pila(1);
                    } else {
                        Expresion();
                    }
                    ++n;
                    if (Actual().clase != Clase::Coma) break;
                    ++pos_;
                }
                Emitir(Op::SumaN, static_cast<std::uint32_t>(n), 1 - n);
            } else {
                // The name is uppercased, so "average" typed in lowercase is reported as AVERAGE.
                Fallar(Mayusculas(palabra) + " solo admite rangos y celdas");
            }
        } else if (Es_Funcion(palabra, "ROUND")) {
            if (Argumentos() != 2) Fallar("ROUND lleva dos argumentos");
            Emitir(Op::Redondear, 0, -1);
        } else if (Es_Funcion(palabra, "NPV")) {
            int n = Argumentos();
            if (n < 2) Fallar("NPV lleva la tasa y al menos un valor");
            // NPV pops the rate and the n−1 values and pushes one result.
            Emitir(Op::VanN, static_cast<std::uint32_t>(n), 1 - n);
        } else if (Es_Funcion(palabra, "IF")) {
            // Code layout: condition, SiPrueba (pops it; `a` is where the else branch starts, d.b
            // is the end), then branch, Salto to the end, else branch. Both targets are filled in
            // after the else branch is emitted. IF always needs exactly three arguments.
            Expresion();
            Esperar(Clase::Coma, "IF lleva tres argumentos");
            std::size_t prueba = codigo_.size();
            Emitir(Op::SiPrueba, 0, -1);
            Expresion();
            Esperar(Clase::Coma, "IF lleva tres argumentos");
            std::size_t salto = codigo_.size();
            Emitir(Op::Salto);
            // Only one branch runs, so the then branch's value is taken off the depth count before
            // the else branch pushes its own.
            Pila(-1);  // las dos ramas dejan un solo valor
            codigo_[prueba].a = static_cast<std::uint32_t>(codigo_.size());
            Expresion();
            // Records the end of the IF as a jump target, so that Emitir_Binaria and Postfijo do
            // not fuse across it.
            destino_ = codigo_.size();
            codigo_[salto].a = static_cast<std::uint32_t>(destino_);
            codigo_[prueba].d.b = static_cast<std::uint32_t>(destino_);
        } else {
            // Steps back so the error position points at the function name.
            --pos_;
            Fallar("Función desconocida «" + Mayusculas(palabra) + "»");
        }
        Esperar(Clase::Cierra, "Se esperaba \")\"");
    }

    bool Literal_Recien_Emitido() const { return ultimo_literal_ == codigo_.size(); }

    void Primario() {
        const Pieza& t = Actual();
        switch (t.clase) {
            case Clase::Numero: {
                Instr in;
                in.op = Op::Numero;
                in.d.numero = t.dato.numero;
                codigo_.push_back(in);
                // Set after the push, so Literal_Recien_Emitido holds only until another
                // instruction is emitted.
                ultimo_literal_ = codigo_.size();
                Pila(1);
                ++pos_;
                return;
            }
            case Clase::Referencia: {
                // A bare range outside SUM, AVERAGE or IRR is rejected here.
                if (Siguiente().clase == Clase::DosPuntos) Fallar("Un rango solo puede ir en SUM, AVERAGE o IRR");
                Emitir(Op::Celda, Celda(Hoja_De(t), Pos(t)), 1);
                ++pos_;
                return;
            }
            case Clase::Funcion: {
                Nivel nivel(*this);
                Funcion();
                return;
            }
            case Clase::Abre: {
                ++pos_;
                Nivel nivel(*this);
                Expresion();
                Esperar(Clase::Cierra, "Se esperaba \")\"");
                return;
            }
            case Clase::Fin:
                // Fallar never returns, so the Fin case does not fall through to default.
                Fallar("La fórmula termina antes de tiempo");
            default:
                Fallar("Se esperaba un valor");
        }
    }

    std::string_view texto_;
    const std::vector<Pieza>& tokens_;
    int filas_, columnas_;  // el desplazamiento de la celda que se compila
    int hoja_;
    Resolutor& resolutor_;
    std::vector<Instr>& codigo_;
    std::vector<std::uint32_t>& rangos_;
    std::vector<std::uint32_t>& precedentes_;
    std::size_t pos_ = 0;
    // Simulated stack depth at the current point of the code; the highest value reached is
    // reported as pila_maxima.
    int profundidad_ = 0;
    int maxima_ = 0;
    int nivel_ = 0;  // anidamiento en curso, ver Nivel
    // size_t(-1) never equals a real code size, so no fusion is blocked before the first IF.
    std::size_t destino_ = static_cast<std::size_t>(-1);  // último lugar al que salta un IF
    std::size_t ultimo_literal_ = static_cast<std::size_t>(-1);  // fin del último número literal
};

}  // namespace

Compilado Compilar_Formula(const FormulaLeida& formula, int filas, int columnas, int hoja, Resolutor& resolutor,
                           std::vector<Instr>& codigo, std::vector<std::uint32_t>& rangos,
                           std::vector<std::uint32_t>& precedentes) {
    if (!formula.Error().empty()) throw ErrorFormula(formula.Error());
    // Sizes of the three shared vectors, used to roll back whatever a failed compilation appended.
    const std::size_t c = codigo.size(), r = rangos.size(), p = precedentes.size();
    try {
        try {
            return Compilador(formula, filas, columnas, hoja, resolutor, codigo, rangos, precedentes).Compilar();
        } catch (const ErrorFormula&) {
            // With an offset, the shifted text is compiled again at offset 0, so the error quotes
            // the text as it appears in the cell. Texto_Desplazado may itself throw if a reference
            // would leave the sheet.
            if (filas == 0 && columnas == 0) throw;
            // El mensaje cita el texto de la celda, no el de la fórmula sin copiar.
            codigo.resize(c);
            rangos.resize(r);
            precedentes.resize(p);
            const FormulaLeida copiada(formula.Texto_Desplazado(filas, columnas));
            // The retry's own ErrorFormula propagates from here. The original error is rethrown
            // only if the retry unexpectedly succeeds.
            Compilador(copiada, 0, 0, hoja, resolutor, codigo, rangos, precedentes).Compilar();
            throw;
        }
    } catch (...) {
        codigo.resize(c);
        rangos.resize(r);
        precedentes.resize(p);
        throw;
    }
}

Compilado Compilar_Formula(std::string_view texto, int hoja, Resolutor& resolutor, std::vector<Instr>& codigo,
                           std::vector<std::uint32_t>& rangos, std::vector<std::uint32_t>& precedentes) {
    // Compiles the text as written, with no offset, on sheet `hoja`.
    return Compilar_Formula(FormulaLeida(std::string(texto)), 0, 0, hoja, resolutor, codigo, rangos, precedentes);
}

std::string Desplazar_Formula(std::string_view texto, int filas, int columnas) {
    // Throws ErrorFormula if the text cannot be read or a moved reference would leave the sheet.
    return FormulaLeida(std::string(texto)).Texto_Desplazado(filas, columnas);
}

}  // namespace cereza
