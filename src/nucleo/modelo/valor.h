// Valor de una celda del libro: vacío, número, rótulo o error.
#pragma once

#include <cstdint>
#include <string_view>

namespace cereza {

enum class TipoValor : std::uint8_t { Vacio, Numero, Texto, Error };

// Los errores que puede dar una fórmula, con el texto que muestra la celda.
enum class CodigoError : std::uint8_t { Ninguno, Div0, Num, Valor };

constexpr std::string_view Texto_Error(CodigoError e) {
    switch (e) {
        case CodigoError::Div0: return "#DIV/0!";
        case CodigoError::Num: return "#NUM!";
        case CodigoError::Valor: return "#VALUE!";
        case CodigoError::Ninguno: break;
    }
    return "";
}

// Pequeño y copiable: el motor mueve estos valores por una pila en cada cálculo.
// Un rótulo lleva el índice de su texto en el depósito de textos del libro.
struct Valor {
    TipoValor tipo = TipoValor::Vacio;
    CodigoError error = CodigoError::Ninguno;
    std::uint32_t texto = 0;
    double numero = 0.0;

    static constexpr Valor Numero(double n) { return {TipoValor::Numero, CodigoError::Ninguno, 0, n}; }
    static constexpr Valor Error(CodigoError e) { return {TipoValor::Error, e, 0, 0.0}; }
    static constexpr Valor Texto(std::uint32_t indice) { return {TipoValor::Texto, CodigoError::Ninguno, indice, 0.0}; }

    bool es_error() const { return tipo == TipoValor::Error; }
};

}  // namespace cereza
