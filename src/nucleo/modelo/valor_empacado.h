// El valor de una celda como lo guarda el libro por dentro, en 8 bytes. Lo
// usan el motor y el libro compilado; el resto del programa ve Valor.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "nucleo/modelo/valor.h"

namespace cereza::empacado {

// Un número va tal cual; vacío, rótulo y error son NaN con los 16 bits altos
// 0x7FFC, 0x7FFD y 0x7FFE y el índice del texto o el código del error abajo.
// Ninguna cuenta da esos NaN: a los que llegan de afuera como número se los
// guarda como el NaN común, con su signo.
constexpr std::uint64_t kBitsVacio = 0x7FFCull << 48;
constexpr std::uint64_t kMarcaRotulo = 0x7FFDull << 48;
constexpr std::uint64_t kMarcaError = 0x7FFEull << 48;

// Con memcpy y no bit_cast, que no todas las bibliotecas de C++20 traen: compila
// a lo mismo, sin copia. Ya no es constexpr, por eso el vacío es una función.
inline std::uint64_t Bits(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
inline double Desde_Bits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}
inline double Vacio() { return Desde_Bits(kBitsVacio); }

inline bool Es_Marca(double v) { return (Bits(v) >> 48) - 0x7FFCu < 3u; }
inline bool Es_Error(double v) { return (Bits(v) >> 48) == (kMarcaError >> 48); }

inline double Error_Empacado(CodigoError e) {
    return Desde_Bits(kMarcaError | static_cast<std::uint64_t>(e));
}

inline double Empacar_Numero(double n) {
    return std::isnan(n) ? std::copysign(std::numeric_limits<double>::quiet_NaN(), n) : n;
}

inline double Empacar(const Valor& v) {
    switch (v.tipo) {
        case TipoValor::Vacio: break;
        case TipoValor::Numero: return Empacar_Numero(v.numero);
        case TipoValor::Texto: return Desde_Bits(kMarcaRotulo | v.texto);
        case TipoValor::Error: return Error_Empacado(v.error);
    }
    return Vacio();
}

inline Valor Expandir(double v) {
    const std::uint64_t b = Bits(v);
    switch (b >> 48) {
        case kBitsVacio >> 48: return Valor{};
        case kMarcaRotulo >> 48: return Valor::Texto(static_cast<std::uint32_t>(b));
        case kMarcaError >> 48: return Valor::Error(static_cast<CodigoError>(b & 0xFF));
        default: return Valor::Numero(v);
    }
}

}  // namespace cereza::empacado
