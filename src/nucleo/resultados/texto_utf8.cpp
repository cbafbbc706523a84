#include "nucleo/resultados/texto_utf8.h"

#include <cmath>
#include <fmt/format.h>

namespace cereza {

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
