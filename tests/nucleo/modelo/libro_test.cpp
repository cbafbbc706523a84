#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <memory>
#include <random>
#include <sstream>
#include <tuple>

#include "nucleo/modelo/cargador.h"
#include "nucleo/modelo/libro.h"

namespace cereza {
namespace {

std::string Leer(Libro& l, int hoja, const char* ref) {
    l.Seleccionar_Hoja(hoja);
    auto p = Leer_Posicion(ref);
    return l.Texto_Celda(p->fila, p->columna);
}

void Poner(Libro& l, int hoja, const char* ref, std::string_view texto) {
    l.Seleccionar_Hoja(hoja);
    auto p = Leer_Posicion(ref);
    l.Poner_Entrada(p->fila, p->columna, texto);
}

// Una fórmula por caso, evaluada sobre unas pocas celdas fijas.
struct CasoFormula {
    const char* formula;
    const char* esperado;
};

void PrintTo(const CasoFormula& c, std::ostream* os) { *os << c.formula; }

class Formulas : public ::testing::TestWithParam<CasoFormula> {};

TEST_P(Formulas, DaElValorEsperado) {
    const std::string contenido = std::string(R"([datos]
A1 2
A2 3
A3 "x"
A4 =1/0
A5 100000
A6 nan
A10 -100
B10 110
A11 -100
B11 -5
A12 -100
B12 =1/0
C12 200
[cash flow]
C1 7
[Entrada]
B1 )") + GetParam().formula + "\n";
    auto libro = Crear_Libro(contenido);
    EXPECT_EQ(Leer(*libro, 3, "B1"), GetParam().esperado) << GetParam().formula;
}

INSTANTIATE_TEST_SUITE_P(
    Motor, Formulas,
    ::testing::Values(
        // precedencia y asociatividad
        CasoFormula{"=1+2*3", "7"}, CasoFormula{"=(1+2)*3", "9"}, CasoFormula{"=10-4-3", "3"},
        CasoFormula{"=12/2/3", "2"}, CasoFormula{"=2*3%", "0,06"}, CasoFormula{"=15%", "0,15"},
        CasoFormula{"=+datos!A1*datos!A2", "6"}, CasoFormula{"=-datos!A1+5", "3"}, CasoFormula{"=1+2=3", "1"},
        // referencias entre hojas, con y sin comillas y con $
        CasoFormula{"='cash flow'!C1*datos!$A$2", "21"}, CasoFormula{"='datos'!$A1+datos!A$2", "5"},
        // celda vacía, rótulos y errores
        CasoFormula{"=datos!Z99", "0"}, CasoFormula{"=datos!Z99+1", "1"}, CasoFormula{"=datos!A3", "x"},
        CasoFormula{"=datos!A1/0", "#DIV/0!"}, CasoFormula{"=datos!A3+1", "#VALUE!"},
        CasoFormula{"=datos!A4+datos!A3", "#DIV/0!"}, CasoFormula{"=datos!A3*datos!A4", "#VALUE!"},
        CasoFormula{"=0*datos!A4", "#DIV/0!"}, CasoFormula{"=datos!A1<datos!A4", "#DIV/0!"},
        // IF perezoso: la rama que no se toma no importa; un error en la condición sí
        CasoFormula{"=IF(datos!A1>1,datos!A3,datos!A4)", "x"}, CasoFormula{"=IF(datos!A1<1,datos!A4,7)", "7"},
        CasoFormula{"=IF(datos!A4>1,1,2)", "#DIV/0!"}, CasoFormula{"=IF(datos!Z9=0,1,2)", "1"},
        // lo que sigue a un IF: las dos ramas llegan a la cuenta
        CasoFormula{"=IF(datos!A1>1,10,datos!A2)*datos!A1", "20"},
        CasoFormula{"=datos!A1-IF(datos!A1<1,datos!A1,datos!A2)*datos!A2", "-7"},
        // un IF a la derecha de cada operación, por cada una de sus ramas
        CasoFormula{"=datos!A1+IF(datos!A1>1,datos!A2,5)", "5"}, CasoFormula{"=datos!A1+IF(datos!A1<1,datos!A2,5)", "7"},
        CasoFormula{"=datos!A1-IF(datos!A1>1,datos!A2,5)", "-1"}, CasoFormula{"=datos!A1-IF(datos!A1<1,datos!A2,5)", "-3"},
        CasoFormula{"=datos!A1*IF(datos!A1>1,datos!A2,5)", "6"}, CasoFormula{"=datos!A1*IF(datos!A1<1,datos!A2,5)", "10"},
        CasoFormula{"=datos!A2/IF(datos!A1>1,datos!A1,4)", "1,5"}, CasoFormula{"=datos!A2/IF(datos!A1<1,datos!A1,4)", "0,75"},
        CasoFormula{"=1-IF(datos!A1>1,2-IF(datos!A1>2,1,datos!A2),0)/4", "1,25"},
        // un número que no es un número sigue siendo un número: no es vacío, rótulo ni error
        CasoFormula{"=datos!A6*1", "#NUM!"}, CasoFormula{"=IF(datos!A6,1,2)", "1"},
        // igualdad a 15 cifras significativas
        CasoFormula{"=IF(0.1+0.2=0.3,1,0)", "1"},
        CasoFormula{"=IF((datos!A5/6+datos!A5/6+datos!A5/6+datos!A5/6+datos!A5/6+datos!A5/6)=datos!A5,1,0)", "1"},
        CasoFormula{"=IF(1=1.00000000000001,1,0)", "0"}, CasoFormula{"=IF(1<1.000000000000001,1,0)", "0"},
        // <=, >= y <>, con el borde: cada comparación vale 1 o 0 y forma una cifra
        CasoFormula{"=(1<=1)*100+(2<=1)*10+(1<=2)", "101"}, CasoFormula{"=(1>=1)*100+(1>=2)*10+(2>=1)", "101"},
        CasoFormula{"=(1<>1)*100+(1<>2)*10+(2<>1)", "11"},
        // funciones
        CasoFormula{"=SUM(datos!A1)+1", "3"}, CasoFormula{"=SUM(1,datos!A4*1)", "#DIV/0!"}, CasoFormula{"=ROUND(2.5,0)", "3"}, CasoFormula{"=ROUND(-2.5,0)", "-3"},
        CasoFormula{"=ROUND(2.4999,0)", "2"}, CasoFormula{"=ROUND(1234.565,2)", "1234,57"},
        CasoFormula{"=NPV(0.1,110,121)", "200"}, CasoFormula{"=NPV(0.1,110,datos!A4)", "#DIV/0!"},
        CasoFormula{"=NPV(-1,110)", "#DIV/0!"}));

// Cada función de rangos sobre su propia hoja, porque los rangos no cruzan hojas.
TEST(Motor, FuncionesDeRango) {
    auto libro = Crear_Libro(R"([h]
A1 2
A2 3
A3 "x"
A4 =1/0
A10 -100
B10 110
A11 -100
B11 -5
A12 -100
B12 =1/0
C12 200
A13 -1000
B13 300
C13 400
D13 500
B1 =SUM(A1:A3)
B2 =SUM(A1:A4)
B3 =AVERAGE(A1:A2)
B4 =IRR(A10:B10)
B5 =IRR(A11:B11)
B6 =IRR(A12:C12)
B7 =IRR(A13:D13)
B8 =SUM(A1:A2,10,A1*2)
)");
    EXPECT_EQ(Leer(*libro, 1, "B1"), "5");
    EXPECT_EQ(Leer(*libro, 1, "B2"), "#DIV/0!");
    EXPECT_EQ(Leer(*libro, 1, "B3"), "2,5");
    EXPECT_EQ(Leer(*libro, 1, "B4"), "0,1");
    EXPECT_EQ(Leer(*libro, 1, "B5"), "#NUM!") << "sin cambio de signo";
    EXPECT_EQ(Leer(*libro, 1, "B6"), "#NUM!") << "un error en el rango";
    EXPECT_NEAR(libro->Valor_Celda(1, {7, 2}).numero, 0.0889633947, 1e-9);
    EXPECT_EQ(Leer(*libro, 1, "B8"), "19");
}

TEST(Motor, LasEntradasSonNumerosORotulos) {
    auto libro = Crear_Libro("[h]\nA1 1\nB1 =A1*2\n");
    Poner(*libro, 1, "A1", "1.234,5\r");
    EXPECT_EQ(Leer(*libro, 1, "B1"), "2469");
    Poner(*libro, 1, "A1", "abc");
    EXPECT_EQ(Leer(*libro, 1, "A1"), "abc");
    EXPECT_EQ(Leer(*libro, 1, "B1"), "#VALUE!");
    Poner(*libro, 1, "A1", "");
    EXPECT_EQ(Leer(*libro, 1, "A1"), "");
    EXPECT_EQ(Leer(*libro, 1, "B1"), "0");
    EXPECT_EQ(Leer(*libro, 1, "Q900"), "") << "fuera de lo usado";
    Poner(*libro, 1, "Q900", "4");  // una celda nueva que nadie nombra
    EXPECT_EQ(Leer(*libro, 1, "Q900"), "4");
}

TEST(Motor, UnaEntradaReemplazaUnaFormula) {
    auto libro = Crear_Libro("[h]\nA1 1\nB1 =A1*2\nC1 =B1+1\n");
    EXPECT_EQ(Leer(*libro, 1, "C1"), "3");
    Poner(*libro, 1, "B1", "5");
    EXPECT_EQ(Leer(*libro, 1, "C1"), "6");
    Poner(*libro, 1, "A1", "100");
    EXPECT_EQ(Leer(*libro, 1, "B1"), "5") << "la fórmula ya no existe";
    EXPECT_EQ(Leer(*libro, 1, "C1"), "6");
    EXPECT_EQ(libro->Ultimas_Recalculadas(), 0u);
    libro->Recalcular_Todo();
    EXPECT_EQ(Leer(*libro, 1, "C1"), "6");
}

TEST(Motor, SoloRecalculaLoQueDepende) {
    auto libro = Crear_Libro("[h]\nA1 1\nA2 1\nB1 =A1+1\nB2 =A2+1\nC1 =B1+B2\nD1 =C1*2\n");
    Poner(*libro, 1, "A1", "2");
    EXPECT_EQ(libro->Ultimas_Recalculadas(), 3u);  // B1, C1, D1
    EXPECT_EQ(Leer(*libro, 1, "D1"), "10");
}

TEST(Motor, RechazaLibrosMalArmados) {
    struct Caso {
        const char* contenido;
        std::vector<std::string> menciona;
    };
    const Caso casos[] = {
        {"[h]\nA1 =B1\nB1 =C1+1\nC1 =A1\n", {"circular", "h!A1", "h!B1", "h!C1"}},
        {"[h]\nA1 =A1+1\n", {"circular", "h!A1"}},
        {"[h]\nA1 =1+\n", {"h!A1"}},
        {"[h]\nA1 =FOO(1)\n", {"h!A1", "FOO"}},
        {"[h]\nA1 =otra!B2\n", {"h!A1", "otra"}},
        {"[h]\nA1 =SUM(B1:B2)*(1\n", {"h!A1"}},
        {"[h]\nA1 1\nA1 2\n", {"línea 3", "A1"}},
        {"A1 1\n", {"línea 1"}},
        {"[h]\nA1 1,5\n", {"línea 2"}},
        {"[h]\nA1 \"sin cerrar\n", {"línea 2"}},
        {"[h]\n[h]\n", {"repetida"}},
    };
    for (const auto& c : casos) {
        try {
            Crear_Libro(c.contenido);
            ADD_FAILURE() << "se aceptó: " << c.contenido;
        } catch (const ErrorLibro& e) {
            for (const auto& m : c.menciona) EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what();
        }
    }
}

std::string Repetir(const std::string& s, int veces) {
    std::string r;
    for (int i = 0; i < veces; ++i) r += s;
    return r;
}

// Un contenido escrito para dañar: ni agota la pila ni pide millones de celdas.
TEST(Motor, RechazaLibrosDesmedidos) {
    // Hasta 256 niveles de anidamiento se calculan; 20.000 agotaban la pila.
    auto libro = Crear_Libro("[h]\nA1 =" + Repetir("(", 255) + "-1" + Repetir(")", 255) + "\nA2 =" +
                             Repetir("-", 128) + Repetir("ROUND(", 128) + "2" + Repetir(",0)", 128) + "\n");
    EXPECT_EQ(Leer(*libro, 1, "A1"), "-1");
    EXPECT_EQ(Leer(*libro, 1, "A2"), "2");

    std::string rellenos;  // 21 líneas de 10.000 celdas: más que las que admite el libro
    for (int i = 0; i < 21; ++i)
        rellenos += "A" + std::to_string(i * 100 + 1) + ":CV" + std::to_string(i * 100 + 100) + " 1\n";
    struct Caso {
        std::string contenido;
        std::vector<std::string> menciona;
    };
    const Caso casos[] = {
        {"[h]\nA1 =" + Repetir("(", 257) + "1" + Repetir(")", 257) + "\n", {"h!A1", "más de 256 niveles"}},
        {"[h]\nA1 =" + Repetir("(", 20000) + "1" + Repetir(")", 20000) + "\n", {"h!A1", "más de 256 niveles"}},
        {"[h]\nA1 =" + Repetir("-", 20000) + "1\n", {"h!A1", "más de 256 niveles"}},
        {"[h]\nA1 =" + Repetir("SUM(", 20000) + "1" + Repetir(")", 20000) + "\n", {"h!A1", "más de 256 niveles"}},
        {"[h]\nA1 =" + Repetir("IF(1,", 20000) + "1" + Repetir(",0)", 20000) + "\n", {"h!A1", "más de 256 niveles"}},
        {"[h]\nA1 1\nB1 =SUM(A1:A1048576)\n", {"h!B1", "pasa de lo usado de la hoja (hasta B1)"}},
        {"[h]\nA1 1\nXFD1048576 1\nB1 =SUM(A1:XFD1048576)\n", {"h!B1", "pasan de 1000000 celdas"}},
        {"[h]\nA1 1\n[g]\nA1 =SUM(h!A1:B1)\n", {"g!A1", "pasa de lo usado de la hoja (hasta A1)"}},
        {"[h]\n[g]\nA1 =IRR(h!A1:A2)\n", {"g!A1", "pasa de lo usado de la hoja (vacía)"}},
        {"[h]\nA1:XFD1048576 1\n", {"línea 2", "17179869184 celdas"}},
        {"[h]\nformato A1:XFD1048576 0\n", {"línea 2", "a lo sumo 10000"}},
        {"[h]\n" + rellenos, {"línea 22", "pasa de 200000 celdas"}},
        {"[h]\nA1:CV100 1\nA101:CV102 =SUM($A$1:$CV$100)\n", {"h!A102", "pasan de 1000000 celdas"}},
    };
    for (const auto& c : casos) {
        try {
            Crear_Libro(c.contenido);
            ADD_FAILURE() << "se aceptó: " << c.contenido.substr(0, 200);
        } catch (const ErrorLibro& e) {
            for (const auto& m : c.menciona) EXPECT_NE(std::string(e.what()).find(m), std::string::npos) << e.what();
        }
    }
}

TEST(Contenido, RellenaRangosDesplazandoLasReferenciasRelativas) {
    auto libro = Crear_Libro(R"([h]
# comentario
A1:D1 2
A2:D3 =$A$1*A1+'h'!$A1+h!A$1
F1 "  con blancos ""y comillas"" "
formato A2:B2 #,##0 ;[Red](#,##0)
)");
    const auto celdas = libro->Celdas_Hoja(1);
    auto buscar = [&](const char* ref) {
        auto p = *Leer_Posicion(ref);
        for (const auto& c : celdas)
            if (c.pos == p) return c;
        return VistaCelda{};
    };
    EXPECT_EQ(buscar("A2").contenido, "=$A$1*A1+'h'!$A1+h!A$1");
    EXPECT_EQ(buscar("C3").contenido, "=$A$1*C2+'h'!$A2+h!C$1");
    EXPECT_EQ(buscar("F1").contenido, "  con blancos \"y comillas\" ");
    EXPECT_EQ(buscar("B2").formato, "#,##0 ;[Red](#,##0)");
    EXPECT_EQ(buscar("C2").formato, "General");
    EXPECT_EQ(Leer(*libro, 1, "C3"), "26");  // C2 = 2*2+2+2 = 8; C3 = 2*8+8+2
}

// La TIR: Newton desde 10 % da lo mismo que siempre donde llega; donde se
// aleja (un caso que pierde, con la tasa muy por debajo de 10 %) la tasa sale
// por partición, hasta −99,9999 %; con dos tasas, la más cercana a 10 %; sin
// cambio de signo, con la tasa más abajo o con un error en el rango, #NUM!.
TEST(Motor, TirPorNewtonYPorParticion) {
    struct Caso {
        const char* flujos;  // A1, B1, … de la fila
        std::optional<double> exacta;  // la de Newton, hasta la última cifra
        const char* texto;             // o lo que muestra la celda ("" si solo se mira el VAN)
        std::optional<double> cerca = std::nullopt;  // la tasa esperada, a 1e-9
    } casos[] = {
        {"-1000 300 400 500", 0.08896339469334998, ""},
        {"-100 60 60", 0.13066238629180754, ""},
        {"-1000 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10 10", std::nullopt, ""},
        {"-1000 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5 5", std::nullopt, ""},
        {"-100 -5", std::nullopt, "#NUM!"},
        {"-100 =1/0 200", std::nullopt, "#NUM!"},
        // Tasas −26,67 % y 120 %; en 10 % la derivada es 0 y Newton no arranca.
        {"-75 220 -121", std::nullopt, "", -4.0 / 15.0},
        // Hasta −99,9999 %: de cada peso vuelve un centavo, o menos; a 20 años
        // el descuento llega a 10^100.
        {"-1 0.01", std::nullopt, "", -0.99},
        {"-1 0.0001", std::nullopt, "", -0.9999},
        {"-1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1e-100", std::nullopt, "", -0.99999},
        {"-1 0.000002", std::nullopt, "", -0.999998},
        {"-1 0.00000001", std::nullopt, "#NUM!"},
    };
    for (const Caso& c : casos) {
        std::string texto = "[h]\n";
        std::vector<double> flujos;
        std::istringstream partes(c.flujos);
        std::string parte;
        int columna = 1;
        for (; partes >> parte; ++columna) {
            texto += Nombre_Columna(columna) + "1 " + parte + "\n";
            if (parte[0] != '=') flujos.push_back(std::stod(parte));
        }
        texto += "A2 =IRR(A1:" + Nombre_Columna(columna - 1) + "1)\n";
        auto libro = Crear_Libro(texto);
        const Valor tir = libro->Valor_Celda(1, {2, 1});
        if (*c.texto) {
            EXPECT_EQ(Leer(*libro, 1, "A2"), c.texto) << c.flujos;
        } else if (c.exacta) {
            ASSERT_EQ(tir.tipo, TipoValor::Numero) << c.flujos;
            EXPECT_EQ(tir.numero, *c.exacta) << c.flujos;
        } else if (c.cerca) {
            ASSERT_EQ(tir.tipo, TipoValor::Numero) << c.flujos;
            EXPECT_NEAR(tir.numero, *c.cerca, 1e-9) << c.flujos;
        } else {
            ASSERT_EQ(tir.tipo, TipoValor::Numero) << c.flujos;
            EXPECT_LT(tir.numero, -0.1) << c.flujos;
            double van = 0, descuento = 1;
            for (double v : flujos) {
                van += v * descuento;
                descuento /= 1 + tir.numero;
            }
            EXPECT_NEAR(van, 0.0, 1e-6) << c.flujos << " a la tasa " << tir.numero;
        }
    }
}

constexpr const char* kLibroEncadenado = R"([Entrada]
A1:J1 0
A2:J2 0.5
[calculo]
A1:J1 =Entrada!A1*Entrada!A2+1
A2:J2 =IF(A1>B1,A1-B1,IF(A1=B1,0,1/(A1-2)))
A3 =A1
B3:J3 =A3+B2*0.9
A4 =SUM(A1:J3)
A5 =ROUND(A4,0)
A6 =IRR(A3:J3)
A7 =NPV(Entrada!A2,B3,C3,D3,E3,F3,G3,H3,I3,J3)+A3
[resumen]
A1 =calculo!A4+calculo!A7
A2 =IF(calculo!A6>0,calculo!A6,0)
A3 =AVERAGE(A1:A2)
)";

// Tras muchas entradas al azar, el recálculo por dependencias tiene que dejar
// exactamente lo mismo que recalcular todo.
TEST(Motor, ElRecalculoParcialIgualaAlTotal) {
    auto libro = Crear_Libro(kLibroEncadenado);
    std::mt19937 azar(20261213);
    std::uniform_int_distribution<int> columna(1, 10), fila(1, 2), decision(0, 19);
    std::uniform_real_distribution<double> valor(-5.0, 5.0);
    for (int i = 0; i < 400; ++i) {
        const int d = decision(azar);
        if (d == 0) {  // de vez en cuando, pisar una fórmula
            libro->Seleccionar_Hoja(2);
            libro->Poner_Entrada(fila(azar), columna(azar), "3");
        } else {
            libro->Seleccionar_Hoja(1);
            std::string texto = d == 1 ? "0" : std::to_string(valor(azar));
            for (auto& c : texto) if (c == '.') c = ',';
            libro->Poner_Entrada(fila(azar), columna(azar), texto);
        }
        std::vector<std::vector<VistaCelda>> antes;
        for (int h = 1; h <= 3; ++h) antes.push_back(libro->Celdas_Hoja(h));
        libro->Recalcular_Todo();
        for (int h = 1; h <= 3; ++h) {
            const auto despues = libro->Celdas_Hoja(h);
            ASSERT_EQ(antes[h - 1].size(), despues.size());
            for (std::size_t k = 0; k < despues.size(); ++k)
                ASSERT_EQ(antes[h - 1][k].texto, despues[k].texto)
                    << "entrada " << i << ", hoja " << h << " " << Texto_Posicion(despues[k].pos);
        }
    }
}

// Un lote de entradas deja el libro bit a bit como las mismas entradas una por
// una: números, rótulos, celdas vaciadas, fórmulas pisadas y celdas repetidas.
TEST(Motor, UnLoteIgualaALasEntradasUnaPorUna) {
    auto uno_a_uno = Crear_Libro(kLibroEncadenado);
    auto en_lote = Crear_Libro(kLibroEncadenado);
    std::mt19937 azar(20261214);
    std::uniform_int_distribution<int> columna(1, 10), fila(1, 2), decision(0, 19), largo(1, 30);
    std::uniform_real_distribution<double> valor(-5.0, 5.0);
    for (int lote = 0; lote < 60; ++lote) {
        std::vector<std::tuple<int, int, int, std::string>> entradas;  // hoja, fila, columna, texto
        for (int i = largo(azar); i > 0; --i) {
            const int d = decision(azar);
            std::string texto = d == 0 ? "3" : d == 1 ? "" : d == 2 ? "x" : std::to_string(valor(azar));
            for (auto& c : texto) if (c == '.') c = ',';
            entradas.emplace_back(d == 0 ? 2 : 1, fila(azar), columna(azar), texto);  // d == 0 pisa una fórmula
        }
        for (const auto& [hoja, f, c, texto] : entradas) {
            uno_a_uno->Seleccionar_Hoja(hoja);
            uno_a_uno->Poner_Entrada(f, c, texto);
        }
        {
            Lote l(*en_lote);
            for (const auto& [hoja, f, c, texto] : entradas) {
                en_lote->Seleccionar_Hoja(hoja);
                en_lote->Poner_Entrada(f, c, texto);
            }
        }
        for (int h = 1; h <= 3; ++h) {
            const auto a = uno_a_uno->Celdas_Hoja(h), b = en_lote->Celdas_Hoja(h);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t k = 0; k < a.size(); ++k) {
                ASSERT_EQ(a[k].contenido, b[k].contenido) << "lote " << lote << ", " << Texto_Posicion(a[k].pos);
                ASSERT_EQ(a[k].texto, b[k].texto) << "lote " << lote << ", " << Texto_Posicion(a[k].pos);
                ASSERT_EQ(std::memcmp(&a[k].valor.numero, &b[k].valor.numero, sizeof(double)), 0)
                    << "lote " << lote << ", " << Texto_Posicion(a[k].pos);
            }
        }
    }
}

// Un estudio escribe las mismas celdas en cada prueba y el libro guarda lo
// ordenado de cada conjunto: tras pisar fórmulas entre lotes (sin lote y en
// lote), en una copia del libro y con más conjuntos que lugares guardados, cada
// lote sigue dejando lo mismo que las entradas una por una.
TEST(Motor, LotesQueRepitenCeldasIgualanALasEntradasUnaPorUna) {
    auto uno_a_uno = Crear_Libro(kLibroEncadenado);
    auto en_lote = Crear_Libro(kLibroEncadenado);
    std::mt19937 azar(20261215);
    std::uniform_int_distribution<int> columna(1, 10), fila(1, 2), largo(1, 6), cual(0, 11), decision(0, 6);
    std::uniform_real_distribution<double> valor(-5.0, 5.0);
    std::vector<std::vector<std::pair<int, int>>> conjuntos(12);  // fila, columna en Entrada
    for (auto& conjunto : conjuntos)
        for (int i = largo(azar); i > 0; --i) conjunto.emplace_back(fila(azar), columna(azar));
    auto Comparar = [&](int lote) {
        for (int h = 1; h <= 3; ++h) {
            const auto a = uno_a_uno->Celdas_Hoja(h), b = en_lote->Celdas_Hoja(h);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t k = 0; k < a.size(); ++k) {
                ASSERT_EQ(a[k].contenido, b[k].contenido) << "lote " << lote << ", " << Texto_Posicion(a[k].pos);
                ASSERT_EQ(std::memcmp(&a[k].valor.numero, &b[k].valor.numero, sizeof(double)), 0)
                    << "lote " << lote << ", " << Texto_Posicion(a[k].pos);
            }
        }
    };
    for (int lote = 0; lote < 300; ++lote) {
        if (lote == 150) en_lote = std::make_unique<Libro>(*en_lote);  // la copia sigue por su cuenta
        const int d = decision(azar);
        const int f = fila(azar), c = columna(azar);
        if (d == 0) {  // pisar una fórmula de calculo!A1:J2 que alguno de los conjuntos alcanza
            for (Libro* libro : {uno_a_uno.get(), en_lote.get()}) {
                libro->Seleccionar_Hoja(2);
                libro->Poner_Entrada(f, c, "3");
            }
        }
        std::vector<std::string> textos;
        const auto& conjunto = conjuntos[cual(azar)];
        for (std::size_t i = 0; i < conjunto.size(); ++i) {
            std::string texto = std::to_string(valor(azar));
            for (auto& letra : texto) if (letra == '.') letra = ',';
            textos.push_back(texto);
        }
        for (std::size_t i = 0; i < conjunto.size(); ++i) {
            uno_a_uno->Seleccionar_Hoja(1);
            uno_a_uno->Poner_Entrada(conjunto[i].first, conjunto[i].second, textos[i]);
        }
        {
            Lote l(*en_lote);
            if (d == 1) {  // o pisarla dentro del lote
                en_lote->Seleccionar_Hoja(2);
                en_lote->Poner_Entrada(f, c, "3");
                uno_a_uno->Seleccionar_Hoja(2);
                uno_a_uno->Poner_Entrada(f, c, "3");
            }
            for (std::size_t i = 0; i < conjunto.size(); ++i) {
                en_lote->Seleccionar_Hoja(1);
                en_lote->Poner_Entrada(conjunto[i].first, conjunto[i].second, textos[i]);
            }
        }
        Comparar(lote);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
}  // namespace cereza
