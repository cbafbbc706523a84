// El lector de números, el motivo de un texto que no es número, el texto llano
// de un número, el redondeo y las máscaras de formato.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "model/citar.h"
#include "model/numeros.h"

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
    (void)Citar(texto);

    for (double v : {valor.value_or(0.0), crudo}) {
        // El texto llano de un número se vuelve a leer como número.
        const std::string llano = Numero_A_Texto(v);
        if (std::isfinite(v) && !Leer_Numero(llano)) std::abort();
        (void)Redondear(v, decimales);
        (void)Formatear(v, mascara);
    }
    return 0;
}
