// El libro compilado: el que lleva el programa es el de su texto, uno que no
// corresponde o está dañado se rechaza, y uno abierto se comporta como el
// armado desde el texto.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "nucleo/modelo/cargador.h"
#include "nucleo/modelo/libro_compilado.h"
#include "nucleo/modelo/modelo.h"

namespace cereza {
namespace {

// Un poco de todo lo que el compilador sabe hacer: rellenos, rótulos,
// formatos, celdas vacías, errores, IF anidados, rangos, funciones.
constexpr const char* kLibroDePrueba = R"([Entrada]
A1:D1 2
A2:D2 0.5
B4 "rótulo"
formato A1:D2 #,##0.00
[calculo]
A1:D1 =Entrada!A1*Entrada!A2+Entrada!$B$1
A2:D2 =IF(A1>Entrada!A1,A1-Entrada!A1,IF(A1=0,Entrada!Z9,1/(A1-2)))*Entrada!A2
A3 =-A1%+SUM(A1:D2)/AVERAGE(A1:D1)
A4 =ROUND(SUM(A1:B2,A3*2,7),2)
A5 =IRR(A6:D6)
A6 -10
B6:D6 =A6*-0.5+Entrada!A1
A7 =NPV(Entrada!A2,B6,C6,D6)+A6
A8 =IF(Entrada!B4>1,Entrada!B4,0)
A9 =Entrada!B4+1
A10 =Entrada!A1+IF(Entrada!A2>1,Entrada!B1,3)-IF(A1>2,Entrada!C1,A2)*Entrada!B2/IF(Entrada!D1<1,4,Entrada!D2)
formato A1:A9 0.00 %
)";

std::string Fuente_Del_Modelo() { return std::string(Contenido_Modelo()); }

// Si alguien cambia el motor o el cargador, el compilado que lleva el programa
// tiene que volver a salir del texto.
TEST(LibroCompilado, ElQueLlevaElProgramaSaleDeSuTexto) {
    const std::string fuente = Fuente_Del_Modelo();
    EXPECT_TRUE(Compilar_Libro(*Crear_Libro(fuente), fuente) == Modelo_Compilado());
}

// El mismo libro abierto del compilado y armado desde el texto, ante las
// mismas entradas al azar: números, rótulos, celdas vaciadas, fórmulas
// pisadas, una por una y en lotes.
TEST(LibroCompilado, SeComportaComoElArmadoDesdeElTexto) {
    auto texto = Crear_Libro(kLibroDePrueba);
    const std::string bytes = Compilar_Libro(*texto, kLibroDePrueba);
    auto compilado = Abrir_Libro_Compilado(bytes, kLibroDePrueba);
    EXPECT_EQ(Primera_Diferencia(*texto, *compilado), "") << "recién abierto";
    std::mt19937 azar(20261215);
    std::uniform_int_distribution<int> fila(1, 9), columna(1, 4), decision(0, 9);
    for (int i = 0; i < 200; ++i) {
        const int d = decision(azar);
        const int hoja = d == 0 ? 2 : 1;  // de vez en cuando, pisar una fórmula
        const std::string valor = d == 1 ? "" : d == 2 ? "x" : std::to_string(fila(azar) - 3);
        const int f = fila(azar), c = columna(azar);
        for (Libro* libro : {texto.get(), compilado.get()}) {
            Lote lote(*libro);
            libro->Seleccionar_Hoja(hoja);
            libro->Poner_Entrada(f, c, valor);
            if (i % 3 == 0) lote.Terminar();
            libro->Poner_Entrada(c, f, valor);
        }
        ASSERT_EQ(Primera_Diferencia(*texto, *compilado), "") << "entrada " << i;
    }
    texto->Recalcular_Todo();
    compilado->Recalcular_Todo();
    EXPECT_EQ(Primera_Diferencia(*texto, *compilado), "") << "todo recalculado";
    EXPECT_EQ(texto->Vacias_Nombradas(), compilado->Vacias_Nombradas());
    compilado->Seleccionar_Hoja(1);
    compilado->Poner_Entrada(1, 1, "1234");
    EXPECT_EQ(Primera_Diferencia(*texto, *compilado), "Entrada!A1") << "una diferencia se ve";
}

TEST(LibroCompilado, RechazaLoQueNoCorrespondeAlTexto) {
    const std::string fuente = Fuente_Del_Modelo();
    const std::string bueno(Modelo_Compilado());
    ASSERT_GT(bueno.size(), kCabeceraCompilado + 1000);
    auto Cambiar = [&](std::size_t lugar) {
        std::string s = bueno;
        s[lugar] = static_cast<char>(s[lugar] ^ 0x10);
        return s;
    };
    struct Caso {
        const char* que;
        std::string compilado;
        std::string fuente;
        const char* menciona;
    };
    const Caso casos[] = {
        {"vacío", "", fuente, "no es un libro compilado"},
        {"texto del libro en lugar del compilado", fuente, fuente, "no es un libro compilado"},
        {"otra firma", Cambiar(0), fuente, "no es un libro compilado"},
        {"otra versión", Cambiar(8), fuente, "versión"},
        {"otro orden de bytes", Cambiar(12), fuente, "orden de bytes"},
        {"de otro texto", bueno, fuente + "\n# un comentario más\n", "no corresponde al texto"},
        {"de un texto con una constante cambiada", bueno, [&] {
             std::string otra = fuente;
             otra.replace(otra.find("\nD3 1000\n"), 9, "\nD3 1001\n");
             return otra;
         }(), "no corresponde al texto"},
        {"cortado", bueno.substr(0, bueno.size() - 1), fuente, "dañado"},
        {"con un byte de más", bueno + '\0', fuente, "dañado"},
        {"sin contenido", bueno.substr(0, kCabeceraCompilado), fuente, "dañado"},
        {"un byte cambiado al principio del contenido", Cambiar(kCabeceraCompilado), fuente, "dañado"},
        {"un byte cambiado en el medio", Cambiar(bueno.size() / 2), fuente, "dañado"},
        {"un byte cambiado al final", Cambiar(bueno.size() - 1), fuente, "dañado"},
        {"otra huella del contenido", Cambiar(kCabeceraCompilado - 1), fuente, "dañado"},
    };
    auto Rechaza = [](std::string_view compilado, std::string_view fuente, const char* que, const char* menciona) {
        try {
            Abrir_Libro_Compilado(compilado, fuente);
            ADD_FAILURE() << "se abrió: " << que;
        } catch (const ErrorLibro& e) {
            EXPECT_NE(std::string(e.what()).find(menciona), std::string::npos) << que << ": " << e.what();
        }
    };
    for (const auto& c : casos) Rechaza(c.compilado, c.fuente, c.que, c.menciona);
    // El libro usa los arreglos en su lugar: corridos un byte no se pueden leer.
    const std::string corrido = " " + bueno;
    Rechaza(std::string_view(corrido).substr(1), fuente, "corrido un byte", "alineada");
}

// Un compilado con el contenido cambiado y la huella puesta al día (una
// herramienta con un error) se rechaza o se abre, pero nunca lee ni escribe
// fuera de lo suyo: cada byte del contenido, cambiado de dos maneras. Con
// make sanitizers, cualquier acceso de más detiene la prueba.
TEST(LibroCompilado, UnContenidoMalArmadoNoSaleDeLoSuyo) {
    const std::string bueno = Compilar_Libro(*Crear_Libro(kLibroDePrueba), kLibroDePrueba);
    std::size_t rechazados = 0;
    for (std::size_t lugar = kCabeceraCompilado; lugar < bueno.size(); ++lugar) {
        for (unsigned char cambio : {0x01, 0xFF}) {
            std::string malo = bueno;
            malo[lugar] = static_cast<char>(malo[lugar] ^ cambio);
            malo = Sellar_Compilado(std::move(malo));
            std::unique_ptr<Libro> libro;
            try {
                libro = Abrir_Libro_Compilado(malo, kLibroDePrueba);
            } catch (const ErrorLibro&) {
                ++rechazados;
                continue;
            }
            // Abierto: calcular, escribir y leer todo no puede salirse de sus celdas.
            try {
                libro->Recalcular_Todo();
                for (int h = 1; h <= libro->Cantidad_Hojas(); ++h) {
                    for (const VistaCelda& c : libro->Celdas_Hoja(h)) {
                        libro->Seleccionar_Hoja(h);
                        libro->Poner_Entrada(c.pos.fila, c.pos.columna, "3");
                    }
                }
            } catch (const std::runtime_error&) {  // ErrorLibro o ErrorFormula de un texto cambiado
            }
        }
    }
    // Casi todo cambio en la estructura se nota; los que pasan cambian números o textos.
    EXPECT_GT(rechazados, (bueno.size() - kCabeceraCompilado) / 2);
}

TEST(LibroCompilado, SoloSeCompilaUnLibroRecienPreparado) {
    Libro sin_preparar;
    sin_preparar.Agregar_Hoja("h");
    EXPECT_THROW(Compilar_Libro(sin_preparar, ""), ErrorLibro);
    auto pisado = Crear_Libro(kLibroDePrueba);
    pisado->Seleccionar_Hoja(2);
    pisado->Poner_Entrada(1, 1, "5");  // calculo!A1 deja de ser fórmula
    EXPECT_THROW(Compilar_Libro(*pisado, kLibroDePrueba), ErrorLibro);
}

}  // namespace
}  // namespace cereza
