#include "store/conexion.h"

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
#include <QSqlError>

#include "store/ejemplo.h"
#include "store/esquema.h"
#include "store/sentencias.h"

namespace cereza {
namespace {

constexpr auto kConexion = "cereza";
constexpr auto kSqlite = "QSQLITE";

// Las tablas sin las que el programa no puede guardar, cargar ni graficar.
const QStringList kTablasRequeridas = {"caso", "TAB0", "TAB1", "TAB2", "TAB3", "TAB4", "TAB5", "TAB6", "resultados"};

std::optional<QString> carpeta_definida;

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
        const QString faltantes = Columnas_Faltantes(db);
        if (!faltantes.isEmpty())
            return ErrorConexion(kErrorFaltaColumna,
                                 "A la base de datos " + nombre + " le faltan columnas: " + faltantes + ".");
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


// Dónde está la base y cómo se llegó a ella.
struct Ubicacion {
    QString driver;
    QString archivo;  // con QSQLITE, ruta absoluta
    bool de_siempre;  // ni --db ni base/archivo: db/data.db de la carpeta de datos
};

Ubicacion Ubicar_Base(const QSettings& ajustes) {
    // Un archivo elegido para la corrida es siempre una base SQLite.
    if (!Archivo_Elegido().isEmpty()) return {kSqlite, Archivo_Elegido(), false};
    Ubicacion u{ajustes.value("base/driver", kSqlite).toString(), ajustes.value("base/archivo").toString(), false};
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
    Archivo_Elegido() = archivo.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(archivo).absoluteFilePath());
}

QString Archivo_Base_Configurado() { return Ubicar_Base(QSettings()).archivo; }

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
    Crear_Base(destino);
    // El caso de ejemplo se guarda como cualquier caso, en la base nueva.
    const QString antes = Archivo_Elegido();
    Archivo_Elegido() = destino;
    std::optional<ErrorConexion> error;
    try {
        Conectar_Base();
        Importar_Texto_Caso(QString::fromUtf8(Texto_Caso_Ejemplo().data(),
                                              static_cast<qsizetype>(Texto_Caso_Ejemplo().size())),
                            QStringLiteral("el caso de ejemplo"), QString::fromUtf8(kNombreCasoEjemplo));
    } catch (const ErrorConexion& e) {
        error = e;
    } catch (const ErrorBase& e) {
        error = ErrorConexion(e.numero != 0 ? e.numero : kErrorSinNumero,
                              "No se pudo crear la base de datos " + QDir::toNativeSeparators(destino) + ": " +
                                  e.mensaje);
    }
    Cerrar_Base();
    Archivo_Elegido() = antes;
    if (error) {
        QFile::remove(destino);
        throw *error;
    }
}

void Conectar_Base() {
    Cerrar_Base();
    const QSettings ajustes;
    const Ubicacion base = Ubicar_Base(ajustes);
    const QString& driver = base.driver;
    const QString& archivo = base.archivo;
    if (driver == kSqlite && !QFileInfo::exists(archivo)) {
        // Solo la primera vez en la carpeta del usuario se toma la base del
        // programa; en cualquier otro caso una base que falta es un error que
        // el usuario tiene que ver, nunca una base vacía o ajena en su lugar.
        const QString modelo = Base_Del_Programa();
        if (!base.de_siempre || !Datos_Aparte() || !QFileInfo(modelo).isFile())
            throw ErrorConexion(kErrorNoExisteBase,
                                "No existe la base de datos " + QDir::toNativeSeparators(archivo) + ".");
        Copiar_Base(modelo, archivo);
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
