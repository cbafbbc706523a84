// El libro real del modelo: ejemplos resueltos y casos de borde de sus hojas.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nucleo/modelo/cargador.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/puente.h"

namespace cereza {
namespace {

struct Esperado {
    std::string celda;
    std::string valor;  // texto exacto de la celda; "≈n" compara el número con `tolerancia` relativa
    double tolerancia = 1e-6;
};

struct Caso {
    const char* nombre;
    std::vector<std::string> entradas;  // "Hoja!Ref=texto", en orden
    std::vector<Esperado> esperado;
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

// Un monte mínimo sin errores en el flujo: 3 ha a 5 × 0,75, jornal 20, hora
// máquina 10, gasoil 1.
const std::vector<std::string> kBase = {"Entrada!C3=3",  "Entrada!C4=5",  "Entrada!C5=0,75", "Entrada!C6=2667",
                                        "Entrada!C7=6",  "Entrada!C15=20", "Entrada!C23=10", "Entrada!C22=1"};

std::vector<std::string> Con_Base(std::vector<std::string> mas) {
    std::vector<std::string> todo = kBase;
    todo.insert(todo.end(), mas.begin(), mas.end());
    return todo;
}

std::vector<std::string> Capacidades(const std::vector<const char*>& valores) {  // años 1 … 20
    static const char* celdas[20] = {"B136", "C136", "D136", "E136", "F136", "G136", "H136", "I136", "J136", "K136",
                                     "B137", "C137", "D137", "E137", "F137", "G137", "H137", "I137", "J137", "K137"};
    std::vector<std::string> r;
    for (std::size_t i = 0; i < valores.size(); ++i) r.push_back(std::string("Entrada!") + celdas[i] + "=" + valores[i]);
    return r;
}

// Las líneas Hoja!Ref=texto del caso de ejemplo, leídas como las lee --input.
std::vector<std::string> Caso_De_Ejemplo() {
    std::ifstream archivo(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt");
    std::vector<std::string> lineas;
    std::string linea;
    while (std::getline(archivo, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        const auto inicio = linea.find_first_not_of(" \t");
        if (inicio == std::string::npos || linea[inicio] == '#') continue;
        lineas.push_back(linea.substr(inicio));
    }
    return lineas;
}

// Una huella de cada hoja: cuántas celdas tiene y un FNV-1a de cada celda con
// su contenido, su formato y su valor exacto (el número en hexadecimal, bit a
// bit). Cualquier cambio del motor que mueva un solo bit de un resultado la cambia.
std::string Huellas(const Libro& libro, const std::string& estado) {
    std::string r;
    for (int h = 1; h <= libro.Cantidad_Hojas(); ++h) {
        std::uint64_t huella = 14695981039346656037ull;
        auto mezclar = [&](std::string_view s) {
            for (unsigned char c : s) huella = (huella ^ c) * 1099511628211ull;
            huella = (huella ^ 0xFFu) * 1099511628211ull;  // separa los campos
        };
        const auto celdas = libro.Celdas_Hoja(h);
        for (const VistaCelda& c : celdas) {
            char numero[40] = "";
            if (c.valor.tipo == TipoValor::Numero) std::snprintf(numero, sizeof numero, "%a", c.valor.numero);
            mezclar(Texto_Posicion(c.pos));
            mezclar(c.contenido);
            mezclar(c.formato);
            mezclar(std::to_string(static_cast<int>(c.valor.tipo)));
            mezclar(numero);
            mezclar(c.texto);
        }
        char linea[64];
        std::snprintf(linea, sizeof linea, "\t%zu\t%016" PRIx64 "\n", celdas.size(), huella);
        r += estado + "\t" + libro.Nombre_Hoja(h) + linea;
    }
    return r;
}

// El libro, todo en cero y con el caso de ejemplo, tiene que dar exactamente lo
// que daba cuando se guardaron las huellas: acelerar el motor no cambia un bit.
// Con CEREZA_ESCRIBIR_HUELLAS=1 se reescriben (solo si el contenido del libro
// cambió a propósito).
TEST(LibroDelModelo, DaBitABitLoQueDaba) {
    auto libro = Crear_Modelo();
    const std::string cero = Huellas(*libro, "cero");
    std::string actual = cero;
    for (const auto& e : Caso_De_Ejemplo()) Asignar_Celda(*libro, e);
    actual += Huellas(*libro, "ejemplo");
    // El caso cargado en un solo lote, como lo carga el programa, da lo mismo.
    auto en_lote = Crear_Modelo();
    {
        Lote lote(*en_lote);
        for (const auto& e : Caso_De_Ejemplo()) Asignar_Celda(*en_lote, e);
    }
    EXPECT_EQ(Huellas(*en_lote, "ejemplo"), Huellas(*libro, "ejemplo")) << "en un lote";
    // El libro armado desde el texto, sin el compilado, da lo mismo.
    auto desde_texto = Crear_Libro(Contenido_Modelo());
    EXPECT_EQ(Huellas(*desde_texto, "cero"), cero) << "desde el texto";
    for (const auto& e : Caso_De_Ejemplo()) Asignar_Celda(*desde_texto, e);
    EXPECT_EQ(Huellas(*desde_texto, "ejemplo"), Huellas(*libro, "ejemplo")) << "desde el texto";
    const std::string ruta = CEREZA_DIR_PRUEBAS "/huellas_modelo.txt";
    if (std::getenv("CEREZA_ESCRIBIR_HUELLAS")) std::ofstream(ruta, std::ios::binary) << actual;
    std::ifstream archivo(ruta, std::ios::binary);
    ASSERT_TRUE(archivo) << ruta;
    std::stringstream guardado;
    guardado << archivo.rdbuf();
    std::istringstream a(guardado.str()), b(actual);
    std::string la, lb;
    while (std::getline(a, la) && std::getline(b, lb)) EXPECT_EQ(lb, la) << "estado, hoja, celdas, huella";
    EXPECT_EQ(actual, guardado.str());
}

class LibroDelModelo : public ::testing::TestWithParam<Caso> {};

TEST_P(LibroDelModelo, DaLoQueDicenSusReglas) {
    auto libro = Crear_Modelo();
    for (const auto& e : GetParam().entradas) Asignar_Celda(*libro, e);
    for (const auto& e : GetParam().esperado) {
        const std::string leido = Texto_Celda_Nombrada(*libro, e.celda);
        if (e.valor.rfind("≈", 0) == 0) {
            const double esperado = *Leer_Numero(e.valor.substr(std::string("≈").size()));
            const auto n = Leer_Numero(leido);
            ASSERT_TRUE(n.has_value()) << e.celda << " = " << leido;
            EXPECT_NEAR(*n, esperado, e.tolerancia * std::max(1.0, std::fabs(esperado))) << e.celda;
        } else {
            EXPECT_EQ(leido, e.valor) << e.celda;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modelo, LibroDelModelo,
    ::testing::Values(
        Caso{"todo_en_cero",
             {},
             {{"datos!C16", "#DIV/0!"}, {"datos!C35", "#DIV/0!"}, {"cash flow!C9", "#DIV/0!"},
              {"cash flow!W7", "#DIV/0!"}, {"cash flow!W3", "#DIV/0!"}, {"cash flow!C8", "#DIV/0!"},
              {"cash flow!W8", "#DIV/0!"}, {"cash flow!C13", "#DIV/0!"}, {"cash flow!W13", "#DIV/0!"},
              {"cash flow!C14", "#DIV/0!"}, {"cash flow!W14", "#DIV/0!"}, {"cash flow!C22", "#DIV/0!"},
              {"cash flow!W23", "#DIV/0!"}, {"cash flow!D10", "#DIV/0!"}, {"cash flow!W10", "#DIV/0!"},
              {"cash flow!C10", "0"}, {"cash flow!C4", "0"}, {"cash flow!W6", "0"}, {"cash flow!W11", "0"},
              {"cash flow!C17", "#NUM!"}, {"cash flow!C24", "#NUM!"}, {"cash flow!C18", "#DIV/0!"},
              {"cash flow!C25", "#DIV/0!"}, {"Inversiones!E49", ""}, {"Inversiones!E47", "#DIV/0!"},
              {"Entrada!A3", "Superficie"}, {"Resultados!A133", "Tasa Interna de Retorno"}}},
        // Las TIR, contra la raíz del VAN de sus flujos hallada aparte (bisección
        // con 60 cifras); el VAN con préstamos, al centavo.
        Caso{"caso_de_ejemplo",
             Caso_De_Ejemplo(),
             {{"cash flow!C17", "≈0,1653118028987854", 1e-12}, {"cash flow!C24", "≈0,1818471920543670", 1e-12},
              {"cash flow!C25", "≈232432,88", 2e-8}}},
        Caso{"costo_hora_maquina_propia",
             {"Entrada!C46=100.000", "Entrada!C47=20.000", "Entrada!C3=3", "Entrada!C22=1,5"},
             {{"c tractor!B2", "45"}, {"c tractor!E8", "3255"}, {"c tractor!B3", "72,3333333333333"}}},
        Caso{"sectores_redondean_mitades_hacia_arriba", {"Entrada!C3=2,5"}, {{"datos!B9", "3"}, {"Riego!B3", "3"}}},
        Caso{"sectores_redondean_hacia_abajo", {"Entrada!C3=2,4"}, {{"datos!B9", "2"}}},
        Caso{"canos_y_accesorios_aplican_la_fraccion_dos_veces",
             {"Entrada!B79=1", "Entrada!C79=10000", "Entrada!B88=0,3"},
             {{"Riego!D21", "3000"}, {"Riego!E21", "900"}}},
        Caso{"antiheladas_a_30_ha_con_bombas_fraccionarias",
             {"Entrada!C3=30"},
             {{"Antiheladas!C13", "1,5"}, {"Antiheladas!C16", "1,5"}, {"Antiheladas!C17", "3660"}}},
        Caso{"inversiones_valores_de_recupero",
             {"Entrada!C3=2", "Entrada!C4=5", "Entrada!C34=1000", "Entrada!B37=1", "Entrada!C37=10000",
              "Entrada!B79=1", "Entrada!C79=10000", "Entrada!C77=0,1", "Entrada!B46=0,5", "Entrada!C46=100000"},
             {{"Inversiones!E6", "2000"}, {"Inversiones!G6", "2000"}, {"Inversiones!H6", "0"},
              {"Inversiones!I6", "2000"}, {"Inversiones!E9", "10000"}, {"Inversiones!I9", "6000"},
              {"Inversiones!E12", "10000"}, {"Inversiones!G12", "1000"}, {"Inversiones!I12", "-8000"},
              {"Inversiones!E22", "50000"}, {"Inversiones!G22", "15000"}}},
        Caso{"inversiones_deja_antiheladas_y_escaleras_fuera_del_ano_0",
             Con_Base({"Entrada!C26=100", "Entrada!C104=5000"}),
             {{"Inversiones!E15", "9900"}, {"Inversiones!E13", "5480"}, {"cash flow!E9", "9900"},
              {"cash flow!G9", "5480"}}},
        Caso{"operativos_patrones_de_anos",
             Con_Base(Capacidades({"0,1", "0,2", "0,5", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1",
                                   "1", "1", "1", "1", "1", "1"})),
             {{"operativos!F6", "0,1"},
              {"operativos!F17", "≈9"},      // desmalezado año 1: 4,5 h × 10 × cap(2)
              {"operativos!X17", "≈45"},     // año 19: × cap(20)
              {"operativos!Y17", "0"},       // año 20: no hay año 21
              {"operativos!F15", ""},        // poda desde el año 3
              {"operativos!H15", "≈192"},    // 48 jornales × 20 × cap(2)
              {"operativos!I15", "≈480"},    // × cap(3)
              {"operativos!G12", "≈720"},    // estimulación solo años 1 y 2
              {"operativos!H12", ""}}},
        Caso{"medio_punto_de_capacidad_llega_al_rendimiento",
             {"Entrada!B136=0,5"},
             {{"operativos!F6", "0,5"}}},
        Caso{"prestamo_sin_gracia",
             {"Entrada!B175=120000", "Entrada!C175=0,1", "Entrada!D175=4"},
             {{"c finan!C16", "30000"}, {"c finan!F16", "30000"}, {"c finan!G16", "0"},
              {"c finan!C17", "90000"}, {"c finan!E17", "30000"}, {"c finan!F17", "0"},
              {"c finan!C13", "12000"}, {"c finan!D13", "6000"}, {"c finan!E13", "3000"},
              {"c finan!F13", "0"}, {"c finan!C18", "42000"}, {"c finan!D18", "36000"},
              {"c finan!E18", "33000"}, {"c finan!F18", "30000"}, {"c finan!B18", "120000"}}},
        Caso{"prestamo_con_dos_anos_de_gracia",
             {"Entrada!B175=120000", "Entrada!C175=0,1", "Entrada!D175=4", "Entrada!E175=2"},
             {{"c finan!C16", "0"}, {"c finan!D16", "0"}, {"c finan!E16", "30000"}, {"c finan!H16", "30000"},
              {"c finan!I16", "0"}, {"c finan!C13", "12000"}, {"c finan!D13", "12000"},
              {"c finan!E13", "9000"}, {"c finan!H13", "0"}, {"c finan!C18", "12000"},
              {"c finan!E18", "39000"}, {"c finan!H18", "30000"}}},
        Caso{"seis_sextos_igualan_el_monto",
             {"Entrada!B175=100000", "Entrada!D175=6"},
             {{"c finan!H16", "16666,6666666667"}, {"c finan!I16", "0"}, {"c finan!L16", "0"}}},
        Caso{"prestamo_de_otro_ano_usa_su_fila",
             {"Entrada!B177=60000", "Entrada!C177=0,1", "Entrada!D177=3"},
             {{"c finan!C34", "20000"}, {"c finan!E34", "20000"}, {"c finan!F34", "0"},
              {"c finan!B36", "60000"}, {"c finan!C36", "26000"}}},
        Caso{"sin_cuotas_da_error",
             Con_Base({"Entrada!B175=100000"}),
             {{"c finan!C16", "#DIV/0!"}, {"c finan!C18", "#DIV/0!"}, {"cash flow!D22", "#DIV/0!"},
              {"cash flow!C24", "#NUM!"}, {"cash flow!C25", "#DIV/0!"}}},
        Caso{"gracia_8_con_4_cuotas_deja_medio_monto",
             {"Entrada!B175=100000", "Entrada!D175=4", "Entrada!E175=8"},
             {{"c finan!J16", "0"}, {"c finan!K16", "25000"}, {"c finan!L16", "25000"},
              {"c finan!L17", "50000"}}}));

// Reglas que se expresan mejor comparando celdas entre sí.
TEST(LibroDelModelo, FlujoSinPrestamosYTasaCero) {
    auto libro = Crear_Modelo();
    for (const auto& e : Con_Base(Capacidades({"0,2", "0,5", "1", "1", "1"}))) Asignar_Celda(*libro, e);
    Asignar_Celda(*libro, "Entrada!C12=3");
    Asignar_Celda(*libro, "Entrada!C166=1");
    auto numero = [&](const std::string& c) {
        auto n = Leer_Numero(Texto_Celda_Nombrada(*libro, c));
        EXPECT_TRUE(n.has_value()) << c;
        return n.value_or(0.0);
    };
    for (const char* col : {"C", "D", "H", "W"})
        EXPECT_EQ(Texto_Celda_Nombrada(*libro, std::string("cash flow!") + col + "22"),
                  Texto_Celda_Nombrada(*libro, std::string("cash flow!") + col + "13"));
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "cash flow!C24"), Texto_Celda_Nombrada(*libro, "cash flow!C17"));
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "cash flow!C25"), Texto_Celda_Nombrada(*libro, "cash flow!C18"));
    // Con tasa 0 el VAN es la suma simple: el acumulado del año 20.
    EXPECT_NEAR(numero("cash flow!C18"), numero("cash flow!W14"), 1e-6 * std::fabs(numero("cash flow!W14")));
    EXPECT_GT(numero("cash flow!C17"), -1.0);  // hay TIR

    // Un préstamo del año 0: entra el monto en el año 0 y sale la cuota en el 1.
    Asignar_Celda(*libro, "Entrada!B175=50000");
    Asignar_Celda(*libro, "Entrada!C175=0,1");
    Asignar_Celda(*libro, "Entrada!D175=5");
    EXPECT_NEAR(numero("cash flow!C22") - numero("cash flow!C13"), 50000, 1e-6);
    EXPECT_NEAR(numero("cash flow!D13") - numero("cash flow!D22"), numero("c finan!C18"), 1e-6);
    EXPECT_NEAR(numero("c finan!C18"), 15000, 1e-6);
}

TEST(LibroDelModelo, EscribirD9ReemplazaSuFormula) {
    auto libro = Crear_Modelo();
    for (const auto& e : Con_Base({"Entrada!C120=2"})) Asignar_Celda(*libro, e);
    // Hasta que el programa lo escribe, D9 es el costo del verdeo.
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "Plantación!D9"), Texto_Celda_Nombrada(*libro, "costo de fertilizacion!E22"));
    Asignar_Celda(*libro, "Plantación!D9=500");
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "Plantación!E9"), "500");
    Asignar_Celda(*libro, "Entrada!C120=3");
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "Plantación!D9"), "500");
    EXPECT_EQ(Texto_Celda_Nombrada(*libro, "Plantación!E9"), "500");
}

// Toda fórmula compila (si no, Crear_Modelo lanza) y cada referencia suelta a
// una celda vacía es una de las que las reglas del libro dejan vacías a
// propósito; cualquier otra es un error de transcripción.
TEST(LibroDelModelo, SoloNombraCeldasVaciasAPropositio) {
    auto libro = Crear_Modelo();
    EXPECT_GT(libro->Cantidad_Formulas(), 2500u);
    std::vector<std::string> esperadas = {"c finan!B16", "c finan!B25", "c finan!B34", "c finan!B43",
                                          "c finan!B52", "c finan!B61", "cash flow!D9", "cash flow!F9"};
    for (char c = 'H'; c <= 'W'; ++c) esperadas.push_back(std::string("cash flow!") + c + "9");
    for (const char* c : {"operativos!E11", "operativos!E21", "operativos!E28", "operativos!E32", "operativos!E36",
                          "operativos!E38", "operativos!Z6"})
        esperadas.push_back(c);
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(libro->Vacias_Nombradas(), esperadas);
    for (int h = 1; h <= libro->Cantidad_Hojas(); ++h) EXPECT_FALSE(libro->Nombre_Hoja(h).empty());
    EXPECT_EQ(libro->Cantidad_Hojas(), 13);
    EXPECT_EQ(libro->Nombre_Hoja(13), "Entrada");
    EXPECT_EQ(libro->Nombre_Hoja(4), "Plantación");
}

}  // namespace
}  // namespace cereza
