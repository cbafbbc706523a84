// Un caso con un texto distinto en cada campo, para ver que vuelve entero.
#pragma once

#include <QString>

#include "nucleo/caso/caso.h"

namespace cereza {

inline Caso Caso_Lleno(const QString& nombre, const QString& marca = QStringLiteral("1")) {
    Caso caso;
    caso.nombre = nombre.toStdString();
    for (const DefCampo& d : Catalogo())
        caso.Definir_Texto(d.pagina, d.indice,
                           QStringLiteral("%1%2%3,5").arg(marca).arg(d.pagina).arg(d.indice).toStdString());
    caso.metodo = 0;
    return caso;
}

}  // namespace cereza
