/*
 * Tests for the functions that move text between a workbook built by Crear_Libro from a small
 * sheet description and the program's number notation, which uses a comma for decimals and a
 * period for thousands. Escribir_Celda writes text to a sheet picked by number and can store it
 * divided by 100 as a percentage. Leer_Celda reads from a sheet picked by name, either as text or
 * through a format. Asignar_Celda and Texto_Celda_Nombrada take "Hoja!Ref=texto" and "Hoja!Ref"
 * strings. Failures throw ErrorPuente, and the tests check its message.
 */
#include <gtest/gtest.h>

#include <functional>

#include "nucleo/modelo/cargador.h"
#include "nucleo/modelo/puente.h"

namespace cereza {
namespace {

class Puente : public ::testing::Test {
protected:
    // Sheets are numbered from 1 in the order they are described, so sheet 2 is "Entrada", and C18
    // follows Entrada!B183 times 1000.
    std::unique_ptr<Libro> libro = Crear_Libro(R"([cash flow]
C17 =1/0
C18 =Entrada!B183*1000
D1 "Año 1"
[Entrada]
B183 0
)");
};

TEST_F(Puente, EscribeEnNotacionDelProgramaYConPorcentaje) {
    struct Caso {
        std::string texto;
        bool porcentaje;
        const char* celda;
        const char* guardado;
    } casos[] = {
        {"12", true, "B183", "0,12"},  {"150", true, "B183", "1,5"},      {"1.234,5", false, "B183", "1234,5"},
        {" 0,5 ", false, "C5", "0,5"}, {"7", false, "C05", "7"},
    };
    // With the percentage flag, "12" is stored as 0,12 and "150" as 1,5, with no 100 % cap here;
    // "1.234,5" loses its thousands period; blanks around " 0,5 " are dropped.
    for (auto& c : casos) {
        Escribir_Celda(*libro, c.texto, c.celda, 2, c.porcentaje);
        EXPECT_EQ(Leer_Celda(*libro, c.celda, "Entrada", true, false, "", false), c.guardado) << c.texto;
    }
    // The C05 case wrote to the same cell as C5, so C5 now holds 7, not the 0,5 written earlier.
    EXPECT_EQ(Leer_Celda(*libro, "C5", "Entrada", true, false, "", false), "7") << "C05 es C5";
}

// An empty string is written as 0 and replaced by "0" in the caller's variable; the earlier 5 %
// gives 0,05 × 1000 = 50 in C18.
TEST_F(Puente, UnTextoVacioSeEscribeComoCeroYQuienLlamaLoVe) {
    std::string texto = "5";
    Escribir_Celda(*libro, texto, "B183", 2, true);
    EXPECT_EQ(Leer_Celda(*libro, "C18", "cash flow", false, false, "", false), "50");
    texto.clear();
    Escribir_Celda(*libro, texto, "B183", 2, true);
    EXPECT_EQ(texto, "0");
    EXPECT_EQ(Leer_Celda(*libro, "C18", "cash flow", false, false, "", false), "0");
}

TEST_F(Puente, LeeConFormatoYDaCeroCuandoNoHayNumero) {
    struct Caso {
        const char* celda;
        bool modo_texto;
        const char* formato;
        const char* esperado;
    } casos[] = {
        {"Z50", false, "", "0"},                            // vacía, sin formato
        {"Z50", false, "$ #,###,##0.00", "$ 0,00"},         // vacía, formato de dinero
        {"Z50", true, "", "0"},                             // vacía en modo texto
        {"C17", false, "##.00 %", ",00 %"},                 // error: el formato de 0
        {"C17", true, "", "#DIV/0!"},
        {"D1", true, "", "Año 1"},                          // rótulo
        {"D1", false, "###,##0.00", "0,00"},
        {"C18", false, "######", "0"},                      // 0 sin dígitos obligatorios: queda vacío
    };
    for (const auto& c : casos)
        EXPECT_EQ(Leer_Celda(*libro, c.celda, "cash flow", c.modo_texto, false, c.formato, false), c.esperado)
            << c.celda << " " << c.formato;
    // 12345,678 × 1000 = 12345678, which the money format shows as "$ 12.345.678,00".
    std::string texto = "12345,678";
    Escribir_Celda(*libro, texto, "B183", 2, false);
    EXPECT_EQ(Leer_Celda(*libro, "C18", "cash flow", false, true, "$ #,###,##0.00", false), "$ 12.345.678,00");
    EXPECT_EQ(Leer_Celda(*libro, "C18", "cash flow", true, false, "###,##0.00", false), "12.345.678,00");
    EXPECT_EQ(libro->Hoja_Seleccionada(), 1) << "la hoja leída queda seleccionada";
}

// Rejected requests include columns past the letters used, lowercase references, row 0 or a
// missing row, trailing characters, rows too large to parse, sheet numbers outside 1..2,
// non-numeric text, a lone minus sign, and sheet names with different capitals or no name at all.
TEST_F(Puente, RechazaPedidosQueNoPuedeCumplir) {
    auto escribir = [&](std::string texto, const char* celda, std::int16_t hoja) {
        Escribir_Celda(*libro, texto, celda, hoja, false);
    };
    EXPECT_THROW(escribir("1", "AA1", 2), ErrorPuente);
    EXPECT_THROW(escribir("1", "c5", 2), ErrorPuente);
    EXPECT_THROW(escribir("1", "C", 2), ErrorPuente);
    EXPECT_THROW(escribir("1", "C0", 2), ErrorPuente);
    EXPECT_THROW(escribir("1", "C5x", 2), ErrorPuente);
    EXPECT_THROW(escribir("1", "C99999999999", 2), ErrorPuente);
    EXPECT_THROW(escribir("1", "C5", 3), ErrorPuente);
    EXPECT_THROW(escribir("1", "C5", 0), ErrorPuente);
    EXPECT_THROW(escribir("abc", "C5", 2), ErrorPuente);
    EXPECT_THROW(escribir("-", "C5", 2), ErrorPuente);
    EXPECT_THROW(Leer_Celda(*libro, "C5", "Cash Flow", true, false, "", false), ErrorPuente);
    EXPECT_THROW(Leer_Celda(*libro, "5C", "Entrada", true, false, "", false), ErrorPuente);
    EXPECT_THROW(Leer_Celda(*libro, "C5", "", true, false, "", false), ErrorPuente) << "sin nombre de hoja";
    // Besides failing, the message must quote the offending text so the user can see what was
    // refused.
    try {
        escribir("doce", "C5", 2);
    } catch (const ErrorPuente& e) {
        EXPECT_NE(std::string(e.what()).find("doce"), std::string::npos) << e.what();
    }
}

// Lo que llega de la línea de órdenes: "Hoja!Ref=texto" y "Hoja!Ref".
class PuenteNombrado : public ::testing::Test {
protected:
    std::unique_ptr<Libro> libro = Crear_Libro(R"([cash flow]
C17 =1/0
C18 =Entrada!B183*1000
D1 "Año 1"
[Plantación]
D9 =Entrada!B183
E9 =D9*2
[Entrada]
B183 0
)");

    // Returns the ErrorPuente message, or records a failure and returns an empty string when the
    // request was accepted.
    std::string Error_De(const std::function<void()>& pedido) {
        try {
            pedido();
        } catch (const ErrorPuente& e) {
            return e.what();
        }
        ADD_FAILURE() << "se aceptó";
        return {};
    }
};

TEST_F(PuenteNombrado, NoEscribeEncimaDeUnaFormula) {
    // Writes over formula cells are refused, and the formula keeps computing, so B183 = 2 gives
    // 2000.
    const std::string error = Error_De([&] { Asignar_Celda(*libro, "cash flow!C18=5"); });
    EXPECT_NE(error.find("cash flow!C18 tiene una fórmula"), std::string::npos) << error;
    Asignar_Celda(*libro, "Entrada!B183=2");
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "cash flow!C18"), "2000") << "la fórmula sigue calculando";

    // La preplantación elegida sí reemplaza su fórmula, como lo hace el programa.
    Asignar_Celda(*libro, "Plantación!D9=500");
    // Plantación!D9 may be overwritten: 500 replaces its formula, and E9 = D9*2 gives 1000, while
    // E9 itself stays protected.
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "Plantación!E9"), "1000");
    EXPECT_NE(Error_De([&] { Asignar_Celda(*libro, "Plantación!E9=1"); }).find("Plantación!E9"), std::string::npos);
}

TEST_F(PuenteNombrado, NoLeeFueraDeLaHoja) {
    // The used range of "cash flow" is A1 to D18, so an empty cell inside it reads "", while C19
    // or E1 throw.
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "cash flow!D17"), "") << "vacía pero dentro de lo usado";
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "cash flow!C17"), "#DIV/0!");
    const struct {
        const char* celda;
        const char* mensaje;
    } casos[] = {
        {"cash flow!C19", "cash flow!C19 está fuera de la hoja «cash flow», que va de A1 a D18."},
        {"cash flow!E1", "cash flow!E1 está fuera de la hoja «cash flow», que va de A1 a D18."},
        {"cash flow!XFD1048576", "cash flow!XFD1048576 está fuera"},
        {"Cash flow!C17", "No existe la hoja «Cash flow»"},
        {"cash flow!C0", "Referencia de celda no válida: «C0»"},
        {"cash flow!c17", "Referencia de celda no válida: «c17»"},
    };
    for (const auto& c : casos) {
        const std::string error = Error_De([&] { Texto_Celda_Nombrada(*libro, c.celda); });
        EXPECT_NE(error.find(c.mensaje), std::string::npos) << c.celda << ": " << error;
    }
    // Lo que se escribe amplía lo usado, como en una planilla.
    Asignar_Celda(*libro, "Entrada!Z500=4");
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "Entrada!Z500"), "4");
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "Entrada!Y499"), "");
}

TEST_F(PuenteNombrado, LosMensajesCitanPocoDeUnTextoLargo) {
    // Each malformed request embeds 100000 characters, and the error must still stay under 400
    // bytes, quoting a shortened part that ends in "…»".
    const std::string largo(100000, '7');
    for (const std::string& pedido : {"Entrada!B183=1" + largo + "x", "Entrada!B183" + largo, largo + "!B1=1",
                                      "Entrada!B" + largo + "=1", "Entrada!B183=" + largo + ".5"}) {
        const std::string error = Error_De([&] { Asignar_Celda(*libro, pedido); });
        EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
        EXPECT_NE(error.find("…»"), std::string::npos) << error.substr(0, 400);
    }
}

}  // namespace
}  // namespace cereza
