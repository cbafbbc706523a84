/*
 * Compiles workbook formula text into stack code and rewrites formulas that are copied to another
 * place. Tokenizar splits the text into numbers, references with an optional sheet and "$"
 * anchors, function names and operators, and always ends the list with a Fin token. Compilador
 * parses those tokens by recursive descent. It appends instructions to the caller's code vector,
 * range cells to `rangos` and every referenced cell to `precedentes`, and it tracks stack depth so
 * the result can report the deepest stack it needs. Compilar_Formula truncates all three vectors
 * back to their entry sizes when compiling fails. Desplazar_Formula reuses the tokenizer and
 * rewrites only the cell part of each unanchored reference.
 */
#include "model/formula.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace cereza {
namespace {

// Niveles de paréntesis, funciones y signos que una fórmula puede anidar. El
// compilador baja por recursión un nivel por cada uno: sin límite, una fórmula
// escrita a propósito agotaría la pila. El libro del modelo no pasa de diez.
constexpr int kMaxAnidamiento = 256;

// Celdas de rangos de todas las fórmulas juntas: acota la memoria y el tiempo
// de cada recálculo. El libro del modelo usa unas pocas miles.
constexpr std::size_t kMaxCeldasRangos = 1000000;

// Token kinds. A Fin token is always the last element of the token list, so lookahead at the end
// reads Fin and never runs past the list.
enum class Clase { Numero, Referencia, Funcion, Operador, Abre, Cierra, Coma, DosPuntos, Fin };

// Which fields are meaningful depends on `clase`. `inicio` and `fin` are byte offsets into the
// formula text, with `fin` one past the token's last byte.
struct Token {
    Clase clase = Clase::Fin;
    std::size_t inicio = 0;  // posición en el texto
    std::size_t fin = 0;
    double numero = 0.0;
    std::string op;          // operador o nombre de función (en mayúsculas)
    // Referencia: hoja (vacía si no la nombra), posición y anclas "$".
    std::string hoja;
    // Separates an explicit sheet prefix, including a quoted empty name, from no prefix at all.
    // Hoja_De uses it to choose between a lookup and the formula's own sheet.
    bool con_hoja = false;
    // Desplazar_Formula replaces only the bytes from here to `fin`, so a sheet prefix is copied
    // unchanged.
    std::size_t inicio_celda = 0;  // dónde empieza la celda, después de "hoja!"
    Posicion pos;
    bool col_fija = false;
    bool fila_fija = false;
};

// Accepts "$", "." and every byte from 0x80 up, so anchored references and UTF-8 sheet names are
// read as one word. "." is not valid in a cell, so a word such as "A.1" is rejected later by
// Leer_Celda_Texto.
bool Es_Letra_Nombre(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '.' || c == '$' || c >= 0x80;
}

// The reported position is 1-based: offset 0 is shown as "posición 1". The whole formula text is
// quoted after it.
std::string Descripcion(std::string_view texto, std::size_t pos, const std::string& que) {
    return que + " en la posición " + std::to_string(pos + 1) + " de «" + std::string(texto) + "»";
}

// Lee "$A$1", "B8", "AA17" (sin hoja). Devuelve false si no es una celda.
bool Leer_Celda_Texto(std::string_view s, Token& t) {
    // Accepted form: an optional "$", then one or more uppercase letters, an optional "$", then
    // one or more digits, then the end of the word. For example "$B$12" sets both anchors and
    // passes "B12" to Leer_Posicion, which gives the final answer. Lowercase columns fail here
    // because of isupper.
    std::size_t i = 0;
    t.col_fija = false;
    t.fila_fija = false;
    if (i < s.size() && s[i] == '$') {
        t.col_fija = true;
        ++i;
    }
    std::size_t ini_col = i;
    while (i < s.size() && std::isupper(static_cast<unsigned char>(s[i]))) ++i;
    if (i == ini_col) return false;
    std::string ref(s.substr(ini_col, i - ini_col));
    if (i < s.size() && s[i] == '$') {
        t.fila_fija = true;
        ++i;
    }
    std::size_t ini_fila = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // The check that the digits reach the end of the word rejects trailing characters, as in
    // "A1B".
    if (i == ini_fila || i != s.size()) return false;
    // The text handed to Leer_Posicion has the "$" signs removed, so "$A$1" is read as "A1".
    ref += s.substr(ini_fila);
    auto p = Leer_Posicion(ref);
    if (!p) return false;
    t.pos = *p;
    return true;
}

// A leading "=" is skipped only once, and spaces and tabs between tokens are ignored. The returned
// vector always ends with a Fin token whose `inicio` and `fin` both equal the text length, so an
// empty or "=" formula yields only that token.
std::vector<Token> Tokenizar(std::string_view texto) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    if (!texto.empty() && texto[0] == '=') i = 1;
    const std::size_t n = texto.size();
    while (true) {
        while (i < n && (texto[i] == ' ' || texto[i] == '\t')) ++i;
        Token t;
        t.inicio = i;
        if (i >= n) {
            t.clase = Clase::Fin;
            t.fin = i;
            tokens.push_back(t);
            return tokens;
        }
        const char c = texto[i];
        // A number starts with a digit, or with "." followed by a digit, as in ".5".
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(texto[i + 1])))) {
            std::size_t j = i;
            while (j < n && (std::isdigit(static_cast<unsigned char>(texto[j])) || texto[j] == '.')) ++j;
            // An exponent is taken only if a digit follows the optional sign. In "2e" the number
            // stops before the "e", which is then read as a word and rejected as a reference.
            if (j < n && (texto[j] == 'e' || texto[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (texto[k] == '+' || texto[k] == '-')) ++k;
                if (k < n && std::isdigit(static_cast<unsigned char>(texto[k]))) {
                    while (k < n && std::isdigit(static_cast<unsigned char>(texto[k]))) ++k;
                    j = k;
                }
            }
            // from_chars no depende de la configuración regional del proceso.
            auto [fin, ec] = std::from_chars(texto.data() + i, texto.data() + j, t.numero);
            if (ec != std::errc() || fin != texto.data() + j)
                throw ErrorFormula(Descripcion(texto, i, "Número mal escrito"));
            t.clase = Clase::Numero;
            i = j;
        } else if (c == '\'' || Es_Letra_Nombre(static_cast<unsigned char>(c))) {
            // Una hoja ('nombre con blancos'! o nombre!), una función o una celda.
            std::string hoja;
            bool con_hoja = false;
            std::size_t j = i;
            // Quoted sheet name. A doubled quote stands for one quote character, so 'a''b'! names
            // the sheet a'b.
            if (c == '\'') {
                ++j;
                while (true) {
                    if (j >= n) throw ErrorFormula(Descripcion(texto, i, "Falta cerrar la comilla del nombre de hoja"));
                    if (texto[j] == '\'') {
                        if (j + 1 < n && texto[j + 1] == '\'') {
                            hoja += '\'';
                            j += 2;
                            continue;
                        }
                        ++j;
                        break;
                    }
                    hoja += texto[j++];
                }
                // A quoted name must be followed at once by "!".
                if (j >= n || texto[j] != '!') throw ErrorFormula(Descripcion(texto, i, "Falta \"!\" después del nombre de hoja"));
                con_hoja = true;
                ++j;
            } else {
                while (j < n && Es_Letra_Nombre(static_cast<unsigned char>(texto[j]))) ++j;
                // An unquoted word followed by "!" is a sheet prefix. Otherwise `j` goes back to
                // `i` and the same word is read again below as a function or a cell.
                if (j < n && texto[j] == '!') {
                    hoja = std::string(texto.substr(i, j - i));
                    con_hoja = true;
                    ++j;
                } else {
                    j = i;
                }
            }
            std::size_t ini = j;
            while (j < n && Es_Letra_Nombre(static_cast<unsigned char>(texto[j]))) ++j;
            std::string_view palabra = texto.substr(ini, j - ini);
            std::size_t k = j;
            while (k < n && texto[k] == ' ') ++k;
            // A word is a function only when it has no sheet prefix, is not empty and its next
            // non-space character is "(". This allows "SUM (A1)". Its name is uppercased, so "sum"
            // matches "SUM".
            if (!con_hoja && k < n && texto[k] == '(' && !palabra.empty()) {
                t.clase = Clase::Funcion;
                t.op = std::string(palabra);
                for (auto& ch : t.op) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                i = j;
            } else {
                // Any other word must be a cell. "Hoja!" with nothing after it leaves an empty
                // word, which fails here. The error position `ini` points at the cell part, after
                // the prefix.
                if (!Leer_Celda_Texto(palabra, t))
                    throw ErrorFormula(Descripcion(texto, ini, "Referencia no válida «" + std::string(palabra) + "»"));
                t.clase = Clase::Referencia;
                t.hoja = hoja;
                t.con_hoja = con_hoja;
                t.inicio_celda = ini;
                i = j;
            }
        } else if (c == '(') {
            t.clase = Clase::Abre;
            ++i;
        } else if (c == ')') {
            t.clase = Clase::Cierra;
            ++i;
        } else if (c == ',' || c == ';') {
            t.clase = Clase::Coma;
            ++i;
        } else if (c == ':') {
            t.clase = Clase::DosPuntos;
            ++i;
        } else if (c == '<' || c == '>') {
            t.clase = Clase::Operador;
            t.op = std::string(1, c);
            // Joins the two-character operators "<=", ">=" and "<>". ">" followed by "<" stays two
            // separate operators.
            if (i + 1 < n && (texto[i + 1] == '=' || (c == '<' && texto[i + 1] == '>'))) {
                t.op += texto[i + 1];
                ++i;
            }
            ++i;
        } else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '=') {
            t.clase = Clase::Operador;
            t.op = std::string(1, c);
            ++i;
        } else {
            throw ErrorFormula(Descripcion(texto, i, std::string("Carácter inesperado «") + c + "»"));
        }
        t.fin = i;
        tokens.push_back(std::move(t));
    }
}

// Parses one formula's tokens. Precedence from loosest to tightest is comparison, then "+" and
// "-", then "*" and "/", then the unary sign, then postfix "%", then primaries. `profundidad_`
// follows the net stack effect of each emitted instruction, and `nivel_` limits recursion depth.
class Compilador {
public:
    Compilador(std::string_view texto, int hoja, Resolutor& r, std::vector<Instr>& codigo,
               std::vector<std::uint32_t>& rangos, std::vector<std::uint32_t>& precedentes)
        : texto_(texto), hoja_(hoja), resolutor_(r), codigo_(codigo), rangos_(rangos), precedentes_(precedentes),
          tokens_(Tokenizar(texto)) {}

    // `inicio` is an offset into the code vector that many formulas share. A formula with no
    // tokens fails as empty. Tokens left after a complete expression, as in "1 2", fail as
    // leftover text.
    Compilado Compilar() {
        Compilado c;
        c.inicio = static_cast<std::uint32_t>(codigo_.size());
        if (Actual().clase == Clase::Fin) Fallar("Fórmula vacía");
        Expresion();
        if (Actual().clase != Clase::Fin) Fallar("Sobra texto");
        c.largo = static_cast<std::uint32_t>(codigo_.size()) - c.inicio;
        c.pila_maxima = maxima_;
        return c;
    }

private:
    const Token& Actual() const { return tokens_[pos_]; }
    // The index is clamped to the last token, so looking past the end returns Fin.
    const Token& Siguiente() const { return tokens_[std::min(pos_ + 1, tokens_.size() - 1)]; }
    bool Es_Op(const char* op) const { return Actual().clase == Clase::Operador && Actual().op == op; }

    // The error always points at the start of the current token.
    [[noreturn]] void Fallar(const std::string& que) const { throw ErrorFormula(Descripcion(texto_, Actual().inicio, que)); }

    // `efecto` is the net change in stack depth: +1 for a push, -1 for a binary operation.
    void Emitir(Op op, std::uint32_t a = 0, int efecto = 0) {
        Instr in;
        in.op = op;
        in.a = a;
        codigo_.push_back(in);
        Pila(efecto);
    }
    // Una operación binaria; si el operando derecho fue una celda o un número
    // recién apilado (y nadie salta a la operación), se funden en una.
    void Emitir_Binaria(Op op) {
        const std::size_t n = codigo_.size();
        if (n > 0 && n != destino_ && (codigo_[n - 1].op == Op::Celda || codigo_[n - 1].op == Op::Numero)) {
            const bool celda = codigo_[n - 1].op == Op::Celda;
            const int base = celda ? static_cast<int>(Op::SumaCelda) : static_cast<int>(Op::SumaNumero);
            codigo_[n - 1].op = static_cast<Op>(base + (static_cast<int>(op) - static_cast<int>(Op::Suma)));
            Pila(-1);
            return;
        }
        Emitir(op, 0, -1);
    }
    // `maxima_` is the high-water mark of the stack depth. It becomes `pila_maxima`, which sizes
    // the evaluation stack.
    void Pila(int efecto) {
        profundidad_ += efecto;
        maxima_ = std::max(maxima_, profundidad_);
    }

    // Comparisons are left-associative, so "1<2=1" compares (1<2) with 1. They are never fused.
    // The loop stops at any other operator and leaves it to the caller.
    void Expresion() {
        Suma();
        while (Actual().clase == Clase::Operador) {
            const std::string& o = Actual().op;
            Op op;
            if (o == "=") op = Op::Igual;
            else if (o == "<") op = Op::Menor;
            else if (o == ">") op = Op::Mayor;
            else if (o == "<=") op = Op::MenorIgual;
            else if (o == ">=") op = Op::MayorIgual;
            else if (o == "<>") op = Op::Distinto;
            else break;
            ++pos_;
            Suma();
            Emitir(op, 0, -1);
        }
    }

    // Left-associative: "1-2-3" compiles as (1-2)-3.
    void Suma() {
        Producto();
        while (Es_Op("+") || Es_Op("-")) {
            Op op = Es_Op("+") ? Op::Suma : Op::Resta;
            ++pos_;
            Producto();
            Emitir_Binaria(op);
        }
    }

    void Producto() {
        Unario();
        while (Es_Op("*") || Es_Op("/")) {
            Op op = Es_Op("*") ? Op::Mult : Op::Div;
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

    // Unary plus emits nothing. Unary minus emits Neg after its operand, so it binds tighter than
    // "*" but looser than "%".
    void Unario() {
        if (Es_Op("+")) {  // sin efecto, como en una planilla
            ++pos_;
            Nivel nivel(*this);
            Unario();
        } else if (Es_Op("-")) {
            ++pos_;
            Nivel nivel(*this);
            Unario();
            Emitir(Op::Neg);
        } else {
            Postfijo();
        }
    }

    // Each "%" either divides the literal just emitted by 100 or emits Porcentaje. "15%" becomes
    // the constant 0.15, "15%%" becomes 0.0015, and "A1%" becomes Celda followed by Porcentaje.
    void Postfijo() {
        Primario();
        while (Es_Op("%")) {
            ++pos_;
            // The constant is folded only when the last instruction is the Numero that Primario
            // has just emitted and it is not the join point of an IF.
            if (!codigo_.empty() && codigo_.size() != destino_ && codigo_.back().op == Op::Numero &&
                Literal_Recien_Emitido())
                codigo_.back().d.numero /= 100.0;  // "15%" es la constante 0,15
            else
                Emitir(Op::Porcentaje);
        }
    }

    // A reference without a sheet prefix uses the formula's own sheet. Named sheets are resolved
    // through the Resolutor, and an unknown name throws.
    int Hoja_De(const Token& t) const {
        if (!t.con_hoja) return hoja_;
        auto h = resolutor_.Numero_Hoja(t.hoja);
        if (!h) throw ErrorFormula(Descripcion(texto_, t.inicio, "Hoja desconocida «" + t.hoja + "»"));
        return *h;
    }

    // Every referenced cell, including each cell of a range, is recorded as a precedent. The same
    // cell can appear more than once.
    std::uint32_t Celda(int hoja, Posicion p) {
        std::uint32_t id = resolutor_.Id_Celda(hoja, p);
        precedentes_.push_back(id);
        return id;
    }

    // Un rango A1:B2 como argumento: sus celdas, fila por fila, en `rangos`.
    // Devuelve false si en esa posición no hay un rango.
    bool Rango(std::uint32_t& inicio, std::uint32_t& largo) {
        if (Actual().clase != Clase::Referencia || Siguiente().clase != Clase::DosPuntos) return false;
        const Token a = Actual();
        pos_ += 2;
        if (Actual().clase != Clase::Referencia || Actual().con_hoja) Fallar("Rango no válido");
        const Token b = Actual();
        ++pos_;
        int hoja = Hoja_De(a);
        int f1 = std::min(a.pos.fila, b.pos.fila), f2 = std::max(a.pos.fila, b.pos.fila);
        int c1 = std::min(a.pos.columna, b.pos.columna), c2 = std::max(a.pos.columna, b.pos.columna);
        // Un rango más allá de lo usado de la hoja solo sumaría celdas vacías, y
        // uno como A1:XFD1048576 pediría miles de millones.
        const Posicion area = resolutor_.Area_Usada(hoja);
        // Only the far corner is checked against the used area. On an empty sheet, whose used row
        // is 0, every range is rejected.
        if (f2 > area.fila || c2 > area.columna)
            throw ErrorFormula(Descripcion(texto_, a.inicio,
                                           "El rango pasa de lo usado de la hoja (" +
                                               (area.fila == 0 ? std::string("vacía")
                                                               : "hasta " + Texto_Posicion(area)) + ")"));
        // The product is computed in size_t so that a large rectangle cannot overflow int. The cap
        // applies to the total of all formulas that share `rangos`.
        const auto celdas = static_cast<std::size_t>(f2 - f1 + 1) * static_cast<std::size_t>(c2 - c1 + 1);
        if (rangos_.size() + celdas > kMaxCeldasRangos)
            throw ErrorFormula(Descripcion(texto_, a.inicio, "Los rangos del libro pasan de " +
                                                                 std::to_string(kMaxCeldasRangos) + " celdas"));
        inicio = static_cast<std::uint32_t>(rangos_.size());
        for (int f = f1; f <= f2; ++f)
            for (int c = c1; c <= c2; ++c) rangos_.push_back(Celda(hoja, {f, c}));
        largo = static_cast<std::uint32_t>(rangos_.size()) - inicio;
        return true;
    }

    // Un argumento que es una celda sola, sin nada más: la agrega a `rangos`.
    bool Celda_Sola() {
        if (Actual().clase != Clase::Referencia) return false;
        Clase sig = Siguiente().clase;
        if (sig != Clase::Coma && sig != Clase::Cierra) return false;
        rangos_.push_back(Celda(Hoja_De(Actual()), Actual().pos));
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
            // A range followed by anything else, as in "SUM(A1:A2+1)", fails here with an error
            // instead of backtracking.
            if (Actual().clase != Clase::Cierra) Fallar("Se esperaba \")\"");
            break;
        }
        largo = static_cast<std::uint32_t>(rangos_.size()) - inicio;
        return true;
    }

    // A range is rejected before the argument is parsed. An empty list returns 0. The closing ")"
    // is left for the caller.
    int Argumentos() {  // expresiones separadas por comas hasta ")"; devuelve cuántas
        int n = 0;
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

    // The name arrives uppercased from the tokenizer. SUM, AVERAGE and IRR first try a pure list
    // of cells and ranges, which compiles to one instruction with `a` as the start in `rangos` and
    // `d.b` as the count. Only SUM falls back to mixed arguments.
    void Funcion() {
        const std::string nombre = Actual().op;
        pos_ += 1;
        Esperar(Clase::Abre, "Se esperaba \"(\"");
        if (nombre == "SUM" || nombre == "AVERAGE" || nombre == "IRR") {
            std::uint32_t ini, largo;
            if (Lista_De_Celdas(ini, largo)) {
                Instr in;
                in.op = nombre == "SUM" ? Op::SumaRango : nombre == "AVERAGE" ? Op::PromedioRango : Op::TirRango;
                in.a = ini;
                in.d.b = largo;
                codigo_.push_back(in);
                Pila(1);
            } else if (nombre == "SUM") {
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
                Fallar(nombre + " solo admite rangos y celdas");
            }
        } else if (nombre == "ROUND") {
            if (Argumentos() != 2) Fallar("ROUND lleva dos argumentos");
            Emitir(Op::Redondear, 0, -1);
        } else if (nombre == "NPV") {
            // The rate counts as one of the n arguments, so at least two are needed.
            int n = Argumentos();
            if (n < 2) Fallar("NPV lleva la tasa y al menos un valor");
            Emitir(Op::VanN, static_cast<std::uint32_t>(n), 1 - n);
        } else if (nombre == "IF") {
            Expresion();
            Esperar(Clase::Coma, "IF lleva tres argumentos");
            std::size_t prueba = codigo_.size();
            Emitir(Op::SiPrueba, 0, -1);
            Expresion();
            Esperar(Clase::Coma, "IF lleva tres argumentos");
            std::size_t salto = codigo_.size();
            Emitir(Op::Salto);
            Pila(-1);  // las dos ramas dejan un solo valor
            codigo_[prueba].a = static_cast<std::uint32_t>(codigo_.size());
            Expresion();
            // Records the join point so that a following binary operator or "%" does not fuse into
            // the else branch's last instruction.
            destino_ = codigo_.size();
            codigo_[salto].a = static_cast<std::uint32_t>(destino_);
            codigo_[prueba].d.b = static_cast<std::uint32_t>(destino_);
        } else {
            // Steps back so the error points at the function name, not at "(".
            --pos_;
            Fallar("Función desconocida «" + nombre + "»");
        }
        Esperar(Clase::Cierra, "Se esperaba \")\"");
    }

    bool Literal_Recien_Emitido() const { return ultimo_literal_ == codigo_.size(); }

    // A number records `ultimo_literal_` so "%" can fold into it. A reference followed by ":"
    // outside SUM, AVERAGE or IRR is rejected.
    void Primario() {
        const Token& t = Actual();
        switch (t.clase) {
            case Clase::Numero: {
                Instr in;
                in.op = Op::Numero;
                in.d.numero = t.numero;
                codigo_.push_back(in);
                ultimo_literal_ = codigo_.size();
                Pila(1);
                ++pos_;
                return;
            }
            case Clase::Referencia: {
                if (Siguiente().clase == Clase::DosPuntos) Fallar("Un rango solo puede ir en SUM, AVERAGE o IRR");
                Emitir(Op::Celda, Celda(Hoja_De(t), t.pos), 1);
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
                Fallar("La fórmula termina antes de tiempo");
            // Covers tokens that cannot start a value, such as ")" or a leading "*".
            default:
                Fallar("Se esperaba un valor");
        }
    }

    // A view: the text must outlive the compiler, which only runs inside Compilar_Formula.
    std::string_view texto_;
    int hoja_;
    Resolutor& resolutor_;
    std::vector<Instr>& codigo_;
    std::vector<std::uint32_t>& rangos_;
    std::vector<std::uint32_t>& precedentes_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int profundidad_ = 0;
    int maxima_ = 0;
    int nivel_ = 0;  // anidamiento en curso, ver Nivel
    // Starts at the largest size_t, so it matches no code size until an IF sets it.
    std::size_t destino_ = static_cast<std::size_t>(-1);  // último lugar al que salta un IF
    std::size_t ultimo_literal_ = static_cast<std::size_t>(-1);  // fin del último número literal
};

}  // namespace

// All three vectors are truncated to their entry sizes on any exception before it is rethrown.
// Code, ranges and precedents from earlier formulas stay intact.
Compilado Compilar_Formula(std::string_view texto, int hoja, Resolutor& resolutor, std::vector<Instr>& codigo,
                           std::vector<std::uint32_t>& rangos, std::vector<std::uint32_t>& precedentes) {
    std::size_t c = codigo.size(), r = rangos.size(), p = precedentes.size();
    try {
        return Compilador(texto, hoja, resolutor, codigo, rangos, precedentes).Compilar();
    } catch (...) {
        codigo.resize(c);
        rangos.resize(r);
        precedentes.resize(p);
        throw;
    }
}

// Tokenizes the whole text, so a formula that cannot be tokenized throws here too. Text between
// references is copied byte for byte, and only each cell part is rebuilt. Shifting "=A1+$B$2" by
// one row and one column gives "=B2+$B$2". The two ends of a range move independently.
std::string Desplazar_Formula(std::string_view texto, int filas, int columnas) {
    std::string salida;
    std::size_t copiado = 0;
    for (const Token& t : Tokenizar(texto)) {
        if (t.clase != Clase::Referencia) continue;
        Posicion p = t.pos;
        if (!t.col_fija) p.columna += columnas;
        if (!t.fila_fija) p.fila += filas;
        // A moved reference must stay within rows 1 to kMaxFilas and columns 1 to kMaxColumnas.
        if (p.fila < 1 || p.columna < 1 || p.fila > kMaxFilas || p.columna > kMaxColumnas)
            throw ErrorFormula(Descripcion(texto, t.inicio, "Al copiar, la referencia sale del libro"));
        salida.append(texto.substr(copiado, t.inicio_celda - copiado));
        if (t.col_fija) salida += '$';
        salida += Nombre_Columna(p.columna);
        if (t.fila_fija) salida += '$';
        salida += std::to_string(p.fila);
        copiado = t.fin;
    }
    salida.append(texto.substr(copiado));
    return salida;
}

}  // namespace cereza
