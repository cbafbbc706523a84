// La base de casos en un servidor PostgreSQL de verdad: cómo se llega a él
// (dirección, clave de donde corresponde y nunca a la vista), el esquema en
// una base vacía y una versión ajena rechazada, varios programas guardando a
// la vez y uno que muere a mitad de un guardado.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QThread>
#include <csignal>
#include <functional>
#include <memory>
#include <tuple>

#include "base_temporal.h"
#include "caso_lleno.h"
#include "servidor_prueba.h"
#include "base/casos.h"
#include "base/esquema.h"
#include "base/sentencias.h"

namespace cereza {
namespace {

class Servidor : public BaseTemporal {
protected:
    void SetUp() override {
        BaseTemporal::SetUp();
        s = Servidor_De_Pruebas();
        if (!s.Hay()) GTEST_SKIP() << "Sin el servidor de las pruebas: se corre con ctest (accesorio servidor_pg).";
        Vaciar_Servidor(s);
        qunsetenv("PGPASSWORD");
    }
    void TearDown() override {
        BaseTemporal::TearDown();
        qunsetenv("PGPASSWORD");
    }
    // Conecta y devuelve el error, o nullopt.
    static std::optional<ErrorConexion> Conectar() {
        try {
            Conectar_Base();
            return std::nullopt;
        } catch (const ErrorConexion& e) {
            return e;
        }
    }
    // Los casos enteros (con sus siete filas) y los que quedaron a medias.
    static std::pair<int, int> Enteros_Y_A_Medias() {
        const QStringList filas = Consultar(
            "SELECT (SELECT COUNT(*) FROM tab0 WHERE tab0.id = caso.id) + (SELECT COUNT(*) FROM tab1 WHERE tab1.id = "
            "caso.id) + (SELECT COUNT(*) FROM tab2 WHERE tab2.id = caso.id) + (SELECT COUNT(*) FROM tab3 WHERE tab3.id "
            "= caso.id) + (SELECT COUNT(*) FROM tab4 WHERE tab4.id = caso.id) + (SELECT COUNT(*) FROM tab5 WHERE "
            "tab5.id = caso.id) + (SELECT COUNT(*) FROM tab6 WHERE tab6.id = caso.id) FROM caso");
        int enteros = 0, medias = 0;
        for (const QString& f : filas) (f == "7" ? enteros : medias)++;
        return {enteros, medias};
    }
    QProcess* Guardador(int cuantos, const QString& marca) {
        auto* p = new QProcess;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("PGPASSWORD", s.clave);
        p->setProcessEnvironment(entorno);
        p->start(CEREZA_GUARDAR_CASOS, {s.uri, QString::number(cuantos), marca});
        return p;
    }
    ServidorPrueba s;
};

// La clave llega de PGPASSWORD, de ~/.pgpass o de los ajustes; por el socket
// no hace falta. Nunca va en la dirección, y una mala no se muestra.
TEST_F(Servidor, LaClaveLlegaDeDondeCorrespondeYNuncaSeMuestra) {
    const struct {
        const char* como;
        std::function<void()> preparar;
        QString direccion;
    } formas[] = {
        {"PGPASSWORD", [&] { qputenv("PGPASSWORD", s.clave.toUtf8()); }, s.uri},
        {"~/.pgpass",
         [&] {
             QFile pgpass(casa.filePath(".pgpass"));
             ASSERT_TRUE(pgpass.open(QIODevice::WriteOnly));
             pgpass.write(QStringLiteral("127.0.0.1:%1:cereza:cereza:%2\n").arg(s.puerto).arg(s.clave).toUtf8());
             pgpass.close();
             pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
         },
         s.uri},
        {"ajustes", [&] { QSettings().setValue("base/clave", s.clave); }, s.uri},
        {"socket", [] {}, s.Uri_Socket()},
        {"CEREZA_BASE", [&] { qputenv("PGPASSWORD", s.clave.toUtf8()); }, QString()},
    };
    for (const auto& f : formas) {
        SCOPED_TRACE(f.como);
        qunsetenv("PGPASSWORD");
        QSettings().remove("base/clave");
        QFile::remove(casa.filePath(".pgpass"));
        f.preparar();
        if (f.direccion.isEmpty()) qputenv("CEREZA_BASE", s.uri.toUtf8());
        Usar_Archivo_Base(f.direccion);
        const auto error = Conectar();
        qunsetenv("CEREZA_BASE");
        ASSERT_FALSE(error) << error->what();
        EXPECT_TRUE(Base_En_Servidor());
        EXPECT_EQ(Archivo_Base_Configurado().contains(s.clave), false);
        Cerrar_Base();
    }

    QSettings().setValue("base/clave", "no-es-esta-8812");
    Usar_Archivo_Base(s.uri);
    auto error = Conectar();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->numero, kErrorServidor);
    EXPECT_TRUE(error->descripcion.contains("127.0.0.1")) << error->what();
    EXPECT_FALSE(error->descripcion.contains("no-es-esta-8812")) << "la clave no se muestra";

    QString con_clave = s.uri;
    con_clave.replace("cereza@", "cereza:" + s.clave + "@");
    try {
        Usar_Archivo_Base(con_clave);
        error = Conectar();
    } catch (const ErrorConexion& e) {
        error = e;
    }
    ASSERT_TRUE(error);
    EXPECT_EQ(error->numero, kErrorDireccion);
    EXPECT_TRUE(error->descripcion.contains("no puede llevar la clave")) << error->what();
    EXPECT_FALSE(error->descripcion.contains(s.clave));
}

// Las opciones de la dirección llegan a libpq: sslmode=require contra un
// servidor sin TLS no se conecta, y lo dice. Una opción desconocida, o un valor
// que podría agregar otra, se rechaza antes.
TEST_F(Servidor, LasOpcionesDeLaDireccionPasanALibpq) {
    qputenv("PGPASSWORD", s.clave.toUtf8());
    Usar_Archivo_Base(s.uri + "?sslmode=require&connect_timeout=5");
    auto error = Conectar();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->numero, kErrorServidor);
    EXPECT_TRUE(error->descripcion.contains("SSL", Qt::CaseInsensitive)) << error->what();
    for (const QString& mala : {s.uri + "?nada=1", s.uri + "?sslmode=disable%20host=otro"}) {
        try {
            Usar_Archivo_Base(mala);
            error = Conectar();
        } catch (const ErrorConexion& e) {
            error = e;
        }
        ASSERT_TRUE(error) << mala.toStdString();
        EXPECT_EQ(error->numero, kErrorDireccion) << error->what();
    }
    Usar_Archivo_Base(s.uri + "?sslmode=disable");
    EXPECT_FALSE(Conectar());
}

// Si el servidor corta la conexión, el guardado siguiente no escribe nada y lo
// dice; al reconectar, la base está como antes.
TEST_F(Servidor, ConLaConexionCortadaNoSeGuardaNada) {
    qputenv("PGPASSWORD", s.clave.toUtf8());
    Usar_Archivo_Base(s.uri);
    ASSERT_FALSE(Conectar());
    ASSERT_TRUE(Guardar_Caso(Caso_Lleno("Antes"), ModoGuardado::Nuevo).Ok());
    const QString propio = Consultar("SELECT pg_backend_pid()")[0];
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cortar"));
        db.setHostName(s.socket);
        db.setPort(s.puerto);
        db.setDatabaseName(QStringLiteral("cereza"));
        db.setUserName(QStringLiteral("cereza"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT pg_terminate_backend(" + propio + ")"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cortar"));
    // Lo que se intente después dice la causa, no el paso que falló.
    const QString cortada = "se cortó la conexión con el servidor «" + s.uri + "»";
    const Guardado g = Guardar_Caso(Caso_Lleno("Después"), ModoGuardado::Nuevo);
    EXPECT_FALSE(g.Ok());
    EXPECT_TRUE(g.error.startsWith("El caso no se guardó.")) << g.error.toStdString();
    EXPECT_TRUE(g.error.contains(cortada)) << g.error.toStdString();
    const Lectura l = Leer_Caso_Guardado(1);
    EXPECT_FALSE(l.caso);
    EXPECT_TRUE(l.error.contains(cortada)) << l.error.toStdString();
    try {
        Listar_Casos();
        ADD_FAILURE() << "listó sin conexión";
    } catch (const ErrorBase& e) {
        EXPECT_TRUE(e.mensaje.contains(cortada)) << e.mensaje.toStdString();
        EXPECT_EQ(e.causa, CausaError::Cortada);
    }
    ASSERT_FALSE(Conectar());
    ASSERT_EQ(Listar_Casos().size(), 1u);
    EXPECT_EQ(Listar_Casos()[0].nombre, "Antes");
}

// Una base vacía recibe el esquema y las plantillas; una de otra versión, o
// con tablas ajenas, se rechaza diciendo qué difiere.
TEST_F(Servidor, UnaBaseVaciaRecibeElEsquemaYOtraVersionSeRechaza) {
    qputenv("PGPASSWORD", s.clave.toUtf8());
    Usar_Archivo_Base(s.uri);
    ASSERT_FALSE(Conectar());
    EXPECT_EQ(Consultar("SELECT COUNT(*) FROM resultados WHERE setting <> ''"), QStringList{"12"});
    EXPECT_EQ(Consultar("SELECT version FROM cereza_esquema"), QStringList{QString::number(kVersionEsquema)});
    EXPECT_TRUE(Base_Con_Versiones());
    Consultar("UPDATE cereza_esquema SET version = 7");
    auto error = Conectar();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->numero, kErrorVersion);
    EXPECT_TRUE(error->descripcion.contains(QStringLiteral("versión 7 del esquema y este programa usa la %1")
                                                .arg(kVersionEsquema)))
        << error->what();

    Cerrar_Base();
    Vaciar_Servidor(s);
    ASSERT_FALSE(Conectar());
    Consultar("DROP TABLE cereza_esquema");
    error = Conectar();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->descripcion.contains("no es una base de casos de Cereza")) << error->what();
}

// Dos programas guardando 200 casos cada uno al mismo tiempo: 400 números
// distintos, cada caso entero.
TEST_F(Servidor, DosProgramasGuardanALaVezSinRepetirNumeros) {
    qputenv("PGPASSWORD", s.clave.toUtf8());
    Usar_Archivo_Base(s.uri);
    ASSERT_FALSE(Conectar());  // el esquema, antes que los dos
    std::unique_ptr<QProcess> a(Guardador(200, "a")), b(Guardador(200, "b"));
    ASSERT_TRUE(a->waitForFinished(120000));
    ASSERT_TRUE(b->waitForFinished(120000));
    EXPECT_EQ(a->exitCode(), 0) << a->readAllStandardError().toStdString();
    EXPECT_EQ(b->exitCode(), 0) << b->readAllStandardError().toStdString();
    QSet<QString> numeros;
    for (QProcess* p : {a.get(), b.get()})
        for (const QString& n : QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) numeros << n;
    EXPECT_EQ(numeros.size(), 400);
    EXPECT_EQ(Listar_Casos().size(), 400u);
    EXPECT_EQ(Enteros_Y_A_Medias(), std::make_pair(400, 0));
    EXPECT_EQ(Consultar("SELECT MAX(id) FROM caso"), QStringList{"400"}) << "uno más que el más alto, sin huecos";
}

// Un programa que muere (kill -9) mientras guarda no deja casos a medias, y
// el siguiente guarda bien.
TEST_F(Servidor, UnGuardadoMatadoNoDejaCasosAMedias) {
    qputenv("PGPASSWORD", s.clave.toUtf8());
    Usar_Archivo_Base(s.uri);
    ASSERT_FALSE(Conectar());
    std::unique_ptr<QProcess> p(Guardador(100000, "k"));
    ASSERT_TRUE(p->waitForStarted());
    // Que haya guardado algunos y esté en medio de otro.
    for (int i = 0; i < 400 && Consultar("SELECT COUNT(*) FROM caso")[0].toInt() < 20; ++i) QThread::msleep(25);
    ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
    p->waitForFinished();
    QThread::msleep(300);  // que el servidor note la conexión caída y deshaga
    const auto [enteros, medias] = Enteros_Y_A_Medias();
    EXPECT_GE(enteros, 20);
    EXPECT_EQ(medias, 0);
    EXPECT_EQ(Consultar("SELECT COUNT(*) FROM tab6 WHERE NOT EXISTS (SELECT 1 FROM caso WHERE caso.id = tab6.id)"),
              QStringList{"0"});
    const Guardado g = Guardar_Caso(Caso(), ModoGuardado::Nuevo);
    ASSERT_TRUE(g.Ok()) << g.error.toStdString();
    EXPECT_EQ(g.numero, enteros + 1);
}

// cereza-modelo copia casos de un archivo SQLite al servidor y de vuelta a un
// archivo nuevo, con números nuevos y la lista de cuál quedó con qué número;
// si uno de los elegidos no se puede leer, no escribe nada. --db acepta la
// dirección del servidor.
TEST_F(Servidor, CereZaModeloCopiaCasosEntreLasDosBases) {
    const auto correr = [&](const QStringList& argumentos) {
        QProcess p;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("PGPASSWORD", s.clave);
        p.setProcessEnvironment(entorno);
        p.start(CEREZA_MODELO, argumentos);
        p.waitForFinished(60000);
        return std::make_tuple(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                               QString::fromUtf8(p.readAllStandardError()));
    };
    const QString origen = Ruta("origen.db");
    Crear_Base(origen);
    Usar_Archivo_Base(origen);
    Conectar_Base();
    for (const char* nombre : {"Uno", "Dos", "Tres"}) ASSERT_TRUE(Guardar_Caso(Caso_Lleno(nombre), ModoGuardado::Nuevo).Ok());
    Borrar_Caso(2);
    Cerrar_Base();
    // El servidor ya tiene un caso: los copiados siguen después de él.
    qputenv("PGPASSWORD", s.clave.toUtf8());
    Usar_Archivo_Base(s.uri);
    Conectar_Base();
    ASSERT_TRUE(Guardar_Caso(Caso_Lleno("Del servidor"), ModoGuardado::Nuevo).Ok());
    Cerrar_Base();

    auto [codigo, salida, errores] = correr({"--copiar-casos", origen, s.uri, "--casos", "1,2,3"});
    EXPECT_EQ(codigo, 1);
    EXPECT_TRUE(errores.contains("No se copió ningún caso")) << errores.toStdString();
    EXPECT_TRUE(errores.contains("No existe el caso 2")) << errores.toStdString();

    std::tie(codigo, salida, errores) = correr({"--copiar-casos", origen, s.uri});
    ASSERT_EQ(codigo, 0) << errores.toStdString();
    EXPECT_EQ(salida, "Origen\tDestino\tNombre\n1\t2\tUno\n3\t3\tTres\n");
    Conectar_Base();
    Caso tres = Caso_Lleno("Tres");
    tres.numero = 3;
    EXPECT_EQ(*Leer_Caso_Guardado(3).caso, tres) << "entero, con todos sus campos";
    Cerrar_Base();

    const QString vuelta = Ruta("vuelta.db");
    std::tie(codigo, salida, errores) = correr({"--copiar-casos", s.uri, vuelta, "--casos", "3,1"});
    ASSERT_EQ(codigo, 0) << errores.toStdString();
    EXPECT_EQ(salida, "Origen\tDestino\tNombre\n3\t1\tTres\n1\t2\tDel servidor\n");
    std::tie(codigo, salida, errores) = correr({"--db", s.uri, "--caso", "2"});
    EXPECT_EQ(codigo, 0) << errores.toStdString();
    EXPECT_TRUE(salida.startsWith("Caso\t2 Uno\n")) << salida.toStdString();
    std::tie(codigo, salida, errores) = correr({"--db", QString(s.uri).replace("cereza@", "cereza:x@"), "--caso", "1"});
    EXPECT_EQ(codigo, 1);
    EXPECT_TRUE(errores.contains("no puede llevar la clave")) << errores.toStdString();
}

}  // namespace
}  // namespace cereza
