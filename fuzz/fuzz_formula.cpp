// El compilador de fórmulas y la evaluación del código que produce: la
// fórmula entra en un libro chico con números, un rótulo, un error y celdas
// vacías, y se copia también una fila y una columna más allá.
#include <string>
#include <string_view>

#include "nucleo/modelo/formula.h"
#include "nucleo/modelo/libro.h"

namespace {

void Probar(const std::string& formula) {
    using namespace cereza;
    Libro libro;
    const int datos = libro.Agregar_Hoja("datos");
    const int calculo = libro.Agregar_Hoja("cash flow");
    for (int f = 1; f <= 5; ++f)
        for (int c = 1; c <= 5; ++c) libro.Definir_Numero(datos, {f, c}, f * 10 - c * 7 + 0.5);
    libro.Definir_Rotulo(datos, {6, 1}, "rótulo");
    libro.Definir_Formula(datos, {6, 2}, "=1/0");
    libro.Definir_Numero(calculo, {10, 10}, 0);  // lo usado de la hoja: hasta J10
    libro.Definir_Formula(calculo, {2, 2}, formula);
    try {
        libro.Definir_Formula(calculo, {3, 3}, Desplazar_Formula(formula, 1, 1));
    } catch (const ErrorFormula&) {
    }
    try {
        libro.Preparar();
    } catch (const ErrorLibro&) {
        return;
    }
    // Una entrada que alcanza a la fórmula la vuelve a evaluar por el camino corto.
    libro.Seleccionar_Hoja(datos);
    libro.Poner_Entrada(1, 1, "2,5");
    libro.Poner_Entrada(2, 2, "texto");
    libro.Seleccionar_Hoja(calculo);
    (void)libro.Texto_Celda(2, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
    std::string formula(reinterpret_cast<const char*>(datos), largo);
    if (formula.find('\n') != std::string::npos) return 0;  // una fórmula es una línea
    Probar(formula);
    return 0;
}
