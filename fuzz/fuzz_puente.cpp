// El puente de celdas: escrituras y lecturas como las de cereza-modelo (--set,
// --get) y como las del programa (Escribir_Celda, Leer_Celda), con hojas,
// referencias, textos y formatos cualesquiera.
#include <cstdint>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"

namespace {

// Un libro chico con las trece hojas del modelo, sus nombres y unas fórmulas
// entre hojas. Armar el modelo entero con los sanitizadores lleva decenas de
// milisegundos; este, una fracción, y el puente no depende del tamaño.
std::unique_ptr<cereza::Libro> Libro_Chico() {
    using namespace cereza;
    static const std::vector<std::string> nombres = [] {
        const auto modelo = Crear_Modelo();
        std::vector<std::string> n;
        for (int h = 1; h <= modelo->Cantidad_Hojas(); ++h) n.push_back(modelo->Nombre_Hoja(h));
        return n;
    }();
    auto libro = std::make_unique<Libro>();
    for (const auto& n : nombres) libro->Agregar_Hoja(n);
    const int entrada = libro->Cantidad_Hojas();
    for (int f = 1; f <= 12; ++f) libro->Definir_Numero(entrada, {f, 3}, f * 0.25);
    libro->Definir_Rotulo(entrada, {1, 1}, "Superficie");
    for (int h = 1; h < entrada; ++h) {
        libro->Definir_Formula(h, {9, 4}, "=Entrada!C" + std::to_string(h % 12 + 1) + "*2");
        libro->Definir_Formula(h, {17, 3}, "=IF(D9>1,1/(D9-3),SUM(Entrada!C1:C12))");
        libro->Definir_Formula(h, {18, 3}, "=Entrada!A1");
        libro->Definir_Formato(h, {20, 27}, "0.00%");
    }
    libro->Preparar();
    return libro;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
    using namespace cereza;
    // Un libro nuevo por entrada: así un hallazgo se repite con la entrada sola.
    const auto libro = Libro_Chico();
    FuzzedDataProvider entrada(datos, largo);
    for (int paso = 0; paso < 64 && entrada.remaining_bytes() > 0; ++paso) {
        try {
            switch (entrada.ConsumeIntegralInRange(0, 3)) {
                case 0: Asignar_Celda(*libro, entrada.ConsumeRandomLengthString(200)); break;
                case 1: (void)Texto_Celda_Nombrada(*libro, entrada.ConsumeRandomLengthString(100)); break;
                case 2: {
                    const auto hoja = entrada.ConsumeIntegral<std::int16_t>();
                    const bool porcentaje = entrada.ConsumeBool();
                    const std::string celda = entrada.ConsumeRandomLengthString(12);
                    std::string texto = entrada.ConsumeRandomLengthString(60);
                    Escribir_Celda(*libro, texto, celda, hoja, porcentaje);
                    break;
                }
                default: {
                    const bool modo_texto = entrada.ConsumeBool();
                    const std::string hoja = entrada.ConsumeRandomLengthString(30);
                    const std::string celda = entrada.ConsumeRandomLengthString(12);
                    const std::string formato = entrada.ConsumeRandomLengthString(30);
                    (void)Leer_Celda(*libro, celda, hoja, modo_texto, false, formato);
                    break;
                }
            }
        } catch (const ErrorPuente&) {
        }
    }
    return 0;
}
