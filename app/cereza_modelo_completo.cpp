// cereza-modelo con todas sus órdenes: cereza-modelo le pasa las que usan la
// base de casos o la planilla (--caso, --grafico, --xlsx). Acepta las demás igual.
#include <QCoreApplication>
#include <iostream>
#include <stdexcept>
#include <string>

#include "nucleo/modelo/escritura.h"
#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/modelo.h"
#include "ordenes_completas.h"

int main(int argc, char** argv) {
    cereza::Instalar_Limpieza_Senales();
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Cereza"));
    QCoreApplication::setApplicationName(QStringLiteral("Cereza"));
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    const auto modelo = []() -> cereza::Libro& {
        try {
            return cereza::Modelo();
        } catch (const cereza::ErrorLibro& e) {
            throw std::runtime_error(std::string("el libro del modelo no se puede armar: ") + e.what());
        }
    };
    return cereza::Ejecutar_Ordenes(argumentos, modelo, std::cout, std::cerr, &cereza::Ordenes_Completas());
}
