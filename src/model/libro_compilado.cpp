/*
 * Turns a prepared Libro into a binary blob and reads it back. The blob starts with a fixed
 * header: signature, version, byte-order mark, hash of the source text, body length and body hash.
 * Escritor appends raw values to a string. Lector walks a string_view and calls Danado on anything
 * that runs past the end or does not add up. Compilar_Libro writes sheets, text blocks, cells,
 * constant values, index, formulas, instructions, ranges and the dependency graph in that order,
 * then fills the header and seals it. Abrir_Libro_Compilado reads the same order, checks every
 * count, index and formula code, and only then recalculates.
 */
#include "model/libro_compilado.h"

#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "model/valor_empacado.h"

namespace cereza {
namespace {

using namespace empacado;

// Cambia cada vez que cambia lo que se guarda o lo que significa una
// operación del código (el orden de Op incluido). El control de abajo salta
// al agregar o quitar operaciones, para no olvidarla.
constexpr std::uint32_t kVersion = 1;
// Reading rejects any op byte above Guardar, so Guardar has to stay the last operation for that
// bound to hold.
static_assert(static_cast<int>(Op::Guardar) == 34, "¿cambiaron las operaciones? Revisar kVersion y Dato_De");
// The signature has no terminator; it is written and compared as exactly 8 bytes with memcpy and
// memcmp.
constexpr char kFirma[8] = {'C', 'E', 'R', 'E', 'Z', 'A', 'L', 'C'};
// Los números van en el orden de bytes de la máquina que compiló: esta marca
// lo delata si se lee en otra.
constexpr std::uint32_t kOrdenBytes = 0x01020304;
// Marks an empty slot in indice_, and while reading marks a formula cell that no formula has
// claimed yet.
constexpr std::uint32_t kNinguna = std::numeric_limits<std::uint32_t>::max();

// Dónde va cada campo de la cabecera.
constexpr std::size_t kEnVersion = 8, kEnOrden = 12, kEnHuellaFuente = 16, kEnLargo = 24, kEnHuella = 32;
// Layout: signature at 0 (8 bytes), version at 8 (4), byte order at 12 (4), source hash at 16 (8),
// body length at 24 (8), body hash at 32 (8), so the header is 40 bytes.
static_assert(kEnHuella + 8 == kCabeceraCompilado);

// Fields are copied back to back with no padding, in the host's byte order, which is why the
// header carries kOrdenBytes.
class Escritor {
public:
    template <class T>
    void Poner(T v) {
        // Only trivially copyable types can be written as their raw bytes.
        static_assert(std::is_trivially_copyable_v<T>);
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bytes_.append(b, sizeof(T));
    }
    // Counts are stored as uint32. A larger size throws instead of silently wrapping; for example
    // 2^32 cells would otherwise be written as 0.
    void Poner_Cantidad(std::size_t n) {
        if (n > std::numeric_limits<std::uint32_t>::max()) throw ErrorLibro("El libro es demasiado grande para compilarlo.");
        Poner(static_cast<std::uint32_t>(n));
    }
    void Poner_Enteros(const std::vector<std::uint32_t>& v) {
        Poner_Cantidad(v.size());
        // The append is skipped for an empty vector; the count alone already records it.
        if (!v.empty()) bytes_.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(std::uint32_t));
    }
    // Un bloque de textos: cuántos, dónde termina cada uno y las letras.
    void Poner_Textos(const std::string& letras, const std::vector<std::uint32_t>& fines) {
        // Order is ends, letter count, letters. Leer_Textos reads it back in that order.
        Poner_Enteros(fines);
        Poner_Cantidad(letras.size());
        bytes_ += letras;
    }
    std::string& Bytes() { return bytes_; }

private:
    std::string bytes_;
};

// Every corruption message shares this wording and asks for a recompile. Being noreturn, it can be
// used as a one-line guard.
[[noreturn]] void Danado(const std::string& que) {
    throw ErrorLibro("El libro compilado está dañado: " + que + ". Hay que volver a compilar el programa.");
}

// The cursor only moves forward. Every read goes through Tramo, so nothing is read past fin_.
class Lector {
public:
    explicit Lector(std::string_view bytes) : p_(bytes.data()), fin_(bytes.data() + bytes.size()) {}

    std::size_t Resto() const { return static_cast<std::size_t>(fin_ - p_); }
    // Returns the start of the next n bytes and advances past them; asking for more than remains
    // throws.
    const char* Tramo(std::size_t n) {
        if (n > Resto()) Danado("termina antes de tiempo");
        const char* r = p_;
        p_ += n;
        return r;
    }
    template <class T>
    T Leer() {
        // Copying into a local avoids misaligned access, since the cursor has no alignment.
        T v;
        std::memcpy(&v, Tramo(sizeof(T)), sizeof(T));
        return v;
    }
    // Cuántos elementos de `bytes` bytes siguen; que entren en lo que queda.
    std::uint32_t Cantidad(std::size_t bytes) {
        const auto n = Leer<std::uint32_t>();
        // Dividing what remains, instead of multiplying n by the size, cannot overflow. With 100
        // bytes left and 15-byte records, at most 6 are accepted. This also lets callers compute n
        // * size for Tramo safely.
        if (n > Resto() / bytes) Danado("una cantidad pasa del largo");
        return n;
    }
    void Leer_Enteros(std::vector<std::uint32_t>& v) {
        v.resize(Cantidad(sizeof(std::uint32_t)));
        if (!v.empty()) std::memcpy(v.data(), Tramo(v.size() * sizeof(std::uint32_t)), v.size() * sizeof(std::uint32_t));
    }
    void Leer_Textos(std::string& letras, std::vector<std::uint32_t>& fines) {
        Leer_Enteros(fines);
        // The letter count must fit in what remains of the body.
        const std::uint32_t n = Cantidad(1);
        letras.assign(Tramo(n), n);
        // Ends must not decrease and the last must equal the letter count. With letters "abcde",
        // ends {2,5} give "ab" and "cde", while ends {2,4} leave "e" over and fail. No ends
        // requires no letters.
        std::uint32_t antes = 0;
        for (std::uint32_t f : fines) {
            if (f < antes || f > n) Danado("un texto sale de su bloque");
            antes = f;
        }
        if (antes != n) Danado("sobran letras en un bloque de textos");
    }

private:
    const char* p_;
    const char* fin_;
};

// Unchecked, unaligned read at a given address. Callers pass addresses inside a span already taken
// with Tramo, or inside the header whose size was checked.
template <class T>
T Leer_En(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Qué lleva en `d` cada operación: un número, un entero o nada.
enum class Dato { Nada, Numero, Entero };

// Chooses which member of d is meaningful. This lets each instruction store its 8 data bytes as a
// double, as an integer widened to 64 bits, or as zero.
Dato Dato_De(Op op) {
    switch (op) {
        case Op::Numero:
        case Op::SumaNumero:
        case Op::RestaNumero:
        case Op::MultNumero:
        case Op::DivNumero: return Dato::Numero;
        case Op::CeldaSumaCelda:
        case Op::CeldaRestaCelda:
        case Op::CeldaMultCelda:
        case Op::CeldaDivCelda:
        case Op::SumaRango:
        case Op::PromedioRango:
        case Op::TirRango:
        case Op::SiPrueba: return Dato::Entero;
        default: return Dato::Nada;
    }
}

// Record sizes match what Compilar_Libro writes. A cell is u16 + i32 + i32 + u8 + u32 = 15 bytes,
// a formula is five 4-byte fields = 20, and an instruction is op u8, guardar u8, a u32 and 8 data
// bytes = 14.
constexpr std::size_t kBytesCelda = 2 + 4 + 4 + 1 + 4;
constexpr std::size_t kBytesFormula = 4 + 4 + 4 + 4 + 4;
constexpr std::size_t kBytesInstr = 1 + 1 + 4 + 8;

// Controla el código de una fórmula como lo deja el compilador: celdas y
// rangos dentro del libro, saltos hacia adelante que no salen de la fórmula y
// llegan con la pila como la deja el otro camino, y un solo valor al guardar,
// en la última operación. Así un compilado mal armado no puede leer ni
// escribir fuera de lo suyo. Devuelve lo más alto que llega la pila.
int Comprobar_Codigo(const std::vector<Instr>& todo, std::uint32_t inicio, std::uint32_t largo, std::size_t celdas,
                     std::size_t rangos, std::vector<int>& al_llegar) {
    // Positions k and the entries of al_llegar are relative to this formula's slice.
    const Instr* codigo = todo.data() + inicio;
    al_llegar.assign(largo, -1);  // la pila con que llega un salto a cada lugar
    int d = 0, maxima = 0;        // valores en la pila, el de arriba incluido
    // Every push goes through here so maxima records the deepest point.
    auto Apilar = [&](int n = 1) {
        d += n;
        maxima = std::max(maxima, d);
    };
    auto Sacar = [&](int n) {
        // Sacar(n) needs n+1 values: it drops n and the remaining top receives the result.
        // Sacar(0) only requires one value, for operations that rewrite the top in place. Suma at
        // depth 2 leaves depth 1.
        if (d < n + 1) Danado("una operación saca de la pila lo que no hay");
        d -= n;
    };
    // Los saltos van al lugar en todo el código.
    auto Saltar = [&](std::uint32_t desde, std::uint32_t a, int con) {
        const std::uint32_t destino = a - inicio;  // módulo 2^32: antes del inicio queda muy lejos
        // Only strictly forward jumps inside the formula are allowed, so every path moves forward
        // and ends at the formula's end.
        if (destino <= desde || destino >= largo) Danado("un salto sale de su fórmula");
        // The first jump to a position records its depth; any later jump there must bring the same
        // depth.
        if (al_llegar[destino] == -1) al_llegar[destino] = con;
        else if (al_llegar[destino] != con) Danado("dos caminos llegan con pilas distintas");
    };
    auto Celda = [&](std::uint32_t id) {
        if (id >= celdas) Danado("una fórmula nombra una celda que no existe");
    };
    for (std::uint32_t k = 0; k < largo; ++k) {
        const Instr& in = codigo[k];
        // Falling through into a jump target must also arrive with the recorded depth.
        if (al_llegar[k] != -1 && al_llegar[k] != d) Danado("dos caminos llegan con pilas distintas");
        const bool ultima = k + 1 == largo;
        // The guardar flag stores the instruction's result, which is only allowed on the last one.
        if (in.guardar && !ultima) Danado("una fórmula guarda antes de terminar");
        switch (in.op) {
            case Op::Numero:
                // NaN and infinities are rejected as constants.
                if (!std::isfinite(in.d.numero)) Danado("una constante no es un número finito");
                Apilar();
                break;
            case Op::Celda:
                Celda(in.a);
                Apilar();
                break;
            case Op::Suma:
            case Op::Resta:
            case Op::Mult:
            case Op::Div:
            case Op::Igual:
            case Op::Menor:
            case Op::Mayor:
            case Op::MenorIgual:
            case Op::MayorIgual:
            case Op::Distinto:
            // Each of these takes two values and leaves one.
            case Op::Redondear: Sacar(1); break;
            case Op::SumaCelda:
            case Op::RestaCelda:
            case Op::MultCelda:
            case Op::DivCelda:
                Celda(in.a);
                // These combine the top with a cell, so the depth is unchanged but one value must
                // be present.
                Sacar(0);
                break;
            case Op::SumaNumero:
            case Op::RestaNumero:
            case Op::MultNumero:
            case Op::DivNumero:
                if (!std::isfinite(in.d.numero)) Danado("una constante no es un número finito");
                Sacar(0);
                break;
            case Op::CeldaSumaCelda:
            case Op::CeldaRestaCelda:
            case Op::CeldaMultCelda:
            case Op::CeldaDivCelda:
                // Both cells are read and their result pushed.
                Celda(in.a);
                Celda(in.d.b);
                Apilar();
                break;
            case Op::Neg:
            case Op::Porcentaje: Sacar(0); break;
            case Op::SumaRango:
            case Op::PromedioRango:
            case Op::TirRango:
                // a is the start in rangos_ and d.b the length. Adding them in 64 bits stops
                // wraparound: a = 0xFFFFFFFF and b = 2 would give 1 in 32 bits.
                if (std::uint64_t{in.a} + in.d.b > rangos) Danado("un rango sale de las celdas de rangos");
                Apilar();
                break;
            case Op::SumaN:
            case Op::VanN: {
                // Apila el de arriba y saca los n argumentos, que no pueden ser más de los que hay.
                const std::uint32_t n = in.a;
                // VanN needs at least two arguments and SumaN at least one. With d = 3 and SumaN n
                // = 3, the push makes 4 and removing n leaves 1.
                if (n < (in.op == Op::VanN ? 2u : 1u) || n > static_cast<std::uint32_t>(d))
                    Danado("una función toma más argumentos de los que hay");
                Apilar();
                d -= static_cast<int>(n);
                break;
            }
            case Op::SiPrueba:
                if (in.guardar) Danado("una fórmula guarda en un salto");
                Sacar(0);
                // The condition stays on the stack toward d.b, while the target at a starts
                // without it.
                Saltar(k, in.d.b, d);   // con el error en lugar de la condición
                Saltar(k, in.a, d - 1);  // sin la condición
                // The fall-through path continues without the condition.
                --d;
                break;
            case Op::Salto:
                if (in.guardar) Danado("una fórmula guarda en un salto");
                Saltar(k, in.a, d);
                --d;  // lo que sigue es la otra rama, que empieza sin este valor
                break;
            case Op::Guardar:
                // A separate Guardar is only allowed as the last instruction and must not also
                // carry the flag.
                if (!ultima || in.guardar) Danado("una fórmula guarda antes de terminar");
                break;
            default: Danado("una operación desconocida");
        }
        if (ultima) {
            // The last instruction must store, either through its flag or as a Guardar.
            if (!in.guardar && in.op != Op::Guardar) Danado("una fórmula no guarda su valor");
            // Every formula must end with exactly one value on the stack.
            if (d != 1) Danado("una fórmula no deja un solo valor");
        }
    }
    // The caller takes the largest of these over all formulas to size pila_.
    return maxima;
}

}  // namespace

// A 64-bit hash of any byte string, used both for the source text and for the body. Words are read
// in host byte order, so the same bytes hash the same on the same kind of machine.
std::uint64_t Huella_Bytes(std::string_view bytes) {
    // Cuatro sumas de a 8 bytes que el procesador lleva a la par y una mezcla
    // final que reparte cada bit: un compilado de cientos de KB se controla en
    // unos microsegundos.
    constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull;
    auto Ronda = [](std::uint64_t h, std::uint64_t w) { return std::rotl(h + w * kP2, 31) * kP1; };
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    // Starting values of the four lanes.
    std::uint64_t h0 = kP1 + kP2, h1 = kP2, h2 = 0, h3 = 0 - kP1;
    std::size_t i = 0;
    // Whole 32-byte blocks go through the lanes. For 45 bytes, one block covers 0–31, one 8-byte
    // word covers 32–39, and the last 5 bytes go one by one.
    for (; i + 32 <= n; i += 32) {
        h0 = Ronda(h0, Leer_En<std::uint64_t>(p + i));
        h1 = Ronda(h1, Leer_En<std::uint64_t>(p + i + 8));
        h2 = Ronda(h2, Leer_En<std::uint64_t>(p + i + 16));
        h3 = Ronda(h3, Leer_En<std::uint64_t>(p + i + 24));
    }
    // The length is folded in, so inputs that differ only in length still differ before the tail
    // loops.
    std::uint64_t h = std::rotl(h0, 1) + std::rotl(h1, 7) + std::rotl(h2, 12) + std::rotl(h3, 18) + n * kP3;
    for (; i + 8 <= n; i += 8) h = std::rotl(h ^ Ronda(0, Leer_En<std::uint64_t>(p + i)), 27) * kP1 + kP3;
    for (; i < n; ++i) h = std::rotl(h ^ (static_cast<unsigned char>(p[i]) * kP3), 11) * kP1;
    // Final shifts and multiplies spread every input bit over the result.
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

// Returns a description of the first difference between two books, sheet by sheet and cell by
// cell, or an empty string when none is found. Numbers are compared by their bytes, so NaN equals
// an identical NaN and 0.0 differs from -0.0.
std::string Primera_Diferencia(const Libro& a, const Libro& b) {
    if (a.Cantidad_Hojas() != b.Cantidad_Hojas()) return "la cantidad de hojas";
    for (int h = 1; h <= a.Cantidad_Hojas(); ++h) {
        const auto x = a.Celdas_Hoja(h), y = b.Celdas_Hoja(h);
        if (a.Nombre_Hoja(h) != b.Nombre_Hoja(h) || x.size() != y.size()) return "la hoja " + a.Nombre_Hoja(h);
        for (std::size_t k = 0; k < x.size(); ++k) {
            const Valor& u = x[k].valor;
            const Valor& v = y[k].valor;
            if (x[k].pos != y[k].pos || x[k].contenido != y[k].contenido || x[k].formato != y[k].formato ||
                x[k].texto != y[k].texto || u.tipo != v.tipo || u.error != v.error ||
                std::memcmp(&u.numero, &v.numero, sizeof(double)) != 0)
                return a.Nombre_Hoja(h) + "!" + Texto_Posicion(x[k].pos);
        }
    }
    return {};
}

std::string Compilar_Libro(const Libro& libro, std::string_view fuente) {
    // Only a prepared book has its index, formulas and code built.
    if (!libro.preparado_) throw ErrorLibro("Solo se compila un libro preparado.");
    if (libro.invalidadas_ > 0) throw ErrorLibro("Un libro con fórmulas reemplazadas por entradas no se compila.");
    Escritor e;
    // The header starts as zeros and is filled in once the body length is known.
    e.Bytes().assign(kCabeceraCompilado, '\0');

    // For each sheet: name length, name, then area row and column.
    e.Poner_Cantidad(libro.hojas_.size());
    for (std::size_t h = 0; h < libro.hojas_.size(); ++h) {
        e.Poner_Cantidad(libro.hojas_[h].size());
        e.Bytes() += libro.hojas_[h];
        e.Poner<std::int32_t>(libro.areas_[h].fila);
        e.Poner<std::int32_t>(libro.areas_[h].columna);
    }
    e.Poner_Textos(libro.textos_.letras_, libro.textos_.fines_);
    e.Poner_Textos(libro.textos_leidas_.letras_, libro.textos_leidas_.fines_);

    // Each cell record is 15 bytes, matching kBytesCelda on the reading side.
    e.Poner_Cantidad(libro.celdas_.size());
    for (const Libro::Celda& c : libro.celdas_) {
        e.Poner<std::uint16_t>(c.hoja);
        e.Poner<std::int32_t>(c.pos.fila);
        e.Poner<std::int32_t>(c.pos.columna);
        e.Poner<std::uint8_t>(static_cast<std::uint8_t>(c.clase));
        e.Poner<std::uint32_t>(c.formato);
    }
    // Los valores de las constantes; los de las fórmulas se calculan al abrir.
    for (std::size_t id = 0; id < libro.celdas_.size(); ++id) {
        const Valor v = Expandir(libro.valores_[id]);
        // Cells that are neither Numero nor Rotulo write nothing here; the reader uses each cell's
        // clase to know what follows.
        if (libro.celdas_[id].clase == Libro::Clase::Numero) e.Poner<double>(v.numero);
        else if (libro.celdas_[id].clase == Libro::Clase::Rotulo) e.Poner<std::uint32_t>(v.texto);
    }
    e.Poner_Enteros(libro.indice_);

    // inicio is not written. The reader rebuilds it as the running sum of largo in formula order.
    e.Poner_Cantidad(libro.formulas_.size());
    for (const Libro::Formula& f : libro.formulas_) {
        e.Poner<std::uint32_t>(f.celda);
        e.Poner<std::uint32_t>(f.leida);
        e.Poner<std::int32_t>(f.filas);
        e.Poner<std::int32_t>(f.columnas);
        e.Poner<std::uint32_t>(f.codigo.largo);
    }
    e.Poner_Cantidad(libro.codigo_.size());
    for (const Instr& in : libro.codigo_) {
        e.Poner<std::uint8_t>(static_cast<std::uint8_t>(in.op));
        e.Poner<std::uint8_t>(in.guardar ? 1 : 0);
        e.Poner<std::uint32_t>(in.a);
        // The data part always takes 8 bytes so every instruction record has the same size.
        switch (Dato_De(in.op)) {
            case Dato::Numero: e.Poner<double>(in.d.numero); break;
            case Dato::Entero: e.Poner<std::uint64_t>(in.d.b); break;
            case Dato::Nada: e.Poner<std::uint64_t>(0); break;
        }
    }
    e.Poner_Enteros(libro.rangos_);
    e.Poner_Enteros(libro.desde_);
    e.Poner_Enteros(libro.dependientes_);

    std::string& bytes = e.Bytes();
    std::memcpy(bytes.data(), kFirma, sizeof kFirma);
    auto Poner_En = [&](std::size_t lugar, auto v) { std::memcpy(bytes.data() + lugar, &v, sizeof v); };
    Poner_En(kEnVersion, kVersion);
    Poner_En(kEnOrden, kOrdenBytes);
    Poner_En(kEnHuellaFuente, Huella_Bytes(fuente));
    // Only the body length is stored; the header is excluded.
    Poner_En(kEnLargo, static_cast<std::uint64_t>(bytes.size() - kCabeceraCompilado));
    // Sealing comes last because the hash covers the body, which is now complete.
    return Sellar_Compilado(std::move(bytes));
}

// Writes the body hash into the header. Input shorter than a header is returned unchanged. The
// hash excludes the header, whose fields are checked one by one on opening.
std::string Sellar_Compilado(std::string compilado) {
    if (compilado.size() < kCabeceraCompilado) return compilado;
    const std::uint64_t huella = Huella_Bytes(std::string_view(compilado).substr(kCabeceraCompilado));
    std::memcpy(compilado.data() + kEnHuella, &huella, sizeof huella);
    return compilado;
}

std::unique_ptr<Libro> Abrir_Libro_Compilado(std::string_view compilado, std::string_view fuente) {
    // La cabecera: qué es, de qué versión, de qué texto salió y si llegó entero.
    if (compilado.size() < kCabeceraCompilado || std::memcmp(compilado.data(), kFirma, sizeof kFirma) != 0)
        throw ErrorLibro("Lo que se quiso abrir no es un libro compilado de Cereza.");
    // Checks go in order: signature, version, byte order, source hash, length, body hash. The body
    // is only parsed once all of them pass.
    const auto version = Leer_En<std::uint32_t>(compilado.data() + kEnVersion);
    if (version != kVersion)
        throw ErrorLibro("El libro compilado es de la versión " + std::to_string(version) + " y este programa lee la " +
                         std::to_string(kVersion) + ". Hay que volver a compilar el programa.");
    if (Leer_En<std::uint32_t>(compilado.data() + kEnOrden) != kOrdenBytes)
        throw ErrorLibro("El libro compilado se armó en una máquina con otro orden de bytes.");
    // The compiled blob is tied to the exact source text it was built from.
    if (Leer_En<std::uint64_t>(compilado.data() + kEnHuellaFuente) != Huella_Bytes(fuente))
        throw ErrorLibro(
            "El libro compilado no corresponde al texto del libro: salió de otro texto (¿data/modelo.libro cambió "
            "después de compilarlo?). Hay que volver a compilar el programa.");
    const std::string_view cuerpo = compilado.substr(kCabeceraCompilado);
    if (Leer_En<std::uint64_t>(compilado.data() + kEnLargo) != cuerpo.size()) Danado("no tiene el largo que dice");
    if (Leer_En<std::uint64_t>(compilado.data() + kEnHuella) != Huella_Bytes(cuerpo)) Danado("su huella no coincide");

    // The book is only handed out after every check passes.
    auto resultado = std::make_unique<Libro>();
    Libro& libro = *resultado;
    Lector l(cuerpo);

    // Each sheet needs at least 12 bytes (name length plus area). More than 0xFFFF sheets is
    // rejected because cells store their sheet as uint16.
    const std::uint32_t hojas = l.Cantidad(4 + 8);
    if (hojas == 0 || hojas > 0xFFFF) Danado("no tiene hojas o tiene demasiadas");
    libro.hojas_.resize(hojas);
    libro.areas_.resize(hojas);
    for (std::uint32_t h = 0; h < hojas; ++h) {
        const std::uint32_t largo = l.Cantidad(1);
        if (largo == 0) Danado("una hoja no tiene nombre");
        libro.hojas_[h].assign(l.Tramo(largo), largo);
        libro.areas_[h].fila = l.Leer<std::int32_t>();
        libro.areas_[h].columna = l.Leer<std::int32_t>();
    }
    l.Leer_Textos(libro.textos_.letras_, libro.textos_.fines_);
    // Format 0 must be "General".
    if (libro.textos_.size() == 0 || libro.textos_[0] != "General") Danado("el primer formato no es General");
    l.Leer_Textos(libro.textos_leidas_.letras_, libro.textos_leidas_.fines_);
    const std::size_t textos = libro.textos_.size(), leidas = libro.textos_leidas_.size();

    // Cantidad bounds celdas, so celdas * kBytesCelda below cannot overflow.
    const std::uint32_t celdas = l.Cantidad(kBytesCelda);
    libro.celdas_.resize(celdas);
    // Cells without a stored constant start as kVacio.
    libro.valores_.assign(celdas, kVacio);
    std::size_t con_formula = 0;
    {
        const char* p = l.Tramo(celdas * kBytesCelda);
        for (Libro::Celda& c : libro.celdas_) {
            c.hoja = Leer_En<std::uint16_t>(p);
            c.pos.fila = Leer_En<std::int32_t>(p + 2);
            c.pos.columna = Leer_En<std::int32_t>(p + 6);
            const auto clase = Leer_En<std::uint8_t>(p + 10);
            c.formato = Leer_En<std::uint32_t>(p + 11);
            p += kBytesCelda;
            // Sheets, rows and columns are numbered from 1.
            if (c.hoja < 1 || c.hoja > hojas || c.pos.fila < 1 || c.pos.fila > kMaxFilas || c.pos.columna < 1 ||
                c.pos.columna > kMaxColumnas)
                Danado("una celda está fuera del libro");
            if (clase > static_cast<std::uint8_t>(Libro::Clase::Formula) || c.formato >= textos)
                Danado("una celda no tiene una clase o un formato que existan");
            c.clase = static_cast<Libro::Clase>(clase);
            // Formula cells hold kNinguna until their formula claims them. A second formula naming
            // the same cell then fails the check below. Other cells get 0.
            c.formula = c.clase == Libro::Clase::Formula ? kNinguna : 0;  // la pone su fórmula
            con_formula += c.clase == Libro::Clase::Formula;
        }
    }
    // Constant values follow the same order the writer used.
    for (std::uint32_t id = 0; id < celdas; ++id) {
        if (libro.celdas_[id].clase == Libro::Clase::Numero) {
            libro.valores_[id] = Empacar_Numero(l.Leer<double>());
        } else if (libro.celdas_[id].clase == Libro::Clase::Rotulo) {
            const auto t = l.Leer<std::uint32_t>();
            if (t >= textos) Danado("un rótulo no tiene texto");
            libro.valores_[id] = Empacar(Valor::Texto(t));
        }
    }

    l.Leer_Enteros(libro.indice_);
    {
        // Con lugar libre siempre: una búsqueda termina.
        const std::size_t n = libro.indice_.size();
        // An empty index is allowed only with no cells. Otherwise its size must be a power of two,
        // at least 1024, and greater than the cell count. So 1024 cells need 2048 slots.
        if (n == 0 ? celdas > 0 : n < 1024 || !std::has_single_bit(n) || celdas >= n)
            Danado("el índice de celdas no tiene la medida justa");
        std::size_t ocupados = 0;
        for (std::uint32_t id : libro.indice_) {
            if (id != kNinguna && id >= celdas) Danado("el índice nombra una celda que no existe");
            ocupados += id != kNinguna;
        }
        // The number of occupied slots must equal the number of cells.
        if (ocupados != celdas) Danado("el índice no tiene cada celda una vez");
        // The shift is 64 minus the index bits; for n = 1024, countr_zero is 10, giving 54.
        if (n > 0) libro.desplazamiento_ = 64 - std::countr_zero(n);
    }

    const std::uint32_t formulas = l.Cantidad(kBytesFormula);
    // There must be exactly one formula per formula cell.
    if (formulas != con_formula) Danado("no hay una fórmula por cada celda con fórmula");
    libro.formulas_.resize(formulas);
    std::uint64_t largo_codigo = 0;
    {
        const char* p = l.Tramo(formulas * kBytesFormula);
        for (std::uint32_t k = 0; k < formulas; ++k, p += kBytesFormula) {
            Libro::Formula& f = libro.formulas_[k];
            f.celda = Leer_En<std::uint32_t>(p);
            f.leida = Leer_En<std::uint32_t>(p + 4);
            f.filas = Leer_En<std::int32_t>(p + 8);
            f.columnas = Leer_En<std::int32_t>(p + 12);
            f.codigo.largo = Leer_En<std::uint32_t>(p + 16);
            // Starts are rebuilt as a running sum kept in 64 bits. The total is compared with the
            // instruction count below, so each slice lies inside codigo_.
            f.codigo.inicio = static_cast<std::uint32_t>(largo_codigo);
            if (f.celda >= celdas || libro.celdas_[f.celda].clase != Libro::Clase::Formula ||
                libro.celdas_[f.celda].formula != kNinguna)
                Danado("una fórmula no está en su celda");
            if (f.leida >= leidas) Danado("una fórmula no tiene texto");
            if (f.codigo.largo == 0) Danado("una fórmula no tiene código");
            libro.celdas_[f.celda].formula = k;
            largo_codigo += f.codigo.largo;
        }
    }

    const std::uint32_t instrucciones = l.Cantidad(kBytesInstr);
    if (instrucciones != largo_codigo) Danado("el código no tiene el largo de las fórmulas");
    libro.codigo_.resize(instrucciones);
    {
        const char* p = l.Tramo(instrucciones * kBytesInstr);
        for (Instr& in : libro.codigo_) {
            const auto op = Leer_En<std::uint8_t>(p);
            const auto guardar = Leer_En<std::uint8_t>(p + 1);
            // The op byte must be a known operation and guardar must be 0 or 1.
            if (op > static_cast<std::uint8_t>(Op::Guardar) || guardar > 1) Danado("una operación desconocida");
            in.op = static_cast<Op>(op);
            in.guardar = guardar != 0;
            in.a = Leer_En<std::uint32_t>(p + 2);
            const auto d = Leer_En<std::uint64_t>(p + 6);
            switch (Dato_De(in.op)) {
                // The 8 bytes are reinterpreted as is; Comprobar_Codigo rejects non-finite
                // constants afterwards.
                case Dato::Numero: in.d.numero = std::bit_cast<double>(d); break;
                case Dato::Entero:
                    // Integer operands must fit in uint32.
                    if (d > std::numeric_limits<std::uint32_t>::max()) Danado("un operando no entra en 32 bits");
                    in.d.b = static_cast<std::uint32_t>(d);
                    break;
                case Dato::Nada: break;
            }
            p += kBytesInstr;
        }
    }
    l.Leer_Enteros(libro.rangos_);
    // rangos_ holds cell ids.
    for (std::uint32_t id : libro.rangos_)
        if (id >= celdas) Danado("un rango nombra una celda que no existe");
    // The stack has room for at least one value even if every formula reaches less.
    int pila = 1;
    {
        // The scratch vector is reused across formulas.
        std::vector<int> al_llegar;
        for (const Libro::Formula& f : libro.formulas_)
            pila = std::max(pila, Comprobar_Codigo(libro.codigo_, f.codigo.inicio, f.codigo.largo, celdas,
                                                   libro.rangos_.size(), al_llegar));
    }

    // El grafo: las fórmulas que nombran cada celda, y cada una después de las
    // fórmulas que nombra, que es el orden de cálculo.
    l.Leer_Enteros(libro.desde_);
    l.Leer_Enteros(libro.dependientes_);
    // desde_ holds offsets into dependientes_: celdas + 1 entries, starting at 0, ending at its
    // size, never decreasing.
    if (libro.desde_.size() != std::size_t{celdas} + 1 || libro.desde_.front() != 0 ||
        libro.desde_.back() != libro.dependientes_.size())
        Danado("el grafo de dependencias no tiene la medida justa");
    for (std::uint32_t c = 0; c < celdas; ++c)
        if (libro.desde_[c + 1] < libro.desde_[c]) Danado("el grafo de dependencias está desordenado");
    // Every formula listed for a cell must exist and, for a formula cell, come after the cell's
    // own formula. Running formulas by index therefore computes each cell before anything that
    // reads it. Formula 3 listing 2 as dependent is rejected.
    for (std::uint32_t c = 0; c < celdas; ++c) {
        const std::uint32_t propia = libro.celdas_[c].clase == Libro::Clase::Formula ? libro.celdas_[c].formula : 0;
        for (std::uint32_t g : libro.Dependientes(c))
            if (g >= formulas || (libro.celdas_[c].clase == Libro::Clase::Formula && g <= propia))
                Danado("una fórmula va antes de otra que necesita");
    }
    // The body must be used up exactly.
    if (l.Resto() != 0) Danado("sobran bytes al final");

    // inicios_ gets one extra entry so formula k's code runs from inicios_[k] to inicios_[k+1].
    libro.inicios_.resize(std::size_t{formulas} + 1);
    libro.destinos_.resize(formulas);
    for (std::uint32_t k = 0; k < formulas; ++k) {
        libro.inicios_[k] = libro.formulas_[k].codigo.inicio;
        libro.destinos_[k] = libro.formulas_[k].celda;
    }
    libro.inicios_[formulas] = instrucciones;
    // The stack is sized from the deepest formula plus one slot.
    libro.pila_.assign(static_cast<std::size_t>(pila) + 1, kVacio);
    libro.marcas_.assign(formulas, 0);
    // Formula values are not stored, so they are computed here once the book is marked prepared.
    libro.preparado_ = true;
    libro.Recalcular_Todo();
    return resultado;
}

}  // namespace cereza
