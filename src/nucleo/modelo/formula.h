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

#include "nucleo/modelo/referencia.h"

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
    // Celda a (+ - * /) celda d.b: "$C5*$D5" entero en una sola operación.
    CeldaSumaCelda, CeldaRestaCelda, CeldaMultCelda, CeldaDivCelda,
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
    // Cierra una fórmula con IF (lo agrega el libro): guarda el valor en la
    // celda de la fórmula y deja la pila como la encontró la fórmula. Las
    // demás fórmulas lo llevan en su última operación (Instr::guardar).
    Guardar,
};

struct Instr {
    Op op;
    // Después de la operación, lo mismo que Guardar: así el código de todas
    // las fórmulas corre de un tirón, sin una vuelta más por fórmula.
    bool guardar = false;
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

// Una pieza de una fórmula leída. No guarda textos: las posiciones apuntan al
// texto de la fórmula.
struct Pieza {
    enum class Clase : std::uint8_t { Numero, Referencia, Funcion, Operador, Abre, Cierra, Coma, DosPuntos, Fin };
    Clase clase = Clase::Fin;
    // Operador: '+', '-', '*', '/', '%', '=', '<', '>', y 'm' (<=), 'M' (>=), 'd' (<>).
    char op = 0;
    bool con_hoja = false;
    bool hoja_citada = false;        // 'nombre'!: el nombre empieza después de la comilla
    bool hoja_con_comillas = false;  // 'nombre' con '' adentro: hay que quitarlas
    bool col_fija = false;
    bool fila_fija = false;
    std::uint32_t inicio = 0;  // posición en el texto
    std::uint32_t fin = 0;
    std::uint32_t inicio_celda = 0;  // dónde empieza la celda, después de "hoja!"
    // Hoja de una referencia o nombre de una función: empieza en `inicio` (o
    // después de la comilla).
    std::uint32_t largo_nombre = 0;
    // Solo uno según la clase: 32 bytes por pieza en lugar de 48.
    union Dato {
        double numero;  // Numero
        Posicion pos;   // Referencia
        Dato() : numero(0.0) {}
    } dato;
};

// Una fórmula leída una sola vez. Un relleno la compila en cada una de sus
// celdas con su desplazamiento, sin volver a leer ni a copiar el texto.
class FormulaLeida {
public:
    // Lee `texto` (con o sin "=" delante). Nunca lanza: lo que no se puede leer
    // queda en Error() y Compilar_Formula lo lanza.
    explicit FormulaLeida(std::string texto);

    const std::string& Texto() const { return texto_; }
    const std::vector<Pieza>& Piezas() const { return piezas_; }
    // Vacío si se pudo leer.
    const std::string& Error() const { return error_; }
    // Lanza ErrorFormula si la fórmula no se pudo leer o si, copiada `filas`
    // filas más abajo y `columnas` a la derecha, una referencia sale del libro.
    void Comprobar(int filas = 0, int columnas = 0) const;
    // El texto de la fórmula copiada así (las referencias sin "$" se mueven).
    std::string Texto_Desplazado(int filas, int columnas) const;

private:
    std::string texto_;
    std::vector<Pieza> piezas_;
    std::string error_;
    // Lo que va de las referencias relativas: acota los desplazamientos válidos.
    Posicion minima_{kMaxFilas, kMaxColumnas};
    Posicion maxima_{1, 1};
};

// Compila la fórmula leída, copiada `filas` filas más abajo y `columnas` a la
// derecha, escrita en la hoja `hoja`. Añade el código a `codigo`, las celdas de
// los rangos a `rangos` y cada celda de la que depende a `precedentes`. Lanza
// ErrorFormula con el detalle.
Compilado Compilar_Formula(const FormulaLeida& formula, int filas, int columnas, int hoja, Resolutor& resolutor,
                           std::vector<Instr>& codigo, std::vector<std::uint32_t>& rangos,
                           std::vector<std::uint32_t>& precedentes);

// Lo mismo desde el texto, sin desplazar.
Compilado Compilar_Formula(std::string_view texto, int hoja, Resolutor& resolutor, std::vector<Instr>& codigo,
                           std::vector<std::uint32_t>& rangos, std::vector<std::uint32_t>& precedentes);

// La fórmula copiada `filas` filas más abajo y `columnas` columnas a la derecha:
// las referencias sin "$" se mueven, las demás quedan. El resto del texto no
// cambia. Lanza ErrorFormula si una referencia sale del libro.
std::string Desplazar_Formula(std::string_view texto, int filas, int columnas);

}  // namespace cereza
