/*
 * Builds a new SQLite case database. Crear_Base refuses an existing file, creates the folder and
 * opens a separate named connection. Aplicar_Esquema then runs Escribir_Esquema inside one
 * transaction. Escribir_Esquema splits the embedded schema with Sentencias_Esquema, runs each
 * statement, and writes the chart templates into rows of resultados. Failures become
 * ErrorConexion, and a failed creation deletes the file.
 */
#include "base/esquema.h"
#include "base/plantillas.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace cereza {
namespace {

// Conexión aparte para crear: no toca la conexión del programa.
constexpr auto kConexionCreacion = "cereza-creacion";

// Driver codes arrive as text, and a non-numeric or zero code becomes kErrorSinNumero. For
// example, "14" stays 14, while an empty code gives 9000.
ErrorConexion Error_Creacion(const QSqlError& error, const QString& archivo) {
    bool ok = false;
    int numero = error.nativeErrorCode().toInt(&ok);
    if (!ok || numero == 0) numero = kErrorSinNumero;
    return ErrorConexion(numero, "No se pudo crear la base de datos " + QDir::toNativeSeparators(archivo) + ": " +
                                     error.text());
}

// Returns the error instead of throwing, so that Crear_Base can still close and remove the
// connection before it raises the error.
std::optional<ErrorConexion> Aplicar_Esquema(QSqlDatabase& db, const QString& archivo) {
    db.setDatabaseName(archivo);
    if (!db.open()) return Error_Creacion(db.lastError(), archivo);
    if (!db.transaction()) return Error_Creacion(db.lastError(), archivo);
    try {
        Escribir_Esquema(db);
    } catch (const ErrorBase& e) {
        // The rollback discards any partial schema, and a zero driver number is replaced as in
        // Error_Creacion.
        db.rollback();
        return ErrorConexion(e.numero != 0 ? e.numero : kErrorSinNumero,
                             "No se pudo crear la base de datos " + QDir::toNativeSeparators(archivo) + ": " + e.mensaje);
    }
    if (!db.commit()) return Error_Creacion(db.lastError(), archivo);
    return std::nullopt;
}

}  // namespace

void Escribir_Esquema(QSqlDatabase& db) {
    // Throws with the driver's numeric code, or 0 when the code is not a number, for
    // Aplicar_Esquema to translate.
    const auto fallar = [](const QSqlQuery& consulta) {
        bool ok = false;
        const int numero = consulta.lastError().nativeErrorCode().toInt(&ok);
        throw ErrorBase(consulta.lastError().text(), ok ? numero : 0);
    };
    QSqlQuery consulta(db);
    for (const QString& sentencia : Sentencias_Esquema(Esquema_Base_Sql()))
        if (!consulta.exec(sentencia)) fallar(consulta);
    // Las plantillas de los gráficos que trae el programa.
    QSqlQuery plantilla(db);
    // Prepared once and rebound for each template, with values in placeholder order. An id with no
    // matching row updates nothing and raises no error.
    if (!plantilla.prepare(QStringLiteral("UPDATE resultados SET setting = ?, html = ? WHERE id = ?"))) fallar(plantilla);
    for (const PlantillaGrafico& p : Plantillas_Graficos()) {
        plantilla.addBindValue(QString::fromUtf8(p.setting.data(), static_cast<qsizetype>(p.setting.size())));
        plantilla.addBindValue(QString::fromUtf8(p.html.data(), static_cast<qsizetype>(p.html.size())));
        plantilla.addBindValue(QString::fromLatin1(p.id));
        if (!plantilla.exec()) fallar(plantilla);
    }
}

// Splits by lines: trimmed blank lines and lines starting with -- are skipped. A statement ends
// only at a line ending in a semicolon, which is dropped. For example, "CREATE TABLE t (" followed
// by "a INT);" gives "CREATE TABLE t (\na INT)".
QStringList Sentencias_Esquema(std::string_view sql) {
    QStringList sentencias;
    QString actual;
    const QStringList lineas = QString::fromUtf8(sql.data(), static_cast<qsizetype>(sql.size())).split('\n');
    for (const QString& linea : lineas) {
        const QString limpia = linea.trimmed();
        if (limpia.isEmpty() || limpia.startsWith(QLatin1String("--"))) continue;
        if (limpia.endsWith(';')) {
            actual += limpia.chopped(1);
            sentencias << actual;
            actual.clear();
        } else {
            actual += limpia + '\n';
        }
    }
    // Text after the last semicolon still becomes one final statement.
    if (!actual.trimmed().isEmpty()) sentencias << actual.trimmed();
    return sentencias;
}

void Crear_Base(const QString& archivo) {
    if (QFileInfo::exists(archivo))
        throw ErrorConexion(kErrorArchivoExiste, "Ya existe " + QDir::toNativeSeparators(archivo) +
                                                     ": no se crea una base encima de otro archivo.");
    const QString carpeta = QFileInfo(archivo).absolutePath();
    if (!QDir().mkpath(carpeta))
        throw ErrorConexion(kErrorCarpeta,
                            "No se pudo crear la carpeta de la base de datos " + QDir::toNativeSeparators(carpeta) + ".");

    // The inner scope destroys the QSqlDatabase handle before removeDatabase runs, so the named
    // connection is no longer in use when Qt removes it.
    std::optional<ErrorConexion> error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConexionCreacion);
        if (!db.isValid())
            error = ErrorConexion(kErrorControlador, "No está disponible el controlador de base de datos QSQLITE.");
        else
            error = Aplicar_Esquema(db, archivo);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexionCreacion);
    if (error) {
        // Una base a medio crear no debe quedar: la próxima vez se intenta de nuevo.
        QFile::remove(archivo);
        throw *error;
    }
}

}  // namespace cereza
