// El esquema de la base de casos (data/db/esquema.sql, incrustado al
// compilar) y la creación de una base nueva a partir de él.
#pragma once

#include <string_view>

#include <QString>
#include <QStringList>

#include "store/errores.h"

namespace cereza {

// El texto de data/db/esquema.sql tal como se compiló.
std::string_view Esquema_Base_Sql();

// Las sentencias del esquema, una por elemento, sin el ";" final ni las
// líneas de comentario, listas para ejecutar de a una.
QStringList Sentencias_Esquema(std::string_view sql);

// Crea el archivo SQLite `archivo` (y su carpeta) con el esquema, en una sola
// transacción. El archivo no debe existir: nunca se pisa una base. Si algo
// falla se borra lo creado y se lanza ErrorConexion.
void Crear_Base(const QString& archivo);

}  // namespace cereza
