/*
 * Checks Conectar_Base: where the database file goes, how each kind of failure is reported, and
 * that reconnecting replaces the single connection. Files are prepared with plain writes or
 * through a separate Qt SQL connection, so the code under test only meets them when it connects.
 * After any failed connect, the tests expect no Qt connection left, Listar_Casos to throw
 * ErrorBase, and the file's bytes unchanged.
 */
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include "base_temporal.h"
#include "store/esquema.h"
#include "store/sentencias.h"

namespace cereza {
namespace {

using Conexion = BaseTemporal;

// An ASSERT inside a void helper ends only this helper, not the calling test.
void Escribir(const QString& archivo, const QByteArray& contenido) {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
}

// Returns an empty array when the file cannot be opened, so the before-and-after comparison still
// runs.
QByteArray Leer(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Con una consulta a mano en una conexión aparte, como haría otro programa.
void Ejecutar_Aparte(const QString& archivo, const QString& sql) {
    {
        // Uses the named connection "aparte" so the program's own connection is left alone.
        // removeDatabase comes after the scope so that no QSqlDatabase handle to it is still
        // alive.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "aparte");
        db.setDatabaseName(archivo);
        ASSERT_TRUE(db.open());
        QSqlQuery consulta(db);
        ASSERT_TRUE(consulta.exec(sql));
    }
    QSqlDatabase::removeDatabase("aparte");
}

// Three cases: with no setting the file goes to db/data.db in the program folder, a relative
// setting also resolves there, and an absolute setting is used as given. Each file must not exist
// beforehand, must be created along with its folders, and must be empty, and the stored user and
// password must not reach the connection.
TEST_F(Conexion, CreaLaBaseConSuCarpetaSiFaltaYNoLePasaUsuarioNiClaveASqlite) {
    const struct {
        const char* ajuste;  // base/archivo; nullptr: sin ajuste
        const char* esperado;
    } casos[] = {
        {nullptr, "db/data.db"},
        {"otra/carpeta/casos.db", "otra/carpeta/casos.db"},
        {"absoluta/casos.db", "absoluta/casos.db"},  // se le antepone la carpeta temporal
    };
    for (const auto& c : casos) {
        QSettings ajustes;
        ajustes.clear();
        ajustes.setValue("base/usuario", "alguien");
        ajustes.setValue("base/clave", "secreta");
        if (c.ajuste) {
            const QString ajuste = QString::fromLatin1(c.ajuste);
            ajustes.setValue("base/archivo", ajuste.startsWith("absoluta") ? Ruta(ajuste) : ajuste);
        }
        ajustes.sync();
        const QString esperado = Ruta(QString::fromLatin1(c.esperado));
        ASSERT_FALSE(QFileInfo::exists(esperado));

        Conectar_Base();
        EXPECT_TRUE(QFileInfo(esperado).isFile()) << c.esperado;
        EXPECT_EQ(QFileInfo(Base().databaseName()).canonicalFilePath(), QFileInfo(esperado).canonicalFilePath());
        EXPECT_TRUE(Listar_Casos().empty());
        EXPECT_TRUE(Base().userName().isEmpty());
        EXPECT_TRUE(Base().password().isEmpty());
    }
}

// Each case prepares a bad file and names the expected error number and a fragment of the
// description. what() must read "(number) description".
TEST_F(Conexion, CadaFallaDaSuNumeroYDescripcionYNoDejaConexionNiTocaElArchivo) {
    const struct {
        const char* nombre;
        std::function<QString()> preparar;  // devuelve el archivo a usar
        int numero;
        const char* en_descripcion;
    } casos[] = {
        {"carpeta imposible",
         [&] {
             // A plain file stands where a folder is needed, so creating the folders fails with
             // kErrorCarpeta.
             Escribir(Ruta("un_archivo"), "x");
             return Ruta("un_archivo/db/data.db");
         },
         kErrorCarpeta, "un_archivo"},
        {"la ruta es una carpeta",
         [&] {
             QDir().mkpath(Ruta("es_carpeta"));
             return Ruta("es_carpeta");
         },
         14, "es_carpeta"},
        {"no es una base",
         [&] {
             Escribir(Ruta("texto.db"), "Esto es un texto al que le cambiaron el nombre.\n");
             return Ruta("texto.db");
         },
         26, "texto.db"},
        {"vacío",
         [&] {
             Escribir(Ruta("vacio.db"), "");
             return Ruta("vacio.db");
         },
         kErrorFaltaTabla, "caso"},
        {"falta una tabla",
         [&] {
             Crear_Base(Ruta("sin_tab3.db"));
             Ejecutar_Aparte(Ruta("sin_tab3.db"), "DROP TABLE TAB3");
             return Ruta("sin_tab3.db");
         },
         kErrorFaltaTabla, "TAB3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString archivo = c.preparar();
        const QByteArray antes = Leer(archivo);
        Usar_Archivo(archivo);
        try {
            Conectar_Base();
            ADD_FAILURE() << "conectó";
        } catch (const ErrorConexion& e) {
            EXPECT_EQ(e.numero, c.numero) << e.what();
            EXPECT_TRUE(e.descripcion.contains(QString::fromUtf8(c.en_descripcion))) << e.what();
            EXPECT_EQ(QString::fromUtf8(e.what()), "(" + QString::number(e.numero) + ") " + e.descripcion);
        }
        // Checked after every case: no connection is left open, later queries throw, and the file
        // is unchanged.
        EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
        EXPECT_THROW(Listar_Casos(), ErrorBase);
        EXPECT_EQ(Leer(archivo), antes);
    }
}

// An unknown driver name in base/driver is reported as kErrorControlador, naming the driver.
TEST_F(Conexion, UnControladorQueNoEstaEsUnaFallaDeConexion) {
    QSettings().setValue("base/driver", "QNOEXISTE");
    try {
        Conectar_Base();
        FAIL() << "conectó";
    } catch (const ErrorConexion& e) {
        EXPECT_EQ(e.numero, kErrorControlador);
        EXPECT_TRUE(e.descripcion.contains("QNOEXISTE"));
    }
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
}

// Reconnecting to the same file and then to another file leaves exactly one connection. Inserts go
// to whichever file is current, so a.db still holds only its own case.
TEST_F(Conexion, ReconectarReemplazaLaConexionYLasSentenciasVanALaNueva) {
    Usar_Archivo(Ruta("a.db"));
    Conectar_Base();
    Insertar_Caso(1, "en A", "10");
    Conectar_Base();  // la misma base otra vez, como al guardar
    Usar_Archivo(Ruta("b.db"));
    Conectar_Base();
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), 1);
    EXPECT_TRUE(Listar_Casos().empty());
    Insertar_Caso(2, "en B", "10");

    Usar_Archivo(Ruta("a.db"));
    Conectar_Base();
    const auto casos = Listar_Casos();
    ASSERT_EQ(casos.size(), 1u);
    EXPECT_EQ(casos[0].nombre, "en A");
}

}  // namespace
}  // namespace cereza
