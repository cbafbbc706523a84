#include <QCoreApplication>
#include <iostream>
#include <stdexcept>
#include <string>

#include "model/libro.h"
#include "model/modelo.h"
#include "ordenes_modelo.h"

int main(int argc, char** argv) {
    // La base de casos (--caso) necesita una aplicación de Qt, aunque sin ventanas.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Cereza"));
    QCoreApplication::setApplicationName(QStringLiteral("Cereza"));
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    // El modelo se arma recién cuando una opción lo usa: la ayuda no lo espera.
    const auto modelo = []() -> cereza::Libro& {
        try {
            return cereza::Modelo();
        } catch (const cereza::ErrorLibro& e) {
            throw std::runtime_error(std::string("el libro del modelo no se puede armar: ") + e.what());
        }
    };
    return cereza::Ejecutar_Ordenes(argumentos, modelo, std::cout, std::cerr);
}
