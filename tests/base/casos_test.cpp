// Guardar y abrir casos: un Caso va a la base y vuelve igual; lo que no se
// puede leer vuelve avisado; un guardado que falla no deja nada a medias.
#include <QSqlQuery>

#include "base_temporal.h"
#include "caso_lleno.h"
#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"
#include "base/casos.h"
#include "base/ejemplo.h"
#include "base/sentencias.h"

namespace cereza {
namespace {

class Casos : public BaseTemporal {
protected:
    void SetUp() override {
        BaseTemporal::SetUp();
        Abrir_Base_Nueva();
    }
    // Un caso con un texto en cada campo: la página, el índice y una marca.
    static Caso Lleno(const QString& nombre, const QString& marca = "1") { return Caso_Lleno(nombre, marca); }
    static qlonglong Guardar(const Caso& caso, ModoGuardado modo = ModoGuardado::Nuevo) {
        const Guardado g = Guardar_Caso(caso, modo);
        EXPECT_TRUE(g.Ok()) << g.error.toStdString();
        return g.numero;
    }
    static int Filas(const QString& tabla, qlonglong id) {
        return Consultar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2").arg(tabla).arg(id))[0].toInt();
    }
};

TEST_F(Casos, VaYVuelveIgualConSuNumero) {
    for (const bool maquinaria : {false, true})
        for (const int metodo : {0, 1}) {
            Caso caso = Lleno("Chacra norte");
            caso.maquinaria_propia = maquinaria;
            caso.metodo = metodo;
            caso.numero = Guardar(caso);
            const Lectura leido = Leer_Caso_Guardado(caso.numero);
            ASSERT_TRUE(leido.caso) << leido.error.toStdString();
            EXPECT_EQ(*leido.caso, caso);
            EXPECT_TRUE(leido.ilegibles.empty());
        }
    // Las columnas guardadas siguen siendo las de siempre.
    EXPECT_EQ(Leer_Caso(1)->van, "170,5");
    EXPECT_EQ(Leer_Fila_Tab(5, 1)->textos[38], "1538,5");
    EXPECT_EQ(Consultar("SELECT ch_maquinaria FROM TAB0 WHERE ID = 4"), QStringList({"1"}));
    EXPECT_EQ(Consultar("SELECT metodo FROM TAB4 WHERE ID = 4"), QStringList({"1"}));
    // Sin método elegido se guarda 1, y así vuelve (como siempre lo hizo el programa).
    Caso sin_metodo = Lleno("Sin método");
    sin_metodo.metodo = -1;
    EXPECT_EQ(Leer_Caso_Guardado(Guardar(sin_metodo)).caso->metodo, 1);
}

TEST_F(Casos, NumeraUnoMasQueElMasAlto) {
    EXPECT_EQ(Guardar(Lleno("Primero")), 1);
    Insertar_Caso(5, "Cinco", "10");
    EXPECT_EQ(Guardar(Lleno("Sexto")), 6);
    for (const char* t : {"TAB0", "TAB1", "TAB2", "TAB3", "TAB4", "TAB5", "TAB6"}) EXPECT_EQ(Filas(t, 6), 1) << t;
}

TEST_F(Casos, SobrescribirSoloTocaSuCaso) {
    const qlonglong uno = Guardar(Lleno("Original", "3"));
    Caso copia = Lleno("Copia", "4");
    copia.numero = Guardar(copia);
    copia.Definir_Texto(0, 0, "6,00");
    copia.nombre = "Copia cambiada";
    EXPECT_EQ(Guardar(copia, ModoGuardado::Sobrescribir), copia.numero);
    const auto casos = Listar_Casos();
    ASSERT_EQ(casos.size(), 2u);
    EXPECT_EQ(casos[0].nombre, "Original");
    EXPECT_EQ(casos[1].nombre, "Copia cambiada");
    EXPECT_EQ(Leer_Fila_Tab(0, uno)->textos[0], "300,5") << "el original no se toca";
    EXPECT_EQ(Leer_Fila_Tab(0, copia.numero)->textos[0], "6,00");
    EXPECT_EQ(Filas("TAB3", copia.numero), 1);
    // Un número que no puede ser de un caso no borra nada.
    for (const qlonglong malo : {0LL, -1LL, qlonglong{kMaxNumeroCaso} + 1}) {
        Caso c = Lleno("Malo");
        c.numero = malo;
        const Guardado g = Guardar_Caso(c, ModoGuardado::Sobrescribir);
        EXPECT_FALSE(g.Ok());
        EXPECT_TRUE(g.error.contains("no es válido")) << g.error.toStdString();
    }
    EXPECT_EQ(Listar_Casos().size(), 2u);
}

TEST_F(Casos, UnaFallaAMitadDejaElCasoComoEstaba) {
    Caso caso = Lleno("Valioso", "3");
    caso.numero = Guardar(caso);
    QSqlQuery q(Base());
    ASSERT_TRUE(q.exec("CREATE TRIGGER falla BEFORE INSERT ON TAB5 BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    caso.Definir_Texto(0, 0, "9,00");
    for (const ModoGuardado modo : {ModoGuardado::Sobrescribir, ModoGuardado::Nuevo}) {
        const Guardado g = Guardar_Caso(caso, modo);
        EXPECT_FALSE(g.Ok());
        EXPECT_TRUE(g.error.startsWith("El caso no se guardó.")) << g.error.toStdString();
        EXPECT_TRUE(g.error.contains("disco lleno")) << g.error.toStdString();
    }
    EXPECT_EQ(Listar_Casos().size(), 1u);
    EXPECT_EQ(Leer_Caso(1)->nombre, "Valioso");
    EXPECT_EQ(Leer_Fila_Tab(0, 1)->textos[0], "300,5");
    for (const char* t : {"TAB0", "TAB4", "TAB5", "TAB6"}) EXPECT_EQ(Filas(t, 1), 1) << t;
    EXPECT_EQ(Filas("TAB0", 2), 0);
}

TEST_F(Casos, NoPasaDel16Bits) {
    // Otro programa pudo guardar números más grandes: leídos como int darían
    // la vuelta a un número chico o negativo, y el caso nuevo se guardaría con él.
    for (const qlonglong mayor : {qlonglong{kMaxNumeroCaso}, 40000LL, 2147483647LL, 1LL << 40}) {
        SCOPED_TRACE(mayor);
        Consultar("DELETE FROM caso");
        Insertar_Caso(mayor, "El último", "0");
        const Guardado g = Guardar_Caso(Lleno("Uno más"), ModoGuardado::Nuevo);
        EXPECT_FALSE(g.Ok());
        EXPECT_TRUE(g.error.contains("32767")) << g.error.toStdString();
        const auto casos = Listar_Casos();
        ASSERT_EQ(casos.size(), 1u);
        EXPECT_EQ(casos[0].id, mayor);
    }
}

TEST_F(Casos, UnCasoConNumeroGrandeSeAbre) {
    const qlonglong numero = 1LL << 40;
    Insertar_Caso(numero, "Grande", "10");
    for (int t = 0; t < 7; ++t)
        Insertar_Fila_Tab(t, numero, QStringList(Tablas_Caso()[static_cast<std::size_t>(t)].ultima + 1, "2"));
    const Lectura leido = Leer_Caso_Guardado(numero);
    ASSERT_TRUE(leido.caso) << leido.error.toStdString();
    EXPECT_EQ(leido.caso->numero, numero);
    EXPECT_EQ(leido.caso->nombre, "Grande");
    EXPECT_EQ(leido.caso->Texto(0, 0), "2");
}

TEST_F(Casos, LasFilasSinCasoNoImpidenGuardarYSeListan) {
    for (const char* nombre : {"Uno", "Dos", "Tres"}) Guardar(Lleno(nombre));
    // Otro programa borra el 1 y el 3 con las claves foráneas apagadas; al 1
    // ya le faltaba una tabla. El 3 es el número que se vuelve a dar.
    Consultar("PRAGMA foreign_keys = OFF");
    Consultar("DELETE FROM TAB3 WHERE ID = 1");
    Consultar("DELETE FROM caso WHERE id IN (1, 3)");
    Conectar_Base();
    EXPECT_EQ(Listar_Numeros_Sin_Caso(), (std::vector<qlonglong>{1, 3}));

    EXPECT_EQ(Guardar(Lleno("Nuevo", "4")), 3);
    for (const char* t : {"TAB0", "TAB1", "TAB2", "TAB3", "TAB4", "TAB5", "TAB6"}) EXPECT_EQ(Filas(t, 3), 1) << t;
    EXPECT_EQ(Leer_Fila_Tab(0, 3)->textos[0], "400,5") << "las filas son las del caso nuevo";
    EXPECT_EQ(Listar_Numeros_Sin_Caso(), (std::vector<qlonglong>{1})) << "las de otro número quedan";
    EXPECT_EQ(Leer_Caso(2)->nombre, "Dos");
}

TEST_F(Casos, LoQueNoEstaOEstaIncompletoNoSeLee) {
    Insertar_Caso(3, "Sin tablas", "10");
    const struct {
        qlonglong numero;
        const char* error;
    } casos[] = {{9, "No existe el caso 9 en la base de casos; puede haberse borrado."},
                 {3, "No se pudo abrir el caso.\r\nAl caso 3 le falta la tabla TAB0."}};
    for (const auto& c : casos) {
        const Lectura leido = Leer_Caso_Guardado(c.numero);
        EXPECT_FALSE(leido.caso);
        EXPECT_EQ(leido.error, c.error);
    }
    EXPECT_EQ(Listar_Casos().size(), 1u);
}

// Varios casos para compararlos: los que no se leen enteros quedan fuera con
// un aviso que los nombra; los demás se leen en el orden pedido, sin escribir nada.
TEST_F(Casos, VariosCasosDejanFueraLosQueNoSeLeenYNoEscriben) {
    const qlonglong a = Guardar(Lleno("A", "1"));
    const qlonglong b = Guardar(Lleno("B", "2"));
    Insertar_Caso(7, "Sin tablas", "10");
    const int cambios_antes = Consultar("SELECT total_changes()")[0].toInt();
    const LecturaVarios leidos = Leer_Casos_Guardados({b, 9, a, 7});
    ASSERT_EQ(leidos.casos.size(), 2u);
    EXPECT_EQ(leidos.casos[0].nombre, "B");
    EXPECT_EQ(leidos.casos[1].nombre, "A");
    ASSERT_EQ(leidos.avisos.size(), 2);
    EXPECT_TRUE(leidos.avisos[0].startsWith("El caso 9 queda fuera: No existe el caso 9")) << leidos.avisos[0].toStdString();
    EXPECT_TRUE(leidos.avisos[1].startsWith("El caso 7 queda fuera:")) << leidos.avisos[1].toStdString();
    EXPECT_EQ(Consultar("SELECT total_changes()")[0].toInt(), cambios_antes) << "leer no escribe";
}

TEST_F(Casos, LoQueNoSeLeeComoNumeroVuelveEnCeroYAvisado) {
    // Otro programa pudo guardar números como números: en TAB6 sin tipos de
    // columna, SQLite los deja como enteros y reales.
    QStringList columnas{"ID INTEGER PRIMARY KEY REFERENCES caso(id) ON DELETE CASCADE"};
    for (int k = 0; k <= 23; ++k) columnas << QStringLiteral("\"%1\"").arg(k);
    Consultar("DROP TABLE TAB6");
    Consultar("CREATE TABLE TAB6 (" + columnas.join(", ") + ")");
    Conectar_Base();

    Insertar_Caso(1, "Dañado", "0.00");
    for (int t = 0; t < 7; ++t) {
        QStringList textos(Tablas_Caso()[static_cast<std::size_t>(t)].ultima + 1, QString("0.00"));
        if (t == 1) {
            textos[35] = "150";  // un porcentaje de más: se lee (la ventana avisa)
            textos[36] = "";     // vacío
            textos[2] = "abc";   // no es un número
            textos[4] = "1.234,50";
        }
        Insertar_Fila_Tab(t, 1, textos, 0);
    }
    Consultar("UPDATE caso SET van = NULL");
    Consultar("UPDATE TAB2 SET \"1\" = NULL, \"3\" = X'00', \"4\" = 1e400");  // columna de texto: queda "Inf"
    Consultar("UPDATE TAB6 SET \"0\" = 1234.5, \"1\" = 12, \"2\" = 1e400, \"3\" = 3");

    const Lectura leido = Leer_Caso_Guardado(1);
    ASSERT_TRUE(leido.caso) << "el caso se abre para corregirlo";
    const Caso& caso = *leido.caso;
    const std::pair<std::pair<int, int>, const char*> textos[] = {
        {{1, 35}, "150"}, {{1, 36}, ""},   {{1, 4}, "1.234,50"}, {{1, 2}, "0"}, {{0, 0}, "0"},
        {{6, 0}, "1234,5"}, {{6, 1}, "12"}, {{6, 2}, "0"},        {{6, 3}, "3"}, {{7, 0}, "0"}};
    for (const auto& [campo, texto] : textos)
        EXPECT_EQ(caso.Texto(campo.first, campo.second), texto) << campo.first << "/" << campo.second;
    std::vector<std::pair<int, int>> campos;
    for (const ValorIlegible& v : leido.ilegibles) campos.emplace_back(v.pagina, v.indice);
    EXPECT_EQ(campos, (std::vector<std::pair<int, int>>{{7, 0}, {1, 2}, {2, 1}, {2, 3}, {2, 4}, {6, 2}}));
    EXPECT_EQ(Describir_Ilegibles(caso, leido.ilegibles),
              "El caso 1 «Dañado» tiene valores guardados que no se pueden leer como números. Estos campos quedaron "
              "en 0; corríjalos y guarde el caso:\r\n"
              "Resultados: Tasa de descuento del VAN (%), sin un valor que se pueda leer\r\n"
              "Inversiones: Otras mejoras, guardado «abc»\r\n"
              "Cálculo costo riego: Piletón, sin un valor que se pueda leer\r\n"
              "Cálculo costo riego: Bomba de riego, sin un valor que se pueda leer\r\n"
              "Cálculo costo riego: Filtros, guardado «Inf»\r\n"
              "Costos finacieros: Periodo inicial o Año 0, sin un valor que se pueda leer");
}

// El caso de ejemplo, guardado y vuelto a leer, da en el modelo los mismos
// resultados que sus entradas escritas celda por celda.
TEST_F(Casos, ElEjemploGuardadoDaLosResultadosDeSusEntradas) {
    const QString texto =
        QString::fromUtf8(Texto_Caso_Ejemplo().data(), static_cast<qsizetype>(Texto_Caso_Ejemplo().size()));
    const qlonglong numero = Importar_Texto_Caso(texto, "ejemplo", "Ejemplo");
    const Lectura leido = Leer_Caso_Guardado(numero);
    ASSERT_TRUE(leido.caso) << leido.error.toStdString();
    EXPECT_EQ(leido.caso->nombre, "Ejemplo");
    auto guardado = Crear_Modelo();
    Escribir_Caso(*guardado, *leido.caso);
    auto directo = Crear_Modelo();
    for (const QString& linea : texto.split('\n')) {
        const QString l = linea.trimmed();
        if (!l.isEmpty() && !l.startsWith('#')) Asignar_Celda(*directo, l.toStdString());
    }
    for (const char* celda : {"cash flow!C17", "cash flow!C18", "cash flow!C25", "Plantación!D9", "Entrada!C23"})
        EXPECT_EQ(Texto_Celda_Nombrada(*guardado, celda), Texto_Celda_Nombrada(*directo, celda)) << celda;
}

}  // namespace
}  // namespace cereza
