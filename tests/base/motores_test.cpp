// Lo mismo en las dos bases: un archivo SQLite y un servidor PostgreSQL de
// verdad (el de servidor_pg.sh). Guardar y abrir, numerar, sobrescribir lo que
// otro cambió o borró, una falla a mitad que no deja nada, y una lectura que
// no mezcla lo de antes y lo de después de otro guardado.
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <tuple>

#include "base_temporal.h"
#include "nucleo/caso/catalogo.h"
#include "caso_lleno.h"
#include "servidor_prueba.h"
#include "base/casos.h"
#include "base/ejemplo.h"
#include "base/sentencias.h"

namespace cereza {
namespace {

class Motores : public BaseTemporal, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        BaseTemporal::SetUp();
        if (GetParam() == "sqlite") {
            Abrir_Base_Nueva();
            direccion = Ruta("db/data.db");
            return;
        }
        const ServidorPrueba s = Servidor_De_Pruebas();
        if (!s.Hay()) GTEST_SKIP() << "Sin el servidor de las pruebas: se corre con ctest (accesorio servidor_pg).";
        Vaciar_Servidor(s);
        qputenv("PGPASSWORD", s.clave.toUtf8());
        Usar_Archivo_Base(s.uri);
        Conectar_Base();
        ASSERT_TRUE(Base_En_Servidor());
        direccion = s.uri;
    }
    void TearDown() override {
        BaseTemporal::TearDown();
        qunsetenv("PGPASSWORD");
    }
    static int Filas_Del_Caso(qlonglong id) {
        int filas = 0;
        for (const TablaCaso& t : Tablas_Caso())
            filas += Consultar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2").arg(QLatin1String(t.nombre)).arg(id))[0]
                         .toInt();
        return filas;
    }
    QString direccion;  // la base, para otro programa
};

TEST_P(Motores, VaYVuelveIgualNumeraUnoMasQueElMasAltoYBorraEnCascada) {
    const Guardado a = Guardar_Caso(Caso_Lleno("Uno", "1"), ModoGuardado::Nuevo);
    const Guardado b = Guardar_Caso(Caso_Lleno("Dos «ñ» 'x'", "2"), ModoGuardado::Nuevo);
    ASSERT_TRUE(a.Ok() && b.Ok()) << a.error.toStdString() << b.error.toStdString();
    EXPECT_EQ(a.numero, 1);
    EXPECT_EQ(b.numero, 2);
    EXPECT_EQ(a.version, std::optional<qlonglong>(1));
    Caso esperado = Caso_Lleno("Dos «ñ» 'x'", "2");
    esperado.numero = 2;
    const Lectura l = Leer_Caso_Guardado(2);
    ASSERT_TRUE(l.caso) << l.error.toStdString();
    EXPECT_EQ(*l.caso, esperado);
    EXPECT_TRUE(l.ilegibles.empty());
    EXPECT_EQ(l.version, std::optional<qlonglong>(1));
    EXPECT_EQ(Filas_Del_Caso(1), 7);

    Borrar_Caso(1);
    EXPECT_EQ(Filas_Del_Caso(1), 0) << "las siete filas se van con el caso";
    EXPECT_EQ(Listar_Casos().size(), 1u);
    EXPECT_EQ(Guardar_Caso(Caso_Lleno("Tres"), ModoGuardado::Nuevo).numero, 3);
}

TEST_P(Motores, SobrescribirPreguntaSiOtroLoCambioONoLoCreaSiLoBorraron) {
    Caso caso = Caso_Lleno("Mío", "1");
    const Guardado primero = Guardar_Caso(caso, ModoGuardado::Nuevo);
    ASSERT_TRUE(primero.Ok());
    caso.numero = primero.numero;
    // Otro programa lo abrió con la misma versión y guardó primero.
    Caso del_otro = Caso_Lleno("Del otro", "2");
    del_otro.numero = primero.numero;
    const Guardado otro = Guardar_Caso(del_otro, ModoGuardado::Sobrescribir, primero.version);
    ASSERT_TRUE(otro.Ok()) << otro.error.toStdString();
    EXPECT_EQ(otro.version, std::optional<qlonglong>(2));

    const Guardado viejo = Guardar_Caso(caso, ModoGuardado::Sobrescribir, primero.version);
    EXPECT_FALSE(viejo.Ok());
    EXPECT_EQ(viejo.conflicto, Conflicto::Cambiado);
    EXPECT_EQ(Leer_Caso_Guardado(caso.numero).caso->nombre, "Del otro") << "no se pisó nada";

    const Guardado pisado = Guardar_Caso(caso, ModoGuardado::Sobrescribir, primero.version, true);
    ASSERT_TRUE(pisado.Ok());
    EXPECT_EQ(pisado.version, std::optional<qlonglong>(3));
    EXPECT_EQ(Leer_Caso_Guardado(caso.numero).caso->nombre, "Mío");

    Borrar_Caso(caso.numero);
    const Guardado borrado = Guardar_Caso(caso, ModoGuardado::Sobrescribir, pisado.version);
    EXPECT_EQ(borrado.conflicto, Conflicto::Borrado);
    EXPECT_TRUE(borrado.error.contains("ya no existe")) << borrado.error.toStdString();
    EXPECT_TRUE(Listar_Casos().empty()) << "un caso borrado no vuelve solo";
}

TEST_P(Motores, UnaFallaAMitadNoDejaNada) {
    ASSERT_TRUE(Guardar_Caso(Caso_Lleno("Antes"), ModoGuardado::Nuevo).Ok());
    // Sin la última tabla, el guardado falla después de escribir las demás.
    Consultar("ALTER TABLE TAB6 RENAME TO tab6_fuera");
    const Guardado uno = Guardar_Caso(Caso_Lleno("Nuevo"), ModoGuardado::Nuevo);
    EXPECT_FALSE(uno.Ok());
    Caso encima = Caso_Lleno("Encima", "9");
    encima.numero = 1;
    EXPECT_FALSE(Guardar_Caso(encima, ModoGuardado::Sobrescribir).Ok());
    const GuardadoVarios varios = Guardar_Casos_Nuevos({Caso_Lleno("A"), Caso_Lleno("B")});
    EXPECT_TRUE(varios.numeros.empty());
    EXPECT_TRUE(varios.error.startsWith("No se guardó ningún caso.")) << varios.error.toStdString();
    Consultar("ALTER TABLE tab6_fuera RENAME TO TAB6");
    ASSERT_EQ(Listar_Casos().size(), 1u);
    EXPECT_EQ(Leer_Caso_Guardado(1).caso->nombre, "Antes") << "el caso que estaba sigue igual";
    EXPECT_EQ(Filas_Del_Caso(2), 0);
    EXPECT_EQ(Guardar_Casos_Nuevos({Caso_Lleno("A"), Caso_Lleno("B")}).numeros, (std::vector<qlonglong>{2, 3}));
}

// Mientras otro programa guarda una y otra vez encima del caso 1 (cada vez con
// otra marca en todos sus campos), cada lectura ve un guardado entero: el
// nombre y todos los campos de la misma vez.
TEST_P(Motores, UnaLecturaNoMezclaLoDeAntesYLoDeDespuesDeOtroGuardado) {
    ASSERT_TRUE(Guardar_Caso(Caso_Lleno("70-inicio", "70"), ModoGuardado::Nuevo).Ok());
    QProcess otro;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    otro.setProcessEnvironment(entorno);
    otro.start(QStringLiteral(CEREZA_GUARDAR_CASOS), {direccion, "300", "7", "1"});
    ASSERT_TRUE(otro.waitForStarted());
    int lecturas = 0, mezcladas = 0;
    std::string ejemplo;
    while (lecturas < 5000 && !otro.waitForFinished(0)) {
        const Lectura l = Leer_Caso_Guardado(1);
        ASSERT_TRUE(l.caso) << l.error.toStdString();
        ++lecturas;
        const QString nombre = QString::fromStdString(l.caso->nombre);
        Caso entero = Caso_Lleno(nombre, nombre.section('-', 0, 0));
        entero.numero = 1;
        if (*l.caso != entero) {
            ++mezcladas;
            const DefCampo& ultimo = Catalogo().back();
            ejemplo = l.caso->nombre + " con " + l.caso->Texto(ultimo.pagina, ultimo.indice);
        }
    }
    if (otro.state() != QProcess::NotRunning) {
        ASSERT_TRUE(otro.waitForFinished(120000));
    }
    EXPECT_EQ(otro.exitCode(), 0) << otro.readAllStandardError().toStdString();
    EXPECT_GT(lecturas, 10);
    EXPECT_EQ(mezcladas, 0) << "de " << lecturas << " lecturas; por ejemplo " << ejemplo;
}

// Lo que la base abierta tiene de un caso, columna por columna: nombre, tasa
// del VAN y las siete filas (sin el número ni la versión). "0.00", lo que la
// base guarda de un campo vacío, se lee "0": así vuelve también al copiar
// casos entre bases.
std::string Filas_Guardadas(qlonglong id) {
    QStringList valores;
    const auto leer = [&](const QString& sql, int desde) {
        QSqlQuery q(Base());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next())
            for (int i = desde; i < q.record().count(); ++i) {
                const QString v = q.value(i).toString();
                valores << (v == QLatin1String("0.00") ? QStringLiteral("0") : v);
            }
    };
    leer(QStringLiteral("SELECT nombre, van FROM caso WHERE id = %1").arg(id), 0);
    for (const TablaCaso& t : Tablas_Caso())
        leer(QStringLiteral("SELECT * FROM %1 WHERE ID = %2").arg(QLatin1String(t.nombre)).arg(id), 1);
    EXPECT_GT(valores.size(), 190) << "caso " << id;
    return valores.join(QLatin1Char('|')).toStdString();
}

// Tres casos de un archivo SQLite salen con cereza-modelo a un archivo .cereza
// y entran a esta base vacía (archivo o servidor) con números nuevos: las
// mismas filas y los mismos indicadores. Un archivo con un caso que no se
// puede leer no deja entrar ninguno.
TEST_P(Motores, LosCasosDeUnArchivoEntranEnterosAOtraBase) {
    Cerrar_Base();
    const auto correr = [&](const QStringList& argumentos) {
        QProcess p;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        if (GetParam() == "postgresql") entorno.insert("PGPASSWORD", QString::fromUtf8(qgetenv("PGPASSWORD")));
        p.setProcessEnvironment(entorno);
        p.start(QStringLiteral(CEREZA_MODELO), argumentos);
        p.waitForFinished(60000);
        return std::make_tuple(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                               QString::fromUtf8(p.readAllStandardError()));
    };
    const QString origen = Ruta("origen.db");
    Crear_Base(origen);
    Usar_Archivo_Base(origen);
    Conectar_Base();
    Importar_Texto_Caso(QString::fromUtf8(Texto_Caso_Ejemplo().data(), static_cast<qsizetype>(Texto_Caso_Ejemplo().size())),
                        QStringLiteral("ejemplo"), QStringLiteral("Ejemplo"));
    Caso b = *Leer_Caso_Guardado(1).caso;
    b.nombre = "Propia, «verdeo» y \"8 %\"";
    b.maquinaria_propia = true;
    b.metodo = 1;
    b.Definir_Texto(kTasaDescuento.pagina, kTasaDescuento.indice, "8");
    b.Definir_Texto(0, 0, "4,50");
    ASSERT_EQ(Guardar_Caso(b, ModoGuardado::Nuevo).numero, 2);
    Caso c = *Leer_Caso_Guardado(1).caso;
    c.nombre = "Menos rendimiento";
    c.Definir_Texto(0, 4, "4,80");
    c.Definir_Texto(1, 1, "12,5");
    ASSERT_EQ(Guardar_Caso(c, ModoGuardado::Nuevo).numero, 3);
    Cerrar_Base();

    const QString archivo = Ruta("tres.cereza");
    auto [codigo, salida, errores] = correr({"--db", origen, "--exportar-casos", "3,1,2", archivo});
    ASSERT_EQ(codigo, 0) << errores.toStdString();
    EXPECT_TRUE(salida.startsWith("Caso\tNombre\n3\tMenos rendimiento\n1\tEjemplo\n2\t")) << salida.toStdString();
    std::tie(codigo, salida, errores) = correr({"--db", direccion, "--importar-casos", archivo});
    ASSERT_EQ(codigo, 0) << errores.toStdString();
    EXPECT_EQ(salida, QStringLiteral("Origen\tDestino\tNombre\n3\t1\tMenos rendimiento\n1\t2\tEjemplo\n"
                                     "2\t3\tPropia, «verdeo» y \"8 %\"\n"));

    const std::pair<qlonglong, qlonglong> pares[] = {{3, 1}, {1, 2}, {2, 3}};
    std::map<qlonglong, std::string> antes;
    Usar_Archivo_Base(origen);
    Conectar_Base();
    for (const auto& [o, d] : pares) antes[d] = Filas_Guardadas(o);
    Cerrar_Base();
    Usar_Archivo_Base(direccion);
    Conectar_Base();
    ASSERT_EQ(Listar_Casos().size(), 3u);
    for (const auto& [o, d] : pares) EXPECT_EQ(Filas_Guardadas(d), antes[d]) << "caso " << o << " → " << d;
    Cerrar_Base();
    for (const auto& [o, d] : pares) {
        const auto [co, so, eo] = correr({"--db", origen, "--caso", QString::number(o)});
        const auto [cd, sd, ed] = correr({"--db", direccion, "--caso", QString::number(d)});
        ASSERT_EQ(co + cd, 0) << eo.toStdString() << ed.toStdString();
        EXPECT_EQ(sd.section('\n', 1).toStdString(), so.section('\n', 1).toStdString()) << "caso " << o;
        EXPECT_NE(so.section('\n', 1), QString());
    }

    // El tercer caso del archivo con un texto que no es número: no entra ninguno.
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray texto = f.readAll();
    f.close();
    texto.insert(texto.lastIndexOf("\"Entrada!C3\": \"") + 15, "x");
    const QString malo = Ruta("malo.cereza");
    QFile m(malo);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write(texto);
    m.close();
    std::tie(codigo, salida, errores) = correr({"--db", direccion, "--importar-casos", malo});
    EXPECT_EQ(codigo, 1);
    EXPECT_TRUE(errores.startsWith("cereza-modelo: No se importó ningún caso. ") &&
                errores.contains(", caso 3 (número 2): Datos, Entrada!C3: Superficie (ha), guardado «x4,50»"))
        << errores.toStdString();
    Conectar_Base();
    EXPECT_EQ(Listar_Casos().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(, Motores, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
}  // namespace cereza
