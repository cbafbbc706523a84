#include "nucleo/caso/cadenas.h"

#include <cstdint>
#include <vector>

namespace cereza {
namespace {

bool Es_Blanco(char32_t c) {
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return true;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// El largo en bytes del blanco con que empieza `s`; 0 si no empieza con uno.
std::size_t Blanco_Al_Principio(std::string_view s) {
    if (s.empty()) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (b(0) < 0x80) return Es_Blanco(b(0)) ? 1 : 0;
    if (b(0) == 0xC2 && s.size() >= 2) return Es_Blanco(b(1)) ? 2 : 0;  // U+0085, U+00A0
    if ((b(0) == 0xE1 || b(0) == 0xE2 || b(0) == 0xE3) && s.size() >= 3 && (b(1) & 0xC0) == 0x80 &&
        (b(2) & 0xC0) == 0x80) {
        const char32_t c = ((b(0) & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
        return Es_Blanco(c) ? 3 : 0;
    }
    return 0;
}

// El largo en bytes del blanco con que termina `s`; 0 si no termina con uno.
std::size_t Blanco_Al_Final(std::string_view s) {
    // Un carácter de UTF-8 ocupa a lo sumo 4 bytes: se prueba desde dónde podría empezar.
    for (std::size_t largo = 1; largo <= 3 && largo <= s.size(); ++largo)
        if (Blanco_Al_Principio(s.substr(s.size() - largo)) == largo) return largo;
    return 0;
}

}  // namespace

std::string_view Recortar_Blancos(std::string_view texto) {
    while (const std::size_t n = Blanco_Al_Principio(texto)) texto.remove_prefix(n);
    while (const std::size_t n = Blanco_Al_Final(texto)) texto.remove_suffix(n);
    return texto;
}

std::string Sustituir(std::string_view plantilla, std::initializer_list<std::string_view> valores) {
    const std::vector<std::string_view> v(valores);
    std::string r;
    r.reserve(plantilla.size());
    for (std::size_t i = 0; i < plantilla.size(); ++i) {
        const auto digito = [&](std::size_t j) { return j < plantilla.size() && plantilla[j] >= '0' && plantilla[j] <= '9'; };
        if (plantilla[i] == '%' && digito(i + 1)) {
            std::size_t fin = i + 2;
            std::size_t n = static_cast<std::size_t>(plantilla[i + 1] - '0');
            if (digito(fin)) n = n * 10 + static_cast<std::size_t>(plantilla[fin++] - '0');
            if (n >= 1 && n <= v.size()) {
                r += v[n - 1];
                i = fin - 1;
                continue;
            }
        }
        r += plantilla[i];
    }
    return r;
}

}  // namespace cereza
