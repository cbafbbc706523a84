/*
 * Tests the statement layer directly against a freshly opened database: helpers build one case
 * plus one row in each of the seven page tables, and the tests read them back, delete them, and
 * feed in malformed or hostile input. Wrong table indexes or text counts must throw
 * std::invalid_argument before anything is written. Failing SQL must surface as ErrorBase carrying
 * the driver's text and leave the database usable. A final check ties each page table's columns to
 * the page's field definitions.
 */
#include <functional>
#include <stdexcept>

#include "base_temporal.h"
#include "nucleo/caso/catalogo.h"
#include "base/sentencias.h"

namespace cereza {
namespace {

class Sentencias : public BaseTemporal {
protected:
    // The base setup must run first; then every test gets its own database opened by
    // Abrir_Base_Nueva, so no case or row carries over between tests.
    void SetUp() override {
        BaseTemporal::SetUp();
        Abrir_Base_Nueva();
    }

    // Textos distintos por tabla, caso e índice, para ver que nada se cruza.
    static QStringList Textos(int tabla, int id) {
        // Builds ultima + 1 texts, indexes 0 through ultima inclusive; for example, table 2 of
        // case 3 gives "t2-c3-0", "t2-c3-1", and so on. The count must match the table exactly,
        // since one text fewer or one more is rejected.
        QStringList textos;
        for (int k = 0; k <= Tablas_Caso()[static_cast<std::size_t>(tabla)].ultima; ++k)
            textos << QStringLiteral("t%1-c%2-%3").arg(tabla).arg(id).arg(k);
        return textos;
    }

    // Writes the case and then a row in each of the seven tables, always passing 1 as the extra
    // value.
    static void Guardar_Caso_Completo(int id) {
        Insertar_Caso(id, "caso " + QString::number(id), "10");
        for (int t = 0; t < 7; ++t) Insertar_Fila_Tab(t, id, Textos(t, id), 1);
    }

    // Keeps the order Listar_Casos returns, which the ordering test requires to be ascending by
    // case number.
    static std::vector<qlonglong> Numeros() {
        std::vector<qlonglong> numeros;
        for (const auto& c : Listar_Casos()) numeros.push_back(c.id);
        return numeros;
    }
};

TEST_F(Sentencias, LasFilasDeLasSieteTablasVuelvenComoSeGuardaron) {
    Guardar_Caso_Completo(3);
    for (int t = 0; t < 7; ++t) {
        SCOPED_TRACE(Tablas_Caso()[static_cast<std::size_t>(t)].nombre);
        const auto fila = Leer_Fila_Tab(t, 3);
        ASSERT_TRUE(fila);
        QStringList esperados = Textos(t, 3);
        if (t == 5) esperados[0].clear();  // TAB5 no tiene columna 0: ese texto no se guarda
        EXPECT_EQ(fila->textos, esperados);
        // Only tables 0 and 4 give back the 1 passed on insert; every other table reads 0 there.
        EXPECT_EQ(fila->extra, (t == 0 || t == 4) ? 1 : 0);
        // Case 4 was never written, so every table must report no row for it.
        EXPECT_FALSE(Leer_Fila_Tab(t, 4));
    }
}

TEST_F(Sentencias, MetodoGuardaCeroOUno) {
    for (int metodo : {0, 1}) {
        Insertar_Caso(10 + metodo, "", "");
        // Id 0 only shapes the texts; the row is stored under case 10 or 11.
        Insertar_Fila_Tab(4, 10 + metodo, Textos(4, 0), metodo);
        EXPECT_EQ(Leer_Fila_Tab(4, 10 + metodo)->extra, metodo);
    }
}

TEST_F(Sentencias, UnPedidoMalArmadoSeRechazaSinTocarLaBase) {
    Insertar_Caso(1, "uno", "");
    // Valid table indexes run from 0 to 6, so 7 and -1 are both out of range.
    EXPECT_THROW(Insertar_Fila_Tab(7, 1, {}), std::invalid_argument);
    EXPECT_THROW(Insertar_Fila_Tab(-1, 1, {}), std::invalid_argument);
    EXPECT_THROW(Leer_Fila_Tab(7, 1), std::invalid_argument);
    EXPECT_THROW(Insertar_Fila_Tab(5, 1, Textos(5, 1).mid(1)), std::invalid_argument);  // sin el índice 0
    EXPECT_THROW(Insertar_Fila_Tab(0, 1, Textos(0, 1) << "de más"), std::invalid_argument);
    // The rejected calls above wrote nothing, so case 1 still has no rows in tables 0 or 5.
    EXPECT_FALSE(Leer_Fila_Tab(0, 1));
    EXPECT_FALSE(Leer_Fila_Tab(5, 1));
}

TEST_F(Sentencias, BorrarUnCasoSeLlevaSusFilasDeLasSieteTablas) {
    Guardar_Caso_Completo(7);
    Guardar_Caso_Completo(8);
    Conectar_Base();  // las claves foráneas tienen que valer también en una conexión nueva
    Borrar_Caso(7);
    EXPECT_EQ(Numeros(), std::vector<qlonglong>{8});
    EXPECT_FALSE(Leer_Caso(7));
    for (int t = 0; t < 7; ++t) {
        EXPECT_FALSE(Leer_Fila_Tab(t, 7)) << t;
        EXPECT_TRUE(Leer_Fila_Tab(t, 8)) << t;
    }
    Borrar_Caso(7);  // ya no está: no es un error
    EXPECT_EQ(Numeros(), std::vector<qlonglong>{8});
}

TEST_F(Sentencias, LosTextosPeligrososSeGuardanYVuelvenIgualesSinDaniarNada) {
    const QStringList nombres = {
        "Chacra 'la del medio'",
        "Lote \"norte\"",
        "uno; dos; tres",
        "Año ñandú — cañón ácido ü",
        "'); DROP TABLE caso; --",
        "x' OR '1'='1",
        "",
        "  espacios  ",
    };
    // Each name goes into both nombre and van, and 51 copies of it fill the table 1 row.
    for (int i = 0; i < nombres.size(); ++i) {
        Insertar_Caso(i + 1, nombres[i], nombres[i]);
        Insertar_Fila_Tab(1, i + 1, QStringList(51, nombres[i]));
    }
    const auto casos = Listar_Casos();
    ASSERT_EQ(casos.size(), static_cast<std::size_t>(nombres.size()));
    for (int i = 0; i < nombres.size(); ++i) {
        SCOPED_TRACE(nombres[i].toStdString());
        EXPECT_EQ(casos[static_cast<std::size_t>(i)].nombre, nombres[i]);
        const auto caso = Leer_Caso(i + 1);
        ASSERT_TRUE(caso);
        EXPECT_EQ(caso->nombre, nombres[i]);
        EXPECT_EQ(caso->van, nombres[i]);
        EXPECT_EQ(Leer_Fila_Tab(1, i + 1)->textos, QStringList(51, nombres[i]));
    }
    // Injection-shaped names left the set of tables and the 12 template rows untouched.
    EXPECT_EQ(Listar_Tablas(Base()).size(), 10);
    EXPECT_EQ(Consultar("SELECT COUNT(*) FROM resultados"), QStringList{"12"});
}

TEST_F(Sentencias, LaListaVaPorNumeroDeCaso) {
    // Números que otro programa pudo guardar fuera de los 16 bits: sin dar la vuelta.
    for (qlonglong id : {5LL, 1LL, 32767LL, 3LL, 200LL, 2147483648LL, 1LL << 40})
        Insertar_Caso(id, "caso " + QString::number(id), "");
    const auto casos = Listar_Casos();
    // The insertion order was scrambled, so this checks that the list is sorted by number rather
    // than returned in the order the cases were stored.
    EXPECT_EQ(Numeros(), (std::vector<qlonglong>{1, 3, 5, 200, 32767, 2147483648LL, 1LL << 40}));
    // The last case is 1 << 40 = 1099511627776, so its name proves that the 64-bit number
    // survived.
    EXPECT_EQ(casos.back().nombre, "caso 1099511627776");
}

TEST_F(Sentencias, ResultadoDevuelveSuConfiguracionYSuPagina) {
    const auto costos3 = Leer_Resultado("costos3");
    ASSERT_TRUE(costos3);
    EXPECT_TRUE(costos3->html.contains("costos3"));

    Consultar("UPDATE resultados SET setting = '<settings/>', html = '<html></html>' WHERE id = 'fondos0'");
    const auto fondos = Leer_Resultado("fondos0");
    ASSERT_TRUE(fondos);
    EXPECT_EQ(fondos->setting, "<settings/>");
    EXPECT_EQ(fondos->html, "<html></html>");

    // The lookup is exact: a different suffix, a different capital letter, a quote with a comment,
    // and an empty id all find nothing.
    for (const char* id : {"fondos1", "Fondos0", "fondos0'--", ""}) EXPECT_FALSE(Leer_Resultado(id)) << id;
}

TEST_F(Sentencias, UnaSentenciaQueFallaDaErrorBaseConElTextoDelControladorYLaBaseSigue) {
    Insertar_Caso(1, "uno", "");
    const struct {
        const char* nombre;
        std::function<void()> hacer;
        const char* en_mensaje;
    } casos[] = {
        {"número repetido", [] { Insertar_Caso(1, "otro", ""); }, "UNIQUE"},
        {"fila de un caso que no existe", [] { Insertar_Fila_Tab(2, 99, QStringList(30)); }, "FOREIGN KEY"},
        {"fila repetida",
         [] {
             Insertar_Fila_Tab(3, 1, QStringList(13));
             // The second row for the same table and case breaks uniqueness.
             Insertar_Fila_Tab(3, 1, QStringList(13));
         },
         "UNIQUE"},
    };
    for (const auto& c : casos) {
        try {
            c.hacer();
            // Reaching here means hacer returned without throwing.
            ADD_FAILURE() << c.nombre << ": no falló";
        } catch (const ErrorBase& e) {
            EXPECT_TRUE(e.mensaje.startsWith("Error de la base de datos al guardar")) << e.what();
            EXPECT_TRUE(e.mensaje.contains(c.en_mensaje)) << e.what();
        }
    }
    // After the three failures, only case 1 remains and its name is unchanged, so no failed
    // statement left a partial write.
    EXPECT_EQ(Numeros(), std::vector<qlonglong>{1});
    EXPECT_EQ(Leer_Caso(1)->nombre, "uno");

    Cerrar_Base();
    // Once the base is closed, listing throws instead of returning an empty list.
    EXPECT_THROW(Listar_Casos(), ErrorBase);
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

// El esquema de la base nueva tiene, en cada tabla de página, exactamente una
// columna por campo de la página (más el número de caso y la columna extra):
// una página con un campo más o uno menos tiene que cambiar el esquema con él.
TEST_F(Sentencias, ElEsquemaTieneUnaColumnaPorCampoDeCadaPagina) {
    // For each table, the expected columns are ID, then the indice of each page field in order,
    // then the extra column when there is one.
    for (int t = 0; t < static_cast<int>(Tablas_Caso().size()); ++t) {
        const TablaCaso& tabla = Tablas_Caso()[static_cast<std::size_t>(t)];
        QStringList esperadas{"ID"};
        for (const DefCampo& campo : Campos_Pagina(t)) esperadas << QString::number(campo.indice);
        if (tabla.extra) esperadas << tabla.extra;
        QStringList columnas = Listar_Columnas(Base(), tabla.nombre);
        // Any spelling of id is mapped to ID, so only the field columns and their order decide the
        // comparison.
        for (QString& c : columnas)
            if (c.compare("id", Qt::CaseInsensitive) == 0) c = "ID";
        EXPECT_EQ(columnas, esperadas) << tabla.nombre;
    }
}

}  // namespace
}  // namespace cereza
