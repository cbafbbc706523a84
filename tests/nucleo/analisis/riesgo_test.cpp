#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <fstream>

#include "nucleo/analisis/riesgo.h"
#include "nucleo/analisis/textos.h"
#include "nucleo/caso/catalogo.h"
#include "comun/modelo_ejemplo.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"
#include "nucleo/modelo/referencia.h"
#include "nucleo/modelo/valor_empacado.h"

namespace cereza {
namespace {

double Van(const Libro& libro) { return libro.Valor_Celda(libro.Buscar_Hoja("cash flow"), {18, 3}).numero; }

// Nada incierto: todas las distribuciones de ancho 0 y sin heladas.
OpcionesRiesgo Quieto(int simulaciones) {
    OpcionesRiesgo o;
    for (Incierta* i : {&o.precios[0], &o.precios[1], &o.precios[2], &o.rendimiento, &o.jornales[0], &o.jornales[1]})
        i->t = {0, 0, 0};
    o.helada.probabilidad = 0;
    o.simulaciones = simulaciones;
    return o;
}

TEST(Riesgo, SinIncertidumbreCadaVanEsElDelCaso) {
    auto libro = Modelo_Con_Ejemplo();
    const Simulaciones s = Simular(*libro, Quieto(200), 2);
    for (double van : s.van) ASSERT_EQ(van, Van(*libro));
    const ResumenRiesgo r = Resumir(s, Van(*libro));
    EXPECT_EQ(r.probabilidad_perdida, 0);
    EXPECT_EQ(r.van.p5, Van(*libro));
    EXPECT_EQ(r.van.desvio, 0);
}

TEST(Riesgo, SinVanElResumenLoDiceEnLugarDeUnaProbabilidad) {
    // Con una tasa de descuento de -100 % el modelo no tiene VAN: ni el caso ni
    // ninguna simulación.
    auto libro = Modelo_Con_Ejemplo();
    Asignar_Celda(*libro, "Entrada!B183=-1");
    const Valor van = libro->Valor_Celda(libro->Buscar_Hoja("cash flow"), {18, 3});
    ASSERT_TRUE(van.es_error());
    const Simulaciones sin_van = Simular(*libro, Quieto(100), 2);
    const double nan = std::nan("");
    const struct {
        Simulaciones s;
        double van_caso;
        std::vector<std::string> fila;  // la segunda fila del resumen
        const char* sin_van;            // la fila que cuenta las simulaciones sin VAN, si la hay
    } casos[] = {
        {sin_van, nan, {"El caso no tiene VAN: revise sus datos", "", ""}, nullptr},
        {{{-1, nan, 1, 2}, {nan, nan, nan, nan}, {-1, -1, -1, -1}}, 5, {"Probabilidad de VAN negativo", "33,33 %", ""}, "1"},
        {{{-1, -2, 1, 2}, {nan, nan, nan, nan}, {-1, -1, -1, -1}}, 5, {"Probabilidad de VAN negativo", "50,00 %", ""}, nullptr},
    };
    for (const auto& c : casos) {
        const TablaTexto t = Texto_Resumen_Riesgo(Resumir(c.s, c.van_caso));
        ASSERT_GE(t.filas.size(), 3u);
        EXPECT_EQ(t.filas[1], c.fila);
        const bool hay = t.filas[2][0] == "Simulaciones sin VAN";
        EXPECT_EQ(hay, c.sin_van != nullptr);
        if (hay && c.sin_van) {
            EXPECT_EQ(t.filas[2][1], c.sin_van);
        }
    }
}

TEST(Riesgo, LaMismaSemillaDaLoMismoConUnoYConDosHilos) {
    auto libro = Modelo_Con_Ejemplo();
    OpcionesRiesgo o;
    o.simulaciones = 500;
    o.semilla = 7;
    const Simulaciones uno = Simular(*libro, o, 1), dos = Simular(*libro, o, 2);
    ASSERT_EQ(uno.van.size(), 500u);
    for (std::size_t i = 0; i < uno.van.size(); ++i) {
        ASSERT_EQ(empacado::Bits(uno.van[i]), empacado::Bits(dos.van[i])) << i;
        ASSERT_EQ(empacado::Bits(uno.tir[i]), empacado::Bits(dos.tir[i])) << i;
        ASSERT_EQ(uno.recupero[i], dos.recupero[i]) << i;
    }
    o.semilla = 8;
    EXPECT_NE(Simular(*libro, o, 2).van, uno.van) << "otra semilla, otros futuros";
    EXPECT_EQ(Van(*libro), Van(*Modelo_Con_Ejemplo())) << "el modelo del caso no cambia";
}

// Los trabajadores de la edición web se reparten una corrida en tramos: puestos
// en orden, tienen que ser la corrida entera, bit por bit.
TEST(Riesgo, LosTramosEnOrdenSonLaCorridaEntera) {
    auto libro = Modelo_Con_Ejemplo();
    OpcionesRiesgo o;
    o.simulaciones = 300;
    o.semilla = 11;
    const Simulaciones entera = Simular(*libro, o, 2);
    Simulaciones juntas;
    for (auto [desde, hasta] : {std::pair{0, 0}, std::pair{0, 97}, std::pair{97, 256}, std::pair{256, 300}}) {
        const Simulaciones t = Simular_Tramo(*libro, o, desde, hasta);
        ASSERT_EQ(t.van.size(), static_cast<std::size_t>(hasta - desde));
        juntas.van.insert(juntas.van.end(), t.van.begin(), t.van.end());
        juntas.tir.insert(juntas.tir.end(), t.tir.begin(), t.tir.end());
        juntas.recupero.insert(juntas.recupero.end(), t.recupero.begin(), t.recupero.end());
    }
    ASSERT_EQ(juntas.van.size(), entera.van.size());
    for (std::size_t i = 0; i < entera.van.size(); ++i) {
        ASSERT_EQ(empacado::Bits(juntas.van[i]), empacado::Bits(entera.van[i])) << i;
        ASSERT_EQ(empacado::Bits(juntas.tir[i]), empacado::Bits(entera.tir[i])) << i;
        ASSERT_EQ(juntas.recupero[i], entera.recupero[i]) << i;
    }
    for (auto [desde, hasta] : {std::pair{-1, 10}, std::pair{20, 10}, std::pair{0, 301}})
        EXPECT_THROW(Simular_Tramo(*libro, o, desde, hasta), std::invalid_argument) << desde << " " << hasta;
}

TEST(Riesgo, UnaHeladaQueSeLlevaTodoDejaSinIngresos) {
    auto libro = Modelo_Con_Ejemplo();
    OpcionesRiesgo o = Quieto(100);
    o.rendimiento.activa = false;
    o.helada = {true, 100, {100, 100, 100}, false, 0.2};
    const Simulaciones s = Simular(*libro, o, 2);
    // Lo mismo que el caso sin cosecha en ningún año: sin ingresos por ventas.
    Libro sin_cosecha(*libro);
    const int entrada = sin_cosecha.Buscar_Hoja("Entrada"), flujo = sin_cosecha.Buscar_Hoja("cash flow");
    {
        Lote lote(sin_cosecha);
        for (int y = 1; y <= 20; ++y) sin_cosecha.Poner_Numero(entrada, *Leer_Posicion(Buscar_Campo({5, y})->celda), 0);
    }
    for (int y = 0; y <= 19; ++y) EXPECT_EQ(sin_cosecha.Valor_Celda(flujo, {4, 3 + y}).numero, 0) << "ventas del año " << y;
    for (double van : s.van) ASSERT_EQ(van, Van(sin_cosecha));
    EXPECT_EQ(Resumir(s, Van(*libro)).probabilidad_perdida, 1);
}

TEST(Riesgo, ConSoloElPrecioDeExportacionLaMediaEsLaDelPrecioMedio) {
    auto libro = Modelo_Con_Ejemplo();
    OpcionesRiesgo o = Quieto(4000);
    o.precios[1].t = {-30, 0, 15};  // media −5 %
    const Simulaciones s = Simular(*libro, o, 2);
    const ResumenRiesgo r = Resumir(s, Van(*libro));
    Libro medio(*libro);
    const int entrada = medio.Buscar_Hoja("Entrada");
    const Posicion exportacion = *Leer_Posicion(Buscar_Campo(kPrecioExportacion)->celda);
    medio.Poner_Numero(entrada, exportacion, medio.Valor_Celda(entrada, exportacion).numero * 0.95);
    // El VAN es recto en el precio: la media de los VAN es el VAN del precio medio.
    EXPECT_NEAR(r.van.media, Van(medio), 4 * r.van.desvio / std::sqrt(4000.0));
    EXPECT_GT(r.van.desvio, 0);
}

// Otra semilla sortea otros futuros, no los mismos en otro orden: ningún VAN se
// repite y cambian la media y los percentiles.
TEST(Riesgo, OtraSemillaDaOtroResumen) {
    auto libro = Modelo_Con_Ejemplo();
    OpcionesRiesgo o;
    o.simulaciones = 400;
    std::vector<ResumenRiesgo> resumenes;
    std::vector<std::vector<double>> vanes;
    for (std::uint64_t semilla : {1, 2}) {
        o.semilla = semilla;
        Simulaciones s = Simular(*libro, o, 2);
        resumenes.push_back(Resumir(s, Van(*libro)));
        std::sort(s.van.begin(), s.van.end());
        vanes.push_back(std::move(s.van));
    }
    std::vector<double> comunes;
    std::set_intersection(vanes[0].begin(), vanes[0].end(), vanes[1].begin(), vanes[1].end(),
                          std::back_inserter(comunes));
    EXPECT_EQ(comunes.size(), 0u);
    const ResumenRiesgo &a = resumenes[0], &b = resumenes[1];
    EXPECT_NE(a.van.media, b.van.media);
    EXPECT_NE(a.van.p5, b.van.p5);
    EXPECT_NE(a.van.p50, b.van.p50);
    EXPECT_NE(a.van.p95, b.van.p95);
}

// Lo que cambia el VAN cuando la cosecha de todos los años se multiplica por
// (1 + x): el VAN es recto en la cosecha.
double Van_Con_Cosecha(const Libro& libro, double factor) {
    Libro copia(libro);
    const int entrada = copia.Buscar_Hoja("Entrada");
    {
        Lote lote(copia);
        for (int y = 1; y <= 20; ++y) {
            const Posicion p = *Leer_Posicion(Buscar_Campo({5, y})->celda);
            copia.Poner_Numero(entrada, p, copia.Valor_Celda(entrada, p).numero * factor);
        }
    }
    return Van(copia);
}

// Con solo el rendimiento incierto (−30 %, 0, +30 %): "una vez por simulación"
// multiplica los 20 años por el mismo sorteo, así que cada VAN es el de un
// factor dentro de −30 % … +30 %, y hay futuros cerca de los dos extremos;
// "una vez por año" sortea cada año aparte y los años se compensan: los VAN
// quedan mucho más juntos alrededor del caso.
TEST(Riesgo, ElRendimientoPorSimulacionOPorAnio) {
    auto libro = Modelo_Con_Ejemplo();
    const double van = Van(*libro);
    const double por_uno = (Van_Con_Cosecha(*libro, 1.1) - van) / 0.1;  // cambio del VAN por 1 de factor
    ASSERT_GT(por_uno, 0);
    double desvio[2] = {};
    for (bool por_anio : {false, true}) {
        OpcionesRiesgo o = Quieto(2000);
        o.rendimiento.t = {-30, 0, 30};
        o.rendimiento.por_anio = por_anio;
        const Simulaciones s = Simular(*libro, o, 2);
        double menor = 1, mayor = -1;
        for (double v : s.van) {
            const double x = (v - van) / por_uno;
            menor = std::min(menor, x);
            mayor = std::max(mayor, x);
        }
        EXPECT_GE(menor, -0.3 - 1e-9) << por_anio;
        EXPECT_LE(mayor, 0.3 + 1e-9) << por_anio;
        if (!por_anio) {
            EXPECT_LT(menor, -0.25);
            EXPECT_GT(mayor, 0.25);
            // Un sorteo por simulación: el VAN es exactamente el de ese factor.
            for (std::size_t i = 0; i < 20; ++i)
                EXPECT_NEAR(s.van[i], Van_Con_Cosecha(*libro, 1 + (s.van[i] - van) / por_uno), 1e-6 * std::fabs(van));
        } else {
            EXPECT_GT(menor, -0.2);
            EXPECT_LT(mayor, 0.2);
        }
        desvio[por_anio] = Resumir(s, van).van.desvio;
    }
    EXPECT_GT(desvio[0], 2.5 * desvio[1]);
}

// Una helada todos los años que se lleva la mitad de la cosecha; con el equipo
// antiheladas, la pérdida por su factor.
TEST(Riesgo, ElEquipoAntiheladasMultiplicaLaPerdidaPorSuFactor) {
    auto libro = Modelo_Con_Ejemplo();
    const struct {
        bool con_equipo;
        double factor;
        double queda;  // la parte de la cosecha que queda
    } casos[] = {{false, 0.2, 0.5}, {true, 0.2, 0.9}, {true, 0.5, 0.75}, {true, 0, 1}, {true, 1, 0.5}};
    for (const auto& c : casos) {
        OpcionesRiesgo o = Quieto(100);
        o.rendimiento.activa = false;
        o.helada = {true, 100, {50, 50, 50}, c.con_equipo, c.factor};
        const Simulaciones s = Simular(*libro, o, 2);
        const double esperado = Van_Con_Cosecha(*libro, c.queda);
        for (double v : s.van) ASSERT_NEAR(v, esperado, 1e-6 * std::fabs(esperado)) << c.con_equipo << " " << c.factor;
    }
}

// El resumen de una muestra conocida: 0, 1, …, 100 en desorden da P5 = 5,
// P50 = 50 y P95 = 95; un VAN de 0 no es negativo; una TIR que falta no entra
// en sus medidas y se cuenta aparte.
TEST(Riesgo, ElResumenDeUnaMuestraConocida) {
    const struct {
        std::vector<double> van;
        double p5, p50, p95, media, perdida;
    } casos[] = {
        {{}, 5, 50, 95, 50, 0},  // 0 … 100, se llena abajo
        {{0, -1, 0, 2, -3}, -2.6, 0, 1.6, -0.4, 0.4},
        {{0, 0, 0, 0}, 0, 0, 0, 0, 0},
        {{-5, -5, -5, -5}, -5, -5, -5, -5, 1},
    };
    for (auto c : casos) {
        if (c.van.empty()) {
            for (int i = 0; i <= 100; ++i) c.van.push_back((i * 37) % 101);  // 0 … 100 sin orden
        }
        Simulaciones s;
        s.van = c.van;
        for (std::size_t i = 0; i < s.van.size(); ++i)
            s.tir.push_back(i % 2 ? std::numeric_limits<double>::quiet_NaN() : 0.1);
        s.recupero.assign(s.van.size(), -1);
        const ResumenRiesgo r = Resumir(s, 0);
        EXPECT_DOUBLE_EQ(r.van.p5, c.p5) << c.van.size();
        EXPECT_DOUBLE_EQ(r.van.p50, c.p50) << c.van.size();
        EXPECT_DOUBLE_EQ(r.van.p95, c.p95) << c.van.size();
        EXPECT_NEAR(r.van.media, c.media, 1e-12) << c.van.size();
        EXPECT_EQ(r.probabilidad_perdida, c.perdida) << c.van.size();
        EXPECT_EQ(r.tir_sin_valor, s.van.size() / 2);
        EXPECT_EQ(r.tir.cantidad, s.van.size() - s.van.size() / 2);
        EXPECT_EQ(r.tir.p50, 0.1);
    }
}

TEST(Riesgo, LoQueNoTieneSentidoNoCorre) {
    const struct {
        void (*cambiar)(OpcionesRiesgo&);
        const char* aviso;
    } casos[] = {
        {[](OpcionesRiesgo& o) { o.precios[1].t = {10, 0, 20}; },
         "Precio exportación: el mínimo (10 %) no puede ser mayor que el más probable (0 %)."},
        {[](OpcionesRiesgo& o) { o.rendimiento.t = {-10, 20, 10}; }, "el más probable (20 %) no puede ser mayor que el máximo"},
        {[](OpcionesRiesgo& o) { o.jornales[0].t = {-120, 0, 10}; }, "el mínimo no puede ser menor que -100 %"},
        {[](OpcionesRiesgo& o) { o.helada.probabilidad = 120; }, "la probabilidad tiene que estar entre 0 y 100 %"},
        {[](OpcionesRiesgo& o) { o.helada.perdida = {30, 60, 130}; }, "el máximo no puede ser mayor que 100 %"},
        {[](OpcionesRiesgo& o) { o.simulaciones = 50; }, "entre 100 y 1.000.000"},
        {[](OpcionesRiesgo& o) { o.simulaciones = 2000000; }, "entre 100 y 1.000.000"},
    };
    auto libro = Modelo_Con_Ejemplo();
    for (const auto& c : casos) {
        OpcionesRiesgo o;
        c.cambiar(o);
        EXPECT_NE(Validar_Riesgo(o).find(c.aviso), std::string::npos) << Validar_Riesgo(o);
        EXPECT_THROW(Simular(*libro, o), std::invalid_argument);
    }
    EXPECT_EQ(Validar_Riesgo(OpcionesRiesgo{}), "");
}

TEST(Riesgo, ElArchivoDeOpcionesVaYVuelve) {
    OpcionesRiesgo o;
    o.precios[2] = {false, {-5, 1.5, 7}, false};
    o.rendimiento.por_anio = false;
    o.helada = {true, 12.5, {20, 50, 80}, true, 0.25};
    o.simulaciones = 2500;
    o.semilla = 99;
    OpcionesRiesgo leidas;
    Leer_Config_Riesgo(Texto_Riesgo(o), leidas);
    EXPECT_EQ(Texto_Riesgo(leidas), Texto_Riesgo(o));
    EXPECT_EQ(leidas.helada.factor_antiheladas, 0.25);
    EXPECT_FALSE(leidas.precios[2].activa);

    for (const auto& [texto, aviso] : std::vector<std::pair<std::string, std::string>>{
             {"# nada\nprecio_exportacion=sí;-20;0\n", "línea 2: se esperan 4 valores"},
             {"helada=tal vez;10;30;60;90;sin equipo;0,2\n", "línea 1: se espera «sí» o «no»"},
             {"semilla=1.5\n", "línea 1: «1.5» no es un número"},
             {"precio=sí;1;2;3\n", "línea 1: clave desconocida «precio»"},
             // Entera y exacta: 2^53 + 1 no se redondea a 2^53.
             {"semilla=9.007.199.254.740.993\n", "línea 1: la semilla es un número entero de 0 a 9.007.199.254.740.992"},
             {"semilla=2,5\n", "línea 1: la semilla es un número entero"},
             // Lo de afuera se cita a la vista: una secuencia de escape no llega a la terminal.
             {"helada=\x1b[2J;10;30;60;90;sin equipo;0,2\n", "se espera «sí» o «no», no «\\x1b[2J»."}}) {
        OpcionesRiesgo sin_cambios;
        try {
            Leer_Config_Riesgo(texto, sin_cambios);
            ADD_FAILURE() << texto;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(aviso), std::string::npos) << e.what();
        }
        EXPECT_EQ(Texto_Riesgo(sin_cambios), Texto_Riesgo(OpcionesRiesgo{})) << "un error no cambia nada";
    }
}

}  // namespace
}  // namespace cereza
