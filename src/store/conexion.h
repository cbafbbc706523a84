// La única conexión del programa con la base de casos.
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "store/errores.h"

namespace cereza {

// Carpeta del programa: de ella cuelga db/data.db. Es la del ejecutable
// mientras nadie la cambie (las pruebas, una copia instalada).
void Definir_Carpeta_Programa(const QString& carpeta);
QString Carpeta_Programa();

// Donde el programa escribe sus casos (db/) y sus gráficos (flash/): la carpeta
// del programa si se puede escribir en ella; si no (una copia instalada), la
// carpeta de datos del usuario.
QString Carpeta_Datos();

// flash/ de la carpeta de datos, donde se escriben los gráficos, con las piezas
// fijas de sus páginas (las del programa) al día.
QString Carpeta_Graficos();

// Para toda la corrida, usa este archivo en lugar del de la configuración
// (la línea de órdenes lo recibe en --db). Vacío vuelve a la configuración.
void Usar_Archivo_Base(const QString& archivo);

// Abre la base, o la vuelve a abrir reemplazando la conexión anterior. Lee de
// QSettings:
//   base/driver   controlador de Qt Sql, "QSQLITE" si falta;
//   base/archivo  archivo (o nombre de base), "<carpeta de datos>/db/data.db"
//                 si falta; una ruta relativa cuelga de la carpeta de datos;
//   base/usuario, base/clave  solo para controladores de servidor.
// Con QSQLITE, si el archivo no existe se copia la base que trae el programa
// (db/data.db de su carpeta) o, si tampoco está, se crea con el esquema. Comprueba que
// estén todas las tablas del programa. Lanza ErrorConexion si no puede.
void Conectar_Base();

// Cierra y quita la conexión, si hay una.
void Cerrar_Base();

// La conexión abierta, para las sentencias. Lanza ErrorBase si no hay.
QSqlDatabase Base();

}  // namespace cereza
