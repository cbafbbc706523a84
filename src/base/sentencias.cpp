/*
 * Implements the SQL access declared in sentencias.h on the connection returned by Base(). Each
 * public function prepares a forward-only query, binds its values, executes it and turns any
 * driver failure into ErrorBase through Fallar, along with a text naming the action. The columns
 * of the TAB tables come from the field catalog through Tablas_Caso, and every read passes stored
 * values through Texto_Guardado. That way, numbers written by other programs arrive as text, and
 * NULL, binary or infinite values are flagged. Writes and multi-statement reads are bracketed by
 * the Iniciar/Confirmar/Deshacer/Terminar pairs, which issue different SQL for SQLite and
 * PostgreSQL.
 */
#include "base/sentencias.h"

#include <cmath>
#include <stdexcept>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/numeros.h"
#include "base/conexion.h"

namespace cereza {
namespace {

// Every failure path ends here, so the thrown error carries the query's driver error together with
// the action text.
[[noreturn]] void Fallar(const QSqlQuery& consulta, const QString& que) { throw Error_Base(consulta, que); }

// La fila siguiente, o false al terminar. Una lectura que se corta por un
// error (una página dañada, el servidor que se fue) no es un final: lanza.
bool Siguiente(QSqlQuery& consulta, const QString& que) {
    if (consulta.next()) return true;
    // next() returns false both at the end of the rows and on a failed read; only lastError tells
    // the two apart.
    if (consulta.lastError().isValid()) Fallar(consulta, que);
    return false;
}

// Lecturas solo hacia adelante: nunca se vuelve atrás sobre el resultado.
QSqlQuery Preparar(const QSqlDatabase& db, const QString& sql, const QString& que) {
    QSqlQuery consulta(db);
    consulta.setForwardOnly(true);
    // A failed prepare, for example on a missing table, throws here instead of leaving an invalid
    // query for exec.
    if (!consulta.prepare(sql)) Fallar(consulta, que);
    return consulta;
}

void Ejecutar(QSqlQuery& consulta, const QString& que) {
    if (!consulta.exec()) Fallar(consulta, que);
}

// Un QString nulo se ligaría como NULL; el programa guarda textos, aunque vacíos.
QString Texto(const QString& texto) { return texto.isNull() ? QStringLiteral("") : texto; }

// There are seven tables, so tabla 7 or -1 throws std::invalid_argument, for example "No existe la
// tabla TAB7.".
const TablaCaso& Tabla(int tabla) {
    if (tabla < 0 || tabla >= static_cast<int>(Tablas_Caso().size()))
        throw std::invalid_argument("No existe la tabla TAB" + std::to_string(tabla) + ".");
    return Tablas_Caso()[static_cast<std::size_t>(tabla)];
}

// El texto de un valor guardado. El programa guarda textos, pero otro puede
// haber guardado números: se leen tal cual, en la notación del programa
// (QVariant daría "0.5"). NULL, datos binarios o un infinito no tienen texto.
std::optional<QString> Texto_Guardado(const QVariant& valor) {
    // NULL is checked before the type switch, so a NULL of any column type has no text.
    if (valor.isNull()) return std::nullopt;
    switch (valor.typeId()) {
        case QMetaType::QByteArray: return std::nullopt;
        case QMetaType::Int:
        // Integers are printed in full, so a stored 42 reads as "42".
        case QMetaType::LongLong: return QString::number(valor.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULongLong: return QString::number(valor.toULongLong());
        case QMetaType::Float:
        case QMetaType::Double: {
            const double d = valor.toDouble();
            if (!std::isfinite(d)) return std::nullopt;
            // Finite reals use the program's own number formatting through Numero_A_Texto instead
            // of QVariant's "0.5".
            return QString::fromStdString(Numero_A_Texto(d));
        }
        // Text columns and any other types go through QVariant::toString.
        default: return valor.toString();
    }
}

// Las columnas numeradas de la tabla, entre comillas del controlador, y la
// columna extra al final si la hay.
QStringList Columnas(const QSqlDatabase& db, const TablaCaso& t) {
    QStringList columnas;
    // Unquoted, a numeric name such as 3 would be read as the constant 3 instead of column "3".
    for (int k = t.primera; k <= t.ultima; ++k)
        columnas << db.driver()->escapeIdentifier(QString::number(k), QSqlDriver::FieldName);
    // The extra column goes last and unquoted; Leer_Fila_Tab finds its value by this position and
    // Insertar_Fila_Tab binds it last.
    if (t.extra) columnas << QString::fromLatin1(t.extra);
    return columnas;
}

}  // namespace

const std::array<TablaCaso, 7>& Tablas_Caso() {
    // The lambda runs only once, on the first call, and later calls return the same array.
    static const std::array<TablaCaso, 7> tablas = [] {
        static constexpr const char* kNombres[7] = {"TAB0", "TAB1", "TAB2", "TAB3", "TAB4", "TAB5", "TAB6"};
        std::array<TablaCaso, 7> t{};
        for (int p = 0; p < 7; ++p) {
            // front() and back() take the lowest and highest index of page p, so each of pages 0–6
            // must have at least one field.
            const auto campos = Campos_Pagina(p);
            t[static_cast<std::size_t>(p)] = {kNombres[p], campos.front().indice, campos.back().indice, nullptr};
        }
        // La casilla de maquinaria propia y el método de preplantación, cada uno
        // con la tabla de la página que lo muestra.
        t[kPaginaMaquinariaPropia].extra = "ch_maquinaria";
        t[kPaginaMetodo].extra = "metodo";
        return t;
    }();
    return tablas;
}

std::vector<CasoListado> Listar_Casos() {
    // ORDER BY id gives the ascending order the header promises.
    QSqlQuery consulta = Preparar(Base(), QStringLiteral("SELECT id, nombre FROM caso ORDER BY id"), "listar los casos");
    Ejecutar(consulta, "listar los casos");
    std::vector<CasoListado> casos;
    while (Siguiente(consulta, "listar los casos"))
        casos.push_back({consulta.value(0).toLongLong(), consulta.value(1).toString()});
    return casos;
}

void Borrar_Caso(qlonglong id) {
    // The cascade to TAB0–TAB6 depends on foreign keys being on; for SQLite that is
    // Activar_Claves_Foraneas.
    QSqlQuery consulta = Preparar(Base(), QStringLiteral("DELETE FROM caso WHERE id = ?"), "borrar el caso");
    consulta.addBindValue(id);
    Ejecutar(consulta, "borrar el caso " + QString::number(id));
}

std::optional<DatosCaso> Leer_Caso(qlonglong id) {
    const QString que = "leer el caso " + QString::number(id);
    // A version-1 base has no version column, so selecting it there would make prepare fail.
    const bool con_version = Base_Con_Versiones();
    QSqlQuery consulta = Preparar(Base(),
                                  con_version ? QStringLiteral("SELECT nombre, van, version FROM caso WHERE id = ?")
                                              : QStringLiteral("SELECT nombre, van FROM caso WHERE id = ?"),
                                  que);
    consulta.addBindValue(id);
    Ejecutar(consulta, que);
    if (!Siguiente(consulta, que)) return std::nullopt;
    const std::optional<QString> van = Texto_Guardado(consulta.value(1));
    // van_ilegible is the absence of text: a NULL van gives van empty and van_ilegible true.
    DatosCaso datos{consulta.value(0).toString(), van.value_or(QString()), !van, std::nullopt};
    // A NULL version leaves the nullopt in place.
    if (con_version && !consulta.value(2).isNull()) datos.version = consulta.value(2).toLongLong();
    return datos;
}

void Insertar_Caso(qlonglong id, const QString& nombre, const QString& van, qlonglong version) {
    const QString que = "guardar el caso " + QString::number(id);
    const bool con_version = Base_Con_Versiones();
    QSqlQuery consulta =
        Preparar(Base(),
                 con_version ? QStringLiteral("INSERT INTO caso (id, nombre, van, version) VALUES (?, ?, ?, ?)")
                             : QStringLiteral("INSERT INTO caso (id, nombre, van) VALUES (?, ?, ?)"),
                 que);
    consulta.addBindValue(id);
    consulta.addBindValue(Texto(nombre));
    consulta.addBindValue(Texto(van));
    // The version placeholder exists only in the versioned INSERT, so the count of bound values
    // matches the statement.
    if (con_version) consulta.addBindValue(version);
    Ejecutar(consulta, que);
}

std::optional<FilaTab> Leer_Fila_Tab(int tabla, qlonglong id) {
    const TablaCaso& t = Tabla(tabla);
    const QSqlDatabase db = Base();
    const QString que = QStringLiteral("leer %1 del caso %2").arg(QLatin1String(t.nombre)).arg(id);
    QSqlQuery consulta = Preparar(
        db, "SELECT " + Columnas(db, t).join(", ") + " FROM " + QLatin1String(t.nombre) + " WHERE ID = ?", que);
    consulta.addBindValue(id);
    Ejecutar(consulta, que);
    if (!Siguiente(consulta, que)) return std::nullopt;
    FilaTab fila;
    // Padding makes textos[k] hold column k. With primera 1 and ultima 4, textos has five entries,
    // and value(0) of the query goes to textos[1].
    for (int k = 0; k < t.primera; ++k) fila.textos << QString();
    for (int k = t.primera; k <= t.ultima; ++k) {
        const std::optional<QString> texto = Texto_Guardado(consulta.value(k - t.primera));
        fila.textos << texto.value_or(QString());
        // The recorded index is the column number k, not the position in the query.
        if (!texto) fila.ilegibles << k;
    }
    // The extra value follows the numbered columns: with primera 0 and ultima 9 it is value(10). A
    // NULL there gives 0.
    if (t.extra) fila.extra = consulta.value(t.ultima - t.primera + 1).toInt();
    return fila;
}

void Insertar_Fila_Tab(int tabla, qlonglong id, const QStringList& textos, int extra) {
    const TablaCaso& t = Tabla(tabla);
    // The size must be ultima + 1 even when primera is above 0; entries below primera are not
    // written.
    if (textos.size() != t.ultima + 1)
        throw std::invalid_argument(std::string(t.nombre) + " pide " + std::to_string(t.ultima + 1) + " textos.");
    const QSqlDatabase db = Base();
    const QString que = QStringLiteral("guardar %1 del caso %2").arg(QLatin1String(t.nombre)).arg(id);
    const QStringList columnas = Columnas(db, t);
    // There is one marker per listed column plus one for ID.
    QStringList marcas(columnas.size() + 1, QStringLiteral("?"));
    QSqlQuery consulta = Preparar(db,
                                  "INSERT INTO " + QLatin1String(t.nombre) + " (ID, " + columnas.join(", ") +
                                      ") VALUES (" + marcas.join(", ") + ")",
                                  que);
    consulta.addBindValue(id);
    // The binding order is ID, the numbered columns, then extra, which is the same order as the
    // column list in the INSERT.
    for (int k = t.primera; k <= t.ultima; ++k) consulta.addBindValue(Texto(textos[k]));
    if (t.extra) consulta.addBindValue(extra);
    Ejecutar(consulta, que);
}

void Iniciar_Escritura() {
    QSqlQuery consulta(Base());
    // BEGIN IMMEDIATE takes the SQLite write lock at once instead of at the first write.
    if (!Base_En_Servidor()) {
        if (!consulta.exec(QStringLiteral("BEGIN IMMEDIATE"))) Fallar(consulta, "comenzar a guardar");
        return;
    }
    if (!consulta.exec(QStringLiteral("BEGIN"))) Fallar(consulta, "comenzar a guardar");
    // SHARE ROW EXCLUSIVE choca consigo mismo y deja leer: un guardado por vez.
    if (!consulta.exec(QStringLiteral("LOCK TABLE caso IN SHARE ROW EXCLUSIVE MODE"))) {
        // The rollback runs on its own query, so consulta still holds the LOCK error that Fallar
        // reports, and no transaction is left open.
        Deshacer_Escritura();
        Fallar(consulta, "comenzar a guardar");
    }
}

void Confirmar_Escritura() {
    QSqlQuery consulta(Base());
    // A failed COMMIT throws; undoing the transaction is left to the caller, for example through
    // Deshacer_Escritura.
    if (!consulta.exec(QStringLiteral("COMMIT"))) Fallar(consulta, "terminar de guardar");
}

void Deshacer_Escritura() {
    // Sin conexión (el servidor la cortó) no hay nada que deshacer: el
    // servidor ya descartó la transacción.
    try {
        // Base() can itself throw ErrorBase; that error and the result of ROLLBACK are both
        // ignored, so this function never throws.
        QSqlQuery consulta(Base());
        consulta.exec(QStringLiteral("ROLLBACK"));
    } catch (const ErrorBase&) {
    }
}

void Iniciar_Lectura() {
    QSqlQuery consulta(Base());
    // Both branches give a single snapshot for all following reads until Terminar_Lectura.
    if (!consulta.exec(Base_En_Servidor() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                          : QStringLiteral("BEGIN DEFERRED")))
        Fallar(consulta, "comenzar a leer");
}

void Terminar_Lectura() {
    // Nada que confirmar: solo suelta la foto (y, en SQLite, el archivo).
    try {
        QSqlQuery consulta(Base());
        // Nothing was written, so ROLLBACK only ends the transaction.
        consulta.exec(QStringLiteral("ROLLBACK"));
    } catch (const ErrorBase&) {
    }
}

std::vector<qlonglong> Listar_Numeros_Sin_Caso() {
    const QSqlDatabase db = Base();
    QStringList partes;
    for (const TablaCaso& t : Tablas_Caso())
        partes << QStringLiteral("SELECT ID FROM %1 WHERE NOT EXISTS (SELECT 1 FROM caso WHERE caso.id = %1.ID)")
                      .arg(QLatin1String(t.nombre));
    // UNION removes repeats and ORDER BY 1 sorts the result, so a number orphaned in several
    // tables appears once.
    QSqlQuery consulta = Preparar(db, partes.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY 1"),
                                  "buscar filas sin caso");
    Ejecutar(consulta, "buscar filas sin caso");
    std::vector<qlonglong> numeros;
    while (Siguiente(consulta, "buscar filas sin caso")) numeros.push_back(consulta.value(0).toLongLong());
    return numeros;
}

void Borrar_Filas_Sin_Caso(qlonglong id) {
    const QSqlDatabase db = Base();
    for (const TablaCaso& t : Tablas_Caso()) {
        const QString que = QStringLiteral("borrar las filas sin caso de %1").arg(QLatin1String(t.nombre));
        QSqlQuery consulta = Preparar(
            db,
            QStringLiteral("DELETE FROM %1 WHERE ID = ? AND NOT EXISTS (SELECT 1 FROM caso WHERE caso.id = %1.ID)")
                .arg(QLatin1String(t.nombre)),
            que);
        consulta.addBindValue(id);
        Ejecutar(consulta, que);
    }
}

int Siguiente_Numero() {
    QSqlQuery consulta = Preparar(Base(), QStringLiteral("SELECT MAX(id) FROM caso"), "numerar el caso");
    Ejecutar(consulta, "numerar el caso");
    // On an empty table MAX returns one NULL row, which gives 1.
    if (!Siguiente(consulta, "numerar el caso") || consulta.value(0).isNull()) return 1;
    // De 64 bits: un número grande leído como int daría la vuelta a negativo.
    const qlonglong mayor = consulta.value(0).toLongLong();
    // With a highest number of 40000 the result is 32768, which the caller rejects; with 5 it is
    // 6.
    if (mayor >= kMaxNumeroCaso) return kMaxNumeroCaso + 1;
    // A non-positive maximum such as 0 or -3 restarts at 1. Otherwise mayor is below
    // kMaxNumeroCaso here, so it fits in an int.
    return mayor < 1 ? 1 : static_cast<int>(mayor) + 1;
}

std::optional<Resultado> Leer_Resultado(const QString& id) {
    const QString que = "leer el resultado " + id;
    QSqlQuery consulta = Preparar(Base(), QStringLiteral("SELECT setting, html FROM resultados WHERE id = ?"), que);
    // A null id is bound as empty text instead of NULL, which matches no row.
    consulta.addBindValue(Texto(id));
    Ejecutar(consulta, que);
    if (!Siguiente(consulta, que)) return std::nullopt;
    return Resultado{consulta.value(0).toString(), consulta.value(1).toString()};
}

void Activar_Claves_Foraneas(const QSqlDatabase& db) {
    QSqlQuery consulta(db);
    if (!consulta.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) Fallar(consulta, "activar las claves foráneas");
}

QStringList Listar_Tablas(const QSqlDatabase& db) {
    // El catálogo se consulta a mano: QSqlDatabase::tables() calla los
    // errores, y un archivo que no es una base o un servidor que se fue tienen
    // que dar el suyo.
    QString sql;
    // Only SQLite and PostgreSQL get a catalog query; any other driver falls back to db.tables(),
    // which reports no errors.
    if (db.driverName() == QLatin1String("QSQLITE"))
        sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
    else if (db.driverName() == QLatin1String("QPSQL"))
        sql = QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() "
                             "AND table_type = 'BASE TABLE'");
    else
        return db.tables();
    QSqlQuery consulta(db);
    consulta.setForwardOnly(true);
    if (!consulta.exec(sql)) Fallar(consulta, "leer las tablas");
    QStringList tablas;
    while (Siguiente(consulta, "leer las tablas")) tablas << consulta.value(0).toString();
    return tablas;
}

QStringList Listar_Columnas(const QSqlDatabase& db, const QString& tabla) {
    QString sql;
    if (db.driverName() == QLatin1String("QPSQL"))
        // Los nombres sin comillas del esquema quedan en minúsculas en el servidor.
        sql = QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema() "
                             "AND table_name = lower(?) ORDER BY ordinal_position");
    else if (db.driverName() == QLatin1String("QSQLITE"))
        sql = QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid");
    QStringList columnas;
    // Other drivers go through db.record, which gives no driver error on failure.
    if (sql.isEmpty()) {
        const QSqlRecord registro = db.record(tabla);
        for (int i = 0; i < registro.count(); ++i) columnas << registro.fieldName(i);
        return columnas;
    }
    QSqlQuery consulta(db);
    consulta.setForwardOnly(true);
    if (!consulta.prepare(sql)) Fallar(consulta, "leer las columnas de " + tabla);
    // The table name is bound as a value, not pasted into the SQL.
    consulta.addBindValue(tabla);
    if (!consulta.exec()) Fallar(consulta, "leer las columnas de " + tabla);
    while (Siguiente(consulta, "leer las columnas de " + tabla)) columnas << consulta.value(0).toString();
    return columnas;
}

}  // namespace cereza
