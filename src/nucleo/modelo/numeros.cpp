#include "nucleo/modelo/numeros.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include "nucleo/modelo/citar.h"

namespace cereza {

namespace {

// Cifras significativas con que se trata todo número: las que un double
// representa con seguridad, y las que muestra una celda.
constexpr int kCifras = 15;

// Texto de un valor que no es un número finito (NaN, infinito).
constexpr std::string_view kNoNumero = "#NUM!";

// Número decimal no negativo: 0,c1c2c3... × 10^punto. Sin ceros a la derecha;
// sin cifras es el cero. Cabe en un arreglo fijo porque redondear sólo acorta.
struct Decimal {
    char cifras[kCifras] = {};
    int largo = 0;
    int punto = 0;

    // La cifra de índice i (0 la primera significativa); fuera del rango, 0.
    char Cifra(int i) const { return i >= 0 && i < largo ? cifras[i] : '0'; }
};

void Quitar_Ceros(Decimal& d)
{
    while (d.largo > 0 && d.cifras[d.largo - 1] == '0') --d.largo;
    if (d.largo == 0) d.punto = 0;
}

// Forma decimal de |valor| a 15 cifras significativas. {fmt} no depende de
// la configuración regional (Qt la cambia al arrancar) y redondea bien.
Decimal Descomponer(double absoluto)
{
    static_assert(kCifras == 15, "el formato de abajo lleva kCifras - 1 decimales");
    char texto[40];
    const auto fin = fmt::format_to_n(texto, sizeof texto, FMT_COMPILE("{:.14e}"), absoluto).out;
    // "d.ddddddddddddddde+xx"
    Decimal d;
    d.cifras[0] = texto[0];
    std::copy(texto + 2, texto + 1 + kCifras, d.cifras + 1);
    const char* e = texto + 1 + kCifras;
    int exponente = 0;
    std::from_chars(e + 2, fin, exponente);
    if (e[1] == '-') exponente = -exponente;
    d.largo = kCifras;
    d.punto = exponente + 1;
    Quitar_Ceros(d);
    return d;
}

// Redondea a `decimales` decimales con las mitades lejos del cero.
void Redondear_Decimal(Decimal& d, int decimales)
{
    const long conservar = static_cast<long>(d.punto) + decimales;
    if (conservar >= d.largo) return;
    if (conservar < 0) {
        d.largo = 0;
        d.punto = 0;
        return;
    }
    const bool sube = d.cifras[conservar] >= '5';
    d.largo = static_cast<int>(conservar);
    if (sube) {
        int i = d.largo - 1;
        while (i >= 0 && d.cifras[i] == '9') --i;
        if (i < 0) {  // 999,5 → 1000: una cifra más a la izquierda
            d.cifras[0] = '1';
            d.largo = 1;
            ++d.punto;
        } else {
            ++d.cifras[i];
            d.largo = i + 1;
        }
    }
    Quitar_Ceros(d);
}

bool Es_Lugar(char c) { return c == '#' || c == '0'; }

bool Es_Digito(char c) { return c >= '0' && c <= '9'; }

bool Es_Blanco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Parte entera según la máscara, rellenando de derecha a izquierda: cada lugar
// toma una cifra; lo que sobra va a la izquierda del primer lugar.
void Escribir_Entera(std::string& texto, const Decimal& d, std::string_view entera)
{
    int minimo = 0;  // lugares desde el primer "0": cifras obligatorias
    bool agrupar = false;
    bool obligatorio = false;
    for (char c : entera) {
        if (c == '0') obligatorio = true;
        if (Es_Lugar(c) && obligatorio) ++minimo;
        if (c == ',') agrupar = true;
    }
    const int total = std::max(std::max(d.punto, 0), minimo);

    // Se escribe al revés y se da vuelta al final.
    const std::size_t inicio = texto.size();
    int escritas = 0;  // contadas desde las unidades
    const auto poner = [&] {
        if (agrupar && escritas > 0 && escritas % 3 == 0) texto += '.';
        texto += d.Cifra(d.punto - 1 - escritas);
        ++escritas;
    };
    for (std::size_t i = entera.size(); i-- > 0;) {
        const char c = entera[i];
        if (Es_Lugar(c)) {
            if (escritas < total) poner();
        } else if (c != ',') {
            texto += c;
        }
    }
    while (escritas < total) poner();
    std::reverse(texto.begin() + static_cast<std::ptrdiff_t>(inicio), texto.end());
}

// Parte decimal: los "0" siempre; los "#" del final sólo si no son ceros.
void Escribir_Fraccion(std::string& texto, const Decimal& d, std::string_view fraccion)
{
    int requeridas = 0;
    int lugares = 0;
    for (char c : fraccion) {
        if (Es_Lugar(c)) ++lugares;
        if (c == '0') requeridas = lugares;
    }
    // Ya redondeado, la última cifra no nula está a lo sumo en el último lugar.
    const int mostrar = std::max(requeridas, std::max(d.largo - d.punto, 0));
    if (mostrar == 0) return;  // todos optativos y nada que mostrar: sin coma

    texto += ',';
    int k = 0;
    for (char c : fraccion) {
        if (Es_Lugar(c)) {
            if (k < mostrar) texto += d.Cifra(d.punto + k);
            ++k;
        } else if (c != ',') {
            texto += c;
        }
    }
}

}  // namespace

namespace {

// Por qué un texto no se lee como número; Ninguna si se lee.
enum class Falla { Ninguna, Vacio, Escritura, Grupos, Grande };

std::string_view Sin_Blancos(std::string_view texto)
{
    while (!texto.empty() && Es_Blanco(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && Es_Blanco(texto.back())) texto.remove_suffix(1);
    return texto;
}

// Lee `texto` (ya sin blancos a los lados). Distingue un punto de miles mal
// puesto de cualquier otra falta de escritura, para poder explicarlo.
Falla Analizar(std::string_view texto, double& valor)
{
    if (texto.empty()) return Falla::Vacio;

    std::size_t i = 0;
    const bool negativo = texto[0] == '-';
    if (texto[0] == '-' || texto[0] == '+') i = 1;

    // Se arma el mismo número en notación C para convertirlo sin pérdida.
    std::string c;
    c.reserve(texto.size() + 3);
    if (negativo) c += '-';
    bool coma = false;
    bool cifras = false;
    bool entera_no_nula = false;  // para distinguir desborde de subdesborde
    // Puntos de miles: el primer grupo lleva de una a tres cifras y no empieza
    // con 0; cada grupo después de un punto, exactamente tres. Así "1.500" es
    // mil quinientos y "0.75" o "1.5" no se leen como 75 o 15.
    bool punto = false;
    bool cero_inicial = false;
    int grupo = 0;  // cifras de la parte entera desde el último punto
    bool grupos_mal = false;
    for (; i < texto.size(); ++i) {
        const char ch = texto[i];
        if (Es_Digito(ch)) {
            c += ch;
            cifras = true;
            if (!coma) {
                if (!punto && grupo == 0 && ch == '0') cero_inicial = true;
                ++grupo;
                if (ch != '0') entera_no_nula = true;
            }
        } else if (ch == '.') {
            if (coma || grupo == 0) return Falla::Escritura;
            if (punto ? grupo != 3 : (grupo > 3 || cero_inicial)) grupos_mal = true;
            punto = true;
            grupo = 0;
        } else if (ch == ',' && !coma) {
            if (punto && grupo != 3) grupos_mal = true;
            coma = true;
            c += '.';
        } else {
            return Falla::Escritura;
        }
    }
    if (!cifras) return Falla::Escritura;
    if (!coma && punto && grupo != 3) grupos_mal = true;
    if (grupos_mal) return Falla::Grupos;

    const auto [fin, error] = Leer_Double(c.data(), c.data() + c.size(), valor);
    if (error == std::errc::result_out_of_range) {
        if (entera_no_nula) return Falla::Grande;  // no cabe en un double
        valor = negativo ? -0.0 : 0.0;
        return Falla::Ninguna;
    }
    if (error != std::errc{} || fin != c.data() + c.size()) return Falla::Escritura;
    return Falla::Ninguna;
}

bool Es_Numero(std::string_view texto)
{
    double valor;
    return Analizar(texto, valor) == Falla::Ninguna;
}

// El ejemplo corregido va entre paréntesis solo si el texto es corto: uno
// recortado sería otro número.
std::string Ejemplo(std::string_view texto, std::string_view corregido, std::string_view por_defecto)
{
    return "(" + std::string(texto.size() <= kLargoCita ? corregido : por_defecto) + ")";
}

}  // namespace


std::from_chars_result Leer_Double(const char* desde, const char* hasta, double& valor)
{
    double leido = 0;
    const auto r = fast_float::from_chars(desde, hasta, leido);
    if (r.ec != std::errc{}) return {r.ptr, r.ec};
    // fast_float da infinito o cero al salirse del double; from_chars avisa.
    bool palabra = false;      // "inf", "nan": no se salen de nada
    bool cifra_no_nula = false;
    bool exponente = false;
    for (const char* c = desde; c != r.ptr; ++c) {
        if (*c == 'e' || *c == 'E') exponente = true;
        else if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z')) palabra = true;
        else if (!exponente && *c >= '1' && *c <= '9') cifra_no_nula = true;
    }
    if (!palabra && (std::isinf(leido) || (leido == 0 && cifra_no_nula)))
        return {r.ptr, std::errc::result_out_of_range};
    valor = leido;
    return {r.ptr, std::errc{}};
}
std::optional<double> Leer_Numero(std::string_view texto)
{
    double valor = 0;
    if (Analizar(Sin_Blancos(texto), valor) != Falla::Ninguna) return std::nullopt;
    return valor;
}

std::optional<std::uint64_t> Leer_Entero(std::string_view texto, std::uint64_t maximo)
{
    // La notación (miles de a tres cifras) la revisa Leer_Numero; las cifras se
    // leen aparte, enteras, para no redondear lo que pasa de 2^53.
    const std::string_view limpio = Sin_Blancos(texto);
    if (!Leer_Numero(limpio)) return std::nullopt;
    std::string cifras;
    for (const char c : limpio) {
        if (c == '.') continue;
        if (c < '0' || c > '9') return std::nullopt;  // signo, coma decimal
        cifras += c;
    }
    std::uint64_t valor = 0;
    const auto [fin, error] = std::from_chars(cifras.data(), cifras.data() + cifras.size(), valor);
    if (error != std::errc() || fin != cifras.data() + cifras.size() || valor > maximo) return std::nullopt;
    return valor;
}

std::string Motivo_No_Numero(std::string_view texto)
{
    const std::string_view limpio = Sin_Blancos(texto);
    double valor = 0;
    const Falla falla = Analizar(limpio, valor);
    if (falla == Falla::Ninguna) return {};
    if (falla == Falla::Vacio) return "Falta el número: el texto está vacío.";
    const std::string cita = Citar(limpio) + " no es un número: ";
    if (falla == Falla::Grande) return cita + "es demasiado grande.";

    const std::size_t ultimo_punto = limpio.rfind('.');
    if (ultimo_punto != std::string_view::npos) {
        // Un punto puesto como coma decimal ("0.75", "1.234.5").
        if (limpio.find(',') == std::string_view::npos) {
            std::string corregido(limpio);
            corregido[ultimo_punto] = ',';
            if (Es_Numero(corregido))
                return cita + "use la coma para los decimales " + Ejemplo(limpio, corregido, "0,75") +
                       "; el punto separa los miles (1.500).";
        }
        // Coma de miles y punto decimal ("1,234.5").
        if (limpio.rfind(',') < ultimo_punto) {
            std::string cambiado(limpio);
            for (char& ch : cambiado) ch = ch == ',' ? '.' : ch == '.' ? ',' : ch;
            if (Es_Numero(cambiado))
                return cita + "use la coma para los decimales y el punto para los miles " +
                       Ejemplo(limpio, cambiado, "1.234,5") + ".";
        }
    }
    if (falla == Falla::Grupos)
        return cita + "el punto separa los miles y va seguido de tres cifras (1.500; 12.345,6).";
    return cita + "escriba solo cifras, la coma para los decimales y el punto para los miles (1.234,5).";
}

double Convertir_Numero(std::string_view texto)
{
    if (const auto valor = Leer_Numero(texto)) return *valor;
    throw ErrorNumero(Motivo_No_Numero(texto));
}

std::string Numero_A_Texto(double valor)
{
    if (!std::isfinite(valor)) return std::string(kNoNumero);
    // Cerca del máximo de un double, redondear a 15 cifras se pasa del máximo
    // y el texto ya no se leería como número: se recorta hacia el cero.
    constexpr double kMayorDe15Cifras = 1.79769313486231e308;
    if (std::fabs(valor) > kMayorDe15Cifras) valor = std::copysign(kMayorDe15Cifras, valor);
    const Decimal d = Descomponer(std::fabs(valor));

    std::string texto;
    texto.reserve(static_cast<std::size_t>(std::max(d.punto, 0) + std::max(d.largo - d.punto, 0) + 3));
    if (valor < 0 && d.largo > 0) texto += '-';
    if (d.punto <= 0) texto += '0';
    for (int i = 0; i < d.punto; ++i) texto += d.Cifra(i);
    if (d.largo > d.punto) {
        texto += ',';
        for (int i = d.punto; i < d.largo; ++i) texto += d.Cifra(i);
    }
    return texto;
}

double Redondear(double valor, int decimales)
{
    if (!std::isfinite(valor)) return valor;
    // Más allá de este margen el resultado ya no cambia, y se evita desbordar.
    decimales = std::clamp(decimales, -400, 400);
    Decimal d = Descomponer(std::fabs(valor));
    Redondear_Decimal(d, decimales);
    if (d.largo == 0) return 0.0;

    // "0.cifrasEpunto": la conversión da el double más cercano al decimal.
    char texto[40] = {'0', '.'};
    char* p = std::copy(d.cifras, d.cifras + d.largo, texto + 2);
    *p++ = 'e';
    p = std::to_chars(p, texto + sizeof texto, d.punto).ptr;
    double resultado = 0;
    if (Leer_Double(texto, p, resultado).ec != std::errc{}) {
        // Sólo puede pasar al redondear hacia arriba cerca del máximo.
        resultado = std::numeric_limits<double>::infinity();
    }
    return valor < 0 ? -resultado : resultado;
}

std::string Formatear(double valor, std::string_view mascara)
{
    if (mascara.empty()) return Numero_A_Texto(valor);
    if (!std::isfinite(valor)) return std::string(kNoNumero);

    // La sección del número va del primer lugar de cifra al último; lo demás
    // es texto que se copia. Sin lugares de cifra, la máscara es sólo texto.
    std::size_t inicio = mascara.find_first_of("#0");
    if (inicio == std::string_view::npos) return std::string(mascara);
    const std::size_t fin = mascara.find_last_of("#0") + 1;
    std::size_t coma = mascara.substr(inicio, fin - inicio).find('.');
    if (coma != std::string_view::npos) {
        coma += inicio;
    } else if (inicio > 0 && mascara[inicio - 1] == '.') {
        coma = --inicio;  // ".00": sin lugares enteros
    }
    const std::string_view entera =
        mascara.substr(inicio, (coma == std::string_view::npos ? fin : coma) - inicio);
    const std::string_view fraccion =
        coma == std::string_view::npos ? std::string_view{} : mascara.substr(coma + 1, fin - coma - 1);

    int decimales = 0;
    for (char c : fraccion) decimales += Es_Lugar(c);

    Decimal d = Descomponer(std::fabs(valor));
    // El "%" corre la coma sobre el decimal: 0,285 da 28,5 y no 28,499999...
    if (d.largo > 0) {
        d.punto += 2 * static_cast<int>(std::count(mascara.begin(), mascara.end(), '%'));
    }
    Redondear_Decimal(d, decimales);

    std::string texto;
    const int enteras = std::max(d.punto, 0);
    texto.reserve(mascara.size() + static_cast<std::size_t>(enteras + enteras / 3) + 2);
    if (valor < 0 && d.largo > 0) texto += '-';  // lo que redondea a cero va sin signo
    texto.append(mascara.substr(0, inicio));
    Escribir_Entera(texto, d, entera);
    Escribir_Fraccion(texto, d, fraccion);
    texto.append(mascara.substr(fin));
    return texto;
}

std::string Texto_Corto(double valor) {
    std::string t = Formatear(valor, "#,##0.##");
    if (!t.empty() && t.back() == ',') t.pop_back();
    return t;
}

}  // namespace cereza
