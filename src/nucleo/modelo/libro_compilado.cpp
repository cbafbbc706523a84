#include "nucleo/modelo/libro_compilado.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "nucleo/modelo/valor_empacado.h"

namespace cereza {
namespace {

using namespace empacado;

// Cambia cada vez que cambia lo que se guarda o lo que significa una
// operación del código (el orden de Op incluido). El control de abajo salta
// al agregar o quitar operaciones, para no olvidarla.
constexpr std::uint32_t kVersion = 2;
static_assert(static_cast<int>(Op::Guardar) == 34, "¿cambiaron las operaciones? Revisar kVersion y Dato_De");
constexpr char kFirma[8] = {'C', 'E', 'R', 'E', 'Z', 'A', 'L', 'C'};
// Los números van en el orden de bytes de la máquina que compiló: esta marca
// lo delata si se lee en otra.
constexpr std::uint32_t kOrdenBytes = 0x01020304;
constexpr std::uint32_t kNinguna = std::numeric_limits<std::uint32_t>::max();

// Dónde va cada campo de la cabecera. Después, el contenido: secciones de
// arreglos, cada una con su cantidad y alineada a 8 bytes, tal como el libro
// los usa en memoria.
constexpr std::size_t kEnVersion = 8, kEnOrden = 12, kEnDisposicion = 16, kEnHuellaFuente = 24, kEnLargo = 32,
                      kEnHuella = 40;
static_assert(kEnHuella + 8 == kCabeceraCompilado && kCabeceraCompilado % 8 == 0);

// Los arreglos van como están en memoria: la medida de cada elemento y el
// lugar de cada campo tienen que ser los mismos al compilar y al abrir.
template <class Celda, class Origen>
constexpr std::uint32_t Disposicion() {
    static_assert(std::is_trivially_copyable_v<Instr> && std::is_standard_layout_v<Instr>);
    static_assert(std::is_trivially_copyable_v<Celda> && std::is_standard_layout_v<Celda>);
    static_assert(std::is_trivially_copyable_v<Origen> && std::is_trivially_copyable_v<Posicion>);
    return static_cast<std::uint32_t>(sizeof(Instr) | offsetof(Instr, d) << 6 | sizeof(Celda) << 12 |
                                      offsetof(Celda, hoja) << 18 | sizeof(Origen) << 24);
}

[[noreturn]] void Danado(const std::string& que) {
    throw ErrorLibro("El libro compilado está dañado: " + que + ". Hay que volver a compilar el programa.");
}

template <class T>
T Leer_En(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

class Escritor {
public:
    // Una sección de `n` elementos de T; `escribir(i, bytes)` llena los bytes
    // del elemento i, que empiezan en cero (también el relleno entre campos:
    // el mismo libro da siempre los mismos bytes).
    template <class T, class Escribir>
    void Poner_Seccion(std::size_t n, Escribir escribir) {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 8);
        if (n > std::numeric_limits<std::uint32_t>::max()) throw ErrorLibro("El libro es demasiado grande para compilarlo.");
        Poner(static_cast<std::uint32_t>(n));
        Poner(std::uint32_t{0});
        const std::size_t desde = bytes_.size();
        bytes_.resize(desde + n * sizeof(T) + (8 - n * sizeof(T) % 8) % 8, '\0');
        for (std::size_t i = 0; i < n; ++i) escribir(i, bytes_.data() + desde + i * sizeof(T));
    }
    template <class T>
    void Poner_Arreglo(const T* datos, std::size_t n) {
        Poner_Seccion<T>(n, [&](std::size_t i, char* b) { std::memcpy(b, datos + i, sizeof(T)); });
    }
    std::string& Bytes() { return bytes_; }

private:
    template <class T>
    void Poner(T v) {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bytes_.append(b, sizeof(T));
    }
    std::string bytes_;
};

class Lector {
public:
    explicit Lector(std::string_view bytes) : p_(bytes.data()), fin_(bytes.data() + bytes.size()) {}

    std::size_t Resto() const { return static_cast<std::size_t>(fin_ - p_); }
    // La sección que sigue, en su lugar.
    template <class T>
    std::span<const T> Seccion() {
        const auto n = Leer_En<std::uint32_t>(Tramo(8));
        if (n > Resto() / sizeof(T)) Danado("una cantidad pasa del largo");
        const std::size_t bytes = n * sizeof(T);
        const char* datos = Tramo(bytes + (8 - bytes % 8) % 8);
        return {reinterpret_cast<const T*>(datos), n};
    }

private:
    const char* Tramo(std::size_t n) {
        if (n > Resto()) Danado("termina antes de tiempo");
        const char* r = p_;
        p_ += n;
        return r;
    }
    const char* p_;
    const char* fin_;
};

// Un bloque de textos (ver Libro::Textos) en dos secciones: dónde termina cada
// uno y las letras. Controla que cada texto quede dentro de las letras.
std::pair<std::span<const std::uint32_t>, std::span<const char>> Leer_Textos(Lector& l) {
    const auto fines = l.Seccion<std::uint32_t>();
    const auto letras = l.Seccion<char>();
    std::uint32_t antes = 0;
    for (std::uint32_t f : fines) {
        if (f < antes) Danado("un texto sale de su bloque");
        antes = f;
    }
    if (antes != letras.size()) Danado("un bloque de textos no tiene el largo de sus letras");
    return {fines, letras};
}

// Qué lleva en `d` cada operación: un número, un entero o nada.
enum class Dato { Nada, Numero, Entero };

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

// Controla el código de una fórmula como lo deja el compilador: celdas y
// rangos dentro del libro, saltos hacia adelante que no salen de la fórmula y
// llegan con la pila como la deja el otro camino, y un solo valor al guardar,
// en la última operación. Así un compilado mal armado no puede leer ni
// escribir fuera de lo suyo. Devuelve lo más alto que llega la pila.
int Comprobar_Codigo(const Instr* todo, std::uint32_t inicio, std::uint32_t largo, std::size_t celdas,
                     std::size_t rangos, std::vector<int>& al_llegar) {
    const Instr* codigo = todo + inicio;
    al_llegar.assign(largo, -1);  // la pila con que llega un salto a cada lugar
    int d = 0, maxima = 0;        // valores en la pila, el de arriba incluido
    auto Apilar = [&](int n = 1) {
        d += n;
        maxima = std::max(maxima, d);
    };
    auto Sacar = [&](int n) {
        if (d < n + 1) Danado("una operación saca de la pila lo que no hay");
        d -= n;
    };
    // Los saltos van al lugar en todo el código.
    auto Saltar = [&](std::uint32_t desde, std::uint32_t a, int con) {
        const std::uint32_t destino = a - inicio;  // módulo 2^32: antes del inicio queda muy lejos
        if (destino <= desde || destino >= largo) Danado("un salto sale de su fórmula");
        if (al_llegar[destino] == -1) al_llegar[destino] = con;
        else if (al_llegar[destino] != con) Danado("dos caminos llegan con pilas distintas");
    };
    auto Celda = [&](std::uint32_t id) {
        if (id >= celdas) Danado("una fórmula nombra una celda que no existe");
    };
    for (std::uint32_t k = 0; k < largo; ++k) {
        const Instr& in = codigo[k];
        if (al_llegar[k] != -1 && al_llegar[k] != d) Danado("dos caminos llegan con pilas distintas");
        const bool ultima = k + 1 == largo;
        if (in.guardar && !ultima) Danado("una fórmula guarda antes de terminar");
        switch (in.op) {
            case Op::Numero:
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
            case Op::Redondear: Sacar(1); break;
            case Op::SumaCelda:
            case Op::RestaCelda:
            case Op::MultCelda:
            case Op::DivCelda:
                Celda(in.a);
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
                Celda(in.a);
                Celda(in.d.b);
                Apilar();
                break;
            case Op::Neg:
            case Op::Porcentaje: Sacar(0); break;
            case Op::SumaRango:
            case Op::PromedioRango:
            case Op::TirRango:
                if (std::uint64_t{in.a} + in.d.b > rangos) Danado("un rango sale de las celdas de rangos");
                Apilar();
                break;
            case Op::SumaN:
            case Op::VanN: {
                // Apila el de arriba y saca los n argumentos, que no pueden ser más de los que hay.
                const std::uint32_t n = in.a;
                if (n < (in.op == Op::VanN ? 2u : 1u) || n > static_cast<std::uint32_t>(d))
                    Danado("una función toma más argumentos de los que hay");
                Apilar();
                d -= static_cast<int>(n);
                break;
            }
            case Op::SiPrueba:
                if (in.guardar) Danado("una fórmula guarda en un salto");
                Sacar(0);
                Saltar(k, in.d.b, d);   // con el error en lugar de la condición
                Saltar(k, in.a, d - 1);  // sin la condición
                --d;
                break;
            case Op::Salto:
                if (in.guardar) Danado("una fórmula guarda en un salto");
                Saltar(k, in.a, d);
                --d;  // lo que sigue es la otra rama, que empieza sin este valor
                break;
            case Op::Guardar:
                if (!ultima || in.guardar) Danado("una fórmula guarda antes de terminar");
                break;
            default: Danado("una operación desconocida");
        }
        if (ultima) {
            if (!in.guardar && in.op != Op::Guardar) Danado("una fórmula no guarda su valor");
            if (d != 1) Danado("una fórmula no deja un solo valor");
        }
    }
    return maxima;
}

}  // namespace

std::uint64_t Huella_Bytes(std::string_view bytes) {
    // Cuatro sumas de a 8 bytes que el procesador lleva a la par y una mezcla
    // final que reparte cada bit: un compilado de cientos de KB se controla en
    // unos microsegundos.
    constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull;
    auto Ronda = [](std::uint64_t h, std::uint64_t w) { return std::rotl(h + w * kP2, 31) * kP1; };
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::uint64_t h0 = kP1 + kP2, h1 = kP2, h2 = 0, h3 = 0 - kP1;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        h0 = Ronda(h0, Leer_En<std::uint64_t>(p + i));
        h1 = Ronda(h1, Leer_En<std::uint64_t>(p + i + 8));
        h2 = Ronda(h2, Leer_En<std::uint64_t>(p + i + 16));
        h3 = Ronda(h3, Leer_En<std::uint64_t>(p + i + 24));
    }
    std::uint64_t h = std::rotl(h0, 1) + std::rotl(h1, 7) + std::rotl(h2, 12) + std::rotl(h3, 18) + n * kP3;
    for (; i + 8 <= n; i += 8) h = std::rotl(h ^ Ronda(0, Leer_En<std::uint64_t>(p + i)), 27) * kP1 + kP3;
    for (; i < n; ++i) h = std::rotl(h ^ (static_cast<unsigned char>(p[i]) * kP3), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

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
    if (!libro.preparado_) throw ErrorLibro("Solo se compila un libro preparado.");
    if (libro.invalidadas_ > 0) throw ErrorLibro("Un libro con fórmulas reemplazadas por entradas no se compila.");
    using Celda = Libro::Celda;
    const std::size_t celdas = libro.celdas_.size();
    Escritor e;
    e.Bytes().assign(kCabeceraCompilado, '\0');

    Libro::Textos hojas;
    for (const std::string& nombre : libro.hojas_) hojas.Agregar(nombre);
    auto Poner_Textos = [&](const Libro::Textos& t) {
        e.Poner_Arreglo(t.fines_.data(), t.fines_.size());
        e.Poner_Arreglo(t.letras_.data(), t.letras_.size());
    };
    Poner_Textos(hojas);
    e.Poner_Arreglo(libro.areas_.data(), libro.areas_.size());
    Poner_Textos(libro.textos_);
    Poner_Textos(libro.textos_leidas_);

    e.Poner_Seccion<Celda>(celdas, [&](std::size_t i, char* b) {
        const Celda& c = libro.celdas_[i];
        std::memcpy(b + offsetof(Celda, pos), &c.pos, sizeof c.pos);
        std::memcpy(b + offsetof(Celda, formula), &c.formula, sizeof c.formula);
        std::memcpy(b + offsetof(Celda, formato), &c.formato, sizeof c.formato);
        std::memcpy(b + offsetof(Celda, hoja), &c.hoja, sizeof c.hoja);
    });
    e.Poner_Arreglo(libro.clases_.data(), celdas);
    // Los valores de las constantes; las fórmulas se calculan al abrir.
    e.Poner_Seccion<double>(celdas, [&](std::size_t i, char* b) {
        const bool constante = libro.clases_[i] == Libro::Clase::Numero || libro.clases_[i] == Libro::Clase::Rotulo;
        const double v = constante ? libro.valores_[i] : Vacio();
        std::memcpy(b, &v, sizeof v);
    });
    e.Poner_Arreglo(libro.indice_.data(), libro.indice_.size());

    e.Poner_Arreglo(libro.origenes_.data(), libro.origenes_.size());
    e.Poner_Arreglo(libro.destinos_.data(), libro.destinos_.size());
    e.Poner_Arreglo(libro.inicios_.data(), libro.inicios_.size());
    e.Poner_Seccion<Instr>(libro.codigo_.size(), [&](std::size_t i, char* b) {
        const Instr& in = libro.codigo_[i];
        const unsigned char guardar = in.guardar ? 1 : 0;
        std::memcpy(b + offsetof(Instr, op), &in.op, sizeof in.op);
        std::memcpy(b + offsetof(Instr, guardar), &guardar, 1);
        std::memcpy(b + offsetof(Instr, a), &in.a, sizeof in.a);
        switch (Dato_De(in.op)) {
            case Dato::Numero: std::memcpy(b + offsetof(Instr, d), &in.d.numero, sizeof in.d.numero); break;
            case Dato::Entero: std::memcpy(b + offsetof(Instr, d), &in.d.b, sizeof in.d.b); break;
            case Dato::Nada: break;
        }
    });
    e.Poner_Arreglo(libro.rangos_.data(), libro.rangos_.size());
    // Las celdas creadas después de preparar no tienen dependientes.
    std::vector<std::uint32_t> desde(libro.desde_.begin(), libro.desde_.end());
    desde.resize(celdas + 1, desde.empty() ? 0 : desde.back());
    e.Poner_Arreglo(desde.data(), desde.size());
    e.Poner_Arreglo(libro.dependientes_.data(), libro.dependientes_.size());

    std::string& bytes = e.Bytes();
    std::memcpy(bytes.data(), kFirma, sizeof kFirma);
    auto Poner_En = [&](std::size_t lugar, auto v) { std::memcpy(bytes.data() + lugar, &v, sizeof v); };
    Poner_En(kEnVersion, kVersion);
    Poner_En(kEnOrden, kOrdenBytes);
    Poner_En(kEnDisposicion, Disposicion<Celda, Libro::Origen>());
    Poner_En(kEnHuellaFuente, Huella_Bytes(fuente));
    Poner_En(kEnLargo, static_cast<std::uint64_t>(bytes.size() - kCabeceraCompilado));
    return Sellar_Compilado(std::move(bytes));
}

std::string Sellar_Compilado(std::string compilado) {
    if (compilado.size() < kCabeceraCompilado) return compilado;
    const std::uint64_t huella = Huella_Bytes(std::string_view(compilado).substr(kCabeceraCompilado));
    std::memcpy(compilado.data() + kEnHuella, &huella, sizeof huella);
    return compilado;
}

std::unique_ptr<Libro> Abrir_Libro_Compilado(std::string_view compilado, std::string_view fuente) {
    using Celda = Libro::Celda;
    using Clase = Libro::Clase;
    // La cabecera: qué es, de qué versión, de qué texto salió y si llegó entero.
    if (compilado.size() < kCabeceraCompilado || std::memcmp(compilado.data(), kFirma, sizeof kFirma) != 0)
        throw ErrorLibro("Lo que se quiso abrir no es un libro compilado de Cereza.");
    const auto version = Leer_En<std::uint32_t>(compilado.data() + kEnVersion);
    if (version != kVersion)
        throw ErrorLibro("El libro compilado es de la versión " + std::to_string(version) + " y este programa lee la " +
                         std::to_string(kVersion) + ". Hay que volver a compilar el programa.");
    if (Leer_En<std::uint32_t>(compilado.data() + kEnOrden) != kOrdenBytes ||
        Leer_En<std::uint32_t>(compilado.data() + kEnDisposicion) != Disposicion<Celda, Libro::Origen>())
        throw ErrorLibro("El libro compilado se armó en una máquina con otro orden de bytes o con otro compilador.");
    if (reinterpret_cast<std::uintptr_t>(compilado.data()) % 8 != 0)
        throw ErrorLibro("El libro compilado tiene que estar en memoria alineada a 8 bytes.");
    if (Leer_En<std::uint64_t>(compilado.data() + kEnHuellaFuente) != Huella_Bytes(fuente))
        throw ErrorLibro(
            "El libro compilado no corresponde al texto del libro: salió de otro texto (¿data/modelo.libro cambió "
            "después de compilarlo?). Hay que volver a compilar el programa.");
    const std::string_view cuerpo = compilado.substr(kCabeceraCompilado);
    if (Leer_En<std::uint64_t>(compilado.data() + kEnLargo) != cuerpo.size()) Danado("no tiene el largo que dice");
    if (Leer_En<std::uint64_t>(compilado.data() + kEnHuella) != Huella_Bytes(cuerpo)) Danado("su huella no coincide");

    auto resultado = std::make_unique<Libro>();
    Libro& libro = *resultado;
    Lector l(cuerpo);

    const auto [fines_hojas, letras_hojas] = Leer_Textos(l);
    const auto areas = l.Seccion<Posicion>();
    const std::size_t hojas = fines_hojas.size();
    if (hojas == 0 || hojas > 0xFFFF || areas.size() != hojas) Danado("no tiene hojas, tiene demasiadas o le faltan áreas");
    for (std::size_t h = 0; h < hojas; ++h) {
        const std::uint32_t desde = h == 0 ? 0 : fines_hojas[h - 1];
        if (fines_hojas[h] == desde) Danado("una hoja no tiene nombre");
        libro.hojas_.emplace_back(letras_hojas.data() + desde, fines_hojas[h] - desde);
    }
    libro.areas_.assign(areas.begin(), areas.end());
    const auto [fines_textos, letras_textos] = Leer_Textos(l);
    libro.textos_.fines_.Prestar(fines_textos);
    libro.textos_.letras_.Prestar(letras_textos);
    if (libro.textos_.size() == 0 || libro.textos_[0] != "General") Danado("el primer formato no es General");
    const auto [fines_leidas, letras_leidas] = Leer_Textos(l);
    libro.textos_leidas_.fines_.Prestar(fines_leidas);
    libro.textos_leidas_.letras_.Prestar(letras_leidas);
    const std::size_t textos = libro.textos_.size(), leidas = libro.textos_leidas_.size();

    // Las celdas: en su lugar lo que no cambia; clases y valores, copiados.
    const auto celdas = l.Seccion<Celda>();
    const std::size_t n = celdas.size();
    for (const Celda& c : celdas) {
        if (c.hoja < 1 || c.hoja > hojas || c.pos.fila < 1 || c.pos.fila > kMaxFilas || c.pos.columna < 1 ||
            c.pos.columna > kMaxColumnas)
            Danado("una celda está fuera del libro");
        if (c.formato >= textos) Danado("una celda tiene un formato que no existe");
    }
    libro.celdas_.Prestar(celdas);
    const auto clases = l.Seccion<Clase>();
    const auto valores = l.Seccion<double>();
    if (clases.size() != n || valores.size() != n) Danado("no hay una clase y un valor por celda");
    std::size_t con_formula = 0;
    for (std::size_t id = 0; id < n; ++id) {
        const double v = valores[id];
        bool bien = false;
        switch (clases[id]) {
            case Clase::Vacia: bien = Bits(v) == kBitsVacio; break;
            case Clase::Formula:
                bien = Bits(v) == kBitsVacio;
                ++con_formula;
                break;
            case Clase::Numero: bien = !Es_Marca(v) && Bits(Empacar_Numero(v)) == Bits(v); break;
            case Clase::Rotulo: bien = (Bits(v) >> 48) == (kMarcaRotulo >> 48) && Expandir(v).texto < textos; break;
        }
        if (!bien) Danado("una celda no tiene una clase que exista o un valor de su clase");
    }
    libro.clases_.assign(clases.begin(), clases.end());
    libro.valores_.assign(valores.begin(), valores.end());

    const auto indice = l.Seccion<std::uint32_t>();
    {
        // Con lugar libre siempre: una búsqueda termina.
        const std::size_t lugares = indice.size();
        if (lugares == 0 ? n > 0 : lugares < 1024 || !std::has_single_bit(lugares) || n >= lugares)
            Danado("el índice de celdas no tiene la medida justa");
        std::size_t ocupados = 0;
        for (std::uint32_t id : indice) {
            if (id != kNinguna && id >= n) Danado("el índice nombra una celda que no existe");
            ocupados += id != kNinguna;
        }
        if (ocupados != n) Danado("el índice no tiene cada celda una vez");
        if (lugares > 0) libro.desplazamiento_ = 64 - std::countr_zero(lugares);
    }
    libro.indice_.Prestar(indice);

    // Las fórmulas, en orden de cálculo: de dónde salen, su celda y su código.
    const auto origenes = l.Seccion<Libro::Origen>();
    const auto destinos = l.Seccion<std::uint32_t>();
    const auto inicios = l.Seccion<std::uint32_t>();
    const auto codigo = l.Seccion<Instr>();
    const std::size_t formulas = origenes.size();
    if (formulas != con_formula || destinos.size() != formulas || inicios.size() != formulas + 1)
        Danado("no hay una fórmula por cada celda con fórmula");
    for (std::uint32_t k = 0; k < formulas; ++k) {
        if (origenes[k].leida >= leidas) Danado("una fórmula no tiene texto");
        const std::uint32_t c = destinos[k];
        if (c >= n || clases[c] != Clase::Formula || celdas[c].formula != k) Danado("una fórmula no está en su celda");
        if (inicios[k + 1] <= inicios[k]) Danado("una fórmula no tiene código");
    }
    if (inicios[0] != 0 || inicios[formulas] != codigo.size()) Danado("el código no tiene el largo de las fórmulas");
    for (const Instr& in : codigo) {
        // El byte de `guardar` se mira antes de leerlo como bool.
        const auto* bytes = reinterpret_cast<const unsigned char*>(&in);
        if (bytes[offsetof(Instr, op)] > static_cast<unsigned char>(Op::Guardar) || bytes[offsetof(Instr, guardar)] > 1)
            Danado("una operación desconocida");
    }
    const auto rangos = l.Seccion<std::uint32_t>();
    for (std::uint32_t id : rangos)
        if (id >= n) Danado("un rango nombra una celda que no existe");
    int pila = 1;
    {
        std::vector<int> al_llegar;
        for (std::uint32_t k = 0; k < formulas; ++k)
            pila = std::max(pila, Comprobar_Codigo(codigo.data(), inicios[k], inicios[k + 1] - inicios[k], n,
                                                   rangos.size(), al_llegar));
    }

    // El grafo: las fórmulas que nombran cada celda, y cada una después de las
    // fórmulas que nombra, que es el orden de cálculo.
    const auto desde = l.Seccion<std::uint32_t>();
    const auto dependientes = l.Seccion<std::uint32_t>();
    if (desde.size() != n + 1 || desde.front() != 0 || desde.back() != dependientes.size())
        Danado("el grafo de dependencias no tiene la medida justa");
    for (std::size_t c = 0; c < n; ++c)
        if (desde[c + 1] < desde[c]) Danado("el grafo de dependencias está desordenado");
    for (std::size_t c = 0; c < n; ++c) {
        const bool formula = clases[c] == Clase::Formula;
        for (std::uint32_t k = desde[c]; k < desde[c + 1]; ++k)
            if (dependientes[k] >= formulas || (formula && dependientes[k] <= celdas[c].formula))
                Danado("una fórmula va antes de otra que necesita");
    }
    if (l.Resto() != 0) Danado("sobran bytes al final");

    libro.origenes_.Prestar(origenes);
    libro.destinos_.Prestar(destinos);
    libro.inicios_.Prestar(inicios);
    libro.codigo_.Prestar(codigo);
    libro.rangos_.Prestar(rangos);
    libro.desde_.Prestar(desde);
    libro.dependientes_.Prestar(dependientes);
    libro.pila_.assign(static_cast<std::size_t>(pila) + 1, Vacio());
    libro.preparado_ = true;
    libro.Recalcular_Todo();
    return resultado;
}

}  // namespace cereza
