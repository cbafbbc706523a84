// El lector de números (y el de enteros exactos), el motivo de un texto que no
// es número, las citas, el texto llano de un número, el redondeo y las máscaras
// de formato.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "nucleo/modelo/citar.h"
#include "nucleo/modelo/numeros.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
    using namespace cereza;
    FuzzedDataProvider entrada(datos, largo);
    const std::string mascara = entrada.ConsumeRandomLengthString(40);
    const int decimales = entrada.ConsumeIntegralInRange(-500, 500);
    const double crudo = entrada.ConsumeFloatingPoint<double>();
    const std::string texto = entrada.ConsumeRemainingBytesAsString();

    // Un texto es un número o tiene un motivo para no serlo, nunca las dos cosas.
    const auto valor = Leer_Numero(texto);
    const std::string motivo = Motivo_No_Numero(texto);
    if (valor.has_value() == !motivo.empty()) std::abort();
    // Lo citado no lleva caracteres de control: ni los de afuera ni un byte
    // suelto que la terminal tome como orden.
    const auto sin_control = [](const std::string& t, bool salto) {
        for (const char c : t) {
            const auto b = static_cast<unsigned char>(c);
            if ((b < 0x20 && !(salto && c == '\n')) || b == 0x7F) return false;
        }
        return true;
    };
    if (!sin_control(Citar(texto), false) || !sin_control(Citar_Ruta(texto), false) ||
        !sin_control(Limpiar_Mensaje(texto), true))
        std::abort();
    // Un entero leído exacto es el mismo número que lee Leer_Numero.
    constexpr std::uint64_t k2a53 = std::uint64_t{1} << 53;
    if (const auto entero = Leer_Entero(texto, k2a53); entero && (!valor || *valor != static_cast<double>(*entero)))
        std::abort();

    for (double v : {valor.value_or(0.0), crudo}) {
        // El texto llano de un número se vuelve a leer como número.
        const std::string llano = Numero_A_Texto(v);
        if (std::isfinite(v) && !Leer_Numero(llano)) std::abort();
        (void)Redondear(v, decimales);
        (void)Formatear(v, mascara);
    }
    return 0;
}
