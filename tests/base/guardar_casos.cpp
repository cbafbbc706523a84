// Para las pruebas de varios programas a la vez: guarda N casos nuevos en la
// base dada (archivo o dirección), de a uno, y escribe el número de cada uno.
// Con NUMERO, en cambio, guarda N veces encima de ese caso, alternando las
// marcas MARCA0 y MARCA1 (el i-ésimo se llama "MARCAk-i", con su marca en
// todos los campos). La clave del servidor llega en PGPASSWORD.
#include <QCoreApplication>
#include <cstdio>
#include <iostream>

#include "caso_lleno.h"
#include "base/casos.h"
#include "base/conexion.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::cerr << "Uso: guardar_casos BASE N MARCA [NUMERO]\n";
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
    const qlonglong encima = argc == 5 ? QString::fromLocal8Bit(argv[4]).toLongLong() : 0;
    for (int i = 0; i < n; ++i) {
        cereza::Guardado g;
        if (encima > 0) {
            const QString alterna = marca + QString::number(i % 2);
            cereza::Caso caso = cereza::Caso_Lleno(alterna + "-" + QString::number(i), alterna);
            caso.numero = encima;
            g = cereza::Guardar_Caso(caso, cereza::ModoGuardado::Sobrescribir);
        } else {
            g = cereza::Guardar_Caso(cereza::Caso_Lleno(marca + QString::number(i), marca), cereza::ModoGuardado::Nuevo);
        }
        if (!g.Ok()) {
            std::cerr << g.error.toStdString() << '\n';
            return 1;
        }
        std::printf("%lld\n", g.numero);
        std::fflush(stdout);
    }
    return 0;
}
