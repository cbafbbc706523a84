// Nombres de caso con caracteres de control (ESC, NUL), como los que puede
// traer una base vieja: cereza-modelo los muestra a la vista en una terminal
// (y tal cual a una tubería), no los copia a otra base ni los exporta, y un
// archivo de casos que los trae no se importa. El mensaje dice cuál y dónde.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "base_temporal.h"
#include "caso_lleno.h"
#include "servidor_prueba.h"
#include "base/casos.h"
#include "base/ejemplo.h"
#include "nucleo/caso/archivo_casos.h"

namespace cereza {
namespace {

const QString kEscape = QStringLiteral("\x1b[31mrojo\x1b[0m");
const QString kNulo = QString::fromUtf8("Lote\0B", 6);

// cereza-modelo con la terminal como salida (la de errores también): lo que
// una persona vería, con los saltos de línea que pone la terminal.
std::pair<int, std::string> En_Terminal(const QStringList& argumentos, const QByteArray& pgpassword = {}) {
    std::vector<std::string> textos{CEREZA_MODELO};
    for (const QString& a : argumentos) textos.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    winsize tamano{};
    tamano.ws_row = 40;
    tamano.ws_col = 200;
    int maestro = -1;
    const pid_t hijo = forkpty(&maestro, nullptr, nullptr, &tamano);
    if (hijo < 0) return {-1, "forkpty: " + std::string(strerror(errno))};
    if (hijo == 0) {
        if (!pgpassword.isEmpty()) setenv("PGPASSWORD", pgpassword.constData(), 1);
        execv(CEREZA_MODELO, argv.data());
        _exit(127);
    }
    std::string texto;
    char bloque[4096];
    for (;;) {
        const ssize_t n = read(maestro, bloque, sizeof bloque);
        if (n > 0) texto.append(bloque, static_cast<std::size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;  // EIO: el programa cerró la terminal
    }
    int estado = 0;
    waitpid(hijo, &estado, 0);
    close(maestro);
    return {WIFEXITED(estado) ? WEXITSTATUS(estado) : -1, texto};
}

// Lo que no puede llegar crudo a una terminal: los de control, salvo el salto
// de línea, el retorno que la terminal misma agrega y el tabulador que separa
// las columnas.
bool Con_Control(const std::string& texto) {
    for (const char c : texto) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\n' && c != '\r' && c != '\t') || u == 0x7F) return true;
    }
    return false;
}

std::tuple<int, QByteArray, QString> Por_Tuberia(const QStringList& argumentos, const QString& pgpassword = {}) {
    QProcess p;
    if (!pgpassword.isEmpty()) {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert("PGPASSWORD", pgpassword);
        p.setProcessEnvironment(entorno);
    }
    p.start(QStringLiteral(CEREZA_MODELO), argumentos);
    if (!p.waitForFinished(60000)) return {-1, {}, {}};
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
}

class Nombres : public BaseTemporal {
protected:
    // Una base con el ejemplo guardado bajo cada nombre, puesto después a mano
    // como lo habría dejado un programa anterior (hoy no se guarda así).
    void Llenar_Base_Vieja(const QStringList& nombres) {
        for (const QString& nombre : nombres) {
            const qlonglong n = Importar_Caso(QStringLiteral(CEREZA_EJEMPLO), QStringLiteral("provisorio"));
            QSqlQuery q(Base());
            ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE caso SET nombre = ? WHERE id = ?")));
            q.addBindValue(nombre);
            q.addBindValue(n);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    }
    QString Base_Vieja() {
        const QString archivo = Ruta("vieja.db");
        Crear_Base(archivo);
        Usar_Archivo_Base(archivo);
        Conectar_Base();
        Llenar_Base_Vieja({kEscape, kNulo, QStringLiteral("Limpio")});
        Cerrar_Base();
        Usar_Archivo_Base({});
        return archivo;
    }
};

// --caso, --comparar, --grafico e --informe-html en una terminal: los nombres
// y las rutas con caracteres de control se ven escritos (\x1b, \0), nunca
// crudos; a una tubería, el nombre sale tal como está guardado.
TEST_F(Nombres, EnUnaTerminalLosNombresYLasRutasSeVenEscritos) {
    const QString base = Base_Vieja();
    const QString carpeta = Ruta("gráficos\x1b[2J");
    const struct {
        QStringList argumentos;
        std::string visto;
    } ordenes[] = {
        {{"--db", base, "--caso", "1"}, "Caso\t1 \\x1b[31mrojo\\x1b[0m\r\n"},
        {{"--db", base, "--caso", "2"}, "Caso\t2 Lote\\0B\r\n"},
        {{"--db", base, "--comparar", "1,2"}, "Indicador\tUnidad\t\\x1b[31mrojo\\x1b[0m\tLote\\0B\r\n"},
        {{"--db", base, "--caso", "3", "--carpeta", carpeta, "--grafico", "ingresos0"},
         "Archivos en " + carpeta.toStdString().replace(carpeta.toStdString().find('\x1b'), 1, "\\x1b") + "\r\n"},
        {{"--db", base, "--caso", "3", "--informe-html", carpeta + "/informe"},
         "Informe\t" + carpeta.toStdString().replace(carpeta.toStdString().find('\x1b'), 1, "\\x1b") +
             "/informe/informe.html\t"},
    };
    for (const auto& o : ordenes) {
        SCOPED_TRACE(o.argumentos.join(' ').toStdString());
        const auto [codigo, texto] = En_Terminal(o.argumentos);
        EXPECT_EQ(codigo, 0) << texto;
        EXPECT_NE(texto.find(o.visto), std::string::npos) << texto;
        EXPECT_FALSE(Con_Control(texto)) << texto;
    }
    // Por una tubería, el nombre guardado, byte por byte.
    const auto [codigo, salida, errores] = Por_Tuberia({"--db", base, "--caso", "2"});
    EXPECT_EQ(codigo, 0) << errores.toStdString();
    EXPECT_TRUE(salida.startsWith(QByteArray("Caso\t2 Lote\0B\n", 14))) << salida.toStdString();
}

// Copiar a otra base o exportar un caso con un nombre así no se hace: el
// mensaje nombra el caso, el carácter y su lugar, y no queda nada escrito. Un
// archivo de casos con un nombre así no se importa.
TEST_F(Nombres, NoSeCopiaNiSeExportaNiSeImportaUnNombreConControl) {
    const QString base = Base_Vieja();
    const QString copia = Ruta("copia.db"), archivo = Ruta("casos.cereza");
    const struct {
        QStringList argumentos;
        QString mensaje;
        QString archivo;
    } ordenes[] = {
        {{"--copiar-casos", base, copia},
         "No se copió ningún caso. El caso 1: el nombre «\\x1b[31mrojo\\x1b[0m» tiene un carácter de control "
         "(\\x1b, escape) en la posición 1; un nombre de caso no puede tenerlos. Cámbiele el nombre en la base de "
         "origen y vuelva a copiar.",
         copia},
        {{"--copiar-casos", base, copia, "--casos", "3,2"},
         "El caso 2: el nombre «Lote\\0B» tiene un carácter de control (\\0, nulo) en la posición 5", copia},
        {{"--db", base, "--exportar-casos", "3,2", archivo},
         "No se exportó ningún caso. El caso 2 no se puede escribir: el nombre «Lote\\0B» tiene un carácter de "
         "control (\\0, nulo) en la posición 5",
         archivo},
    };
    for (const auto& o : ordenes) {
        SCOPED_TRACE(o.argumentos.join(' ').toStdString());
        const auto [codigo, salida, errores] = Por_Tuberia(o.argumentos);
        EXPECT_EQ(codigo, 1) << salida.toStdString();
        EXPECT_TRUE(errores.contains(o.mensaje)) << errores.toStdString();
        EXPECT_FALSE(Con_Control(errores.toStdString())) << errores.toStdString();
        EXPECT_FALSE(QFile::exists(o.archivo));
    }

    // Un archivo de casos de otro programa, con el ESC y el NUL como los escribe JSON.
    Usar_Archivo_Base(base);
    Conectar_Base();
    Caso caso = *Leer_Caso_Guardado(3).caso;
    Cerrar_Base();
    for (const QString& nombre : {kEscape, kNulo}) {
        caso.nombre = nombre.toStdString();
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString("{\"formato\": 1, \"casos\": [" + Texto_Caso(caso) + "]}"));
        f.close();
        const auto [codigo, salida, errores] = Por_Tuberia({"--db", base, "--importar-casos", archivo});
        EXPECT_EQ(codigo, 1) << salida.toStdString();
        EXPECT_TRUE(errores.contains("No se importó ningún caso. ") &&
                    errores.contains("casos.cereza, caso 1 (número 3): el nombre «") &&
                    errores.contains(nombre == kNulo ? "(\\0, nulo) en la posición 5" : "(\\x1b, escape) en la posición 1"))
            << errores.toStdString();
    }
    Usar_Archivo_Base(base);
    Conectar_Base();
    EXPECT_EQ(Listar_Casos().size(), 3u) << "no entró ninguno";
    // Ni por el guardado de la base: un caso nuevo no nace con un nombre así.
    caso.nombre = kNulo.toStdString();
    const Guardado g = Guardar_Caso(caso, ModoGuardado::Nuevo);
    EXPECT_FALSE(g.Ok());
    EXPECT_TRUE(g.error.contains("El nombre «Lote\\0B» tiene un carácter de control (\\0, nulo) en la posición 5"))
        << g.error.toStdString();
    const GuardadoVarios v = Guardar_Casos_Nuevos({Caso_Lleno("Bien"), caso});
    EXPECT_TRUE(v.error.contains("(\\0, nulo) en la posición 5")) << v.error.toStdString();
    EXPECT_EQ(Listar_Casos().size(), 3u);
}

// Con un servidor PostgreSQL: el NUL, que el servidor no guarda, no llega a él
// con un error crudo del controlador; el ESC de un caso que ya estaba en el
// servidor se ve escrito en la terminal.
TEST_F(Nombres, ConUnServidorElNulNoLlegaYElEscapeSeVeEscrito) {
    const ServidorPrueba s = Servidor_De_Pruebas();
    if (!s.Hay()) GTEST_SKIP() << "Sin el servidor de las pruebas: se corre con ctest (accesorio servidor_pg).";
    Vaciar_Servidor(s);
    const QString base = Base_Vieja();
    qputenv("PGPASSWORD", s.clave.toUtf8());
    Usar_Archivo_Base(s.uri);
    Conectar_Base();
    Llenar_Base_Vieja({kEscape});
    Cerrar_Base();
    Usar_Archivo_Base({});
    qunsetenv("PGPASSWORD");

    auto [codigo, salida, errores] = Por_Tuberia({"--copiar-casos", base, s.uri, "--casos", "2"}, s.clave);
    EXPECT_EQ(codigo, 1) << salida.toStdString();
    EXPECT_TRUE(errores.contains("No se copió ningún caso. El caso 2: el nombre «Lote\\0B» tiene un carácter de "
                                 "control (\\0, nulo) en la posición 5"))
        << errores.toStdString();
    EXPECT_FALSE(errores.contains("invalid byte sequence")) << errores.toStdString();
    const auto [en_terminal, visto] = En_Terminal({"--db", s.uri, "--caso", "1"}, s.clave.toUtf8());
    EXPECT_EQ(en_terminal, 0) << visto;
    EXPECT_NE(visto.find("Caso\t1 \\x1b[31mrojo\\x1b[0m\r\n"), std::string::npos) << visto;
    EXPECT_FALSE(Con_Control(visto)) << visto;
    // Lo que sí se puede copiar, se copia.
    std::tie(codigo, salida, errores) = Por_Tuberia({"--copiar-casos", base, s.uri, "--casos", "3"}, s.clave);
    EXPECT_EQ(codigo, 0) << errores.toStdString();
    EXPECT_EQ(salida, "Origen\tDestino\tNombre\n3\t2\tLimpio\n");
}

}  // namespace
}  // namespace cereza
