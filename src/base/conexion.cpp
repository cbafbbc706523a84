#include "base/conexion.h"

#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QRandomGenerator>
#include <QSqlDriver>

#include <filesystem>
#include <system_error>

#include <libpq-fe.h>

#include "nucleo/modelo/citar.h"
#include "base/ejemplo.h"
#include "base/esquema.h"
#include "base/sentencias.h"
#include "nucleo/modelo/escritura.h"

namespace cereza {
namespace {

std::string Ruta_Nativa(const QString& ruta) { return QFile::encodeName(ruta).toStdString(); }

constexpr auto kConexion = "cereza";
constexpr auto kSqlite = "QSQLITE";
constexpr auto kPostgres = "QPSQL";

// Las tablas sin las que el programa no puede guardar, cargar ni graficar.
const QStringList kTablasRequeridas = {"caso", "TAB0", "TAB1", "TAB2", "TAB3", "TAB4", "TAB5", "TAB6", "resultados"};

// Las opciones de una dirección que pasan a libpq; "host" nombra el socket.
const QStringList kOpcionesServidor = {"sslmode",          "sslrootcert", "sslcert",     "sslkey", "sslcrl",
                                       "connect_timeout",  "application_name", "target_session_attrs"};
// Las que solo admiten unos valores: se comprueban aquí, porque libpq, al
// rechazar uno, lo repetiría en su mensaje.
const QStringList kModosSsl = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
const QStringList kSesiones = {"any", "read-write", "read-only", "primary", "standby", "prefer-standby"};

std::optional<QString> carpeta_definida;
// Cada hilo tiene su propia conexión (Qt Sql no comparte una entre hilos), y
// con ella lo que se supo al abrirla.
thread_local bool base_en_servidor = false;
thread_local bool base_con_versiones = false;
// La base abierta tal como se nombra en los mensajes (archivo o dirección sin clave).
thread_local QString nombre_base;
// El servidor cortó la conexión de este hilo: lo que se intente después lo dice.
thread_local bool conexion_cortada = false;

// La conexión del hilo: "cereza" la del hilo de las ventanas, otra por cada
// hilo de trabajo.
QString Nombre_Conexion() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return QString::fromLatin1(kConexion);
    return QStringLiteral("%1-hilo-%2").arg(QLatin1String(kConexion)).arg(reinterpret_cast<quintptr>(QThread::currentThread()));
}

// Lo que el controlador dice al no poder conectar, sin los valores de las
// opciones que nombran archivos o se eligen a mano (libpq los repite al
// fallar: «could not open certificate file "…"»): los mensajes muestran de
// una dirección solo su esquema, usuario, servidor, puerto y base.
QString Sin_Valores_De_Opciones(QString texto, const Servidor& servidor) {
    // Las de valores de una lista o números (sslmode=require) no: su valor
    // ya se comprobó, y quitarlo borraría palabras del mensaje ("required").
    static const QStringList libres = {"sslrootcert", "sslcert", "sslkey", "sslcrl", "application_name"};
    for (const QString& opcion : servidor.opciones) {
        const QString valor = opcion.section(QLatin1Char('='), 1);
        if (libres.contains(opcion.section(QLatin1Char('='), 0, 0)) && valor.size() >= 3)
            texto.replace(valor, QStringLiteral("…"));
    }
    return texto;
}

// ¿Dice el error que la base está dañada? SQLite: SQLITE_CORRUPT (también sus
// códigos extendidos) o SQLITE_NOTADB; PostgreSQL: data_corrupted o
// index_corrupted.
bool Dice_Danada(const QSqlError& error, const QSqlDriver* driver) {
    const QString codigo = error.nativeErrorCode();
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL)
        return codigo == QLatin1String("XX001") || codigo == QLatin1String("XX002");
    bool ok = false;
    const int numero = codigo.toInt(&ok);
    return ok && ((numero & 0xff) == 11 || numero == 26);
}

// ¿Cortó el servidor la conexión? Lo sabe libpq, no el texto del error. El
// controlador de Qt, al notarlo, además se da por cerrado (y la conexión
// sigue registrada: solo Cerrar_Base la quita).
bool Servidor_Cortado(const QSqlDriver* driver) {
    if (!driver || driver->dbmsType() != QSqlDriver::PostgreSQL) return false;
    if (!driver->isOpen()) return true;
    const QVariant manija = driver->handle();
    const QByteArray tipo = manija.typeName();
    if (!manija.isValid() || (tipo != "PGconn*" && tipo != "pg_conn*")) return false;
    PGconn* conexion = *static_cast<PGconn* const*>(manija.data());
    return !conexion || PQstatus(conexion) == CONNECTION_BAD;
}

// Una ruta en un mensaje: entera, con los caracteres de control a la vista
// (un salto de línea o un escape en el nombre de un archivo no parten ni
// mueven el mensaje).
QString Ruta_A_La_Vista(const QString& ruta) {
    return QString::fromStdString(Limpiar_Texto(QDir::toNativeSeparators(ruta).toStdString()));
}

QString Danada(const QString& detalle) { return "La base «" + nombre_base + "» está dañada: " + detalle; }

QString Cortada() {
    return "Error de la base de datos: se cortó la conexión con el servidor «" + nombre_base + "».";
}

// Las columnas que el programa nombra en cada tabla (sin mirar mayúsculas).
// Sin una, SQLite leería "5" como el texto 5 y no como la columna.
QStringList Columnas_Requeridas(const QString& tabla) {
    if (tabla == QLatin1String("caso")) return {"id", "nombre", "van"};
    if (tabla == QLatin1String("resultados")) return {"id", "setting", "html"};
    QStringList columnas{"ID"};
    for (const TablaCaso& t : Tablas_Caso()) {
        if (tabla != QLatin1String(t.nombre)) continue;
        for (int k = t.primera; k <= t.ultima; ++k) columnas << QString::number(k);
        if (t.extra) columnas << QString::fromLatin1(t.extra);
    }
    return columnas;
}

// "TAB1 (5, 7); caso (van)", o vacío si no falta ninguna.
QString Columnas_Faltantes(const QSqlDatabase& db) {
    QStringList faltas;
    for (const QString& tabla : kTablasRequeridas) {
        const QStringList hay = Listar_Columnas(db, tabla);
        QStringList faltan;
        for (const QString& columna : Columnas_Requeridas(tabla))
            if (!hay.contains(columna, Qt::CaseInsensitive)) faltan << columna;
        if (!faltan.isEmpty()) faltas << tabla + " (" + faltan.join(QStringLiteral(", ")) + ")";
    }
    return faltas.join(QStringLiteral("; "));
}

// La versión del esquema de la base abierta: la de la tabla cereza_esquema,
// o 1 si no la tiene (las bases SQLite de antes). Una versión que no es la de
// este programa se rechaza con lo que difiere.
std::optional<ErrorConexion> Comprobar_Version(const QSqlDatabase& db, const QString& nombre) {
    const QStringList tablas = Listar_Tablas(db);
    int version = 1;
    if (tablas.contains(QStringLiteral("cereza_esquema"), Qt::CaseInsensitive)) {
        QSqlQuery consulta(db);
        if (!consulta.exec(QStringLiteral("SELECT MAX(version) FROM cereza_esquema")) || !consulta.next()) {
            if (const ErrorBase e = Error_Base(consulta, QString()); e.causa == CausaError::Danada)
                return ErrorConexion(kErrorDanada, e.mensaje);
            return ErrorConexion(kErrorVersion, "No se puede leer la versión del esquema de la base de datos " + nombre +
                                                    ": " + consulta.lastError().text());
        }
        version = consulta.value(0).toInt();
    } else if (db.driverName() == QLatin1String(kPostgres)) {
        return ErrorConexion(kErrorVersion, "La base de datos " + nombre +
                                                " no es una base de casos de Cereza: tiene otras tablas y le falta "
                                                "cereza_esquema, la de la versión del esquema.");
    }
    if (version == kVersionEsquema || (version == 1 && db.driverName() == QLatin1String(kSqlite))) return std::nullopt;
    return ErrorConexion(kErrorVersion,
                         QStringLiteral("La base de datos %1 tiene la versión %2 del esquema y este programa usa la "
                                        "%3: %4.")
                             .arg(nombre)
                             .arg(version)
                             .arg(kVersionEsquema)
                             .arg(version > kVersionEsquema ? QStringLiteral("es de un programa más nuevo; actualice Cereza")
                                                            : QStringLiteral("es de un programa anterior")));
}

// Un servidor sin tablas recibe el esquema y las plantillas, en una
// transacción y de a uno (dos programas que lo estrenan a la vez no chocan).
std::optional<ErrorConexion> Preparar_Servidor(QSqlDatabase& db, const QString& nombre) {
    const auto fallar = [&](const QString& texto) {
        db.rollback();
        return ErrorConexion(kErrorSinNumero, "No se pudo preparar la base de datos " + nombre + ": " + texto);
    };
    if (!db.transaction()) return fallar(db.lastError().text());
    QSqlQuery consulta(db);
    if (!consulta.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7245017)"))) return fallar(consulta.lastError().text());
    try {
        if (Listar_Tablas(db).isEmpty()) Escribir_Esquema(db);
    } catch (const ErrorBase& e) {
        return fallar(e.mensaje);
    }
    if (!db.commit()) return fallar(db.lastError().text());
    return std::nullopt;
}

// Un archivo con una página dañada se rechaza al abrirlo: si no, cada lectura
// vería solo lo que queda sano (una lista más corta, un caso al que "le falta"
// una tabla). quick_check recorre todas las páginas sin mirar los índices
// contra las tablas: unos milisegundos aun con mil casos.
void Revisar_Paginas(const QSqlDatabase& db) {
    QSqlQuery consulta(db);
    consulta.setForwardOnly(true);
    if (!consulta.exec(QStringLiteral("PRAGMA quick_check(1)")) || !consulta.next())
        throw Error_Base(consulta, QStringLiteral("revisar la base"));
    QString resultado = consulta.value(0).toString();
    if (resultado == QLatin1String("ok")) return;
    // "*** in database main ***" no le dice nada a nadie; la página dañada, sí.
    static const QRegularExpression encabezado(QStringLiteral("^\\*\\*\\* in database \\S+ \\*\\*\\*\\s*"));
    resultado.remove(encabezado);
    throw ErrorBase(Danada(resultado.simplified()), kErrorDanada, CausaError::Danada);
}

int Numero_De(const QSqlError& error) {
    bool ok = false;
    const int numero = error.nativeErrorCode().toInt(&ok);
    return ok && numero != 0 ? numero : kErrorSinNumero;
}

// Abre `db` y la deja lista para el programa; el error, si lo hay, se
// devuelve para quitar la conexión fuera de este alcance.
std::optional<ErrorConexion> Abrir(QSqlDatabase& db, const QString& driver, const QString& archivo,
                                   const std::optional<Servidor>& servidor, const QSettings& ajustes) {
    nombre_base = servidor ? servidor->Texto() : Ruta_A_La_Vista(archivo);
    const QString nombre = servidor ? "«" + nombre_base + "»" : nombre_base;
    conexion_cortada = false;
    if (!db.isValid())
        return ErrorConexion(kErrorControlador, "No está disponible el controlador de base de datos " + driver + ".");
    db.setDatabaseName(archivo);
    if (servidor) {
        if (!servidor->servidor.isEmpty()) db.setHostName(servidor->servidor);
        db.setPort(servidor->puerto);
        db.setUserName(!servidor->usuario.isEmpty() ? servidor->usuario : ajustes.value("base/usuario").toString());
        // Sin clave en los ajustes, libpq la toma de PGPASSWORD o de ~/.pgpass.
        if (ajustes.contains("base/clave")) db.setPassword(ajustes.value("base/clave").toString());
        QStringList opciones = servidor->opciones;
        // Un servidor caído no deja la ventana esperando para siempre.
        if (opciones.filter(QRegularExpression(QStringLiteral("^connect_timeout="))).isEmpty())
            opciones << QStringLiteral("connect_timeout=10");
        // Ni una sentencia ni la espera de otro guardado pasan de unos segundos:
        // un servidor lento da un error claro en vez de una ventana colgada.
        opciones << QStringLiteral("options='-c lock_timeout=10000 -c statement_timeout=30000'");
        db.setConnectOptions(opciones.join(QLatin1Char(';')));
    } else if (driver != kSqlite) {
        // Usuario y clave solo viajan a un servidor; SQLite no los usa.
        db.setUserName(ajustes.value("base/usuario", "Administrador").toString());
        db.setPassword(ajustes.value("base/clave", "quelbrantox7214").toString());
    }
    if (!db.open()) {
        if (servidor)
            return ErrorConexion(kErrorServidor, "No se pudo conectar con el servidor de la base de casos " + nombre +
                                                     ": " + Sin_Valores_De_Opciones(db.lastError().text().trimmed(), *servidor));
        return ErrorConexion(Numero_De(db.lastError()),
                             "No se pudo abrir la base de datos " + nombre + ": " + db.lastError().text());
    }
    if (servidor)
        if (auto error = Preparar_Servidor(db, nombre)) return error;
    try {
        if (driver == kSqlite) {
            Activar_Claves_Foraneas(db);
            Revisar_Paginas(db);
        }
        if (auto error = Comprobar_Version(db, nombre)) return error;
        const QStringList tablas = Listar_Tablas(db);
        for (const QString& requerida : kTablasRequeridas)
            if (!tablas.contains(requerida, Qt::CaseInsensitive))
                return ErrorConexion(kErrorFaltaTabla,
                                     "La base de datos " + nombre + " no tiene la tabla " + requerida + ".");
        const QString faltantes = Columnas_Faltantes(db);
        if (!faltantes.isEmpty())
            return ErrorConexion(kErrorFaltaColumna,
                                 "A la base de datos " + nombre + " le faltan columnas: " + faltantes + ".");
        base_con_versiones = Listar_Columnas(db, QStringLiteral("caso")).contains(QStringLiteral("version"),
                                                                                    Qt::CaseInsensitive);
        base_en_servidor = servidor.has_value();
    } catch (const ErrorBase& e) {
        if (e.causa == CausaError::Danada) return ErrorConexion(e.numero != 0 ? e.numero : kErrorDanada, e.mensaje);
        return ErrorConexion(e.numero != 0 ? e.numero : kErrorSinNumero,
                             "No se puede usar la base de datos " + nombre + ". " + e.mensaje);
    }
    return std::nullopt;
}

}  // namespace

void Definir_Carpeta_Programa(const QString& carpeta) { carpeta_definida = QDir(carpeta).absolutePath(); }

QString Carpeta_Programa() { return carpeta_definida ? *carpeta_definida : QCoreApplication::applicationDirPath(); }

QString Carpeta_Datos() {
    const QString programa = Carpeta_Programa();
    // Una copia instalada (lleva el archivo "instalada") o una carpeta en la que
    // no se puede escribir: los casos y los gráficos de cada usuario van a su
    // carpeta de datos.
    const QFileInfo info(programa);
    const QFileInfo db(QDir(programa).filePath(QStringLiteral("db")));
    const bool instalada = QFileInfo::exists(QDir(programa).filePath(QStringLiteral("instalada")));
    if (!instalada && info.isWritable() && (!db.exists() || db.isWritable())) return programa;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString Carpeta_Graficos() {
    const QString programa = QDir(Carpeta_Programa()).filePath(QStringLiteral("flash"));
    const QString datos = QDir(Carpeta_Datos()).filePath(QStringLiteral("flash"));
    if (datos == programa) return programa;
    // Una copia instalada escribe sus gráficos en la carpeta del usuario: ahí
    // tienen que estar también las piezas fijas de sus páginas.
    QDirIterator it(programa, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString origen = it.next();
        const QString destino = datos + origen.mid(programa.size());
        const QFileInfo a(origen), b(destino);
        if (b.exists() && b.size() == a.size() && b.lastModified() >= a.lastModified()) continue;
        QDir().mkpath(b.absolutePath());
        QFile::remove(destino);
        QFile::copy(origen, destino);
    }
    return datos;
}

namespace {
QString& Archivo_Elegido() {
    static QString archivo;
    return archivo;
}


// Dónde está la base y cómo se llegó a ella.
struct Ubicacion {
    QString driver;
    QString archivo;  // con QSQLITE, ruta absoluta; con un servidor, el nombre de la base
    bool de_siempre;  // ni --db ni base/archivo: db/data.db de la carpeta de datos
    std::optional<Servidor> servidor = std::nullopt;
};

// Un archivo SQLite (relativo a la carpeta de trabajo) o una dirección de servidor.
Ubicacion Ubicar_Texto(const QString& texto) {
    if (Es_Direccion_Servidor(texto)) {
        Servidor s = Leer_Direccion(texto);
        return {kPostgres, s.base, false, s};
    }
    return {kSqlite, QDir::cleanPath(QFileInfo(texto).absoluteFilePath()), false};
}

Ubicacion Ubicar_Base(const QSettings& ajustes) {
    if (!Archivo_Elegido().isEmpty()) return Ubicar_Texto(Archivo_Elegido());
    if (const QString entorno = qEnvironmentVariable("CEREZA_BASE"); !entorno.isEmpty()) return Ubicar_Texto(entorno);
    if (const QString servidor = ajustes.value("base/servidor").toString(); !servidor.isEmpty()) {
        Servidor s = Leer_Direccion(servidor);
        return {kPostgres, s.base, false, s};
    }
    Ubicacion u{ajustes.value("base/driver", kSqlite).toString(), ajustes.value("base/archivo").toString(), false};
    if (u.driver == QLatin1String(kPostgres)) {
        // Un servidor dado por partes: el de la máquina (socket) si no se dice otro.
        Servidor s;
        s.base = u.archivo.isEmpty() ? QStringLiteral("cereza") : u.archivo;
        u.archivo = s.base;
        u.servidor = s;
        return u;
    }
    if (u.archivo.isEmpty()) {
        u.archivo = QStringLiteral("db/data.db");
        u.de_siempre = true;
    }
    if (u.driver == kSqlite) u.archivo = QDir::cleanPath(QDir(Carpeta_Datos()).absoluteFilePath(u.archivo));
    return u;
}

// La base que trae el programa: en una copia instalada, la del caso de ejemplo.
QString Base_Del_Programa() {
    return QDir::cleanPath(QDir(Carpeta_Programa()).absoluteFilePath(QStringLiteral("db/data.db")));
}

bool Datos_Aparte() { return QDir::cleanPath(Carpeta_Datos()) != QDir::cleanPath(Carpeta_Programa()); }

// Copia una base entera. QSaveFile: nunca queda una copia a medias, y el
// archivo nuevo lleva los permisos de la máscara del usuario (sus casos son
// suyos), no los del original.
void Copiar_Base(const QString& origen, const QString& destino) {
    const QString carpeta = QFileInfo(destino).absolutePath();
    if (!QDir().mkpath(carpeta))
        throw ErrorConexion(kErrorCarpeta,
                            "No se pudo crear la carpeta de la base de datos " + QDir::toNativeSeparators(carpeta) + ".");
    QFile entrada(origen);
    QSaveFile salida(destino);
    const auto fallar = [&](const QString& motivo) {
        throw ErrorConexion(kErrorSinNumero, "No se pudo copiar la base de datos " + QDir::toNativeSeparators(origen) +
                                                 " en " + QDir::toNativeSeparators(destino) + ": " + motivo);
    };
    if (!entrada.open(QIODevice::ReadOnly)) fallar(entrada.errorString());
    if (!salida.open(QIODevice::WriteOnly)) fallar(salida.errorString());
    while (!entrada.atEnd()) {
        const QByteArray bloque = entrada.read(1 << 16);
        if (bloque.isEmpty() && entrada.error() != QFileDevice::NoError) fallar(entrada.errorString());
        if (salida.write(bloque) != bloque.size()) fallar(salida.errorString());
    }
    if (!salida.commit()) fallar(salida.errorString());
}

}  // namespace

void Usar_Archivo_Base(const QString& archivo) {
    if (archivo.isEmpty() || Es_Direccion_Servidor(archivo)) Archivo_Elegido() = archivo;
    else Archivo_Elegido() = QDir::cleanPath(QFileInfo(archivo).absoluteFilePath());
}

QString Archivo_Base_Configurado() {
    const Ubicacion u = Ubicar_Base(QSettings());
    return u.servidor ? u.servidor->Texto() : u.archivo;
}

bool Es_Direccion_Servidor(const QString& texto) {
    // También "postgresql:/…" o "postgresql:…", mal escritas: se rechazan
    // como direcciones, sin repetirlas, en vez de buscarlas como un archivo
    // (cuyo nombre, con la clave, saldría en el mensaje).
    return texto.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive) ||
           texto.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive);
}

Servidor Leer_Direccion(const QString& texto) {
    // Nada de la dirección entra en el mensaje: una que no se entiende puede
    // llevar la clave en cualquier parte (una «/» o una «#» sin codificar la
    // cortan donde no se espera).
    const auto fallar = [](const QString& motivo) {
        return ErrorConexion(kErrorDireccion, "La dirección del servidor no es válida: " + motivo);
    };
    const QString clave_aparte = QStringLiteral("Póngala en los ajustes del programa (base/clave), en la variable "
                                                "PGPASSWORD o en el archivo ~/.pgpass.");
    const QString sin_clave = QStringLiteral("no puede llevar la clave. ") + clave_aparte;
    const QString forma = QStringLiteral("se escribe postgresql://usuario@servidor:puerto/base.");
    if (!texto.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) &&
        !texto.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive))
        throw fallar(forma);
    const QUrl url(texto, QUrl::StrictMode);
    if (!url.isValid())
        throw fallar(QStringLiteral("no se puede leer; ") + forma +
                     QStringLiteral(" Si lleva la clave: la dirección no puede llevarla. ") + clave_aparte);
    if (!url.password().isEmpty()) throw fallar(sin_clave);
    // Una «@» o una «#» después del servidor: casi siempre, una clave con una
    // «/», una «?» o una «#» que cortó la dirección antes de tiempo.
    const QString despues = url.path(QUrl::FullyEncoded) + url.query(QUrl::FullyEncoded) + url.fragment(QUrl::FullyEncoded);
    if (despues.contains(QLatin1Char('@')) || despues.contains(QStringLiteral("%40"), Qt::CaseInsensitive))
        throw fallar(QStringLiteral("tiene una «@» después del servidor; si es parte de la clave, la dirección no "
                                    "puede llevarla. ") + clave_aparte);
    if (url.hasFragment())
        throw fallar(QStringLiteral("tiene una «#», que no va en una dirección; si es parte de la clave, la dirección "
                                    "no puede llevarla. ") + clave_aparte);
    Servidor s;
    s.servidor = url.host();
    s.puerto = url.port(5432);
    s.usuario = url.userName();
    s.base = url.path().mid(1);
    if (s.base.isEmpty() || s.base.contains(QLatin1Char('/')))
        throw fallar(QStringLiteral("falta el nombre de la base al final (…/cereza)."));
    // Los valores van tal cual a libpq: nada que pueda agregar otra opción.
    static const QRegularExpression valor_sano(QStringLiteral("^[A-Za-z0-9_.:/~+-]+$"));
    // Un nombre de opción se repite en el mensaje solo si tiene la forma de
    // las de libpq: otra cosa puede ser la clave escrita donde no va.
    static const QRegularExpression nombre_mostrable(QStringLiteral("^[a-z][a-z_]{0,39}$"));
    static const QRegularExpression entero(QStringLiteral("^[0-9]{1,5}$"));
    for (auto [nombre, valor] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        // «password%3Dclave» es «password=clave» una vez decodificado: el
        // nombre es lo que va antes del «=», como en una opción escrita llana.
        const bool igual_escondido = nombre.contains(QLatin1Char('='));
        nombre = nombre.section(QLatin1Char('='), 0, 0);
        if (nombre.contains(QStringLiteral("password"), Qt::CaseInsensitive)) throw fallar(sin_clave);
        const QString citado =
            nombre_mostrable.match(nombre).hasMatch() ? "«" + nombre + "»" : QStringLiteral("de una opción");
        if (igual_escondido)
            throw fallar(QStringLiteral("el nombre %1 lleva un «=» codificado (%3D); se escribe opción=valor.")
                             .arg(citado));
        const bool conocida = nombre == QLatin1String("host") || nombre == QLatin1String("port") ||
                              kOpcionesServidor.contains(nombre);
        if (!conocida)
            throw fallar((nombre_mostrable.match(nombre).hasMatch() ? "la opción " + citado : QStringLiteral("una de las opciones")) +
                         " no se usa (se aceptan host, port, " + kOpcionesServidor.join(QStringLiteral(", ")) + ").");
        const auto valor_malo = [&](const QString& que) {
            return fallar(QStringLiteral("el valor de %1 %2").arg(citado, que));
        };
        if (!valor_sano.match(valor).hasMatch()) throw valor_malo(QStringLiteral("tiene caracteres que no se aceptan."));
        if (nombre == QLatin1String("sslmode") && !kModosSsl.contains(valor))
            throw valor_malo("no es uno de estos: " + kModosSsl.join(QStringLiteral(", ")) + ".");
        if (nombre == QLatin1String("target_session_attrs") && !kSesiones.contains(valor))
            throw valor_malo("no es uno de estos: " + kSesiones.join(QStringLiteral(", ")) + ".");
        if ((nombre == QLatin1String("port") || nombre == QLatin1String("connect_timeout")) &&
            (!entero.match(valor).hasMatch() || (nombre == QLatin1String("port") && (valor.toInt() < 1 || valor.toInt() > 65535))))
            throw valor_malo(nombre == QLatin1String("port") ? QStringLiteral("tiene que ser un número de 1 a 65535.")
                                                             : QStringLiteral("tiene que ser un número de segundos."));
        if (nombre == QLatin1String("host")) s.servidor = valor;
        else if (nombre == QLatin1String("port")) s.puerto = valor.toInt();
        else s.opciones << nombre + QLatin1Char('=') + valor;
    }
    return s;
}

QString Servidor::Texto() const {
    // Solo lo que dice cuál es la base: las opciones no (pueden nombrar
    // archivos de llaves, o ser lo que el usuario escribió por error).
    const bool socket = servidor.startsWith(QLatin1Char('/'));
    QString texto = QStringLiteral("postgresql://");
    if (!usuario.isEmpty()) texto += QString::fromUtf8(QUrl::toPercentEncoding(usuario)) + QLatin1Char('@');
    if (!socket) texto += servidor + QLatin1Char(':') + QString::number(puerto);
    texto += QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(base));
    if (socket) texto += QStringLiteral("?host=%1&port=%2").arg(servidor).arg(puerto);
    return texto;
}

bool Base_En_Servidor() { return base_en_servidor; }
bool Base_Con_Versiones() { return base_con_versiones; }

void Crear_Base_Entera(const QString& archivo, const std::function<void()>& llenar, bool reemplazar) {
    const QString destino = QDir::cleanPath(QFileInfo(archivo).absoluteFilePath());
    const auto existe = [&] { return QFileInfo(destino).exists() || QFileInfo(destino).isSymLink(); };
    if (!reemplazar && existe())
        throw ErrorConexion(kErrorArchivoExiste, "Ya existe " + QDir::toNativeSeparators(destino) +
                                                     ": no se crea una base encima de otro archivo.");
    Cerrar_Base();
    // Al lado del destino (el cambio de nombre no cruza de disco), con un
    // nombre que nadie abre por error y el número de este proceso: si muere a
    // mitad, el próximo arranque lo reconoce y lo borra (Limpiar_Temporales).
    QString temporal;
    do {
        static const QLatin1String kLetras("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        QString unico;
        for (int i = 0; i < 6; ++i) unico += kLetras[QRandomGenerator::global()->bounded(kLetras.size())];
        temporal = QFile::decodeName(QByteArray::fromStdString(Prefijo_Temporal(Ruta_Nativa(destino)))) + unico;
    } while (QFileInfo(temporal).exists() || QFileInfo(temporal).isSymLink());
    const auto borrar_temporal = [&] {
        for (const char* resto : {"", "-journal", "-wal", "-shm"}) QFile::remove(temporal + QLatin1String(resto));
    };
    const QString antes = Archivo_Elegido();
    std::optional<ErrorConexion> error;
    try {
        Crear_Base(temporal);
        if (llenar) {
            Archivo_Elegido() = temporal;
            Conectar_Base();
            llenar();
        }
    } catch (const ErrorConexion& e) {
        error = e;
    } catch (const ErrorBase& e) {
        error = ErrorConexion(e.numero != 0 ? e.numero : kErrorSinNumero,
                              "No se pudo crear la base de datos " + QDir::toNativeSeparators(destino) + ": " +
                                  e.mensaje);
    }
    Cerrar_Base();
    Archivo_Elegido() = antes;
    if (!error) {
        // SQLite ya la dejó en el disco al confirmar; solo falta el nombre.
        QString motivo;
        if (reemplazar) {
            std::error_code codigo;
            std::filesystem::rename(QFile::encodeName(temporal).toStdString(),
                                    QFile::encodeName(destino).toStdString(), codigo);
            if (codigo) motivo = QString::fromLocal8Bit(codigo.message().c_str());
        } else if (QFile nueva(temporal); !nueva.rename(destino)) {
            // QFile::rename no pisa: si otro lo creó mientras tanto, queda el suyo.
            if (existe())
                error = ErrorConexion(kErrorArchivoExiste, "Ya existe " + QDir::toNativeSeparators(destino) +
                                                               ": no se crea una base encima de otro archivo.");
            else
                motivo = nueva.errorString();
        }
        if (!motivo.isEmpty())
            error = ErrorConexion(kErrorSinNumero, "No se pudo crear la base de datos " +
                                                       QDir::toNativeSeparators(destino) + ": " + motivo + ".");
    }
    if (error) {
        borrar_temporal();
        throw *error;
    }
}

void Crear_Base_Con_Ejemplo(const QString& archivo) {
    const QString destino = QDir::cleanPath(QFileInfo(archivo).absoluteFilePath());
    if (QFileInfo::exists(destino))
        throw ErrorConexion(kErrorArchivoExiste, "Ya existe " + QDir::toNativeSeparators(destino) +
                                                     ": no se crea una base encima de otro archivo.");
    Cerrar_Base();
    const QString modelo = Base_Del_Programa();
    if (Datos_Aparte() && QFileInfo(modelo).isFile()) {
        Copiar_Base(modelo, destino);
        return;
    }
    // El caso de ejemplo se guarda como cualquier caso, en la base nueva.
    Crear_Base_Entera(destino, [] {
        Importar_Texto_Caso(QString::fromUtf8(Texto_Caso_Ejemplo().data(),
                                              static_cast<qsizetype>(Texto_Caso_Ejemplo().size())),
                            QStringLiteral("el caso de ejemplo"), QString::fromUtf8(kNombreCasoEjemplo));
    });
}

void Conectar_Base() {
    Cerrar_Base();
    const QSettings ajustes;
    const Ubicacion base = Ubicar_Base(ajustes);
    const QString& driver = base.driver;
    const QString& archivo = base.archivo;
    if (driver == QLatin1String(kSqlite) && !QFileInfo::exists(archivo)) {
        // Solo la primera vez en la carpeta del usuario se toma la base del
        // programa; en cualquier otro caso una base que falta es un error que
        // el usuario tiene que ver, nunca una base vacía o ajena en su lugar.
        const QString modelo = Base_Del_Programa();
        if (!base.de_siempre || !Datos_Aparte() || !QFileInfo(modelo).isFile())
            throw ErrorConexion(kErrorNoExisteBase, "No existe la base de datos " + Ruta_A_La_Vista(archivo) + ".");
        Copiar_Base(modelo, archivo);
    }

    std::optional<ErrorConexion> error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, Nombre_Conexion());
        error = Abrir(db, driver, archivo, base.servidor, ajustes);
        if (error) db.close();
    }
    if (error) {
        QSqlDatabase::removeDatabase(Nombre_Conexion());
        throw *error;
    }
}

void Cerrar_Base() {
    base_en_servidor = false;
    base_con_versiones = false;
    conexion_cortada = false;
    const QString nombre = Nombre_Conexion();
    if (!QSqlDatabase::contains(nombre)) return;
    QSqlDatabase::database(nombre, false).close();
    QSqlDatabase::removeDatabase(nombre);
}

QSqlDatabase Base() {
    QSqlDatabase db = QSqlDatabase::database(Nombre_Conexion(), false);
    if (conexion_cortada || Servidor_Cortado(db.driver()))
        throw ErrorBase(Cortada(), 0, CausaError::Cortada);
    if (!db.isOpen()) throw ErrorBase("No hay conexión abierta con la base de datos.");
    return db;
}

ErrorBase Error_Base(const QSqlQuery& consulta, const QString& que) {
    const QSqlError error = consulta.lastError();
    bool ok = false;
    const int numero = error.nativeErrorCode().toInt(&ok);
    if (Servidor_Cortado(consulta.driver())) {
        conexion_cortada = true;
        return ErrorBase(Cortada(), 0, CausaError::Cortada);
    }
    if (Dice_Danada(error, consulta.driver()))
        return ErrorBase(Danada(error.text()), ok ? numero : kErrorDanada, CausaError::Danada);
    return ErrorBase("Error de la base de datos al " + que + ": " + error.text(), ok ? numero : 0);
}

QString Nombre_Base_Abierta() { return nombre_base; }

}  // namespace cereza
