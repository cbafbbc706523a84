// El esquema de la base de casos (data/db/esquema.sql, incrustado al
// compilar) y la creación de una base nueva a partir de él.
#pragma once

#include <string_view>

#include <QString>
#include <QSqlDatabase>
#include <QStringList>

#include "base/errores.h"

namespace cereza {

// La versión del esquema que escribe y entiende este programa (la tabla
// cereza_esquema). Las bases SQLite de antes, sin esa tabla, son la versión 1
// y se siguen usando: solo les falta la versión de cada caso.
inline constexpr int kVersionEsquema = 2;

// El texto de data/db/esquema.sql tal como se compiló.
std::string_view Esquema_Base_Sql();

// Las sentencias del esquema, una por elemento, sin el ";" final ni las
// líneas de comentario, listas para ejecutar de a una.
QStringList Sentencias_Esquema(std::string_view sql);

// Crea las tablas del esquema y pone las plantillas de los gráficos en la base
// abierta `db`, dentro de la transacción de quien llama. El mismo esquema sirve
// a SQLite y a PostgreSQL. Lanza ErrorBase si una sentencia falla.
void Escribir_Esquema(QSqlDatabase& db);

// Crea el archivo SQLite `archivo` (y su carpeta) con el esquema, en una sola
// transacción. El archivo no debe existir: nunca se pisa una base. Si algo
// falla se borra lo creado y se lanza ErrorConexion.
void Crear_Base(const QString& archivo);

}  // namespace cereza
