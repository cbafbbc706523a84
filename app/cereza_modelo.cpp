#include <QCoreApplication>
#include <iostream>

#include "model/libro.h"
#include "model/modelo.h"
#include "ordenes_modelo.h"

int main(int argc, char** argv) {
    // La base de casos (--caso) necesita una aplicación de Qt, aunque sin ventanas.
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Cereza"));
    QCoreApplication::setApplicationName(QStringLiteral("Cereza"));
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    try {
        return cereza::Ejecutar_Ordenes(argumentos, cereza::Modelo(), std::cout, std::cerr);
    } catch (const cereza::ErrorLibro& e) {
        std::cerr << "cereza-modelo: el libro del modelo no se puede armar: " << e.what() << "\n";
        return 1;
    }
}
