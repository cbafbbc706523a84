// El lector de archivos de casos: cualquier texto se lee entero o se rechaza
// con ErrorArchivoCasos, y lo que se leyó se vuelve a escribir y a leer igual.
#include <cstdlib>
#include <string_view>

#include "nucleo/caso/archivo_casos.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
    using namespace cereza;
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    std::vector<Caso> casos;
    try {
        casos = Leer_Texto_Casos(texto, "fuzz.cereza");
    } catch (const ErrorArchivoCasos&) {
        return 0;
    }
    if (casos.empty()) std::abort();
    // Lo leído pasa las reglas: se escribe sin error y vuelve igual.
    if (Leer_Texto_Casos(Texto_Casos(casos), "vuelta.cereza") != casos) std::abort();
    return 0;
}
