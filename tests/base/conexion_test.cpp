/*
 * Tests which database file a connection picks and how it fails. The file can come from the
 * settings, from `Usar_Archivo_Base` (the `--db` path) or, in an installed copy, from the user's
 * data folder. Each failure must throw `ErrorConexion` with a number and a description, leave no
 * Qt connection behind and leave the file's bytes unchanged. Creating a database with the example
 * never copies the user's own cases. A secret in a server address never reaches a message,
 * including those of the `cereza-modelo` program run as a child process. Each test starts from
 * `BaseTemporal`'s temporary folders and cleared settings, and tests that change the working
 * folder or umask set them back.
 */
#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>

#include <sys/stat.h>

#include "base_temporal.h"
#include "comun/direcciones_con_secreto.h"
#include "base/ejemplo.h"
#include "base/esquema.h"
#include "base/sentencias.h"

namespace cereza {
namespace {

using Conexion = BaseTemporal;

// Replaces the file's contents with the given bytes. An ASSERT inside a void helper only returns
// from the helper, so the calling test goes on running.
void Escribir(const QString& archivo, const QByteArray& contenido) {
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty one compare
// equal in the before/after checks.
QByteArray Leer(const QString& archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Con una consulta a mano en una conexión aparte, como haría otro programa.
void Ejecutar_Aparte(const QString& archivo, const QString& sql) {
    {
        // The name "aparte" keeps this connection apart from the program's own. The inner block
        // destroys `db` and the query before `removeDatabase`, since Qt expects no handle to a
        // connection to be alive when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "aparte");
        db.setDatabaseName(archivo);
        ASSERT_TRUE(db.open());
        QSqlQuery consulta(db);
        ASSERT_TRUE(consulta.exec(sql));
    }
    QSqlDatabase::removeDatabase("aparte");
}

// Every way of choosing the file must fail on a missing file with its full path, creating neither
// the file nor its folder. Once `Crear_Base` has made the file, that same file must open.
TEST_F(Conexion, UsaLaBaseConfiguradaYSiFaltaLoDiceConSuRutaSinCrearNadaEnSuLugar) {
    // Desde el segundo caso la base del programa está al lado: tampoco se
    // copia en lugar de otra.
    QDir().mkpath(Ruta("trabajo"));
    const QString antes = QDir::currentPath();
    // A relative `--db` resolves against the working folder, so the test moves into "trabajo"; the
    // "--db relativa" case then expects Ruta("trabajo/mia.db").
    QDir::setCurrent(Ruta("trabajo"));
    const struct {
        const char* nombre;
        std::function<void()> elegir;
        const char* esperado;
    } casos[] = {
        {"sin ajuste", [] {}, "db/data.db"},
        {"relativa a la carpeta de datos", [] { Usar_Archivo("otra/carpeta/casos.db"); }, "otra/carpeta/casos.db"},
        {"absoluta", [&] { Usar_Archivo(Ruta("absoluta/casos.db")); }, "absoluta/casos.db"},
        {"--db relativa: a la carpeta de trabajo", [] { Usar_Archivo_Base("mia.db"); }, "trabajo/mia.db"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        QSettings ajustes;
        ajustes.clear();
        ajustes.setValue("base/usuario", "alguien");
        ajustes.setValue("base/clave", "secreta");
        ajustes.sync();
        // Clears any `--db` left by the previous case before this case makes its own choice.
        Usar_Archivo_Base({});
        c.elegir();
        const QString esperado = Ruta(QString::fromLatin1(c.esperado));
        const QString carpeta_esperada = QFileInfo(esperado).absolutePath();
        const bool habia_carpeta = QFileInfo::exists(carpeta_esperada);
        EXPECT_EQ(Archivo_Base_Configurado(), esperado);
        try {
            Conectar_Base();
            ADD_FAILURE() << "conectó";
        } catch (const ErrorConexion& e) {
            EXPECT_EQ(e.numero, kErrorNoExisteBase);
            EXPECT_EQ(e.descripcion, "No existe la base de datos " + esperado + ".");
        }
        EXPECT_FALSE(QFileInfo::exists(esperado));
        EXPECT_EQ(QFileInfo::exists(carpeta_esperada), habia_carpeta) << "ni su carpeta";
        EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());

        // Con la base en su lugar, es esa la que se abre, sin usuario ni clave.
        Crear_Base(esperado);
        Conectar_Base();
        // Comparing canonical paths makes a symlinked temporary folder or a relative name still
        // count as the same file.
        EXPECT_EQ(QFileInfo(Base().databaseName()).canonicalFilePath(), QFileInfo(esperado).canonicalFilePath());
        EXPECT_TRUE(Listar_Casos().empty());
        EXPECT_TRUE(Base().userName().isEmpty());
        EXPECT_TRUE(Base().password().isEmpty());
        Cerrar_Base();
    }
    QDir::setCurrent(antes);
}

// Una copia instalada: la carpeta del programa lleva "instalada" y su base
// (con un caso, para reconocerla); los casos del usuario van a su carpeta.
class CopiaInstalada : public BaseTemporal {
protected:
    // Marks the program folder as installed with an empty "instalada" file. It builds the
    // program's database with one recognisable case, then clears `--db` so the configured file
    // becomes the one in the user's data folder. `original` keeps its bytes for later comparison,
    // and umask 077 means a copy should get owner-only permissions.
    void SetUp() override {
        BaseTemporal::SetUp();
        Escribir(Ruta("instalada"), "");
        Crear_Base(Ruta("db/data.db"));
        Usar_Archivo_Base(Ruta("db/data.db"));
        Conectar_Base();
        Insertar_Caso(1, "El de la base del programa", "10");
        Cerrar_Base();
        Usar_Archivo_Base({});
        original = Leer(Ruta("db/data.db"));
        mascara = ::umask(077);  // el usuario quiere sus casos privados
    }
    void TearDown() override {
        ::umask(mascara);
        BaseTemporal::TearDown();
    }
    // `Carpeta_Datos` hangs from the temporary HOME that `BaseTemporal` set, so this path lies
    // inside the test's own folders.
    QString Base_Del_Usuario() const { return QDir(Carpeta_Datos()).filePath("db/data.db"); }

    QByteArray original;
    mode_t mascara = 022;
};

// The first connection copies the program's database into the user's folder with owner-only
// permissions. Writing case 2 leaves the program's file byte-for-byte the same, and the second
// connection keeps both cases, which shows it did not copy again.
TEST_F(CopiaInstalada, LaPrimeraVezCopiaLaBaseDelProgramaConLosPermisosDelUsuario) {
    ASSERT_NE(Carpeta_Datos(), Carpeta_Programa());
    EXPECT_EQ(Archivo_Base_Configurado(), Base_Del_Usuario());
    Conectar_Base();
    EXPECT_EQ(QFileInfo(Base().databaseName()).canonicalFilePath(), QFileInfo(Base_Del_Usuario()).canonicalFilePath());
    ASSERT_EQ(Listar_Casos().size(), 1u);
    EXPECT_EQ(Listar_Casos()[0].nombre, "El de la base del programa");
    const auto permisos = QFileInfo(Base_Del_Usuario()).permissions();
    EXPECT_TRUE(permisos & QFile::WriteOwner);
    EXPECT_FALSE(permisos & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
        << std::hex << permisos;
    Insertar_Caso(2, "Del usuario", "10");
    Cerrar_Base();
    EXPECT_EQ(Leer(Ruta("db/data.db")), original) << "la base del programa no se toca";

    Conectar_Base();  // la segunda vez abre la suya, sin copiar de nuevo
    EXPECT_EQ(Listar_Casos().size(), 2u);
}

// In all three cases nothing is copied: a different file in the settings, an explicit `--db` to
// the user's path, or no program database to copy from. The missing-file error names the
// configured path, and no file appears there.
TEST_F(CopiaInstalada, SoloLaBaseDeSiempreSeCopiaYSoloSiElProgramaTraeLaSuya) {
    const struct {
        const char* nombre;
        std::function<void()> preparar;
    } casos[] = {
        {"otra base en los ajustes", [] { Usar_Archivo("db/otra.db"); }},
        {"--db", [&] { Usar_Archivo_Base(QDir(Carpeta_Datos()).filePath("db/data.db")); }},
        {"el programa no trae su base", [&] { QFile::remove(Ruta("db/data.db")); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Clears the settings the previous case may have left, such as "base/archivo".
        QSettings().clear();
        Usar_Archivo_Base({});
        c.preparar();
        const QString esperado = Archivo_Base_Configurado();
        try {
            Conectar_Base();
            ADD_FAILURE() << "conectó";
        } catch (const ErrorConexion& e) {
            EXPECT_EQ(e.numero, kErrorNoExisteBase) << e.what();
            EXPECT_TRUE(e.descripcion.contains(esperado)) << e.what();
        }
        EXPECT_FALSE(QFileInfo::exists(esperado));
    }
}

// In an installed copy, the new database is a copy of the program's database, recognised by its
// single case. It is left closed and gets no group or other read permission under umask 077.
TEST_F(CopiaInstalada, CrearLaBaseConElEjemploCopiaLaDelPrograma) {
    const QString nueva = Ruta("nueva/casos.db");
    Crear_Base_Con_Ejemplo(nueva);
    EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
    EXPECT_FALSE(QFileInfo(nueva).permissions() & (QFile::ReadGroup | QFile::ReadOther));
    Usar_Archivo_Base(nueva);
    Conectar_Base();
    ASSERT_EQ(Listar_Casos().size(), 1u);
    EXPECT_EQ(Listar_Casos()[0].nombre, "El de la base del programa");
}

// In a program folder that is not installed, the new database holds only the example case, as
// number 1. This holds even when db/data.db beside it holds a user case numbered 7. A second
// creation over the same file must fail without touching it.
TEST_F(Conexion, CrearLaBaseConElEjemploGuardaElEjemploYNuncaPisaNiCopiaCasosDelUsuario) {
    // En una carpeta del programa en uso, su db/data.db tiene los casos del
    // usuario: la base nueva no se lleva ninguno.
    const struct {
        const char* nombre;
        std::function<void()> preparar;
    } casos[] = {
        {"sin base del programa", [] {}},
        {"con los casos del usuario al lado",
         [&] {
             Crear_Base(Ruta("db/data.db"));
             Usar_Archivo_Base(Ruta("db/data.db"));
             Conectar_Base();
             Insertar_Caso(7, "Privado", "10");
             Cerrar_Base();
             Usar_Archivo_Base({});
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        c.preparar();
        // `&c - casos` is the case's index, so case 0 writes nueva/0.db and case 1 writes
        // nueva/1.db, and they never collide.
        const QString nueva = Ruta(QStringLiteral("nueva/%1.db").arg(&c - casos));
        const QString configurada = Archivo_Base_Configurado();
        Crear_Base_Con_Ejemplo(nueva);
        EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
        // Creating the example database must not change which file the program is set to open.
        EXPECT_EQ(Archivo_Base_Configurado(), configurada) << "la base elegida sigue siendo la misma";
        Usar_Archivo_Base(nueva);
        Conectar_Base();
        const auto lista = Listar_Casos();
        ASSERT_EQ(lista.size(), 1u);
        EXPECT_EQ(lista[0].id, 1);
        EXPECT_EQ(lista[0].nombre, QString::fromUtf8(kNombreCasoEjemplo));
        EXPECT_EQ(Leer_Fila_Tab(0, 1)->textos[0], "3,00") << "la superficie del ejemplo";
        // The example database must also carry a saved result under "fondos0", not only the case
        // rows.
        EXPECT_TRUE(Leer_Resultado("fondos0"));
        Cerrar_Base();
        Usar_Archivo_Base({});

        const QByteArray antes = Leer(nueva);
        try {
            Crear_Base_Con_Ejemplo(nueva);
            ADD_FAILURE() << "creó encima";
        } catch (const ErrorConexion& e) {
            EXPECT_EQ(e.numero, kErrorArchivoExiste);
        }
        EXPECT_EQ(Leer(nueva), antes);
    }
}

// Each broken file must throw its own number along with a fragment of the description. `what()`
// must read "(number) description". No connection may stay open, and a later `Listar_Casos` must
// throw `ErrorBase`.
TEST_F(Conexion, CadaFallaDaSuNumeroYDescripcionYNoDejaConexionNiTocaElArchivo) {
    const struct {
        const char* nombre;
        std::function<QString()> preparar;  // devuelve el archivo a usar
        int numero;
        const char* en_descripcion;
    } casos[] = {
        {"carpeta imposible",
         [&] {
             // A plain file stands where a folder would have to be, so the path under it cannot
             // exist. It is reported as a missing database.
             Escribir(Ruta("un_archivo"), "x");
             return Ruta("un_archivo/db/data.db");
         },
         kErrorNoExisteBase, "un_archivo"},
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
             // SQLite opens a zero-byte file as an empty database, so the failure expected here is
             // the missing "caso" table.
             Escribir(Ruta("vacio.db"), "");
             return Ruta("vacio.db");
         },
         kErrorFaltaTabla, "caso"},
        {"falta una tabla",
         [&] {
             Crear_Base(Ruta("sin_tab3.db"));
             // The table is dropped through a separate connection, as another program would do it.
             Ejecutar_Aparte(Ruta("sin_tab3.db"), "DROP TABLE TAB3");
             return Ruta("sin_tab3.db");
         },
         kErrorFaltaTabla, "TAB3"},
        // Sin la columna, SQLite leería "5" como el texto 5.
        {"faltan columnas numeradas",
         [&] {
             Crear_Base(Ruta("sin_columnas.db"));
             Ejecutar_Aparte(Ruta("sin_columnas.db"), "ALTER TABLE TAB1 DROP COLUMN \"5\"");
             Ejecutar_Aparte(Ruta("sin_columnas.db"), "ALTER TABLE TAB1 DROP COLUMN \"7\"");
             return Ruta("sin_columnas.db");
         },
         kErrorFaltaColumna, "le faltan columnas: TAB1 (5, 7)."},
        {"faltan columnas con nombre",
         [&] {
             Crear_Base(Ruta("sin_extras.db"));
             for (const char* sql : {"ALTER TABLE TAB0 DROP COLUMN ch_maquinaria", "ALTER TABLE caso DROP COLUMN van",
                                     "ALTER TABLE resultados DROP COLUMN html"})
                 Ejecutar_Aparte(Ruta("sin_extras.db"), sql);
             return Ruta("sin_extras.db");
         },
         kErrorFaltaColumna, "caso (van); TAB0 (ch_maquinaria); resultados (html)."},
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
        EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty());
        // A failed connection leaves no usable database for later statements.
        EXPECT_THROW(Listar_Casos(), ErrorBase);
        EXPECT_EQ(Leer(archivo), antes);
    }
}

TEST_F(Conexion, UnControladorQueNoEstaEsUnaFallaDeConexion) {
    // The driver name comes from the "base/driver" setting. A driver Qt does not have is a
    // connection failure that names it.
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

// Table and column names are matched without regard to case. After ID becomes id and van becomes
// VAN, writing and reading the "van" value still works.
TEST_F(Conexion, LasColumnasSeReconocenSinMirarMayusculas) {
    Crear_Base(Ruta("mayusculas.db"));
    Ejecutar_Aparte(Ruta("mayusculas.db"), "ALTER TABLE TAB2 RENAME COLUMN ID TO id");
    Ejecutar_Aparte(Ruta("mayusculas.db"), "ALTER TABLE caso RENAME COLUMN van TO VAN");
    Usar_Archivo(Ruta("mayusculas.db"));
    Conectar_Base();
    Insertar_Caso(1, "uno", "10");
    EXPECT_EQ(Leer_Caso(1)->van, "10");
}

// Connecting again replaces the single connection, and later statements run against the newly
// chosen file. Case 1 stays in a.db, and b.db receives only case 2.
TEST_F(Conexion, ReconectarReemplazaLaConexionYLasSentenciasVanALaNueva) {
    Crear_Base(Ruta("a.db"));
    Crear_Base(Ruta("b.db"));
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

// La clave escrita en la dirección, de cualquiera de sus formas, se rechaza
// sin repetirla en ningún mensaje: en el usuario (user:clave@), en la opción
// password, con el nombre de la opción escondido tras %xx, y en otra opción
// secreta (sslpassword, la de la llave del certificado).
TEST_F(Conexion, LaClaveEnLaDireccionNoApareceEnNingunMensaje) {
    const QString clave = QStringLiteral("Clave-Secreta-4471");
    const QString base = QStringLiteral("postgresql://cereza@127.0.0.1:5999/cereza");
    // The five forms put the key in the user part, in the password option, behind a
    // percent-encoded "p" (%70), with the "=" hidden as %3D, and in sslpassword followed by
    // another option.
    const QString formas[] = {
        QString(base).replace("cereza@", "cereza:" + clave + "@"),
        base + "?sslmode=disable&password=" + clave,
        base + "?%70assword=" + clave,
        base + "?password%3D" + clave,
        base + "?sslpassword=" + clave + "&connect_timeout=5",
    };
    for (const QString& direccion : formas) {
        SCOPED_TRACE(direccion.toStdString());
        try {
            Leer_Direccion(direccion);
            ADD_FAILURE() << "aceptó la dirección";
        } catch (const ErrorConexion& e) {
            EXPECT_EQ(e.numero, kErrorDireccion);
            EXPECT_TRUE(e.descripcion.startsWith("La dirección del servidor no es válida: no puede llevar la clave"))
                << e.what();
            EXPECT_FALSE(e.descripcion.contains(clave)) << e.what();
        }
        // The same address is given to the `cereza-modelo` executable, whose path comes from
        // `CEREZA_MODELO`, both to open a case and to copy cases. Its combined output must state
        // the rule without the key and end with a nonzero exit code; each run may take up to 60
        // seconds.
        for (const QStringList& argumentos : {QStringList{"--db", direccion, "--caso", "1"},
                                              QStringList{"--copiar-casos", direccion, Ruta("copia.db")}}) {
            QProcess p;
            p.start(QStringLiteral(CEREZA_MODELO), argumentos);
            ASSERT_TRUE(p.waitForFinished(60000));
            const QString todo = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
            EXPECT_NE(p.exitCode(), 0);
            EXPECT_TRUE(todo.contains("no puede llevar la clave")) << todo.toStdString();
            EXPECT_FALSE(todo.contains(clave)) << todo.toStdString();
        }
    }
    // Una opción desconocida con forma de opción se nombra, pero su valor no
    // se muestra, ni las opciones que la acompañan.
    try {
        // The unknown option "otra" may be named in the message, but neither its value nor
        // "sslmode=disable" may appear.
        Leer_Direccion(base + "?sslmode=disable&otra=" + clave);
        ADD_FAILURE() << "aceptó la dirección";
    } catch (const ErrorConexion& e) {
        EXPECT_TRUE(e.descripcion.startsWith("La dirección del servidor no es válida: la opción «otra» no se usa"))
            << e.what();
        EXPECT_FALSE(e.descripcion.contains("sslmode=disable")) << e.what();
        EXPECT_FALSE(e.descripcion.contains(clave)) << e.what();
    }
}

// Una dirección que lleva un secreto en cualquier parte, mal escrita o bien
// escrita y que no conecta: el secreto no aparece en la salida ni en los
// errores de cereza-modelo (al abrir un caso, al copiar desde ella o hacia
// ella) ni en el what() de la excepción. Las mal escritas se dicen sin
// repetirlas; de las bien escritas se muestra solo esquema, usuario,
// servidor, puerto y base.
TEST_F(Conexion, UnSecretoEnLaDireccionNoApareceEnNingunMensaje) {
    const QString origen = Ruta("origen.db");
    // A valid source database so that copying from it toward the secret address reaches the
    // connection step.
    Crear_Base_Con_Ejemplo(origen);
    for (const DireccionConSecreto& d : Direcciones_Con_Secreto()) {
        SCOPED_TRACE(d.que);
        QString what;
        try {
            Usar_Archivo_Base(d.direccion);
            Conectar_Base();
            ADD_FAILURE() << "conectó";
        } catch (const ErrorConexion& e) {
            what = QString::fromUtf8(e.what());
            if (d.bien_escrita) {
                EXPECT_EQ(e.numero, kErrorServidor) << e.what();
                // A well-written address shows only scheme, user, host, port and database.
                EXPECT_TRUE(what.contains("«postgresql://u@127.0.0.1:1/db»")) << e.what();
            } else {
                EXPECT_EQ(e.numero, kErrorDireccion) << e.what();
                EXPECT_TRUE(e.descripcion.startsWith("La dirección del servidor no es válida: ")) << e.what();
            }
        }
        // Clears `--db` so that the next address starts from no choice.
        Usar_Archivo_Base({});
        EXPECT_FALSE(what.contains(kSecreto)) << what.toStdString();
        if (!d.bien_escrita) {
            // Nada de la dirección: ni el servidor ni el usuario de una que no se entiende.
            EXPECT_FALSE(what.contains("127.0.0.1")) << what.toStdString();
        }
        // `--copiar-casos` is tried in both directions, from the address and to it. Every run must
        // exit with exactly 1 and keep the secret out of standard output and standard error.
        for (const QStringList& argumentos : {QStringList{"--db", d.direccion, "--caso", "1"},
                                              QStringList{"--copiar-casos", d.direccion, Ruta("copia.db")},
                                              QStringList{"--copiar-casos", origen, d.direccion}}) {
            QProcess p;
            p.start(QStringLiteral(CEREZA_MODELO), argumentos);
            ASSERT_TRUE(p.waitForFinished(60000));
            const QString salida = QString::fromUtf8(p.readAllStandardOutput());
            const QString errores = QString::fromUtf8(p.readAllStandardError());
            EXPECT_EQ(p.exitCode(), 1) << errores.toStdString();
            EXPECT_FALSE(salida.contains(kSecreto)) << salida.toStdString();
            EXPECT_FALSE(errores.contains(kSecreto)) << errores.toStdString();
            EXPECT_TRUE(errores.contains(d.bien_escrita ? "No se pudo conectar con el servidor"
                                                        : "La dirección del servidor no es válida: "))
                << errores.toStdString();
        }
        // No run may leave copia.db behind, whichever direction failed.
        EXPECT_FALSE(QFile::exists(Ruta("copia.db")));
    }
}

}  // namespace
}  // namespace cereza
