#include "base_temporal.h"
#include "base/esquema.h"

namespace cereza {
namespace {

using Esquema = BaseTemporal;

// "ID INTEGER", "0 TEXT", …, y las columnas que siguen, tal como las da la base.
QStringList Columnas_Numeradas(int primera, int ultima, const QStringList& despues = {}) {
    QStringList columnas{"ID INTEGER"};
    // For example, Columnas_Numeradas(1, 3, {"x INTEGER"}) gives ID INTEGER, 1 TEXT, 2 TEXT, 3
    // TEXT, x INTEGER; if primera is greater than ultima, only ID and the trailing columns remain.
    for (int k = primera; k <= ultima; ++k) columnas << QString::number(k) + " TEXT";
    return columnas + despues;
}

TEST_F(Esquema, UnaBaseNuevaTieneCadaTablaConSusColumnasEnOrden) {
    Abrir_Base_Nueva();
    const struct {
        const char* tabla;
        QStringList columnas;
    } casos[] = {
        {"caso", {"id INTEGER", "nombre TEXT", "van TEXT", "version INTEGER"}},
        {"TAB0", Columnas_Numeradas(0, 22, {"ch_maquinaria INTEGER"})},
        {"TAB1", Columnas_Numeradas(0, 50)},
        {"TAB2", Columnas_Numeradas(0, 29)},
        {"TAB3", Columnas_Numeradas(0, 12)},
        {"TAB4", Columnas_Numeradas(0, 17, {"metodo INTEGER"})},
        {"TAB5", Columnas_Numeradas(1, 38)},
        {"TAB6", Columnas_Numeradas(0, 23)},
        {"resultados", {"id TEXT", "setting TEXT", "html TEXT"}},
    };
    // The stored schema version has to equal kVersionEsquema.
    EXPECT_EQ(Consultar("SELECT version FROM cereza_esquema"), QStringList{QString::number(kVersionEsquema)});
    for (const auto& c : casos) {
        const QString tabla = QString::fromLatin1(c.tabla);
        // Ordering by cid keeps declaration order, so a moved, missing or retyped column fails the
        // comparison.
        EXPECT_EQ(Consultar("SELECT name || ' ' || type FROM pragma_table_info('" + tabla + "') ORDER BY cid"),
                  c.columnas)
            << c.tabla;
        // The key is the first expected column's name, the text before its first space: "id" for
        // caso and "ID" for the TAB tables.
        EXPECT_EQ(Consultar("SELECT name FROM pragma_table_info('" + tabla + "') WHERE pk = 1"),
                  QStringList{c.columnas.first().section(' ', 0, 0)})
            << c.tabla;
    }
}

TEST_F(Esquema, ResultadosTraeLasDocePlantillasEnUnaLinea) {
    Abrir_Base_Nueva();
    // Ordering by rowid also checks the order in which the templates were inserted.
    EXPECT_EQ(Consultar("SELECT id FROM resultados ORDER BY rowid"),
              (QStringList{"inversiones0", "inversiones1", "inversiones2", "costos0", "costos1", "costos2", "costos3",
                           "costos4", "costos5", "costos6", "ingresos0", "fondos0"}));
    // Cada fila con su configuración y su página, en una sola línea y con el vínculo a la tabla.
    EXPECT_EQ(Consultar("SELECT COUNT(*) FROM resultados WHERE setting LIKE '<grafico %' AND html LIKE '%tabla%' "
                        "AND instr(setting || html, char(10)) = 0 AND instr(setting || html, char(13)) = 0"),
              QStringList{"12"});
}

TEST_F(Esquema, LasSentenciasSeSeparanPorPuntoYComaAlFinalDeLinea) {
    const auto sentencias = Sentencias_Esquema(
        "-- comentario; con punto y coma;\n"
        "CREATE TABLE a (\n  x TEXT DEFAULT ';'\n);\n"
        "\n"
        "INSERT INTO a VALUES ('1');  \n"
        "INSERT INTO a VALUES ('sin cierre')");
    // The comment line is dropped and indentation is trimmed. Trailing spaces after ';' are
    // ignored, and the last statement is kept even without a closing ';'.
    EXPECT_EQ(sentencias, (QStringList{"CREATE TABLE a (\nx TEXT DEFAULT ';'\n)", "INSERT INTO a VALUES ('1')",
                                       "INSERT INTO a VALUES ('sin cierre')"}));
}

}  // namespace
}  // namespace cereza
