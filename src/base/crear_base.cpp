// crear-base: crea la base de casos vacía a partir del esquema incrustado.
// La compilación la usa para armar db/data.db en la carpeta del programa.
//
//   crear-base [--sobrescribir] [--ejemplo ARCHIVO --nombre NOMBRE] <archivo>
//
// Con --ejemplo, la base nueva trae además ese caso (líneas Hoja!Ref=valor)
// guardado con el nombre dado.
// Sin --sobrescribir no toca un archivo que ya existe. La base nueva se arma
// al lado y toma el nombre (reemplaza a la vieja, con --sobrescribir) solo
// cuando quedó completa.
#include <cstdio>
#include <functional>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "base/conexion.h"
#include "base/ejemplo.h"
#include "base/esquema.h"

namespace {

int Fallar(const QString& mensaje) {
    std::fprintf(stderr, "crear-base: %s\n", mensaje.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser opciones;
    opciones.setApplicationDescription("Crea la base de casos vacía a partir del esquema.");
    opciones.addHelpOption();
    opciones.addOption({"sobrescribir", "Reemplaza el archivo si ya existe."});
    opciones.addOption({"ejemplo", "Guarda en la base el caso de este archivo.", "archivo"});
    opciones.addOption({"nombre", "Nombre del caso de ejemplo.", "nombre"});
    opciones.addPositionalArgument("archivo", "Archivo de la base a crear.");
    opciones.process(app);
    if (opciones.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s", opciones.helpText().toLocal8Bit().constData());
        return 2;
    }

    const QString archivo = QFileInfo(opciones.positionalArguments().constFirst()).absoluteFilePath();
    const bool existe = QFileInfo::exists(archivo);
    if (existe && !opciones.isSet("sobrescribir"))
        return Fallar(archivo + " ya existe; use --sobrescribir para reemplazarlo.");

    try {
        // Se arma al lado y toma el nombre recién entera: una corrida cortada no
        // deja una base vacía o a medias (ni borra la anterior).
        std::function<void()> llenar;
        if (opciones.isSet("ejemplo"))
            llenar = [&] { cereza::Importar_Caso(opciones.value("ejemplo"), opciones.value("nombre")); };
        cereza::Crear_Base_Entera(archivo, llenar, existe);
    } catch (const cereza::ErrorConexion& e) {
        return Fallar(QString::fromUtf8(e.what()));
    }
    return 0;
}
