// Las reglas de edición sin ventanas ni Qt: una vista falsa hace de pantalla y
// mueve el foco como lo hace la de verdad (el que deja pasa por "L", el que
// llega por "G"; un pedido de foco hecho en medio de un cambio se atiende al
// terminarlo).
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "comun/caso_ejemplo.h"
#include "nucleo/reglas/formulario.h"
#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/referencia.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"

namespace cereza {
namespace {

class VistaFalsa : public Vista {
public:
    void Mensaje_Critico(const std::string& texto) override { mensajes.push_back(texto); }
    void Dar_Foco(Campo& campo) override {
        pendiente = &campo;
        if (moviendo) return;
        moviendo = true;
        while (pendiente) {
            Campo* destino = pendiente;
            pendiente = nullptr;
            if (destino == foco) continue;
            Campo* antes = foco;
            foco = destino;
            if (antes) formulario->Al_Perder_Foco(*antes);
            if (foco == destino) formulario->Al_Tomar_Foco(*destino);
        }
        moviendo = false;
    }
    bool Visible() const override { return visible; }
    void Mostrar_Subpagina_Inversiones(int p) override { subpagina = p; }
    void Avisar_Campo(Campo&, const std::string& texto) override { avisos.push_back(texto); }

    Formulario* formulario = nullptr;
    Campo* foco = nullptr;
    Campo* pendiente = nullptr;
    bool moviendo = false;
    bool visible = true;
    int subpagina = -1;
    std::vector<std::string> mensajes, avisos;
};

bool Contiene(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

class Reglas : public ::testing::Test {
protected:
    Reglas() : libro(Crear_Modelo()), formulario(*libro, vista) { vista.formulario = &formulario; }

    Campo& C(int p, int i) { return *formulario.Campo_En(p, i); }
    // Lo que hace el usuario: tomar el campo, escribir tecla por tecla (cada
    // tecla cambia el texto), y dejarlo yendo a otro campo.
    void Escribir(Campo& c, const std::string& texto) {
        vista.Dar_Foco(c);
        std::string t;
        for (const char ch : texto) {
            const int tecla = formulario.Tecla(c, static_cast<unsigned char>(ch));
            if (tecla == 0) continue;
            t = (c.Texto() == t || t.empty()) ? t + static_cast<char>(tecla) : c.Texto() + static_cast<char>(tecla);
            c.Definir_Texto(t);
        }
    }
    void Salir_A(Campo& otro) { vista.Dar_Foco(otro); }
    std::string Celda(const char* c) { return Texto_Celda_Nombrada(*libro, c); }
    void Intro(Campo& c) { formulario.Tecla(c, 13); }

    std::unique_ptr<Libro> libro;
    VistaFalsa vista;
    Formulario formulario;
};

TEST(FiltroTeclas, DigitosComaPuntoRetrocesoEIntro) {
    const std::pair<int, int> casos[] = {{'.', '.'}, {',', ','}, {'a', 0}, {'Z', 0}, {'0', '0'}, {'9', '9'},
                                         {8, 8},     {13, 13},   {'-', 0}, {' ', 0}, {22, 0},    {'%', 0}};
    for (auto [tecla, queda] : casos) EXPECT_EQ(Filtrar_Tecla(tecla), queda) << tecla;
}

TEST_F(Reglas, LoPegadoEntraConSuValorONoEntraConSuAviso) {
    // Lo pegado es el texto entero que quedaría en la caja. Las formas que
    // muestra el programa (y las de una planilla) entran como su número; lo
    // demás no entra, con el aviso del signo menos o el de los caracteres.
    const ClaveCampo llano{0, 0}, porcentaje{5, 36}, con_decimales{5, 35};
    const std::string negativo = kAvisoNegativo, caracter = kAvisoCaracter;
    const struct {
        ClaveCampo campo;
        const char* pegado;
        std::optional<std::string> queda;
        std::string aviso;  // si no entra
    } casos[] = {
        {llano, "1.234,50", "1.234,50", {}},
        {llano, " 12,5\t", "12,5", {}},
        {llano, "$ 1.500,00", "1.500,00", {}},
        {llano, "$1.500,00", "1.500,00", {}},
        {llano, " 1.500 ", "1.500", {}},
        {llano, "\u00A0$\u00A01.500,00\u202F", "1.500,00", {}},  // espacios duros alrededor
        {con_decimales, "12,5 %", "12,5", {}},
        {con_decimales, "12,5%", "12,5", {}},
        {porcentaje, "\u00A020\u202F%\n", "20", {}},
        {llano, "-3", std::nullopt, negativo},
        {llano, "\u2212$ 303.391,82", std::nullopt, negativo},  // un VAN negativo de los resultados
        {llano, "-$ 5", std::nullopt, negativo},
        {llano, "$ -5", std::nullopt, negativo},
        {con_decimales, "-12,5 %", std::nullopt, negativo},
        {llano, "1e5", std::nullopt, caracter},
        {llano, "12,5 %", std::nullopt, caracter},  // un porcentaje no es un número llano
        {con_decimales, "$ 12,5", std::nullopt, caracter},
        {llano, "1.500,00 $", std::nullopt, caracter},
        {llano, "US$ 5", std::nullopt, caracter},
        {llano, "$ 1 500", std::nullopt, caracter},  // blancos entre las cifras
        {llano, "$", std::nullopt, caracter},
        {con_decimales, "12 %%", std::nullopt, caracter},
        {con_decimales, "% 12", std::nullopt, caracter},
        {llano, "１２", std::nullopt, caracter},  // cifras de ancho completo: no son las del programa
    };
    for (const auto& c : casos) {
        Campo& campo = C(c.campo.pagina, c.campo.indice);
        EXPECT_EQ(Texto_Pegado(c.pegado, campo.Tipo()), c.queda) << c.pegado;
        if (c.queda) continue;
        vista.avisos.clear();
        formulario.Pegado_Rechazado(campo, c.pegado);
        EXPECT_EQ(vista.avisos, std::vector<std::string>{c.aviso}) << c.pegado;
    }
}

TEST_F(Reglas, LasDosFormasDelTextoDeCadaClase) {
    struct Caso {
        int pagina, indice;
        std::string escrito;
        std::string edicion;  // al volver a tomar el foco
        std::string pantalla;
        const char* celda;
        const char* en_modelo;
    } casos[] = {
        {0, 0, "1234,5", "1234,50", "1.234,50", "Entrada!C3", "1234,5"},
        {0, 1, "1.500", "1500,00", "1.500,00", "Entrada!C4", "1500"},
        {0, 3, "1.234,5", "1234,50", "1.234,50", "Entrada!C6", "1234,5"},
        {0, 2, "", "0,00", "0,00", "Entrada!C5", "0"},
        {1, 35, "12,7", "13", "13 %", "Entrada!B37", "0,127"},
        {5, 35, "3,5", "3,5", "3,5 %", "Entrada!C163", "0,035"},
        {6, 13, "12", "12", "12 %", "Entrada!C178", "0,12"},
    };
    for (const auto& c : casos) {
        Campo& campo = C(c.pagina, c.indice);
        Escribir(campo, c.escrito);
        Salir_A(C(7, 0));
        EXPECT_EQ(campo.Texto(), c.pantalla) << c.celda;
        EXPECT_FALSE(campo.Resaltado());
        EXPECT_EQ(Celda(c.celda), c.en_modelo);
        vista.Dar_Foco(campo);
        EXPECT_EQ(campo.Texto(), c.edicion) << c.celda;
        EXPECT_TRUE(campo.Resaltado());
    }
    EXPECT_TRUE(vista.mensajes.empty());
    // El 12,7 que se ve como 13 % vuelve al modelo como 0,13 al dejarlo otra vez.
    vista.Dar_Foco(C(1, 35));
    Salir_A(C(7, 0));
    EXPECT_EQ(Celda("Entrada!B37"), "0,13");
}

TEST_F(Reglas, ElValorResidualEmpiezaEn20YSeEscribeAlDejarlo) {
    Campo& residual = C(2, 0);
    EXPECT_EQ(residual.Texto(), "20 %");
    EXPECT_EQ(Celda("Entrada!C77"), "0") << "nada llega al modelo hasta dejar el campo";
    vista.Dar_Foco(residual);
    EXPECT_EQ(residual.Texto(), "20");
    Salir_A(C(2, 1));
    EXPECT_EQ(residual.Texto(), "20 %");
    EXPECT_EQ(Celda("Entrada!C77"), "0,2");
    EXPECT_EQ(C(2, 4).Texto(), " ") << "un blanco cuenta como vacío";
    vista.Dar_Foco(C(2, 4));
    EXPECT_EQ(C(2, 4).Texto(), "0,00");
}

TEST_F(Reglas, CientoCincuentaEnUnPorcentaje) {
    Campo& campo = C(1, 35);
    Escribir(campo, "150");
    ASSERT_EQ(vista.mensajes.size(), 1u);
    EXPECT_EQ(vista.mensajes[0], "El porcentaje no puede superar el 100%, por favor revise los valores");
    EXPECT_EQ(campo.Texto(), "0") << "el valor que tenía al tomar el foco";
    EXPECT_EQ(vista.foco, &campo);

    // Un porcentaje con decimales no se controla al escribir, sino al salir.
    vista.mensajes.clear();
    Campo& ingresos_brutos = C(5, 35);
    Escribir(ingresos_brutos, "150");
    EXPECT_TRUE(vista.mensajes.empty());
    Salir_A(C(5, 36));
    ASSERT_EQ(vista.mensajes.size(), 1u);
    EXPECT_EQ(vista.mensajes[0], "El valor ingresado supera el 100%, por favor ingrese nuevamente el valor.");
    EXPECT_EQ(vista.foco, &ingresos_brutos) << "el foco vuelve al campo";
    EXPECT_EQ(Celda("Entrada!C163"), "0") << "el valor de más no llega al modelo";
    EXPECT_EQ(ingresos_brutos.Texto(), "0") << "vuelve al que tenía, en edición";
}

TEST_F(Reglas, PlazosDeLosPrestamos) {
    Escribir(C(6, 14), "10");
    Escribir(C(6, 15), "8");
    Salir_A(C(6, 16));
    ASSERT_EQ(vista.mensajes.size(), 1u);
    const std::string& mensaje = vista.mensajes[0];
    const std::size_t salto = mensaje.find("\r\n");
    ASSERT_NE(salto, std::string::npos);
    const std::string lineas[] = {mensaje.substr(0, salto), mensaje.substr(salto + 2)};
    EXPECT_FALSE(Contiene(lineas[1], "\r\n"));
    EXPECT_EQ(lineas[0], "La suma del nro de cuotas mas los años de gracia no puede superar la duración del modelo, "
                         "por favor revise los valores");
    EXPECT_EQ(lineas[1], "Máximo restante es entre nro de cuotas y años de gracia es 17 años.");
    EXPECT_EQ(vista.foco, &C(6, 15));
    EXPECT_EQ(C(6, 15).Texto(), "0,00") << "vuelve al 0 que tenía, de nuevo en edición";
    EXPECT_EQ(Celda("Entrada!E178"), "0") << "el 8 no queda en el modelo";

    vista.mensajes.clear();
    Escribir(C(6, 2), "15");
    Escribir(C(6, 3), "5");
    Salir_A(C(6, 4));
    EXPECT_TRUE(vista.mensajes.empty()) << "15 + 5 + 0 = 20 entra";
}

// El último plazo no se deja con Intro (no hay otro campo después): controla
// con cada tecla, con el texto de antes de ella. Los demás, al dejarlos.
TEST_F(Reglas, ElUltimoPlazoSeControlaConCadaTecla) {
    Escribir(C(6, 18), "10");
    Escribir(C(6, 19), "95");
    EXPECT_TRUE(vista.mensajes.empty()) << "los años de gracia del año 4 no se controlan al escribir";
    Salir_A(C(6, 22));
    ASSERT_EQ(vista.mensajes.size(), 1u);
    EXPECT_TRUE(vista.mensajes[0].ends_with("es 16 años.")) << vista.mensajes[0];

    vista.mensajes.clear();
    Escribir(C(6, 22), "10");
    Escribir(C(6, 23), "7");
    EXPECT_TRUE(vista.mensajes.empty()) << "la tecla del 7 ve el campo todavía en 0";
    Intro(C(6, 23));
    ASSERT_EQ(vista.mensajes.size(), 1u);
    EXPECT_TRUE(vista.mensajes[0].ends_with("es 15 años.")) << vista.mensajes[0];
    EXPECT_EQ(C(6, 23).Texto(), "0,00") << "el valor que tenía al tomar el foco";
    EXPECT_EQ(vista.foco, &C(6, 23));
}

TEST_F(Reglas, IntroAvanzaConSusSaltos) {
    struct Caso {
        int pagina, desde, hasta;
        std::function<void()> antes;
    } casos[] = {
        {0, 3, 4, {}},
        {0, 22, 22, {}},
        {2, 29, 29, {}},
        {5, 38, 38, {}},
        {6, 23, 23, {}},
        {5, 21, 23, {}},  // horas de maquinaria propia deshabilitadas
        {0, 7, 8, {}},
        {0, 7, 9, [this] { formulario.Elegir_Maquinaria_Propia(true); }},
        {5, 21, 22, {}},  // ahora sí hay maquinaria propia
        {4, 0, 4, [this] { formulario.Elegir_Metodo(0); }},
        {4, 1, 2, [this] { formulario.Elegir_Metodo(1); }},
    };
    for (const auto& c : casos) {
        if (c.antes) c.antes();
        vista.Dar_Foco(C(c.pagina, c.desde));
        Intro(C(c.pagina, c.desde));
        EXPECT_EQ(vista.foco, &C(c.pagina, c.hasta)) << c.pagina << ":" << c.desde;
    }
    vista.Dar_Foco(C(1, 38));
    Intro(C(1, 38));
    EXPECT_EQ(vista.subpagina, 1) << "muestra \"Otras inversiones\" antes de pasar al 39";
    EXPECT_EQ(vista.foco, &C(1, 39));
}

TEST_F(Reglas, IntroEnLaTasaEscribeYActualiza) {
    int actualizaciones = 0;
    formulario.Mostrar_Indicadores = [&] { ++actualizaciones; };
    Escribir(C(7, 0), "12");
    Intro(C(7, 0));
    EXPECT_EQ(Celda("Entrada!B183"), "0,12");
    EXPECT_EQ(actualizaciones, 1);
    EXPECT_EQ(vista.foco, &C(7, 0));
    formulario.Enviar_Campo(7, 3);  // índice que no está: nada
}

TEST_F(Reglas, AyudaDelCampoConFoco) {
    vista.Dar_Foco(C(1, 23));
    EXPECT_EQ(formulario.Texto_Ayuda(), "Indique la participación porcentual de este cultivo respecto a la utilización de "
                                  "este tipo de bien.");
    vista.Dar_Foco(C(5, 8));
    const std::string ocho = formulario.Texto_Ayuda();
    vista.Dar_Foco(C(5, 11));
    EXPECT_EQ(formulario.Texto_Ayuda(), ocho);
    formulario.Cambiar_Pagina(7);
    EXPECT_FALSE(formulario.Ayuda_Visible());
    EXPECT_EQ(vista.foco, &C(7, 0));
    EXPECT_TRUE(formulario.Texto_Ayuda().starts_with("Coloque el valor porcentual de la tasa de descuento"));
    formulario.Cambiar_Pagina(2);
    EXPECT_TRUE(formulario.Ayuda_Visible());
    EXPECT_EQ(vista.foco, &C(2, 0));
}

TEST_F(Reglas, CambioDePagina) {
    int actualizaciones = 0;
    formulario.Mostrar_Indicadores = [&] { ++actualizaciones; };
    formulario.Cambiar_Pagina(1);
    EXPECT_EQ(vista.subpagina, 0);
    EXPECT_EQ(vista.foco, &C(1, 0));
    formulario.Cambiar_Pagina(4);  // sin método elegido el foco no se mueve
    EXPECT_EQ(vista.foco, &C(1, 0));
    formulario.Elegir_Metodo(1);
    formulario.Cambiar_Pagina(4);
    EXPECT_EQ(vista.foco, &C(4, 1));
    formulario.Cambiar_Pagina(7);
    EXPECT_EQ(actualizaciones, 1);
    vista.visible = false;  // con la ventana oculta (carga de un caso) no se mueve el foco
    formulario.Cambiar_Pagina(5);
    EXPECT_EQ(vista.foco, &C(7, 0));
}

// Al entrar a una página el foco va a su primer campo; en la de fertilización,
// al primero del método elegido, y sin método se queda donde estaba.
TEST_F(Reglas, AlEntrarAUnaPaginaElFocoVaASuPrimerCampo) {
    struct Caso {
        int metodo, pagina;
        int foco_pagina, foco_indice;
    } casos[] = {
        {-1, 0, 0, 0}, {-1, 1, 1, 0}, {-1, 2, 2, 0}, {-1, 3, 3, 0}, {-1, 4, 3, 0}, {-1, 5, 5, 1},
        {-1, 6, 6, 0}, {-1, 7, 7, 0}, {0, 4, 4, 0},  {1, 4, 4, 1},  {1, 0, 0, 0},
    };
    for (const auto& c : casos) {
        if (c.metodo >= 0) formulario.Elegir_Metodo(c.metodo);
        formulario.Cambiar_Pagina(c.pagina);
        EXPECT_EQ(vista.foco, &C(c.foco_pagina, c.foco_indice)) << "página " << c.pagina << ", método " << c.metodo;
    }
    EXPECT_TRUE(vista.mensajes.empty());
}

TEST_F(Reglas, DestinoDeLaProduccionNoPasaDe100) {
    Escribir(C(5, 36), "50");
    Escribir(C(5, 37), "40");
    Escribir(C(5, 38), "20");
    ASSERT_EQ(vista.mensajes.size(), 1u);
    EXPECT_EQ(vista.mensajes[0],
              "El porcentaje no puede superar el 100%, por favor revise los valores\r\nMáximo restante es 10%");
    EXPECT_EQ(C(5, 38).Texto(), "0") << "el valor que tenía al tomar el foco";
    EXPECT_EQ(vista.foco, &C(5, 38));
    vista.mensajes.clear();
    Escribir(C(5, 37), "30");
    Escribir(C(5, 38), "20");
    Salir_A(C(5, 1));
    EXPECT_TRUE(vista.mensajes.empty()) << "50 + 30 + 20 = 100 entra";
    EXPECT_EQ(Celda("Entrada!C168"), "0,2");
}

TEST_F(Reglas, MaquinariaPropia) {
    for (const char* e : {"Entrada!C3=3", "Entrada!C22=1,5", "Entrada!C46=100000", "Entrada!C47=20000"})
        Asignar_Celda(*libro, e);
    C(0, 0).Definir_Texto("3");  // la superficie, como la muestra su campo
    formulario.Cambiar_Pagina(0);
    EXPECT_EQ(formulario.Costo_Maquinaria_Propia(), "72,33");
    Escribir(C(0, 8), "45");
    Salir_A(C(0, 9));
    EXPECT_EQ(Celda("Entrada!C23"), "45");
    formulario.Elegir_Maquinaria_Propia(true);
    EXPECT_EQ(Celda("Entrada!C23"), "72,33");
    EXPECT_FALSE(C(0, 8).Habilitado());
    EXPECT_TRUE(C(5, 22).Habilitado());
    formulario.Elegir_Maquinaria_Propia(false);
    EXPECT_EQ(Celda("Entrada!C23"), "45");
    EXPECT_TRUE(C(0, 8).Habilitado());
    EXPECT_FALSE(C(5, 22).Habilitado());
}

TEST_F(Reglas, MetodoDePreplantacionCopiaSuCostoAD9) {
    for (const char* e : {"Entrada!C3=2", "Entrada!C23=10", "Entrada!C118=5", "Entrada!C120=3"})
        Asignar_Celda(*libro, e);
    EXPECT_FALSE(formulario.Marco_Metodo(0));
    EXPECT_FALSE(C(4, 1).Habilitado());
    formulario.Elegir_Metodo(1);
    EXPECT_TRUE(formulario.Marco_Metodo(1));
    EXPECT_TRUE(C(4, 1).Habilitado() && C(4, 3).Habilitado());
    EXPECT_FALSE(C(4, 0).Habilitado());
    EXPECT_EQ(Celda("Plantación!D9"), Celda("costo de fertilizacion!E22"));
    formulario.Elegir_Metodo(0);
    EXPECT_EQ(Celda("Plantación!D9"), Celda("costo de fertilizacion!E7"));
    EXPECT_EQ(Celda("Plantación!D9"), "80");  // 8 l × 5 + 4 h × 10
    // El costo sigue al precio del glifosato en cuanto se deja el campo.
    Escribir(C(4, 0), "6");
    Salir_A(C(4, 4));
    EXPECT_EQ(Celda("Plantación!D9"), "88");
    // Y a la hora de máquina (4 h), también cuando pasa a ser la propia.
    Escribir(C(0, 8), "20");
    Salir_A(C(0, 9));
    EXPECT_EQ(Celda("Plantación!D9"), "128");
    formulario.Elegir_Maquinaria_Propia(true);
    EXPECT_EQ(Celda("Plantación!D9"), Celda("costo de fertilizacion!E7"));
    EXPECT_NE(Celda("Plantación!D9"), "128");
}

// Como el de Round Up, el costo del verdeo sigue a cada uno de sus datos en
// cuanto se deja el campo.
TEST_F(Reglas, ElCostoDelVerdeoSigueASusDatos) {
    for (const char* e : {"Entrada!C3=2", "Entrada!C23=10", "Entrada!C120=3", "Entrada!C121=2", "Entrada!C122=5"})
        Asignar_Celda(*libro, e);
    formulario.Elegir_Metodo(1);
    const struct {
        int pagina, indice;
        const char* texto;
    } cambios[] = {{4, 1, "4"}, {4, 2, "3"}, {4, 3, "7"}, {0, 8, "25"}};
    for (const auto& c : cambios) {
        const std::string antes = Celda("Plantación!D9");
        Escribir(C(c.pagina, c.indice), c.texto);
        Salir_A(C(4, 4));
        EXPECT_EQ(Celda("Plantación!D9"), Celda("costo de fertilizacion!E22")) << c.pagina << ", " << c.indice;
        EXPECT_NE(Celda("Plantación!D9"), antes) << c.pagina << ", " << c.indice;
    }
}

TEST_F(Reglas, ElCostoDeLaMaquinariaPropiaSigueASusDatos) {
    for (const char* e : {"Entrada!C3=3", "Entrada!C22=1,5", "Entrada!C46=100000", "Entrada!C47=20000"})
        Asignar_Celda(*libro, e);
    C(0, 0).Definir_Texto("3");
    formulario.Elegir_Maquinaria_Propia(true);
    EXPECT_EQ(Celda("Entrada!C23"), "72,33");
    Escribir(C(1, 22), "200000");  // el tractor cuesta el doble
    Salir_A(C(1, 23));
    const std::string costo = Leer_Celda(*libro, "B3", "c tractor", false, false, "0.00");
    EXPECT_EQ(Celda("Entrada!C23"), costo);
    EXPECT_NE(costo, "72,33");
}

TEST_F(Reglas, LoQueNoEsUnNumeroNoSeVuelveOtroNumero) {
    Escribir(C(0, 0), "12,5");
    Salir_A(C(0, 1));
    for (const char* malo : {"0.75", "1.5", "1,2,3"}) {
        vista.mensajes.clear();
        Escribir(C(0, 0), malo);
        Salir_A(C(0, 1));
        ASSERT_EQ(vista.mensajes.size(), 1u) << malo;
        EXPECT_TRUE(Contiene(vista.mensajes[0], "«" + std::string(malo) + "»")) << vista.mensajes[0];
        EXPECT_EQ(C(0, 0).Texto(), "12,50") << "conserva el valor de antes";
        EXPECT_EQ(Celda("Entrada!C3"), "12,5");
    }
    EXPECT_TRUE(Contiene(vista.mensajes[0], "coma")) << "dice cómo escribir los decimales";
    // Un signo menos no se pierde en silencio.
    Escribir(C(0, 0), "-3");
    EXPECT_EQ(vista.avisos, std::vector<std::string>({"Este campo no admite números negativos."}));
}

TEST_F(Reglas, EntrarDosVecesSinSalirNoConvierteDosVeces) {
    // Lo que pasaba al volver a la ventana con el foco movido mientras estaba
    // inactiva: el campo recibía la entrada otra vez sin haber salido.
    Escribir(C(7, 0), "12");
    Salir_A(C(5, 37));
    Escribir(C(5, 37), "65");
    Salir_A(C(7, 0));
    formulario.Al_Tomar_Foco(C(7, 0));
    formulario.Al_Tomar_Foco(C(7, 0));
    EXPECT_EQ(C(7, 0).Texto(), "12");
    // Y otro campo que quedó en edición se deja antes de entrar al nuevo.
    formulario.Al_Tomar_Foco(C(5, 37));
    EXPECT_EQ(C(7, 0).Texto(), "12 %");
    EXPECT_EQ(C(5, 37).Texto(), "65");
    formulario.Al_Perder_Foco(C(5, 37));
    formulario.Al_Perder_Foco(C(5, 37));
    EXPECT_EQ(C(5, 37).Texto(), "65 %");
    EXPECT_EQ(Celda("Entrada!B183"), "0,12");
    EXPECT_EQ(Celda("Entrada!C167"), "0,65");
    EXPECT_TRUE(vista.mensajes.empty());
}

}  // namespace
}  // namespace cereza

namespace cereza {
namespace {

// Todo el libro, bit a bit: cada celda con su valor exacto y su texto.
std::string Volcado(const Libro& libro) {
    std::string r;
    for (int h = 1; h <= libro.Cantidad_Hojas(); ++h)
        for (const VistaCelda& c : libro.Celdas_Hoja(h)) {
            char numero[40] = "";
            if (c.valor.tipo == TipoValor::Numero) std::snprintf(numero, sizeof numero, "%a", c.valor.numero);
            r += std::to_string(h) + Texto_Posicion(c.pos) + '\t' + numero + '\t' + c.texto + '\n';
        }
    return r;
}

// Abrir un caso guardado deja los campos y el modelo exactamente como si el
// usuario hubiera escrito cada texto guardado, dejado cada campo y elegido el
// método y la maquinaria; la línea de órdenes (Escribir_Caso) da el mismo
// modelo. Lo que se vuelve a guardar es lo que se abrió.
TEST(CasoEnLosCampos, AbrirEsComoEscribirCampoPorCampo) {
    for (const bool maquinaria : {false, true}) {
        SCOPED_TRACE(maquinaria ? "con maquinaria propia" : "sin maquinaria propia");
        Caso caso = Caso_Ejemplo();
        ASSERT_EQ(caso.metodo, 0);
        caso.maquinaria_propia = maquinaria;

        auto libro_a_mano = Crear_Modelo();
        VistaFalsa vista_a_mano;
        vista_a_mano.visible = false;
        Formulario a_mano(*libro_a_mano, vista_a_mano);
        vista_a_mano.formulario = &a_mano;
        for (const auto& c : a_mano.Campos()) {
            c->Definir_Texto(caso.Texto(c->Pagina(), c->Indice()));
            a_mano.Foco_Campo('L', *c);
        }
        a_mano.Elegir_Metodo(caso.metodo);
        a_mano.Elegir_Maquinaria_Propia(maquinaria);

        auto libro = Crear_Modelo();
        VistaFalsa vista;
        vista.visible = false;
        Formulario abierto(*libro, vista);
        vista.formulario = &abierto;
        abierto.Llenar_Con_Caso(caso);

        auto solo_modelo = Crear_Modelo();
        Escribir_Caso(*solo_modelo, caso);

        const std::string esperado = Volcado(*libro_a_mano);
        EXPECT_TRUE(Volcado(*libro) == esperado) << "la ventana";
        EXPECT_TRUE(Volcado(*solo_modelo) == esperado) << "la línea de órdenes";
        for (const auto& c : a_mano.Campos()) {
            const Campo& otro = *abierto.Campo_En(c->Pagina(), c->Indice());
            EXPECT_EQ(otro.Texto(), c->Texto()) << c->Pagina() << "/" << c->Indice();
            EXPECT_EQ(otro.Habilitado(), c->Habilitado()) << c->Pagina() << "/" << c->Indice();
        }
        EXPECT_EQ(abierto.Costo_Maquinaria_Propia(), a_mano.Costo_Maquinaria_Propia());
        EXPECT_EQ(abierto.Huella(), a_mano.Huella());
        EXPECT_EQ(abierto.Caso_Actual(), caso);
        EXPECT_TRUE(vista.mensajes.empty());
    }
}

// Lo guardado que las reglas no admiten (una base vieja, otro programa) no se
// abre callado ni en cero: cada campo de más toma el mayor valor admitido (el
// "Máximo restante" del aviso, como si se escribieran los campos en orden), se
// avisa nombrando el campo y el caso queda con cambios; lo vacío vale 0.
TEST(CasoEnLosCampos, LoQueLasReglasNoAdmitenTomaElMaximoYSeAvisa) {
    Caso caso;
    caso.Definir_Texto(1, 35, "150");   // porcentaje de una mejora
    caso.Definir_Texto(1, 3, "12,5");   // porcentaje entero: se muestra redondeado, vale lo escrito
    caso.Definir_Texto(1, 4, "1.234,50");
    caso.Definir_Texto(1, 36, "");
    caso.Definir_Texto(5, 36, "90");    // el destino suma 150
    caso.Definir_Texto(5, 37, "50");
    caso.Definir_Texto(5, 38, "10");
    caso.Definir_Texto(6, 14, "10");
    caso.Definir_Texto(6, 15, "9");     // 10 + 9 desde el año 3: se pasa por 2
    auto libro = Crear_Modelo();
    VistaFalsa vista;
    vista.visible = false;
    Formulario formulario(*libro, vista);
    vista.formulario = &formulario;
    formulario.Llenar_Con_Caso(caso);
    const struct {
        int pagina, indice;
        const char* texto;
        const char* celda;
        const char* valor;
    } esperados[] = {{1, 35, "100 %", "Entrada!B37", "1"},
                     {1, 3, "13 %", "Entrada!B40", "0,125"},
                     {1, 4, "1.234,50", "Entrada!C40", "1234,5"},
                     {1, 36, "0,00", "Entrada!C37", "0"},
                     {5, 36, "90 %", "Entrada!C166", "0,9"},
                     {5, 37, "10 %", "Entrada!C167", "0,1"},
                     {5, 38, "0 %", "Entrada!C168", "0"},
                     {6, 14, "10,00", "Entrada!D178", "10"},
                     {6, 15, "7,00", "Entrada!E178", "7"}};
    for (const auto& e : esperados) {
        EXPECT_EQ(formulario.Campo_En(e.pagina, e.indice)->Texto(), e.texto) << e.celda;
        EXPECT_EQ(Texto_Celda_Nombrada(*libro, e.celda), e.valor) << e.celda;
    }
    EXPECT_TRUE(formulario.Corregido_Al_Abrir());
    EXPECT_NE(formulario.Caso_Actual(), caso);
    // Un aviso por campo corregido, en el orden de las páginas, con su página y su nombre.
    const std::vector<std::vector<std::string>> avisos = {
        {"Inversiones, «", "150 %", "100 %"},
        {"Costos operativos, «Exportación»", "Máximo restante es 10%", "valía 50 % y queda en 10 %"},
        {"Costos operativos, «Industria»", "Máximo restante es 0%", "queda en 0 %"},
        {"Costos finacieros, «Periodo 3 o Año 3: Años de gracia»", "duración del modelo", "valía 9 y queda en 7"},
    };
    ASSERT_EQ(vista.mensajes.size(), avisos.size());
    for (std::size_t k = 0; k < avisos.size(); ++k)
        for (const std::string& parte : avisos[k]) EXPECT_TRUE(Contiene(vista.mensajes[k], parte)) << vista.mensajes[k];

    // Lo que quedó ya se admite: tomar y dejar los campos no avisa otra vez.
    for (const auto& e : esperados) {
        vista.Dar_Foco(*formulario.Campo_En(e.pagina, e.indice));
        vista.Dar_Foco(*formulario.Campo_En(0, 0));
    }
    EXPECT_EQ(vista.mensajes.size(), avisos.size());

    // Un caso que cumple las reglas se abre sin correcciones.
    formulario.Llenar_Con_Caso(formulario.Caso_Actual());
    EXPECT_FALSE(formulario.Corregido_Al_Abrir());
    EXPECT_EQ(vista.mensajes.size(), avisos.size());
}

// Tab y Mayús+Tab pasan de campo como Intro (con el mismo paso por "L" del
// que se deja) y nunca escriben: 7, Tab, 5 son dos números.
TEST_F(Reglas, TabYMayusTabPasanDeCampoComoIntro) {
    Escribir(C(0, 0), "7");
    formulario.Tabular(C(0, 0), false);
    EXPECT_EQ(vista.foco, &C(0, 1));
    Escribir(C(0, 1), "5");
    Intro(C(0, 1));
    EXPECT_EQ(C(0, 0).Texto(), "7,00");
    EXPECT_EQ(C(0, 1).Texto(), "5,00");
    EXPECT_EQ(Celda("Entrada!C3"), "7");
    EXPECT_EQ(Celda("Entrada!C4"), "5");

    struct Caso {
        int pagina, desde, hasta;
        bool atras;
    } casos[] = {
        {0, 1, 0, true}, {0, 0, 0, true},   {0, 22, 22, false}, {0, 9, 8, true},
        {5, 23, 21, true},  // sin maquinaria propia salta sus horas (5:22)
        {6, 23, 22, true}, {1, 39, 38, true}, {2, 28, 29, false},
    };
    for (const auto& c : casos) {
        vista.Dar_Foco(C(c.pagina, c.desde));
        formulario.Tabular(C(c.pagina, c.desde), c.atras);
        EXPECT_EQ(vista.foco, &C(c.pagina, c.hasta)) << c.pagina << ":" << c.desde << (c.atras ? " atrás" : "");
    }
    EXPECT_EQ(vista.subpagina, 0) << "de vuelta a \"Inversiones en chacra\" antes de pasar al 38";

    // En "Resultados", como Intro: escribe la tasa y actualiza.
    int actualizaciones = 0;
    formulario.Mostrar_Indicadores = [&] { ++actualizaciones; };
    Escribir(C(7, 0), "9");
    formulario.Tabular(C(7, 0), false);
    EXPECT_EQ(Celda("Entrada!B183"), "0,09");
    EXPECT_EQ(actualizaciones, 1);
    // Y con el mismo control de cada tecla del último plazo.
    Escribir(C(6, 22), "10");
    Escribir(C(6, 23), "9");
    formulario.Tabular(C(6, 23), true);
    EXPECT_EQ(vista.foco, &C(6, 23));
    EXPECT_EQ(vista.mensajes.size(), 1u);
}

// Un valor que las reglas rechazan nunca queda en 0 ni vacío: el campo vuelve
// al valor que tenía al tomar el foco, con su texto seleccionado y el foco, y
// el modelo (el VAN) queda como estaba.
TEST_F(Reglas, UnValorRechazadoVuelveAlQueTeniaAlTomarElFoco) {
    enum Cuando { Al_Escribir, Al_Salir, Con_Intro };
    const struct {
        int pagina, indice;
        const char* antes;  // lo que tenía al tomar el foco
        const char* rechazado;
        Cuando cuando;
        const char* queda;  // en edición, con el foco
        const char* celda;
        const char* en_modelo;
    } casos[] = {
        {5, 38, "10", "40", Al_Escribir, "10", "Entrada!C168", "0,1"},  // la suma del destino
        {1, 35, "15", "120", Al_Escribir, "15", "Entrada!B37", "0,15"},  // porcentaje entero
        {5, 35, "3,5", "150", Al_Salir, "3,5", "Entrada!C163", "0,035"},  // porcentaje con decimales
        {6, 15, "2", "8", Al_Salir, "2,00", "Entrada!E178", "2"},        // plazos del préstamo
        {6, 23, "1", "9", Con_Intro, "1,00", "Entrada!E180", "1"},       // el último plazo, con cada tecla
    };
    formulario.Enviar_Todos();  // cada celda con el valor de su campo: así se compara el modelo entero
    Escribir(C(5, 36), "50");
    Escribir(C(5, 37), "40");
    Escribir(C(6, 14), "10");
    Escribir(C(6, 22), "10");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.celda);
        Campo& campo = C(c.pagina, c.indice);
        Escribir(campo, c.antes);
        Salir_A(C(0, 0));
        const std::string modelo_antes = Volcado(*libro);
        vista.mensajes.clear();
        int selecciones = 0;
        Conexion conexion = campo.Seleccion_Pedida.Conectar([&] { ++selecciones; });
        Escribir(campo, c.rechazado);
        if (c.cuando == Con_Intro) Intro(campo);
        if (c.cuando == Al_Salir) Salir_A(C(0, 0));
        conexion.Cortar();
        ASSERT_EQ(vista.mensajes.size(), 1u);
        EXPECT_EQ(vista.foco, &campo);
        EXPECT_EQ(campo.Texto(), c.queda);
        EXPECT_TRUE(campo.Resaltado());
        EXPECT_GT(selecciones, 0) << "el texto queda seleccionado";
        Salir_A(C(0, 0));
        EXPECT_EQ(Celda(c.celda), c.en_modelo);
        EXPECT_TRUE(Volcado(*libro) == modelo_antes) << "nada cambió en el modelo";
        EXPECT_EQ(vista.mensajes.size(), 1u);
    }
}

// Junto a "Plantas / ha", lo que da el marco cuando se aparta más del 1 %;
// "Usar" lo pone en el campo como si se lo escribiera y llega al modelo.
TEST_F(Reglas, ElMarcoDiceCuantasPlantasCorrespondenYUsarLasPone) {
    int cambios = 0;
    const Conexion conexion = formulario.Estado_Cambiado.Conectar([&] { ++cambios; });
    const struct {
        const char *surco, *entre, *plantas, *pista;
    } casos[] = {
        {"5", "0,75", "2667", ""},
        {"5", "0,75", "2640", ""},  // 1 % abajo
        {"5", "0,75", "2600", "Con este marco corresponden 2.667 plantas / ha"},
        {"4", "0,75", "2667", "Con este marco corresponden 3.333 plantas / ha"},
        {"5", "2", "0", "Con este marco corresponden 1.000 plantas / ha"},
        {"0", "2", "2667", ""},  // sin marco
        {"5", "0", "2667", ""},
    };
    for (const auto& c : casos) {
        Escribir(C(0, 1), c.surco);
        Escribir(C(0, 2), c.entre);
        Escribir(C(0, 3), c.plantas);
        Salir_A(C(0, 4));
        EXPECT_EQ(formulario.Pista_Marco(), c.pista) << c.surco << " × " << c.entre << ", " << c.plantas;
    }
    EXPECT_GT(cambios, 0);
    Escribir(C(0, 1), "4");
    Escribir(C(0, 2), "0,75");
    Salir_A(C(0, 4));
    formulario.Usar_Marco();
    EXPECT_EQ(C(0, 3).Texto(), "3.333,00");
    EXPECT_EQ(Celda("Entrada!C6"), "3333");
    EXPECT_EQ(formulario.Pista_Marco(), "");
    EXPECT_EQ(vista.foco, &C(0, 4)) << "el foco no se mueve";
    // Con el foco en el campo, lo conserva en edición.
    Escribir(C(0, 2), "1");
    Escribir(C(0, 3), "");
    formulario.Usar_Marco();
    EXPECT_EQ(C(0, 3).Texto(), "2500,00");
    EXPECT_EQ(Celda("Entrada!C6"), "2500");
    EXPECT_EQ(vista.foco, &C(0, 3));
    EXPECT_TRUE(vista.mensajes.empty());
}

// El costo de la maquinaria propia sigue a sus datos en un caso nuevo, sin
// volver a la página, como en uno abierto.
TEST_F(Reglas, ElCostoPropioSigueASusDatosEnUnCasoNuevo) {
    formulario.Enviar_Todos();
    const std::string al_crear = formulario.Costo_Maquinaria_Propia();
    Escribir(C(0, 0), "3");
    Escribir(C(0, 16), "1,5");
    Escribir(C(1, 22), "100000");
    Escribir(C(1, 24), "20000");
    Salir_A(C(1, 25));
    EXPECT_EQ(formulario.Costo_Maquinaria_Propia(), Costo_Maquinaria_Propia(*libro));
    EXPECT_NE(formulario.Costo_Maquinaria_Propia(), al_crear);
}

// La ayuda es la de la página a la vista aunque ningún campo tome el foco.
TEST_F(Reglas, LaAyudaEsLaDeLaPaginaAunqueNingunCampoTengaElFoco) {
    EXPECT_EQ(formulario.Texto_Ayuda(), Ayuda(0, 0)) << "al crear la ventana";
    vista.Dar_Foco(C(1, 23));
    formulario.Cambiar_Pagina(4);  // sin método: el foco no se mueve
    EXPECT_EQ(vista.foco, &C(1, 23));
    EXPECT_EQ(formulario.Texto_Ayuda(), Ayuda(4, 0));
    vista.visible = false;
    formulario.Cambiar_Pagina(2);
    EXPECT_EQ(formulario.Texto_Ayuda(), Ayuda(2, 0));
    formulario.Elegir_Metodo(1);
    formulario.Cambiar_Pagina(4);
    EXPECT_EQ(formulario.Texto_Ayuda(), Ayuda(4, 1));
}

}  // namespace
}  // namespace cereza
