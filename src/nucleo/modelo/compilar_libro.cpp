// cereza-compilar-libro: compila el libro del programa al armarlo. Lee el
// texto con el cargador de siempre, lo prepara, controla que el compilado se
// abra y dé bit a bit lo mismo que el texto, y escribe un .cpp que lo lleva
// (ver libro_compilado.h).
//     cereza-compilar-libro <libro> <salida.cpp> <función>
// La salida define `std::string_view cereza::<función>()`.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "nucleo/modelo/cargador.h"
#include "nucleo/modelo/escritura.h"
#include "nucleo/modelo/libro_compilado.h"

int main(int argc, char** argv) {
    using namespace cereza;
    if (argc != 4) {
        std::cerr << "Uso: cereza-compilar-libro <libro> <salida.cpp> <función>\n";
        return 2;
    }
    std::ifstream entrada(argv[1], std::ios::binary);
    std::stringstream leido;
    leido << entrada.rdbuf();
    if (!entrada) {
        std::cerr << "No se puede leer " << argv[1] << ".\n";
        return 1;
    }
    const std::string fuente = leido.str();
    std::string compilado;
    try {
        const auto libro = Crear_Libro(fuente);
        compilado = Compilar_Libro(*libro, fuente);
        const std::string distinta = Primera_Diferencia(*libro, *Abrir_Libro_Compilado(compilado, fuente));
        if (!distinta.empty()) {
            std::cerr << argv[1] << ": el libro compilado no da lo mismo que el texto en " << distinta << ".\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }

    std::string cpp = "// Generado al compilar desde " + std::string(argv[1]) +
                      " por cereza-compilar-libro; no editar.\n#include <string_view>\nnamespace cereza {\nnamespace "
                      "{\n// Alineado: el libro usa los arreglos en su lugar.\nalignas(16) const unsigned char datos[] = {\n";
    char byte[8];
    for (std::size_t i = 0; i < compilado.size(); ++i) {
        std::snprintf(byte, sizeof byte, "%u,", static_cast<unsigned char>(compilado[i]));
        cpp += byte;
        if (i % 32 == 31) cpp += '\n';
    }
    cpp += "};\n}\nstd::string_view " + std::string(argv[3]) + "();\nstd::string_view " + std::string(argv[3]) +
           "() { return {reinterpret_cast<const char*>(datos), sizeof datos}; }\n}\n";
    // Aparte y de una vez: una compilación cortada no deja un .cpp a medias.
    try {
        cereza::Escribir_Archivo(argv[2], cpp);
    } catch (const cereza::ErrorEscritura& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
