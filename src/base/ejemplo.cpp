/*
 * Reads a case written as model inputs, from a file or from text already read, and saves it in the
 * open database as a new case, returning its number. Both parse failures (ErrorCaso) and save
 * failures come out as ErrorBase.
 */
#include "base/ejemplo.h"

#include <QFile>

#include "nucleo/caso/caso.h"
#include "base/casos.h"
#include "base/errores.h"

namespace cereza {

qlonglong Importar_Caso(const QString& archivo, const QString& nombre) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw ErrorBase("No se puede leer " + archivo + ".");
    return Importar_Texto_Caso(QString::fromUtf8(f.readAll()), archivo, nombre);
}

qlonglong Importar_Texto_Caso(const QString& contenido, const QString& origen, const QString& nombre) {
    Caso caso;
    try {
        caso = Caso_De_Entradas(contenido.toStdString(), origen.toStdString());
    } catch (const ErrorCaso& e) {
        throw ErrorBase(QString::fromStdString(e.what()));
    }
    // The given name replaces whatever Caso_De_Entradas set before the case is saved.
    caso.nombre = nombre.toStdString();
    const Guardado guardado = Guardar_Caso(caso, ModoGuardado::Nuevo);
    if (!guardado.Ok()) throw ErrorBase(guardado.error);
    return guardado.numero;
}

}  // namespace cereza
