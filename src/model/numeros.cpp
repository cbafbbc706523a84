#include "model/numeros.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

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

// Forma decimal de |valor| a 15 cifras significativas. to_chars no depende de
// la configuración regional (Qt la cambia al arrancar) y redondea bien.
Decimal Descomponer(double absoluto)
{
    char texto[40];
    const auto fin = std::to_chars(texto, texto + sizeof texto, absoluto,
                                   std::chars_format::scientific, kCifras - 1).ptr;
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

std::optional<double> Leer_Numero(std::string_view texto)
{
    while (!texto.empty() && Es_Blanco(texto.front())) texto.remove_prefix(1);
    while (!texto.empty() && Es_Blanco(texto.back())) texto.remove_suffix(1);
    if (texto.empty()) return std::nullopt;

    std::size_t i = 0;
    const bool negativo = texto[0] == '-';
    if (texto[0] == '-' || texto[0] == '+') i = 1;
    const std::size_t comienzo = i;

    // Se arma el mismo número en notación C para convertirlo sin pérdida.
    std::string c;
    c.reserve(texto.size() + 3);
    if (negativo) c += '-';
    bool coma = false;
    bool cifras = false;
    bool entera_no_nula = false;  // para distinguir desborde de subdesborde
    for (; i < texto.size(); ++i) {
        const char ch = texto[i];
        if (Es_Digito(ch)) {
            c += ch;
            cifras = true;
            if (!coma && ch != '0') entera_no_nula = true;
        } else if (ch == '.') {
            // Punto de miles: sólo entre dos cifras de la parte entera.
            if (coma || i == comienzo || !Es_Digito(texto[i - 1]) || i + 1 == texto.size() ||
                !Es_Digito(texto[i + 1])) {
                return std::nullopt;
            }
        } else if (ch == ',' && !coma) {
            coma = true;
            c += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!cifras) return std::nullopt;

    double valor = 0;
    const auto [fin, error] = std::from_chars(c.data(), c.data() + c.size(), valor);
    if (error == std::errc::result_out_of_range) {
        if (entera_no_nula) return std::nullopt;  // no cabe en un double
        return negativo ? -0.0 : 0.0;
    }
    if (error != std::errc{} || fin != c.data() + c.size()) return std::nullopt;
    return valor;
}

double Convertir_Numero(std::string_view texto)
{
    if (const auto valor = Leer_Numero(texto)) return *valor;
    throw ErrorNumero("\"" + std::string(texto) + "\" no es un número.");
}

std::string Numero_A_Texto(double valor)
{
    if (!std::isfinite(valor)) return std::string(kNoNumero);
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
    if (std::from_chars(texto, p, resultado).ec != std::errc{}) {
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

}  // namespace cereza
