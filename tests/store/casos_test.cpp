// Guardar y abrir casos de punta a punta: campos → base → campos y modelo.
#include <QSqlQuery>

#include "base_temporal.h"
#include "input/formulario.h"
#include "model/modelo.h"
#include "model/puente.h"
#include "store/casos.h"
#include "store/sentencias.h"

namespace cereza {
namespace {

// La ventana oculta del caso: registra preguntas y avisos, contesta lo preparado.
class VentanaFalsa : public VentanaCaso, public Vista {
public:
    QString Numero() const override { return numero; }
    void Definir_Numero(const QString& n) override { numero = n; }
    QString Nombre() const override { return nombre; }
    void Definir_Nombre(const QString& n) override { nombre = n; }
    bool Preguntar_Sobrescribir() override {
        preguntas << "Desea sobrescribir el caso";
        return sobrescribir;
    }
    std::optional<QString> Pedir_Nombre_Copia() override {
        preguntas << "nombre";
        return nombre_copia;
    }
    void Informar(const QString& t) override { avisos << t; }
    void Avisar_Error(const QString& t) override { errores << t; }
    void Progreso(int p) override { progreso << p; }
    void Mostrar_Primera_Pagina() override { primera_pagina = true; }
    // Vista: la ventana está oculta mientras se carga; el foco no se mueve.
    void Mensaje_Critico(const QString& t) override { errores << t; }
    void Dar_Foco(Campo&) override {}
    bool Visible() const override { return false; }
    void Mostrar_Subpagina_Inversiones(int) override {}

    QString numero, nombre;
    bool sobrescribir = true;
    std::optional<QString> nombre_copia;
    QStringList preguntas, avisos, errores;
    QList<int> progreso;
    bool primera_pagina = false;
};

class Casos : public BaseTemporal {
protected:
    void SetUp() override {
        BaseTemporal::SetUp();
        Conectar_Base();
    }
    // Un caso en una ventana nueva, con su propio modelo.
    struct Abierto {
        std::unique_ptr<Libro> libro = Crear_Modelo();
        VentanaFalsa ventana;
        Formulario formulario{*libro, ventana};
        void Poner(int p, int i, const QString& texto) {  // como lo deja el usuario
            Campo& c = *formulario.tb_tab(p, i);
            formulario.Foco_Campo('G', c);
            c.Definir_Texto(texto);
            formulario.Foco_Campo('L', c);
        }
        QString Texto(int p, int i) { return formulario.tb_tab(p, i)->Texto(); }
        std::string Celda(const char* c) { return Texto_Celda_Nombrada(*libro, c); }
    };
    static int Filas(const QString& tabla, int id) {
        return Consultar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2").arg(tabla).arg(id))[0].toInt();
    }
};

TEST_F(Casos, NumeraUnoMasQueElMasAlto) {
    Abierto a;
    a.ventana.nombre = "Primero";
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(a.ventana.numero, "1");
    EXPECT_EQ(a.ventana.avisos, QStringList({"Los datos se guardaron satisfactoriamente !!"}));
    EXPECT_TRUE(a.ventana.preguntas.isEmpty()) << "la primera vez no pregunta";
    Insertar_Caso(5, "Cinco", "10");
    Abierto b;
    ASSERT_TRUE(Guardar_Caso(b.formulario, b.ventana));
    EXPECT_EQ(b.ventana.numero, "6");
    for (const char* t : {"TAB0", "TAB1", "TAB2", "TAB3", "TAB4", "TAB5", "TAB6"}) EXPECT_EQ(Filas(t, 6), 1) << t;
}

TEST_F(Casos, LosTextosGuardados) {
    Abierto a;
    a.ventana.nombre = "Chacra norte";
    a.Poner(0, 0, "1234,567");
    a.Poner(7, 0, "12");
    Campo& enfocado = *a.formulario.tb_tab(0, 1);
    a.formulario.Foco_Campo('G', enfocado);
    enfocado.Definir_Texto("1234,567");  // todavía con el foco
    a.formulario.tb_tab(0, 2)->Definir_Texto("");
    a.formulario.Clic_Ferti(0);
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(Leer_Caso(1)->van, "12");
    EXPECT_EQ(Leer_Caso(1)->nombre, "Chacra norte");
    const auto tab0 = Leer_Fila_Tab(0, 1);
    EXPECT_EQ(tab0->textos[0], "1.234,57");
    EXPECT_EQ(tab0->textos[1], "1.234,57");
    EXPECT_EQ(tab0->textos[2], "0.00");
    EXPECT_EQ(Leer_Fila_Tab(2, 1)->textos[0], "20") << "«20 %» se guarda como 20";
    EXPECT_EQ(Leer_Fila_Tab(4, 1)->extra, 0);
    EXPECT_EQ(Consultar("SELECT ch_maquinaria FROM TAB0 WHERE ID = 1"), QStringList({"0"}));
    a.formulario.Clic_Ferti(1);
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(Leer_Fila_Tab(4, 1)->extra, 1);
}

TEST_F(Casos, SobrescribirOGuardarUnaCopia) {
    Abierto a;
    a.ventana.nombre = "Original";
    a.Poner(0, 0, "3");
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));

    a.Poner(0, 0, "4");
    a.ventana.sobrescribir = true;
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(a.ventana.preguntas, QStringList({"Desea sobrescribir el caso"}));
    EXPECT_EQ(Listar_Casos().size(), 1u);
    EXPECT_EQ(Filas("TAB3", 1), 1);
    EXPECT_EQ(Leer_Fila_Tab(0, 1)->textos[0], "4,00");

    a.ventana.preguntas.clear();
    a.ventana.sobrescribir = false;
    a.ventana.nombre_copia = std::nullopt;  // cancela el nombre: no se guarda nada
    EXPECT_FALSE(Guardar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(a.ventana.preguntas, QStringList({"Desea sobrescribir el caso", "nombre"}));
    EXPECT_EQ(a.ventana.nombre, "");
    EXPECT_EQ(Listar_Casos().size(), 1u);

    a.ventana.nombre_copia = QString("La copia");
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    const auto casos = Listar_Casos();
    ASSERT_EQ(casos.size(), 2u);
    EXPECT_EQ(casos[1].id, 2);
    EXPECT_EQ(casos[1].nombre, "La copia");
    EXPECT_EQ(a.ventana.numero, "1") << "la ventana sigue unida al caso de antes";
}

TEST_F(Casos, UnaFallaAMitadDejaElCasoComoEstaba) {
    Abierto a;
    a.ventana.nombre = "Valioso";
    a.Poner(0, 0, "3");
    ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    QSqlQuery q(Base());
    ASSERT_TRUE(q.exec("CREATE TRIGGER falla BEFORE INSERT ON TAB5 BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    a.Poner(0, 0, "9");
    EXPECT_FALSE(Guardar_Caso(a.formulario, a.ventana));
    ASSERT_EQ(a.ventana.errores.size(), 1);
    EXPECT_TRUE(a.ventana.errores[0].startsWith("El caso no se guardó.")) << a.ventana.errores[0].toStdString();
    EXPECT_EQ(Leer_Caso(1)->nombre, "Valioso");
    EXPECT_EQ(Leer_Fila_Tab(0, 1)->textos[0], "3,00");
    for (const char* t : {"TAB0", "TAB4", "TAB5", "TAB6"}) EXPECT_EQ(Filas(t, 1), 1) << t;
}

TEST_F(Casos, NoPasaDel16Bits) {
    Insertar_Caso(kMaxNumeroCaso, "El último", "0");
    Abierto a;
    a.ventana.nombre = "Uno más";
    EXPECT_FALSE(Guardar_Caso(a.formulario, a.ventana));
    ASSERT_EQ(a.ventana.errores.size(), 1);
    EXPECT_TRUE(a.ventana.errores[0].contains("32767"));
    EXPECT_EQ(Listar_Casos().size(), 1u);
    EXPECT_EQ(a.ventana.numero, "");
}

TEST_F(Casos, AbrirDevuelveCamposYModelo) {
    {
        Abierto a;
        a.ventana.nombre = "Ida y vuelta";
        a.Poner(0, 0, "3");
        a.Poner(0, 4, "1234,5");
        a.Poner(2, 0, "15");
        a.Poner(5, 35, "3,5");
        a.Poner(6, 13, "12");
        a.Poner(7, 0, "10");
        a.formulario.Clic_Ferti(1);
        ASSERT_TRUE(Guardar_Caso(a.formulario, a.ventana));
    }
    Abierto b;
    b.ventana.numero = "1";
    ASSERT_TRUE(Cargar_Caso(b.formulario, b.ventana));
    EXPECT_EQ(b.ventana.nombre, "Ida y vuelta");
    EXPECT_EQ(b.ventana.progreso, QList<int>({30, 45, 60, 75, 80, 90}));
    EXPECT_TRUE(b.ventana.primera_pagina);
    EXPECT_EQ(b.ventana.numero, "1");
    EXPECT_EQ(b.Texto(0, 0), "3,00");
    EXPECT_EQ(b.Texto(0, 4), "1.234,50");
    EXPECT_EQ(b.Texto(0, 5), "0,00") << "un campo vacío vuelve como 0";
    EXPECT_EQ(b.Texto(2, 0), "15 %");
    EXPECT_EQ(b.Texto(5, 35), "3,5 %");
    EXPECT_EQ(b.Texto(1, 1), "0 %");
    EXPECT_EQ(b.Celda("Entrada!C3"), "3");
    EXPECT_EQ(b.Celda("Entrada!C7"), "1234,5");
    EXPECT_EQ(b.Celda("Entrada!C77"), "0,15");
    EXPECT_EQ(b.Celda("Entrada!C163"), "0,035");
    EXPECT_EQ(b.Celda("Entrada!C178"), "0,12");
    EXPECT_EQ(b.Celda("Entrada!B183"), "0,1");
    EXPECT_EQ(b.formulario.Metodo_Ferti(), 1);
    EXPECT_EQ(b.Celda("Plantación!D9"), b.Celda("costo de fertilizacion!E22"));
    EXPECT_TRUE(b.ventana.errores.isEmpty());
}

TEST_F(Casos, AbrirLoQueNoEstaAvisaYNoCambiaNada) {
    Insertar_Caso(3, "Sin tablas", "10");
    for (const char* numero : {"9", "3"}) {
        Abierto a;
        a.ventana.numero = numero;
        EXPECT_FALSE(Cargar_Caso(a.formulario, a.ventana));
        ASSERT_EQ(a.ventana.errores.size(), 1) << numero;
        EXPECT_EQ(a.Texto(2, 0), "20 %") << "la ventana queda como estaba";
        EXPECT_EQ(a.Celda("Entrada!C3"), "0") << "y el modelo también";
    }
    EXPECT_EQ(Listar_Casos().size(), 1u);
}

TEST_F(Casos, ValoresGuardadosRarosTomanUnValorSensato) {
    Insertar_Caso(1, "Dañado", "");
    for (int t = 0; t < 7; ++t) {
        const auto& tabla = kTablasCaso[static_cast<std::size_t>(t)];
        QStringList textos(tabla.ultima + 1, QString("0.00"));
        if (t == 1) {
            textos[35] = "150";   // un porcentaje de más
            textos[36] = "";      // vacío
            textos[2] = "abc";    // no es un número
        }
        Insertar_Fila_Tab(t, 1, textos, 0);
    }
    Abierto a;
    a.ventana.numero = "1";
    ASSERT_TRUE(Cargar_Caso(a.formulario, a.ventana));
    EXPECT_EQ(a.Texto(1, 35), "0 %");
    EXPECT_EQ(a.Celda("Entrada!B37"), "0");
    EXPECT_FALSE(a.ventana.errores.isEmpty()) << "el porcentaje de más se avisa";
    EXPECT_EQ(a.Texto(1, 36), "0,00");
    EXPECT_EQ(a.Celda("Entrada!C37"), "0");
    EXPECT_EQ(a.Celda("Entrada!C35"), "0");
    EXPECT_EQ(a.Texto(7, 0), "0 %");
}

}  // namespace
}  // namespace cereza
