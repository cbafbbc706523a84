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
// (la línea de órdenes lo recibe en --db). Una ruta relativa es relativa a la
// carpeta de trabajo, como en toda orden. Vacío vuelve a la configuración.
void Usar_Archivo_Base(const QString& archivo);

// El archivo que Conectar_Base abre: con QSQLITE, su ruta absoluta (exista o
// no); con un servidor, el nombre de la base tal como está en los ajustes.
QString Archivo_Base_Configurado();

// Abre la base, o la vuelve a abrir reemplazando la conexión anterior. Lee de
// QSettings:
//   base/driver   controlador de Qt Sql, "QSQLITE" si falta;
//   base/archivo  archivo (o nombre de base), "<carpeta de datos>/db/data.db"
//                 si falta; una ruta relativa cuelga de la carpeta de datos;
//   base/usuario, base/clave  solo para controladores de servidor.
// Con QSQLITE nunca crea una base en silencio: si el archivo no existe lanza
// ErrorConexion kErrorNoExisteBase, con la ruta absoluta en la descripción
// (la ventana pregunta y llama a Crear_Base_Con_Ejemplo). La excepción es la
// primera vez en la carpeta de datos del usuario (una copia instalada, o una
// carpeta del programa en la que no se puede escribir): la base de siempre
// (sin --db ni base/archivo) se copia de db/data.db de la carpeta del
// programa, con los permisos que da la máscara del usuario.
// Comprueba que estén todas las tablas del programa con todas sus columnas
// (kErrorFaltaTabla, kErrorFaltaColumna). Lanza ErrorConexion si no puede.
void Conectar_Base();

// Crea en `archivo` una base nueva con el caso de ejemplo, para cuando falta
// la base y el usuario pide una: copia la db/data.db que trae el programa si
// es la de una copia instalada (la de una carpeta del programa en uso tiene
// los casos del usuario); si no, arma el esquema y guarda el caso de ejemplo
// incrustado en el programa. Nunca pisa un archivo (kErrorArchivoExiste).
// Deja la conexión cerrada: después se llama a Conectar_Base. Lanza
// ErrorConexion si no puede, sin dejar un archivo a medias.
void Crear_Base_Con_Ejemplo(const QString& archivo);

// Cierra y quita la conexión, si hay una.
void Cerrar_Base();

// La conexión abierta, para las sentencias. Lanza ErrorBase si no hay.
QSqlDatabase Base();

}  // namespace cereza
