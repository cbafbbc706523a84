// La única conexión del programa con la base de casos.
#pragma once

#include <functional>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "base/errores.h"

namespace cereza {

// Carpeta del programa: de ella cuelga db/data.db. Es la del ejecutable
// mientras nadie la cambie (las pruebas, una copia instalada).
void Definir_Carpeta_Programa(const QString& carpeta);
QString Carpeta_Programa();

// Donde el programa escribe sus casos (db/) y los gráficos de la línea de
// órdenes (flash/): la carpeta del programa si se puede escribir en ella; si
// no (una copia instalada), la carpeta de datos del usuario.
QString Carpeta_Datos();

// flash/ de la carpeta de datos, donde escribe `cereza-modelo --grafico` sin
// --carpeta, con las piezas fijas de sus páginas (las del programa) al día.
// Las ventanas no la usan: cada copia dibuja en su propia carpeta
// (Carpeta_Flash de escritorio/ventanas/aplicacion.h).
QString Carpeta_Graficos();

// Una base de casos en un servidor PostgreSQL, dada por su dirección:
// postgresql://usuario@servidor:5432/cereza?sslmode=require. Un socket local
// va en la opción host (postgresql://usuario@/cereza?host=/var/run/postgresql).
struct Servidor {
    QString servidor;    // nombre, dirección o carpeta del socket
    int puerto = 5432;
    QString base;
    QString usuario;     // vacío: el de la sesión (como psql)
    QStringList opciones;  // "sslmode=require", "connect_timeout=10"… tal cual a libpq
    // La dirección para los mensajes: esquema, usuario, servidor, puerto y
    // base; nunca la clave ni las opciones.
    QString Texto() const;
};

// ¿Es `texto` una dirección de servidor? Lo es todo lo que empieza por
// "postgresql:" o "postgres:" (bien escrita o no: Leer_Direccion lo dice).
bool Es_Direccion_Servidor(const QString& texto);
// La dirección leída, una vez: lo que se muestra de ella sale de Servidor.
// Lanza ErrorConexion kErrorDireccion («La dirección del servidor no es
// válida: » y el motivo, sin repetir nada de la dirección) si está mal
// escrita, nombra una opción que el programa no pasa (también escondida tras
// %xx), da a una opción un valor que no admite, o trae la clave: la clave va
// en los ajustes (base/clave), en PGPASSWORD o en ~/.pgpass, nunca en la línea
// de órdenes ni en una dirección que se muestra.
Servidor Leer_Direccion(const QString& texto);

// Para toda la corrida, usa este archivo en lugar del de la configuración
// (la línea de órdenes lo recibe en --db). Una ruta relativa es relativa a la
// carpeta de trabajo, como en toda orden. Vacío vuelve a la configuración.
void Usar_Archivo_Base(const QString& archivo);

// El archivo que Conectar_Base abre: con QSQLITE, su ruta absoluta (exista o
// no); con un servidor, el nombre de la base tal como está en los ajustes.
QString Archivo_Base_Configurado();

// Cada hilo usa su propia conexión: Conectar_Base, Cerrar_Base y Base actúan
// sobre la del hilo que llama (las ventanas, la suya; un trabajo en otro hilo
// abre y cierra la propia).
//
// Abre la base, o la vuelve a abrir reemplazando la conexión anterior. La
// base es, en este orden: la de Usar_Archivo_Base (un archivo SQLite o una
// dirección postgresql://), la de la variable de entorno CEREZA_BASE (igual),
// o la de QSettings:
//   base/servidor la dirección postgresql:// de un servidor (usa QPSQL);
//   base/driver   controlador de Qt Sql, "QSQLITE" si falta;
//   base/archivo  archivo (o nombre de base), "<carpeta de datos>/db/data.db"
//                 si falta; una ruta relativa cuelga de la carpeta de datos;
//   base/usuario, base/clave  solo para controladores de servidor. Con un
//                 servidor PostgreSQL la clave se manda solo si base/clave
//                 está escrita; si no, libpq la busca en PGPASSWORD o ~/.pgpass.
// Una base PostgreSQL vacía recibe el esquema y las plantillas de los gráficos
// en una transacción; una con otra versión del esquema se rechaza
// (kErrorVersion) diciendo qué difiere.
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

// Arma una base SQLite nueva en `archivo` sin que nadie vea una a medias: se
// crea con otro nombre en la misma carpeta, `llenar` (si hay) la completa
// abierta como la base del programa, y recién entera toma su nombre. Si algo
// falla, o el programa muere antes, `archivo` sigue sin existir (o, con
// `reemplazar`, queda el de antes). Sin `reemplazar` nunca pisa un archivo
// (kErrorArchivoExiste). Deja la conexión cerrada. Lanza ErrorConexion; un
// ErrorBase de `llenar` vuelve como ErrorConexion con su mensaje.
void Crear_Base_Entera(const QString& archivo, const std::function<void()>& llenar = {}, bool reemplazar = false);

// ¿Es la base abierta un servidor PostgreSQL? (si no, SQLite)
bool Base_En_Servidor();
// ¿Guarda la base abierta la versión de cada caso? Una base SQLite anterior
// no tiene la columna: sus casos tienen versión desconocida.
bool Base_Con_Versiones();

// Cierra y quita la conexión, si hay una.
void Cerrar_Base();

// La conexión abierta, para las sentencias. Lanza ErrorBase si no hay, o si
// el servidor la cortó (CausaError::Cortada).
QSqlDatabase Base();

// La base abierta tal como la nombran los mensajes: el archivo, o la
// dirección del servidor sin clave.
QString Nombre_Base_Abierta();

// El error de la última sentencia de `consulta`, con su causa cuando cambia lo
// que hay que decir: "La base «…» está dañada: …" (CausaError::Danada), "…se
// cortó la conexión con el servidor «…»." (CausaError::Cortada); si no,
// "Error de la base de datos al <que>: <texto del controlador>".
ErrorBase Error_Base(const QSqlQuery& consulta, const QString& que);

}  // namespace cereza
