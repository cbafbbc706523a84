// El valor Caso y las formas de texto de un campo, sin Qt: lo que se lee de un
// texto, lo que se muestra y lo que se guarda, el caso armado con entradas del
// modelo y la pista del marco de plantación.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "nucleo/caso/cadenas.h"
#include "nucleo/caso/caso.h"
#include "nucleo/caso/marco.h"
#include "comun/caso_ejemplo.h"

namespace cereza {
namespace {

const DefCampo& Campo(int pagina, int indice) { return *Buscar_Campo(pagina, indice); }
const DefCampo& Llano() { return Campo(0, 0); }          // superficie
const DefCampo& Porcentaje() { return Campo(1, 35); }    // galpón, porcentaje entero
const DefCampo& Decimales() { return Campo(5, 35); }     // ingresos brutos, porcentaje con decimales

// Los blancos de Unicode que trae un texto pegado cuentan como los de siempre.
const char* const kEspacioDuro = "\u00A0";
const char* const kEspacioIdeografico = "\u3000";

TEST(Cadenas, RecortarQuitaLosBlancosDeUnicodeSoloDeLosLados) {
    const struct {
        std::string texto, recortado;
    } casos[] = {
        {" \t20 %\r\n", "20 %"},
        {std::string(kEspacioDuro) + "1.234,5" + kEspacioIdeografico, "1.234,5"},
        {"\u2003\u2028x\u00A0y\u0085", "x\u00A0y"},
        {"\u200Bx", "\u200Bx"},  // el espacio de ancho cero no es un blanco
        {"ñ", "ñ"},
        {"\u00A0\u3000 ", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(Recortar_Blancos(c.texto), c.recortado) << c.texto;
}

TEST(Cadenas, SustituirEnUnaSolaPasada) {
    EXPECT_EQ(Sustituir("%1, línea %2: %3", {"a%2b", "7", "100%"}), "a%2b, línea 7: 100%");
    EXPECT_EQ(Sustituir("Máximo restante es %1%", {"33,5"}), "Máximo restante es 33,5%");
    EXPECT_EQ(Sustituir("%1 y %1, %2", {"x"}), "x y x, %2") << "sin valor queda como está";
}

TEST(CasoValor, TextosPorPaginaEIndice) {
    Caso caso;
    caso.Definir_Texto(2, 3, "7,5");
    EXPECT_EQ(caso.Texto(2, 3), "7,5");
    EXPECT_EQ(caso.Texto(2, 1), "") << "el lugar de en medio queda vacío";
    EXPECT_EQ(caso.textos[2].size(), 4u);
    caso.Definir_Texto(-1, 0, "x");
    caso.Definir_Texto(kPaginasCaso, 0, "x");
    caso.Definir_Texto(0, -1, "x");
    for (const auto& [p, i] : {std::pair{-1, 0}, {kPaginasCaso, 0}, {0, -1}, {2, 40}}) EXPECT_EQ(caso.Texto(p, i), "");
    EXPECT_EQ(caso, [] {
        Caso otro;
        otro.Definir_Texto(2, 3, "7,5");
        return otro;
    }());
}

// Un texto de campo en sus tres formas: lo que vale, lo que da al modelo
// (en un porcentaje, la forma de edición son puntos) y lo que se guarda.
TEST(CasoValor, FormasDeTextoDeUnCampo) {
    const struct {
        const DefCampo& def;
        std::string texto;
        std::optional<double> valor, al_modelo;
        std::string guardado;
    } casos[] = {
        {Llano(), "1.234,5", 1234.5, 1234.5, "1.234,50"},
        {Llano(), " 3 ", 3, 3, "3,00"},
        {Llano(), "", std::nullopt, std::nullopt, "0.00"},
        {Porcentaje(), "20 %", 0.2, 0.2, "20"},
        {Porcentaje(), std::string("20") + kEspacioDuro + "%" + kEspacioIdeografico, 0.2, 0.2, "20"},
        {Porcentaje(), "12,5 %", 0.125, 0.125, "13"},
        {Porcentaje(), "12,5", 12.5, 0.125, "12,5"},
        {Porcentaje(), "abc", std::nullopt, std::nullopt, "abc"},
        {Porcentaje(), "%", std::nullopt, std::nullopt, "0"},  // la forma de pantalla sin número
        {Decimales(), "12,5 %", 0.125, 0.125, "12,5"},
        {Decimales(), "1,2345 %", 0.012345, 0.012345, "1,2"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto valor = Leer_Texto_Campo(c.texto);
        ASSERT_EQ(valor.has_value(), c.valor.has_value());
        if (valor) {
            EXPECT_DOUBLE_EQ(*valor, *c.valor);
        }
        const auto al_modelo = Valor_Para_Modelo(c.def, c.texto);
        ASSERT_EQ(al_modelo.has_value(), c.al_modelo.has_value());
        if (al_modelo) {
            EXPECT_DOUBLE_EQ(*al_modelo, *c.al_modelo);
        }
        EXPECT_EQ(Texto_Para_Guardar(c.def, c.texto), c.guardado);
    }
    EXPECT_TRUE(Forma_Pantalla(std::string("5 %") + kEspacioDuro));
    EXPECT_FALSE(Forma_Pantalla("5"));
    EXPECT_EQ(Texto_Pantalla(Llano(), 1234.5), "1.234,50");
    EXPECT_EQ(Texto_Pantalla(Porcentaje(), 0.125), "13 %");
    EXPECT_EQ(Texto_Pantalla(Decimales(), 0.125), "12,5 %");
}

// Las entradas del ejemplo dan el mismo caso con finales de línea de Windows,
// la marca de orden de bytes de sus editores y sangrías de espacios duros.
TEST(CasoDeEntradas, ElEjemploConFinalesDeWindowsEsElMismoCaso) {
    const Caso ejemplo = Caso_Ejemplo();
    EXPECT_EQ(ejemplo.metodo, 0) << "Plantación!D9 elige el método por su costo";
    EXPECT_EQ(ejemplo.Texto(0, 2), "0,75");
    EXPECT_EQ(ejemplo.Texto(kTasaDescuento.pagina, kTasaDescuento.indice), "10");
    std::string windows = "\xEF\xBB\xBF";
    for (char ch : Entradas_Ejemplo()) windows += ch == '\n' ? std::string("\r\n") + kEspacioDuro : std::string(1, ch);
    EXPECT_EQ(Caso_De_Entradas(windows, "ejemplo"), ejemplo);
}

TEST(CasoDeEntradas, LoQueNoSeEntiendeDiceDondeEsta) {
    const struct {
        const char* contenido;
        const char* mensaje;
    } casos[] = {
        {"Entrada!C3", "entradas.txt, línea 1: se esperaba Hoja!Ref=número"},
        {"# nada\n\nEntrada!C3=tres", "entradas.txt, línea 3: se esperaba Hoja!Ref=número"},
        {"Resultados!C5=1", "entradas.txt, línea 1: Resultados!C5 no es una celda de Entrada"},
        {"Entrada!Z99=1", "entradas.txt, línea 1: Entrada!Z99 no la escribe ningún campo"},
        {"Entrada!C3=-1", "entradas.txt, línea 1: Entrada!C3: los campos no admiten números negativos"},
        {"Entrada!B37=1,5", "entradas.txt, línea 1: Entrada!B37: un porcentaje no puede superar el 100%"},
        {"Plantación!D9=123", "entradas.txt: Plantación!D9 no coincide con el costo de ningún método."},
    };
    for (const auto& c : casos) {
        try {
            Caso_De_Entradas(c.contenido, "entradas.txt");
            ADD_FAILURE() << c.contenido << ": se leyó";
        } catch (const ErrorCaso& e) {
            EXPECT_EQ(std::string(e.what()), c.mensaje);
        }
    }
    // El nombre del archivo va tal cual aunque traiga algo que parezca un lugar del mensaje.
    EXPECT_THROW(
        {
            try {
                Caso_De_Entradas("Entrada!C3", "casos %2.txt");
            } catch (const ErrorCaso& e) {
                EXPECT_STREQ(e.what(), "casos %2.txt, línea 1: se esperaba Hoja!Ref=número");
                throw;
            }
        },
        ErrorCaso);
}

TEST(Marco, LaPistaCuandoLasPlantasSeApartanDelMarco) {
    const struct {
        double plantas, surco, entre;
        const char* pista;
    } casos[] = {
        {2667, 5, 0.75, ""},
        {2640, 5, 0.75, ""},  // 1 % abajo
        {2600, 5, 0.75, "Con este marco corresponden 2.667 plantas / ha"},
        {0, 0.5, 0.5, "Con este marco corresponden 40.000 plantas / ha"},
        {2667, 0, 2, ""},  // sin marco
    };
    for (const auto& c : casos) EXPECT_EQ(Pista_Marco(c.plantas, c.surco, c.entre), c.pista) << c.plantas;
}

}  // namespace
}  // namespace cereza
