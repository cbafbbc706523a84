/*
 * Tests number formatting and parsing in the program's own notation, where the comma marks
 * decimals and the dot groups thousands. They also cover quoting text for messages, a
 * from_chars-style reader, exact integer reading, rounding and spreadsheet format codes. Each test
 * builds a table of cases and checks a single function per row, and no test depends on another or
 * on shared state. The second anonymous namespace only adds the spreadsheet-code test, which needs
 * formato_planilla.h.
 */
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/citar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <system_error>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace cereza {
namespace {

// Non-finite inputs: every formatter checked below turns them into "#NUM!", and Redondear passes
// them through.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Formatear, MascarasDelPrograma)
{
    struct Caso {
        double valor;
        const char* mascara;
        const char* esperado;
    };
    const Caso casos[] = {
        // Mitades lejos del cero sobre el valor decimal, no sobre el binario.
        {1234.565, "###,##0.00", "1.234,57"},
        {-1234.565, "###,##0.00", "-1.234,57"},
        {2.675, "0.00", "2,68"},
        {0.125, "0.00", "0,13"},
        {-0.005, "###,##0.00", "-0,01"},
        // Lo que redondea a cero no lleva signo.
        {-0.004, "###,##0.00", "0,00"},
        {0, "###,##0.00", "0,00"},
        // El acarreo agrega una cifra y un grupo; sobran cifras: se muestran todas.
        {999999.995, "###,##0.00", "1.000.000,00"},
        {1234567.891, "###,##0.00", "1.234.567,89"},
        {1234.5, "#####0.00", "1234,50"},
        {1234567.891, "#####0.00", "1234567,89"},
        {-0.5, "#####0.00", "-0,50"},
        // Porcentaje entero.
        {0.2, "##0 %", "20 %"},
        {0.127, "##0 %", "13 %"},
        {0.125, "##0 %", "13 %"},
        {0.005, "##0 %", "1 %"},
        {0, "##0 %", "0 %"},
        {1.5, "##0 %", "150 %"},
        {-0.2, "##0 %", "-20 %"},
        // Porcentaje con decimales optativos: sin coma si no queda decimal.
        {0.2, "##0.## %", "20 %"},
        {0.025, "##0.## %", "2,5 %"},
        {0.12345, "##0.## %", "12,35 %"},
        {0.00004, "##0.## %", "0 %"},
        {0.00005, "##0.## %", "0,01 %"},
        {2, "##0.##", "2"},
        {2.5, "##0.##", "2,5"},
        {0.285, "##0.##", "0,29"},
        {0.999, "##0.##", "1"},
        {0.0125, "##0.###", "0,013"},
        {0.12, "##0.###", "0,12"},
        {0, "##0.###", "0"},
        // Dinero: el signo va delante de todo.
        {-1234, "$ #,###,##0.00", "-$ 1.234,00"},
        {0, "$ #,###,##0.00", "$ 0,00"},
        {1234567.891, "$ #,###,##0.00", "$ 1.234.567,89"},
        {1234567.891, "#,###,##0.00", "1.234.567,89"},
        {1e9, "#,###,##0.00", "1.000.000.000,00"},
        {12345678901.234, "###,###,##0.00", "12.345.678.901,23"},
        {-12.3, "###,###,##0.00", "-12,30"},
        // Sin "0" en la parte entera, el cero entero no se muestra.
        {0.001, "##.00 %", ",10 %"},
        {0, "##.00 %", ",00 %"},
        {0.45678, "##.00 %", "45,68 %"},
        {1.5, "##.00 %", "150,00 %"},
        {0, "########0", "0"},
        {1234.5, "########0", "1235"},
        {-0.4, "########0", "0"},
        {12345678901, "########0", "12345678901"},
        {0, "######", ""},
        {0.4, "######", ""},
        {0.5, "######", "1"},
        {-3, "######", "-3"},
        {0, "###", ""},
        {123456, "###", "123456"},
        // Máscaras que el programa no usa: resultado sensato.
        {5.25, ".00", "5,25"},
        {0.5, ".00", ",50"},
        {12345, "0-000", "12-345"},
        {5, "00-00", "00-05"},
        {5, "texto", "texto"},
    };
    // The message carries both value and mask, so a failing row identifies itself within the
    // single table.
    for (const auto& c : casos) {
        EXPECT_EQ(Formatear(c.valor, c.mascara), c.esperado)
            << "valor " << c.valor << ", máscara \"" << c.mascara << '"';
    }
}

// With no mask the result is the plain form of Numero_A_Texto: no grouping, and only the decimals
// that are needed.
TEST(Formatear, MascaraVaciaDaElTextoLlano)
{
    EXPECT_EQ(Formatear(0.12, ""), "0,12");
    EXPECT_EQ(Formatear(-1234.5, ""), "-1234,5");
}

// Each non-finite value is checked against a grouped mask and a percent mask, and both must give
// the error text rather than digits.
TEST(Formatear, ValoresNoFinitosYEnormes)
{
    for (double valor : {kNaN, kInf, -kInf}) {
        EXPECT_EQ(Formatear(valor, "###,##0.00"), "#NUM!") << valor;
        EXPECT_EQ(Formatear(valor, "##0 %"), "#NUM!") << valor;
    }
    // 301 cifras en 101 grupos, más la coma y dos decimales.
    const std::string enorme = Formatear(1e300, "###,##0.00");
    // 1e300 has 301 integer digits, which make 101 groups (100×3+1) joined by 100 dots, plus
    // ",00": 301+100+3 = 404 characters.
    EXPECT_EQ(enorme.size(), 301u + 100u + 3u);
    EXPECT_EQ(enorme.substr(0, 9), "1.000.000");
    EXPECT_EQ(enorme.substr(enorme.size() - 7), ".000,00");
    // A percent mask multiplies by 100 first, so -1e300 becomes -1e302, and only its leading "-10"
    // is checked.
    EXPECT_EQ(Formatear(-1e300, "##0 %").substr(0, 3), "-10");
    // The largest double has 309 integer digits, and a mask without grouping adds nothing to them.
    EXPECT_EQ(Formatear(std::numeric_limits<double>::max(), "########0").size(), 309u);
    // The smallest subnormal rounds to zero at two decimals, and per the mask table zero carries
    // no sign.
    EXPECT_EQ(Formatear(5e-324, "#####0.00"), "0,00");
}

// Leer_Numero returns an optional: a value for text in the program's notation, nothing otherwise.
TEST(Leer_Numero, NotacionDelPrograma)
{
    struct Caso {
        const char* texto;
        double valor;
    };
    // Leading and trailing whitespace (space, tab, CR, LF) is trimmed, a sign of either kind is
    // allowed, and either side of the comma may be empty, but not both.
    const Caso aceptados[] = {
        {"12", 12},
        {" 0,5 ", 0.5},
        {"\t1,5\r\n", 1.5},
        {"-3", -3},
        {"+3", 3},
        {"007", 7},
        {"1.234", 1234},
        {"1.234.567,5", 1234567.5},
        {"1.500", 1500},
        {"-1.500", -1500},
        {"1.234,5", 1234.5},
        {"12.345.678,9", 12345678.9},
        {"999.999,", 999999},
        {",5", 0.5},
        {"5,", 5},
        {"-,25", -0.25},
        // Conversión exacta: el double más cercano al decimal escrito.
        {"0,1", 0.1},
        {"1234,565", 1234.565},
        {"0,30000000000000004", 0.30000000000000004},
    };
    // ASSERT_TRUE aborts the whole test at the first rejected input, so the EXPECT_EQ on the next
    // line never dereferences an empty optional.
    for (const auto& c : aceptados) {
        const auto valor = Leer_Numero(c.texto);
        ASSERT_TRUE(valor.has_value()) << '"' << c.texto << '"';
        EXPECT_EQ(*valor, c.valor) << '"' << c.texto << '"';
    }

    // A dot is accepted only before exactly three digits and only in the integer part. That is why
    // "0.75" and "1.2345" fail while "1.500" passes, and exponents, hex, inf and nan are refused.
    const char* rechazados[] = {
        "", "   ", ",", "-", "+", "-,", "abc", "1,5a", "1e5", "0x10", "inf", "nan",
        "1 234", "- 1", "--1", "+-1", "1,2,3",
        ".5", "5.", "1..2", "1.,5", "1,234.5", "1,2.3",
        // El punto solo separa grupos de tres cifras: si no, es una coma mal puesta.
        "0.75", "1.5", "1.23", "1.2345", "12.34", "0.00", "-0.5", "0.750", "01.500",
        "1234.567", "1.234.5", "1.2345,6", "1.23,4", "1.500.00",
    };
    for (const char* texto : rechazados) {
        EXPECT_FALSE(Leer_Numero(texto).has_value()) << '"' << texto << '"';
    }
}

// Overflow is a rejection, but a value too small for a double is accepted and reads as 0.0.
TEST(Leer_Numero, FueraDelRangoDelDouble)
{
    EXPECT_FALSE(Leer_Numero("1" + std::string(400, '0')).has_value());
    EXPECT_EQ(Leer_Numero("0," + std::string(400, '0') + "1"), 0.0);
}

// Convertir_Numero throws an ErrorNumero whose what() equals Motivo_No_Numero for the same text.
// The example in the message is built from the text itself, as with "1.234.5" suggesting
// "1.234,5".
TEST(Convertir_Numero, LanzaErrorQueExplicaPorQue)
{
    EXPECT_EQ(Convertir_Numero("1.234,5"), 1234.5);
    struct Caso {
        std::string texto;
        std::string motivo;
    };
    const Caso casos[] = {
        {"0.75", "«0.75» no es un número: use la coma para los decimales (0,75); el punto separa los miles (1.500)."},
        {" 1.5 ", "«1.5» no es un número: use la coma para los decimales (1,5); el punto separa los miles (1.500)."},
        {"1.234.5", "«1.234.5» no es un número: use la coma para los decimales (1.234,5); el punto separa los miles (1.500)."},
        {"1,234.5", "«1,234.5» no es un número: use la coma para los decimales y el punto para los miles (1.234,5)."},
        {"1.23,4", "«1.23,4» no es un número: el punto separa los miles y va seguido de tres cifras (1.500; 12.345,6)."},
        {"abc", "«abc» no es un número: escriba solo cifras, la coma para los decimales y el punto para los miles (1.234,5)."},
        {"", "Falta el número: el texto está vacío."},
        {" \t", "Falta el número: el texto está vacío."},
        {"1" + std::string(400, '0'), "«1" + std::string(79, '0') + "…» no es un número: es demasiado grande."},
        // Un texto largo se cita recortado, y el ejemplo no es un recorte del texto.
        {"0." + std::string(100, '5'),
         "«0." + std::string(78, '5') + "…» no es un número: use la coma para los decimales (0,75); el punto separa los miles (1.500)."},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Motivo_No_Numero(c.texto), c.motivo);
        // ADD_FAILURE records a conversion that should have thrown. Only ErrorNumero is caught
        // here, so any other exception escapes and fails the test.
        try {
            Convertir_Numero(c.texto);
            ADD_FAILURE() << '"' << c.texto << "\" no debería convertirse";
        } catch (const ErrorNumero& e) {
            EXPECT_EQ(e.what(), c.motivo);
        }
    }
    // An empty motive is how Motivo_No_Numero says the text is a valid number.
    EXPECT_EQ(Motivo_No_Numero("1.500"), "") << "un número no tiene motivo";
}

// The 80-character limit counts UTF-8 characters. Each "ñ" is two bytes, so 80 of them are the
// first 160 bytes.
TEST(Citar, RecortaPorCaracteresNoPorBytes)
{
    EXPECT_EQ(Citar("abc"), "«abc»");
    EXPECT_EQ(Citar(std::string(80, 'x')), "«" + std::string(80, 'x') + "»");
    EXPECT_EQ(Citar(std::string(81, 'x')), "«" + std::string(80, 'x') + "…»");
    std::string enies;
    for (int i = 0; i < 100; ++i) enies += "ñ";
    EXPECT_EQ(Citar(enies), "«" + enies.substr(0, 160) + "…»");
}

// Control bytes, C1 sequences and invalid or surrogate UTF-8 are written as escapes such as \x1b
// or \n, while valid multibyte characters like "€" and emoji pass through unchanged.
TEST(Citar, EscribeALaVistaLoQueMoveriaLaTerminalOCortariaElMensaje)
{
    const std::string x80(80, 'x');
    const struct {
        std::string texto, cita;
    } casos[] = {
        {"a\x1b[31mb", "«a\\x1b[31mb»"},
        {std::string("a\0b", 3), "«a\\0b»"},
        {"uno\ndos\r\t\x7f", "«uno\\ndos\\r\\t\\x7f»"},
        {"\xc2\x9b" "2J", "«\\xc2\\x9b2J»"},        // C1: CSI de un byte en UTF-8
        {"\xff" "ñ\xe2\x82", "«\\xffñ\\xe2\\x82»"},  // bytes que no son UTF-8
        {"\xed\xa0\x80", "«\\xed\\xa0\\x80»"},        // un sustituto suelto
        {"ñ€😀", "«ñ€😀»"},
        // Se cuentan los caracteres de afuera, no lo escrito.
        {std::string(81, '\n'), "«" + [] { std::string t; for (int i = 0; i < 80; ++i) t += "\\n"; return t; }() + "…»"},
        {x80 + "\x1b", "«" + x80 + "…»"},
    };
    for (const auto& c : casos) EXPECT_EQ(Citar(c.texto), c.cita) << c.cita;
    // Una ruta larga se recorta por el principio: queda el nombre del archivo.
    const std::string ruta = "/" + std::string(100, 'd') + "/caso\x1b.txt";
    // Citar_Ruta keeps the last 80 input characters. The tail "/caso", ESC and ".txt" makes 10 of
    // them, which leaves 70 'd's after the leading ellipsis.
    EXPECT_EQ(Citar_Ruta(ruta), "«…" + std::string(80 - 10, 'd') + "/caso\\x1b.txt»");
    EXPECT_EQ(Citar_Ruta("/tmp/a.txt"), "«/tmp/a.txt»");
    // Un mensaje entero: sin recortar, con sus saltos de línea.
    EXPECT_EQ(Limpiar_Mensaje("El caso «a\x1b[2J»:\nuno\r\n" + std::string(100, 'x')),
              "El caso «a\\x1b[2J»:\nuno\\r\n" + std::string(100, 'x'));
}

// Lo mismo que from_chars en su forma general, también en los bordes del double.
TEST(Leer_Double, ComoFromCharsEnLosBordes)
{
    // Sentinel value: after an error it must still be 12345, which proves Leer_Double wrote
    // nothing to the output.
    constexpr double kIntacto = 12345;
    struct Caso {
        const char* texto;
        std::errc error;
        std::size_t leidos;
        double valor;
    };
    // Each row gives the input, the expected error, how many characters were consumed and the
    // resulting value. Unlike Leer_Numero, this reader refuses a leading '+' or whitespace and
    // accepts exponents, inf and nan.
    const Caso casos[] = {
        {"-1.5e3", std::errc{}, 6, -1500},
        {"0.1", std::errc{}, 3, 0.1},
        {"1.7976931348623157e308", std::errc{}, 22, 1.7976931348623157e308},
        {"4.9e-324", std::errc{}, 8, 4.9e-324},  // el menor subnormal
        {"0e999", std::errc{}, 5, 0},
        {"-0", std::errc{}, 2, -0.0},
        {"1.5e3x", std::errc{}, 5, 1500},  // se detiene donde termina el número
        {"1e", std::errc{}, 1, 1},
        {"inf", std::errc{}, 3, kInf},
        {"-infinity", std::errc{}, 9, -kInf},
        // Fuera del double: avisa y no toca el valor.
        {"1e309", std::errc::result_out_of_range, 5, kIntacto},
        {"-1.7976931348623159e308", std::errc::result_out_of_range, 23, kIntacto},
        {"1e-400", std::errc::result_out_of_range, 6, kIntacto},
        {"2e-324", std::errc::result_out_of_range, 6, kIntacto},
        // No es un número.
        {"", std::errc::invalid_argument, 0, kIntacto},
        {"+1", std::errc::invalid_argument, 0, kIntacto},
        {".", std::errc::invalid_argument, 0, kIntacto},
        {"e5", std::errc::invalid_argument, 0, kIntacto},
        {" 1", std::errc::invalid_argument, 0, kIntacto},
    };
    for (const Caso& c : casos) {
        const std::string texto = c.texto;
        double valor = kIntacto;
        const auto r = Leer_Double(texto.data(), texto.data() + texto.size(), valor);
        EXPECT_EQ(r.ec, c.error) << texto;
        // When the input is not a number, the consumed count is not checked.
        if (r.ec != std::errc::invalid_argument) {
            EXPECT_EQ(r.ptr - texto.data(), static_cast<long>(c.leidos)) << texto;
        }
        EXPECT_EQ(valor, c.valor) << texto;
        // The sign check separates -0.0 from 0.0, which EXPECT_EQ alone treats as equal.
        EXPECT_EQ(std::signbit(valor), std::signbit(c.valor)) << texto;
    }
    double valor = kIntacto;
    const std::string nan = "nan";
    // NaN is checked apart from the table because NaN never compares equal, not even to itself.
    EXPECT_EQ(Leer_Double(nan.data(), nan.data() + nan.size(), valor).ec, std::errc{});
    EXPECT_TRUE(std::isnan(valor));
}

// Leer_Entero reads an unsigned integer exactly up to the given limit, here 2^53, and allows
// thousands dots but no decimals, sign or exponent.
TEST(Leer_Entero, ExactoYSinRedondear)
{
    constexpr std::uint64_t k2a53 = std::uint64_t{1} << 53;
    const struct {
        const char* texto;
        std::optional<std::uint64_t> valor;
    } casos[] = {
        {"0", 0},
        {" 42 ", 42},
        {"1.500", 1500},
        {"9007199254740992", k2a53},
        {"9.007.199.254.740.992", k2a53},
        {"9007199254740993", std::nullopt},  // como double sería 2^53
        {"18446744073709551616", std::nullopt},
        {"2,0", std::nullopt},
        {"2,5", std::nullopt},
        {"1e3", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(Leer_Entero(c.texto, k2a53), c.valor) << c.texto;
}

// Numero_A_Texto keeps 15 significant digits and never uses an exponent. 123456789012345678
// therefore becomes "123456789012346000", and -0.0 prints as "0".
TEST(Numero_A_Texto, QuinceCifrasSinExponente)
{
    struct Caso {
        double valor;
        const char* esperado;
    };
    const Caso casos[] = {
        {0.12, "0,12"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {1234.5, "1234,5"},
        {0.1 + 0.2, "0,3"},
        {-1234.565, "-1234,565"},
        {-3, "-3"},
        {0, "0"},
        {-0.0, "0"},
        {1e15, "1000000000000000"},
        {123456789012345678.0, "123456789012346000"},
        {1e20, "100000000000000000000"},
        {1.5e-7, "0,00000015"},
        {kNaN, "#NUM!"},
        {-kInf, "#NUM!"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Numero_A_Texto(c.valor), c.esperado) << c.valor;
    }
}

// El texto llano de un número se vuelve a leer como número: el puente escribe
// así cada entrada, y un texto que no se lee quedaría como rótulo en la celda.
TEST(Numero_A_Texto, SeVuelveALeerHastaElMaximo)
{
    // The reading-back tolerance is 1e-14 relative, because 15 digits cannot recover every double
    // exactly.
    const double maximo = std::numeric_limits<double>::max();
    for (double valor : {maximo, -maximo, std::nextafter(1.79769313486231e308, 0.0), 1.79769313486232e307,
                         std::numeric_limits<double>::denorm_min(), 0.1, -1234.565}) {
        const auto leido = Leer_Numero(Numero_A_Texto(valor));
        ASSERT_TRUE(leido.has_value()) << valor;
        EXPECT_NEAR(*leido / valor, 1.0, 1e-14) << valor;
    }
    // The largest double shows "…2310…", not the rounded-up "…232…", which keeps the text small
    // enough to be read back without overflow.
    EXPECT_EQ(Numero_A_Texto(maximo).substr(0, 16), "1797693134862310");
}

// Redondear rounds halves away from zero on the decimal value. A negative digit count rounds to
// tens or hundreds, so 1234.5 at -1 gives 1230 and 15 gives 20.
TEST(Redondear, MitadesLejosDelCeroSobreElDecimal)
{
    struct Caso {
        double valor;
        int decimales;
        double esperado;
    };
    const Caso casos[] = {
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {1234.565, 2, 1234.57},
        {-1234.565, 2, -1234.57},
        {0.285, 2, 0.29},
        {2.675, 2, 2.68},
        {1.005, 2, 1.01},
        {999.995, 2, 1000},
        {1234.4, 0, 1234},
        {0.1 + 0.2, 2, 0.3},
        {123.456, 10, 123.456},
        {1234.5, -1, 1230},
        {15, -1, 20},
        {-15, -1, -20},
        {49, -2, 0},
        {7, -400, 0},
        {1e300, 2, 1e300},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Redondear(c.valor, c.decimales), c.esperado)
            << c.valor << " a " << c.decimales << " decimales";
    }
    EXPECT_TRUE(std::isnan(Redondear(kNaN, 2)));
    EXPECT_EQ(Redondear(kInf, 2), kInf);
    // Rounding the largest double (about 1.8e308) to a multiple of 1e308 gives 2e308, which is
    // beyond the double range and so becomes infinity.
    EXPECT_EQ(Redondear(std::numeric_limits<double>::max(), -308), kInf);
}

}  // namespace
}  // namespace cereza

#include "nucleo/modelo/formato_planilla.h"

namespace cereza {
namespace {

// Formatear_Codigo takes spreadsheet format codes with ';'-separated sections for positive,
// negative and zero values. It returns the text plus a flag set by [Red]. Quoted or
// backslash-escaped literals and the bracketed currency token print as "$", and a section's
// trailing space is kept.
TEST(FormatoPlanilla, ComoLoMostraríaUnaPlanilla) {
    struct Caso {
        double valor;
        const char* codigo;
        const char* texto;
        bool rojo;
    } casos[] = {
        {1234.5, "General", "1234,5", false},
        {1234.5, "#,##0", "1.235", false},
        {0.1234, "0.00%", "12,34%", false},
        {0.5, "0%", "50%", false},
        {-29005.4, "#,##0 ;[Red](#,##0)", "(29.005)", true},
        {29005.4, "#,##0 ;[Red](#,##0)", "29.005 ", false},
        {96668, "[$$-2C0A]\\ #,##0", "$ 96.668", false},
        {1500, "\"$\"\\ #,##0", "$ 1.500", false},
        {0, "#,##0;(#,##0);\"-\"", "-", false},
        {72.333, "0", "72", false},
    };
    // Text and the red flag are checked separately, so a wrong color and a wrong text each report
    // on their own.
    for (const auto& c : casos) {
        const auto r = Formatear_Codigo(c.valor, c.codigo);
        EXPECT_EQ(r.texto, c.texto) << c.codigo;
        EXPECT_EQ(r.rojo, c.rojo) << c.codigo;
    }
}

}  // namespace
}  // namespace cereza
