#include "nucleo/modelo/citar.h"

#include <vector>

namespace cereza {
namespace {

// Cuántos bytes tiene el carácter UTF-8 que empieza en `i` (0 si esos bytes no
// son UTF-8 válido: un byte suelto, una secuencia corta o demasiado larga).
std::size_t Largo_Caracter(std::string_view t, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t largo;
    unsigned char menor = 0x80, mayor = 0xBF;  // límites del segundo byte
    if (c >= 0xC2 && c <= 0xDF) largo = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        largo = 3;
        if (c == 0xE0) menor = 0xA0;
        if (c == 0xED) mayor = 0x9F;  // sin sustitutos
    } else if (c >= 0xF0 && c <= 0xF4) {
        largo = 4;
        if (c == 0xF0) menor = 0x90;
        if (c == 0xF4) mayor = 0x8F;
    } else {
        return 0;
    }
    if (i + largo > t.size() || b(i + 1) < menor || b(i + 1) > mayor) return 0;
    for (std::size_t k = 2; k < largo; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    return largo;
}

// El carácter a la vista: los de control y los bytes sueltos, escritos.
std::string A_La_Vista(std::string_view caracter) {
    static constexpr char kCifras[] = "0123456789abcdef";
    const auto escrito = [](unsigned char c) {
        switch (c) {
        case '\0': return std::string("\\0");
        case '\t': return std::string("\\t");
        case '\n': return std::string("\\n");
        case '\r': return std::string("\\r");
        default: return std::string{'\\', 'x', kCifras[c >> 4], kCifras[c & 0xF]};
        }
    };
    const auto c = static_cast<unsigned char>(caracter[0]);
    if (caracter.size() == 1 && (c < 0x20 || c >= 0x7F)) return escrito(c);
    // C1 (U+0080 a U+009F): algunas terminales los toman como órdenes.
    if (caracter.size() == 2 && c == 0xC2 && static_cast<unsigned char>(caracter[1]) < 0xA0)
        return escrito(c) + escrito(static_cast<unsigned char>(caracter[1]));
    return std::string(caracter);
}

// Los caracteres de `texto` (un byte suelto cuenta como uno).
std::vector<std::string_view> Caracteres(std::string_view texto) {
    std::vector<std::string_view> caracteres;
    for (std::size_t i = 0; i < texto.size();) {
        const std::size_t largo = Largo_Caracter(texto, i);
        const std::size_t n = largo == 0 ? 1 : largo;
        caracteres.push_back(texto.substr(i, n));
        i += n;
    }
    return caracteres;
}

std::string Limpiar(std::string_view texto, bool desde_el_final) {
    const std::vector<std::string_view> caracteres = Caracteres(texto);
    const bool recortado = caracteres.size() > kLargoCita;
    std::size_t desde = 0, hasta = caracteres.size();
    if (recortado) (desde_el_final ? desde = hasta - kLargoCita : hasta = kLargoCita);
    std::string limpio = recortado && desde_el_final ? "…" : "";
    for (std::size_t i = desde; i < hasta; ++i) limpio += A_La_Vista(caracteres[i]);
    if (recortado && !desde_el_final) limpio += "…";
    return limpio;
}

}  // namespace

std::string Limpiar_Cita(std::string_view texto) { return Limpiar(texto, false); }

std::string Limpiar_Ruta(std::string_view ruta) { return Limpiar(ruta, true); }

std::string Limpiar_Texto(std::string_view texto) {
    std::string limpio;
    for (const std::string_view c : Caracteres(texto)) limpio += A_La_Vista(c);
    return limpio;
}

std::string Limpiar_Mensaje(std::string_view mensaje) {
    std::string limpio;
    for (const std::string_view c : Caracteres(mensaje)) limpio += c == "\n" ? std::string(c) : A_La_Vista(c);
    return limpio;
}

std::string Citar(std::string_view texto) { return "«" + Limpiar_Cita(texto) + "»"; }

std::string Citar_Ruta(std::string_view ruta) { return "«" + Limpiar_Ruta(ruta) + "»"; }

}  // namespace cereza
