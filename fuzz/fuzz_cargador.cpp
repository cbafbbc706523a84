// El cargador del contenido del libro (el formato de data/modelo.libro):
// armar, preparar, calcular y recorrer lo que quedó. Lo armado también se
// compila y se abre, y tiene que dar bit a bit lo mismo.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "nucleo/modelo/cargador.h"
#include "nucleo/modelo/libro_compilado.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* datos, std::size_t largo) {
    using namespace cereza;
    const std::string_view texto(reinterpret_cast<const char*>(datos), largo);
    std::unique_ptr<Libro> libro;
    try {
        libro = Crear_Libro(texto);
    } catch (const ErrorLibro&) {
        return 0;
    }
    const std::string compilado = Compilar_Libro(*libro, texto);
    const std::string distinta = Primera_Diferencia(*libro, *Abrir_Libro_Compilado(compilado, texto));
    if (!distinta.empty()) {
        std::fprintf(stderr, "El libro compilado no da lo mismo que el texto en %s\n", distinta.c_str());
        std::abort();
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
