#include "results/texto_utf8.h"

#include <cmath>
#include <fmt/format.h>

namespace cereza {
namespace {

bool Es_Blanco(char32_t c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0d) || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// La letra que empieza en `i` y cuántos bytes ocupa; un byte suelto vale por sí.
std::pair<char32_t, std::size_t> Letra(std::string_view t, std::size_t i) {
    const auto b = static_cast<unsigned char>(t[i]);
    std::size_t largo = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc0 ? 2 : 1;
    if (i + largo > t.size()) largo = 1;
    if (largo == 1) return {b, 1};
    char32_t c = b & (0x7f >> largo);
    for (std::size_t k = 1; k < largo; ++k) c = (c << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3f);
    return {c, largo};
}

}  // namespace

std::string Escapar_Html(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            default: r += c;
        }
    }
    return r;
}

std::string Recortar(std::string_view texto) {
    std::size_t desde = 0;
    while (desde < texto.size()) {
        const auto [c, largo] = Letra(texto, desde);
        if (!Es_Blanco(c)) break;
        desde += largo;
    }
    std::size_t hasta = texto.size();
    while (hasta > desde) {
        std::size_t inicio = hasta - 1;
        while (inicio > desde && (static_cast<unsigned char>(texto[inicio]) & 0xc0) == 0x80) --inicio;
        const auto [c, largo] = Letra(texto, inicio);
        if (inicio + largo != hasta || !Es_Blanco(c)) break;
        hasta = inicio;
    }
    return std::string(texto.substr(desde, hasta - desde));
}

std::size_t Largo_Utf16(std::string_view texto) {
    std::size_t n = 0;
    for (char ch : texto) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xc0) != 0x80) n += b >= 0xf0 ? 2 : 1;
    }
    return n;
}

std::string Numero_Fijo(double valor, int decimales) {
    if (std::isnan(valor)) return "nan";
    if (std::isinf(valor)) return valor < 0 ? "-inf" : "inf";
    const bool negativo = valor < 0;  // el cero negativo se escribe sin signo
    const double absoluto = std::fabs(valor);
    // {fmt} redondea bien salvo en una mitad exacta, que lleva al par. Una
    // mitad exacta tiene una cifra decimal más, y entonces también una cifra
    // binaria más: con ella el texto es exacto y se redondea aquí.
    const double escalado = std::ldexp(absoluto, decimales + 1);
    std::string t;
    if (escalado == std::floor(escalado) && escalado < 0x1p53) {
        t = fmt::format("{:.{}f}", absoluto, decimales + 1);
        const bool arriba = t.back() >= '5';
        t.pop_back();
        if (decimales == 0) t.pop_back();  // el punto
        if (arriba) {
            std::size_t i = t.size();
            while (i > 0) {
                --i;
                if (t[i] == '.') continue;
                if (t[i] != '9') {
                    ++t[i];
                    break;
                }
                t[i] = '0';
                if (i == 0) t.insert(t.begin(), '1');
            }
        }
    } else {
        t = fmt::format("{:.{}f}", absoluto, decimales);
    }
    return negativo ? "-" + t : t;
}

}  // namespace cereza
