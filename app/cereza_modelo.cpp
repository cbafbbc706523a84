// cereza-modelo con solo el modelo: las órdenes que solo lo tocan arrancan sin
// cargar bibliotecas que no usan (ni Qt ni la de planillas). Las que leen la
// base de casos o escriben la planilla pasan, con las mismas opciones, a
// cereza-modelo-completo (en la misma carpeta).
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "nucleo/modelo/escritura.h"
#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/modelo.h"
#include "ordenes_modelo.h"

namespace {

int Pasar_Al_Completo(char** argv) {
    std::error_code error;
    const std::filesystem::path propio = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path completo =
        (error ? std::filesystem::path(argv[0]) : propio).parent_path() / "cereza-modelo-completo";
    argv[0] = const_cast<char*>("cereza-modelo");
    execv(completo.c_str(), argv);
    std::cerr << "cereza-modelo: no se puede ejecutar " << completo.string() << ": " << std::strerror(errno) << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    if (cereza::Pide_Ordenes_Completas(argumentos)) return Pasar_Al_Completo(argv);
    cereza::Instalar_Limpieza_Senales();
    // El modelo se arma recién cuando una opción lo usa: la ayuda no lo espera.
    const auto modelo = []() -> cereza::Libro& {
        try {
            return cereza::Modelo();
        } catch (const cereza::ErrorLibro& e) {
            throw std::runtime_error(std::string("el libro del modelo no se puede armar: ") + e.what());
        }
    };
    return cereza::Ejecutar_Ordenes(argumentos, modelo, std::cout, std::cerr, nullptr);
}
