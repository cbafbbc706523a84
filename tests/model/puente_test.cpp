/*
 * Checks the bridge between typed text and the workbook. Escribir_Celda parses a number in the
 * program's notation (dot for thousands, comma for decimals, optional percent scaling) into a cell
 * of a numbered sheet. Leer_Celda reads a cell back, either formatted or as text. The book built
 * by Crear_Libro has "cash flow" as sheet 1 and Entrada as sheet 2. Any bad cell name, sheet
 * number, sheet name or text must throw ErrorPuente.
 */
#include <gtest/gtest.h>

#include "model/cargador.h"
#include "model/puente.h"

namespace cereza {
namespace {

class Puente : public ::testing::Test {
protected:
    // C17 divides by zero, D1 is a label, and C18 is Entrada!B183 times 1000, which ties writes on
    // sheet 2 to reads on sheet 1.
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
    // With porcentaje the text is divided by 100, so "12" stores 0,12 and "150" stores 1,5.
    // "1.234,5" loses its thousands dot, spaces are trimmed, and "C05" lands in C5.
    for (auto& c : casos) {
        Escribir_Celda(*libro, c.texto, c.celda, 2, c.porcentaje);
        EXPECT_EQ(Leer_Celda(*libro, c.celda, "Entrada", true, false, "", false), c.guardado) << c.texto;
    }
    EXPECT_EQ(Leer_Celda(*libro, "C5", "Entrada", true, false, "", false), "7") << "C05 es C5";
}

TEST_F(Puente, UnTextoVacioSeEscribeComoCeroYQuienLlamaLoVe) {
    std::string texto = "5";
    Escribir_Celda(*libro, texto, "B183", 2, true);
    // "5" as a percentage stores 0,05, so C18 = 0,05 × 1000 = 50.
    EXPECT_EQ(Leer_Celda(*libro, "C18", "cash flow", false, false, "", false), "50");
    texto.clear();
    Escribir_Celda(*libro, texto, "B183", 2, true);
    // The empty text is rewritten to "0" in the caller's own string, which is then what the cell
    // holds.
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
    std::string texto = "12345,678";
    Escribir_Celda(*libro, texto, "B183", 2, false);
    // 12345,678 without percentage gives C18 = 12345,678 × 1000 = 12.345.678, shown with dot
    // thousands and two decimals.
    EXPECT_EQ(Leer_Celda(*libro, "C18", "cash flow", false, true, "$ #,###,##0.00", false), "$ 12.345.678,00");
    EXPECT_EQ(Leer_Celda(*libro, "C18", "cash flow", true, false, "###,##0.00", false), "12.345.678,00");
    EXPECT_EQ(libro->Hoja_Seleccionada(), 1) << "la hoja leída queda seleccionada";
}

TEST_F(Puente, RechazaPedidosQueNoPuedeCumplir) {
    // Takes the text by value so literals can be passed; Escribir_Celda may then change only this
    // copy.
    auto escribir = [&](std::string texto, const char* celda, std::int16_t hoja) {
        Escribir_Celda(*libro, texto, celda, hoja, false);
    };
    // Rejected cell names: a two-letter column, a lowercase letter, no row, row 0, trailing
    // characters and an oversized row. Sheets 3 and 0 are out of range, "abc" and "-" are not
    // numbers, sheet names must match case exactly, and "5C" is reversed.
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
    // The error message must quote the rejected text.
    try {
        escribir("doce", "C5", 2);
    } catch (const ErrorPuente& e) {
        EXPECT_NE(std::string(e.what()).find("doce"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace cereza
