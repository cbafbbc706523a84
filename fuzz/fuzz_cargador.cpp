// El cargador del contenido del libro (el formato de data/modelo.libro):
// armar, preparar, calcular y recorrer lo que quedó.
#include <string_view>

#include "model/cargador.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
    using namespace cereza;
    std::unique_ptr<Libro> libro;
    try {
        libro = Crear_Libro(std::string_view(reinterpret_cast<const char*>(datos), largo));
    } catch (const ErrorLibro&) {
        return 0;
    }
    // Pisar celdas con un número recalcula lo que depende de ellas; unas pocas
    // bastan, y un libro grande no demora cada prueba.
    int pisadas = 0;
    for (int h = 1; h <= libro->Cantidad_Hojas() && pisadas < 100; ++h) {
        for (const VistaCelda& c : libro->Celdas_Hoja(h)) {
            if (++pisadas > 100) break;
            libro->Seleccionar_Hoja(h);
            libro->Poner_Entrada(c.pos.fila, c.pos.columna, pisadas % 2 ? "3" : "");
        }
    }
    libro->Recalcular_Todo();
    return 0;
}
