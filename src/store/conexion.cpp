#include "store/conexion.h"

#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSqlError>

#include "store/esquema.h"
#include "store/sentencias.h"

namespace cereza {
namespace {

constexpr auto kConexion = "cereza";
constexpr auto kSqlite = "QSQLITE";

// Las tablas sin las que el programa no puede guardar, cargar ni graficar.
const QStringList kTablasRequeridas = {"caso", "TAB0", "TAB1", "TAB2", "TAB3", "TAB4", "TAB5", "TAB6", "resultados"};

std::optional<QString> carpeta_definida;

int Numero_De(const QSqlError& error) {
    bool ok = false;
    const int numero = error.nativeErrorCode().toInt(&ok);
    return ok && numero != 0 ? numero : kErrorSinNumero;
}

// Abre `db` y la deja lista para el programa; el error, si lo hay, se
// devuelve para quitar la conexión fuera de este alcance.
std::optional<ErrorConexion> Abrir(QSqlDatabase& db, const QString& driver, const QString& archivo,
                                   const QSettings& ajustes) {
    const QString nombre = QDir::toNativeSeparators(archivo);
    if (!db.isValid())
        return ErrorConexion(kErrorControlador, "No está disponible el controlador de base de datos " + driver + ".");
    db.setDatabaseName(archivo);
    // Usuario y clave solo viajan a un servidor; SQLite no los usa.
    if (driver != kSqlite) {
        db.setUserName(ajustes.value("base/usuario", "Administrador").toString());
        db.setPassword(ajustes.value("base/clave", "quelbrantox7214").toString());
    }
    if (!db.open())
        return ErrorConexion(Numero_De(db.lastError()),
                             "No se pudo abrir la base de datos " + nombre + ": " + db.lastError().text());
    try {
        if (driver == kSqlite) Activar_Claves_Foraneas(db);
        const QStringList tablas = Listar_Tablas(db);
        for (const QString& requerida : kTablasRequeridas)
            if (!tablas.contains(requerida, Qt::CaseInsensitive))
                return ErrorConexion(kErrorFaltaTabla,
                                     "La base de datos " + nombre + " no tiene la tabla " + requerida + ".");
    } catch (const ErrorBase& e) {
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
}  // namespace

void Usar_Archivo_Base(const QString& archivo) { Archivo_Elegido() = archivo; }

void Conectar_Base() {
    Cerrar_Base();
    const QSettings ajustes;
    const QString driver = ajustes.value("base/driver", kSqlite).toString();
    QString archivo = Archivo_Elegido().isEmpty() ? ajustes.value("base/archivo", "db/data.db").toString()
                                                  : Archivo_Elegido();
    if (driver == kSqlite) {
        archivo = QDir(Carpeta_Datos()).absoluteFilePath(archivo);
        if (!QFileInfo::exists(archivo)) {
            // La primera vez en la carpeta del usuario: la base que trae el
            // programa (con el caso de ejemplo); si no está, una nueva.
            const QString modelo = QDir(Carpeta_Programa()).filePath(QStringLiteral("db/data.db"));
            if (QFileInfo(modelo).isFile() && QFileInfo(modelo).absoluteFilePath() != QFileInfo(archivo).absoluteFilePath() &&
                QDir().mkpath(QFileInfo(archivo).absolutePath()) && QFile::copy(modelo, archivo))
                QFile::setPermissions(archivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            else
                Crear_Base(archivo);
        }
    }

    std::optional<ErrorConexion> error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, kConexion);
        error = Abrir(db, driver, archivo, ajustes);
        if (error) db.close();
    }
    if (error) {
        QSqlDatabase::removeDatabase(kConexion);
        throw *error;
    }
}

void Cerrar_Base() {
    if (!QSqlDatabase::contains(kConexion)) return;
    QSqlDatabase::database(kConexion, false).close();
    QSqlDatabase::removeDatabase(kConexion);
}

QSqlDatabase Base() {
    QSqlDatabase db = QSqlDatabase::database(kConexion, false);
    if (!db.isOpen()) throw ErrorBase("No hay conexión abierta con la base de datos.");
    return db;
}

}  // namespace cereza
