// Una base SQLite dañada se rechaza entera y lo dice: nunca se lee como una
// más corta (una lista con menos casos, una copia que copia menos, un caso al
// que "le falta" una tabla).
#include <QFile>
#include <functional>
#include <tuple>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "base_temporal.h"
#include "caso_lleno.h"
#include "base/casos.h"
#include "base/sentencias.h"

namespace cereza {
namespace {

class Danos : public BaseTemporal {
protected:
    // Una base con `cuantos` casos, cerrada.
    QString Base_Con_Casos(const QString& nombre, int cuantos) {
        const QString archivo = Ruta(nombre);
        Crear_Base(archivo);
        Usar_Archivo_Base(archivo);
        Conectar_Base();
        std::vector<Caso> casos;
        for (int i = 1; i <= cuantos; ++i) casos.push_back(Caso_Lleno(QStringLiteral("Caso %1 ").arg(i).repeated(4)));
        EXPECT_TRUE(Guardar_Casos_Nuevos(casos).error.isEmpty());
        Cerrar_Base();
        Usar_Archivo_Base({});
        return archivo;
    }

    // Las hojas de la tabla (páginas sin hijas, con filas) y el tamaño de
    // página, leídos de la tabla virtual dbstat en una conexión aparte.
    static std::pair<std::vector<qlonglong>, int> Hojas(const QString& archivo, const QString& tabla) {
        std::vector<qlonglong> hojas;
        int pagina = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbstat"));
            db.setDatabaseName(archivo);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec("SELECT pageno FROM dbstat WHERE name = '" + tabla +
                               "' AND pagetype = 'leaf' ORDER BY pageno"))
                << q.lastError().text().toStdString();
            while (q.next()) hojas.push_back(q.value(0).toLongLong());
            EXPECT_TRUE(q.exec("PRAGMA page_size") && q.next());
            pagina = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("dbstat"));
        return {hojas, pagina};
    }

    // Pisa una hoja del medio de `tabla` con bytes al azar. Con `avisar`,
    // cambia además el contador de cambios del encabezado: una conexión ya
    // abierta vuelve a leer el archivo en vez de usar lo que tenía en memoria.
    static void Danar(const QString& archivo, const QString& tabla, bool avisar = false) {
        const auto [hojas, pagina] = Hojas(archivo, tabla);
        ASSERT_GE(hojas.size(), 3u) << "la tabla tiene que ocupar varias hojas";
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray basura(pagina, '\0');
        QRandomGenerator azar(7);
        for (char& c : basura) c = static_cast<char>(azar.bounded(256));
        f.seek((hojas[hojas.size() / 2] - 1) * pagina);
        f.write(basura);
        if (avisar) {
            f.seek(24);
            f.write(QByteArray::fromHex("7fffffff"));
        }
    }

    static std::tuple<int, QString, QString> Modelo(const QStringList& argumentos) {
        QProcess p;
        p.start(QStringLiteral(CEREZA_MODELO), argumentos);
        if (!p.waitForFinished(60000)) return {-1, {}, {}};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
};

// Un caso guardado fuera de las reglas entre campos (una base vieja): --caso y
// --comparar lo calculan como está guardado, y lo dicen; uno que las cumple, no.
TEST_F(Danos, UnCasoFueraDeLasReglasSeCalculaComoEstaYSeDice) {
    const QString archivo = Ruta("vieja.db");
    Crear_Base(archivo);
    Usar_Archivo_Base(archivo);
    Conectar_Base();
    QFile ejemplo(QStringLiteral(CEREZA_EJEMPLO));
    ASSERT_TRUE(ejemplo.open(QIODevice::ReadOnly));
    Caso bueno = Caso_De_Entradas(ejemplo.readAll().toStdString(), "ejemplo");
    bueno.nombre = "Bueno";
    Caso viejo = bueno;
    viejo.nombre = "Viejo";
    viejo.Definir_Texto(5, 36, "90");
    viejo.Definir_Texto(5, 37, "50");
    viejo.Definir_Texto(5, 38, "10");
    ASSERT_TRUE(Guardar_Casos_Nuevos({bueno, viejo}).error.isEmpty());
    Cerrar_Base();
    Usar_Archivo_Base({});
    const QString regla = QStringLiteral(
        "Costos operativos, Destino de la producción: Mercado interno 90 % + Exportación 50 % + Industria 10 % = 150 %.");

    auto [codigo, salida, errores] = Modelo({"--db", archivo, "--caso", "2"});
    EXPECT_EQ(codigo, 0) << errores.toStdString();
    EXPECT_TRUE(errores.contains("El caso 2 no cumple una regla de los campos; se calcula como está guardado. " + regla))
        << errores.toStdString();
    std::tie(codigo, salida, errores) = Modelo({"--db", archivo, "--caso", "1"});
    EXPECT_EQ(codigo, 0);
    EXPECT_FALSE(errores.contains("no cumple")) << errores.toStdString();
    std::tie(codigo, salida, errores) = Modelo({"--db", archivo, "--comparar", "1,2"});
    EXPECT_EQ(codigo, 0) << errores.toStdString();
    EXPECT_TRUE(salida.startsWith("El caso 2 «Viejo» no cumple una regla de los campos y se compara como está "
                                  "guardado: " + regla.chopped(1) + ". El porcentaje"))
        << salida.toStdString();
}

// 512 casos con una hoja de `caso` dañada: la lista, --caso y --copiar-casos
// dicen que la base está dañada; no se lista ni se copia una parte.
TEST_F(Danos, UnaHojaDanadaDeCasoSeRechazaEnLaListaElCasoYLaCopia) {
    const QString archivo = Base_Con_Casos("danada.db", 512);
    Danar(archivo, "caso");
    const QString danada = "La base «" + archivo + "» está dañada: ";

    Usar_Archivo_Base(archivo);
    try {
        Conectar_Base();
        ADD_FAILURE() << "abrió la base dañada y lista " << Listar_Casos().size() << " casos";
    } catch (const ErrorConexion& e) {
        EXPECT_TRUE(e.descripcion.startsWith(danada)) << e.what();
        EXPECT_EQ(e.numero, kErrorDanada);
    }

    auto [codigo, salida, errores] = Modelo({"--db", archivo, "--caso", "1"});
    EXPECT_NE(codigo, 0);
    EXPECT_TRUE(errores.contains(danada)) << errores.toStdString();

    const QString copia = Ruta("copia.db");
    std::tie(codigo, salida, errores) = Modelo({"--copiar-casos", archivo, copia});
    EXPECT_NE(codigo, 0) << salida.toStdString();
    EXPECT_TRUE(errores.contains(danada)) << errores.toStdString();
    EXPECT_FALSE(QFile::exists(copia)) << "no se copió nada";
}

// La página se daña con la base ya abierta (después de revisarla): una lista
// que se corta por el daño no termina callada en la mitad.
TEST_F(Danos, UnaLecturaCortadaPorElDanoNoEsUnFinal) {
    const struct {
        const char* tabla;
        std::function<void()> leer;
    } lecturas[] = {
        {"caso", [] { Listar_Casos(); }},
        {"TAB3", [] { Listar_Numeros_Sin_Caso(); }},
    };
    for (const auto& l : lecturas) {
        SCOPED_TRACE(l.tabla);
        const QString archivo = Base_Con_Casos(QStringLiteral("abierta-%1.db").arg(l.tabla), 512);
        Usar_Archivo_Base(archivo);
        Conectar_Base();
        Danar(archivo, l.tabla, true);
        try {
            l.leer();
            ADD_FAILURE() << "leyó sin error";
        } catch (const ErrorBase& e) {
            EXPECT_TRUE(e.mensaje.contains("La base «" + archivo + "» está dañada: ")) << e.mensaje.toStdString();
        }
        Cerrar_Base();
    }
}

// Bytes al azar en lugar de una base, o sobre una parte de ella: una base
// dañada, no un caso al que le falta una tabla ni "no se puede usar".
TEST_F(Danos, BytesAlAzarSonUnaBaseDanada) {
    const QString entera = Ruta("azar.db");
    {
        QFile f(entera);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QRandomGenerator azar(11);
        QByteArray bytes(64 * 1024, '\0');
        for (char& c : bytes) c = static_cast<char>(azar.bounded(256));
        f.write(bytes);
    }
    const QString tab4 = Base_Con_Casos("tab4.db", 200);
    Danar(tab4, "TAB4");
    for (const QString& archivo : {entera, tab4}) {
        SCOPED_TRACE(archivo.toStdString());
        const auto [codigo, salida, errores] = Modelo({"--db", archivo, "--caso", "1"});
        EXPECT_NE(codigo, 0);
        EXPECT_TRUE(errores.contains("La base «" + archivo + "» está dañada: ")) << errores.toStdString();
        EXPECT_FALSE(errores.contains("le falta la tabla")) << errores.toStdString();
    }
}

// SQLite dice el daño con un código extendido según dónde lo encontró (un
// índice que no coincide con su tabla: 779; la tabla de secuencias rota: 523;
// una tabla virtual con sus datos rotos: 267). Cada uno es una base dañada,
// no un error cualquiera de la base, con el número que dio SQLite.
TEST_F(Danos, LosCodigosExtendidosDeDanoSonUnaBaseDanada) {
    // Cambios hechos por otro programa, en una conexión aparte.
    const auto aparte = [](const QString& archivo, const QStringList& sentencias) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("aparte"));
            db.setDatabaseName(archivo);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            for (const QString& sql : sentencias) ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("aparte"));
    };
    const struct {
        const char* que;
        int codigo;
        QStringList danar;
        std::function<void()> hacer;
    } danos[] = {
        {"un índice que no coincide con su tabla", 779,
         {"CREATE INDEX caso_van ON caso(van)", "PRAGMA writable_schema = ON",
          "UPDATE sqlite_schema SET sql = 'CREATE INDEX caso_van ON caso(nombre)' WHERE name = 'caso_van'"},
         [] { Borrar_Caso(1); }},
        {"la tabla de las secuencias rota", 523,
         {"CREATE TABLE notas (id INTEGER PRIMARY KEY AUTOINCREMENT, texto TEXT)",
          "INSERT INTO notas (texto) VALUES ('una')", "PRAGMA writable_schema = ON",
          "UPDATE sqlite_schema SET sql = 'CREATE TABLE sqlite_sequence(name, seq, otra)' WHERE name = "
          "'sqlite_sequence'"},
         [] {
             QSqlQuery q(Base());
             if (!q.exec(QStringLiteral("INSERT INTO notas (texto) VALUES ('dos')"))) throw Error_Base(q, "anotar");
         }},
        {"una tabla virtual con sus datos rotos", 267,
         {"CREATE VIRTUAL TABLE notas USING fts5(texto)", "INSERT INTO notas VALUES ('helada de primavera')",
          "UPDATE notas_data SET block = x'00ff00ff00ff00ff' WHERE id > 1"},
         [] {
             QSqlQuery q(Base());
             if (!q.exec(QStringLiteral("SELECT rowid FROM notas WHERE notas MATCH 'helada'")) || (q.next(), false) ||
                 q.lastError().isValid())
                 throw Error_Base(q, "buscar");
         }},
    };
    for (const auto& d : danos) {
        SCOPED_TRACE(d.que);
        const QString archivo = Base_Con_Casos(QStringLiteral("extendido-%1.db").arg(d.codigo), 3);
        aparte(archivo, d.danar);
        Usar_Archivo_Base(archivo);
        Conectar_Base();  // la revisión al abrir no mira estos daños
        try {
            d.hacer();
            ADD_FAILURE() << "no falló";
        } catch (const ErrorBase& e) {
            EXPECT_EQ(e.numero, d.codigo) << e.mensaje.toStdString();
            EXPECT_EQ(e.causa, CausaError::Danada) << e.mensaje.toStdString();
            EXPECT_TRUE(e.mensaje.startsWith("La base «" + archivo + "» está dañada: ")) << e.mensaje.toStdString();
        }
        Cerrar_Base();
        Usar_Archivo_Base({});
    }
}

}  // namespace
}  // namespace cereza
