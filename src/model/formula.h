// Lenguaje de fórmulas del libro: análisis léxico, desplazamiento de
// referencias para rellenar rangos y compilación a un código de pila que el
// libro evalúa sin volver a mirar el texto.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/referencia.h"

namespace cereza {

// Fórmula mal escrita o que nombra una hoja que no existe.
class ErrorFormula : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Op : std::uint8_t {
    Numero,        // apila d.numero
    Celda,         // apila el valor de la celda a
    Suma, Resta, Mult, Div,
    // Las mismas con el operando derecho ya a mano: una celda (a) o un número
    // (d.numero). Ahorran un apilado en lo más común del modelo, "$C5*$D5".
    SumaCelda, RestaCelda, MultCelda, DivCelda,
    SumaNumero, RestaNumero, MultNumero, DivNumero,
    Neg,           // menos unario
    Porcentaje,    // x / 100
    Igual, Menor, Mayor, MenorIgual, MayorIgual, Distinto,
    SumaRango,     // SUM de b celdas desde rangos[a]
    SumaN,         // SUM de los a valores de arriba de la pila
    PromedioRango, // AVERAGE de b celdas desde rangos[a]
    TirRango,      // IRR de b celdas desde rangos[a]
    Redondear,     // ROUND(x, decimales)
    VanN,          // NPV con a argumentos (tasa incluida) en la pila
    SiPrueba,      // IF: saca la condición; falsa salta a a; error salta a d.b con el error
    Salto,         // salta a a
};

struct Instr {
    Op op;
    std::uint32_t a = 0;
    union {
        double numero;
        std::uint32_t b;
    } d{0.0};
};

// Lo que el compilador necesita del libro: hojas por nombre y un número de
// celda para cada posición nombrada (la crea vacía si hace falta).
class Resolutor {
public:
    virtual ~Resolutor() = default;
    virtual std::optional<int> Numero_Hoja(std::string_view nombre) const = 0;
    virtual std::uint32_t Id_Celda(int hoja, Posicion p) = 0;
    // La última fila y columna usadas de la hoja: un rango no pasa de ahí.
    virtual Posicion Area_Usada(int hoja) const = 0;
};

struct Compilado {
    std::uint32_t inicio = 0;  // primera instrucción en el depósito de código
    std::uint32_t largo = 0;
    int pila_maxima = 0;
};

// Compila `texto` (con o sin "=" delante) escrito en la hoja `hoja`. Añade el
// código a `codigo`, las celdas de los rangos a `rangos` y cada celda de la que
// depende a `precedentes`. Lanza ErrorFormula con el detalle.
Compilado Compilar_Formula(std::string_view texto, int hoja, Resolutor& resolutor, std::vector<Instr>& codigo,
                           std::vector<std::uint32_t>& rangos, std::vector<std::uint32_t>& precedentes);

// La fórmula copiada `filas` filas más abajo y `columnas` columnas a la derecha:
// las referencias sin "$" se mueven, las demás quedan. El resto del texto no
// cambia. Lanza ErrorFormula si una referencia sale del libro.
std::string Desplazar_Formula(std::string_view texto, int filas, int columnas);

}  // namespace cereza
