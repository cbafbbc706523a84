// Para las pruebas de varios programas a la vez: guarda N casos nuevos en la
// base dada (archivo o dirección), de a uno, y escribe el número de cada uno.
// La clave del servidor llega en PGPASSWORD.
#include <QCoreApplication>
#include <cstdio>
#include <iostream>

#include "caso_lleno.h"
#include "store/casos.h"
#include "store/conexion.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::cerr << "Uso: guardar_casos BASE N MARCA\n";
        return 2;
    }
    try {
        cereza::Usar_Archivo_Base(QString::fromLocal8Bit(argv[1]));
        cereza::Conectar_Base();
    } catch (const cereza::ErrorConexion& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    const int n = QString::fromLocal8Bit(argv[2]).toInt();
    const QString marca = QString::fromLocal8Bit(argv[3]);
    for (int i = 0; i < n; ++i) {
        const cereza::Guardado g =
            cereza::Guardar_Caso(cereza::Caso_Lleno(marca + QString::number(i), marca), cereza::ModoGuardado::Nuevo);
        if (!g.Ok()) {
            std::cerr << g.error.toStdString() << '\n';
            return 1;
        }
        std::printf("%lld\n", g.numero);
        std::fflush(stdout);
    }
    return 0;
}
