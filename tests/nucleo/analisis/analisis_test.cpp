#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <tuple>

#include "nucleo/analisis/estudio.h"
#include "nucleo/analisis/textos.h"
#include "comun/modelo_ejemplo.h"
#include "nucleo/modelo/cargador.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"
#include "nucleo/modelo/referencia.h"
#include "nucleo/modelo/valor_empacado.h"

namespace cereza {
namespace {

Posicion Celda_De(ClaveCampo campo) { return *Leer_Posicion(Buscar_Campo(campo)->celda); }

double Van(const Libro& libro) { return libro.Valor_Celda(libro.Buscar_Hoja("cash flow"), {18, 3}).numero; }

// Cada celda de cada hoja: su posición, su clase de valor y sus bits.
using Volcado = std::vector<std::tuple<int, int, int, TipoValor, std::uint64_t, std::uint32_t>>;
Volcado Volcar(const Libro& libro) {
    Volcado v;
    for (int h = 1; h <= libro.Cantidad_Hojas(); ++h)
        for (const VistaCelda& c : libro.Celdas_Hoja(h))
            v.emplace_back(h, c.pos.fila, c.pos.columna, c.valor.tipo, empacado::Bits(c.valor.numero),
                           c.valor.texto);
    return v;
}

TEST(Estudios, ElPuntoDeEquilibrioDejaElVanEnCero) {
    auto libro = Modelo_Con_Ejemplo();
    Estudio estudio(*libro);
    const auto puntos = Calcular_Equilibrios(estudio);
    ASSERT_EQ(puntos.size(), 4u);
    const int entrada = libro->Buscar_Hoja("Entrada");
    const ClaveCampo campos[] = {kPrecioExportacion, kPrecioMercadoInterno, kRendimientoMaximo};
    for (std::size_t i = 0; i < 3; ++i) {
        const PuntoEquilibrio& p = puntos[i];
        if (!p.equilibrio) continue;
        Libro copia(*libro);
        copia.Poner_Numero(entrada, Celda_De(campos[i]), *p.equilibrio);
        EXPECT_NEAR(Van(copia), 0.0, 0.005) << p.variable;
        EXPECT_NEAR(*p.margen, (p.valor_caso - *p.equilibrio) / p.valor_caso * 100, 1e-9) << p.variable;
    }
    // Todos los precios juntos, en el porcentaje hallado.
    ASSERT_TRUE(puntos[3].equilibrio);
    Libro copia(*libro);
    {
        Lote lote(copia);
        for (ClaveCampo c : kPreciosFruta)
            copia.Poner_Numero(entrada, Celda_De(c), estudio.Valor_Caso(c) * (1 + *puntos[3].equilibrio / 100));
    }
    EXPECT_NEAR(Van(copia), 0.0, 0.005);
    EXPECT_NEAR(*puntos[3].equilibrio, -15.35, 0.005);

    // El ejemplo: exportación y rendimiento tienen punto; con el mercado interno
    // en 0 el VAN sigue positivo, y se dice en palabras.
    EXPECT_NEAR(*puntos[0].equilibrio, 5.73, 0.005);
    EXPECT_NEAR(*puntos[2].equilibrio, 4.48, 0.005);
    EXPECT_FALSE(puntos[1].equilibrio);
    const auto texto = Texto_Equilibrios(puntos);
    EXPECT_EQ(texto.filas[1][2], "No hay punto de equilibrio entre $ 0,00 / kg y $ 300,00 / kg");
}

// En el modelo el VAN es recto en las cuatro variables del punto de equilibrio;
// la búsqueda tiene que dejarlo a menos de medio centavo también donde es
// curvo: el VAN en función de la tasa, uno convexo bajo el caso y uno cóncavo
// sobre un caso que pierde.
TEST(Estudios, ElPuntoDejaElVanCurvoAMenosDeMedioCentavo) {
    const struct {
        const char* nombre;
        std::function<double(double)> f;
        double caso, desde, hasta, raiz;
    } casos[] = {
        {"VAN por tasa (%)",
         [](double x) { return -1000 + 300 / (1 + x / 100) + 400 / std::pow(1 + x / 100, 2) + 500 / std::pow(1 + x / 100, 3); },
         5, 0, 500, 8.896339469334998},
        {"convexo", [](double x) { return 1000 * x * x - 50000; }, 10, 0, 1000, std::sqrt(50.0)},
        {"cóncavo", [](double x) { return 1e6 * (1 - std::exp(-x)) - 6e5; }, 0.1, 0, 10, std::log(2.5)},
    };
    for (const auto& c : casos) {
        const auto x = Buscar_Cero(c.f, c.caso, c.f(c.caso), c.desde, c.hasta);
        ASSERT_TRUE(x) << c.nombre;
        EXPECT_LT(std::fabs(c.f(*x)), 0.005) << c.nombre << " en " << *x;
        EXPECT_NEAR(*x, c.raiz, 1e-3) << c.nombre;
    }
}

// Con todos los precios −68 % el ejemplo devuelve menos de 1 % de lo invertido:
// su TIR, −99,0994 %, está en la tabla de precio por rendimiento.
TEST(Estudios, UnCasoQueCasiNoDevuelveNadaTieneTir) {
    auto libro = Modelo_Con_Ejemplo();
    Estudio estudio(*libro);
    const TablaSensibilidad t = Calcular_Tabla(estudio, {68, 68}, {10, 10});
    ASSERT_EQ(t.precios.front(), -68);
    const Valor tir = t.Tir(t.fila_base, 0);
    ASSERT_EQ(tir.tipo, TipoValor::Numero);
    EXPECT_NEAR(tir.numero, -0.990994, 5e-7);
    EXPECT_EQ(Texto_Tabla(t, true).filas[static_cast<std::size_t>(t.fila_base)][1], "-99,10 %");
}

// Por qué no hay TIR, de los flujos que toma IRR (C1:W1; A1 es su TIR): un
// error, ningún cambio de signo, o un cambio de signo sin tasa que anule el
// VAN entre los límites de la búsqueda. La ayuda dice esos límites.
TEST(Cifras, ElMotivoDeUnaTirQueNoHaySaleDeLosFlujos) {
    const struct {
        const char* flujos;
        SinTir motivo;
    } casos[] = {
        {"C1 -100\nD1 110\n", SinTir::Hay},
        {"C1 -100\nD1 =1/0\nE1 500\n", SinTir::Error_En_Flujo},
        {"C1 -100\nD1 -5\nE1 0\n", SinTir::Sin_Cambio_De_Signo},
        {"C1 0\nD1 0\n", SinTir::Sin_Cambio_De_Signo},
        {"C1 40\nD1 7\n", SinTir::Sin_Cambio_De_Signo},
        // 100 − 50/(1 + r) + 100/(1 + r)² nunca es 0: cambia dos veces de signo y no hay tasa.
        {"C1 100\nD1 -50\nE1 100\n", SinTir::Sin_Tasa},
    };
    for (const auto& c : casos) {
        // W1 en 0 no cambia el VAN: el rango llega a los 21 años.
        auto libro = Crear_Libro(std::string("[h]\nA1 =IRR(C1:W1)\nW1 0\n") + c.flujos);
        const Valor tir = libro->Valor_Celda(1, {1, 1});
        EXPECT_EQ(tir.tipo == TipoValor::Numero, c.motivo == SinTir::Hay) << c.flujos;
        EXPECT_EQ(Motivo_Sin_Tir(*libro, 1, 1, tir), c.motivo) << c.flujos;
    }
    EXPECT_EQ(Ayuda_Sin_Tir(SinTir::Hay), "");
    EXPECT_EQ(Ayuda_Sin_Tir(SinTir::Sin_Tasa),
              "El flujo cambia de signo, pero ninguna tasa entre -99,9999 % y 1.000 % hace el VAN igual a 0.");
    EXPECT_EQ(Ayuda_Sin_Tir(SinTir::Sin_Cambio_De_Signo),
              "El flujo de fondos nunca cambia de signo: ninguna tasa hace el VAN igual a 0.");
}

TEST(Estudios, ElPuntoSeEncuentraDesdeUnCasoQuePierde) {
    // Con la exportación a $ 4 el caso pierde: el punto está por encima y es el mismo.
    auto libro = Modelo_Con_Ejemplo();
    libro->Poner_Numero(libro->Buscar_Hoja("Entrada"), Celda_De(kPrecioExportacion), 4);
    ASSERT_LT(Van(*libro), 0);
    Estudio estudio(*libro);
    const auto puntos = Calcular_Equilibrios(estudio);
    ASSERT_TRUE(puntos[0].equilibrio);
    EXPECT_NEAR(*puntos[0].equilibrio, 5.73, 0.005);
    EXPECT_LT(*puntos[0].margen, 0) << "el caso está por debajo del punto";
}

TEST(Estudios, LaTablaDePrecioPorRendimiento) {
    auto libro = Modelo_Con_Ejemplo();
    Estudio estudio(*libro);
    const TablaSensibilidad t = Calcular_Tabla(estudio, {}, {});
    ASSERT_EQ(t.precios.size(), 7u);
    ASSERT_EQ(t.rendimientos.size(), 7u);
    EXPECT_EQ(t.precios.front(), -30);
    EXPECT_EQ(t.precios.back(), 30);
    // La celda del caso es exactamente el VAN y la TIR de la página de resultados.
    const int flujo = libro->Buscar_Hoja("cash flow");
    EXPECT_EQ(t.Van(t.fila_base, t.columna_base).numero, Van(*libro));
    EXPECT_EQ(t.Tir(t.fila_base, t.columna_base).numero, libro->Valor_Celda(flujo, {17, 3}).numero);
    // Con precios más altos el VAN sube, en cada fila.
    for (int f = 0; f < 7; ++f)
        for (int c = 1; c < 7; ++c) EXPECT_GT(t.Van(f, c).numero, t.Van(f, c - 1).numero) << f << ", " << c;

    const TablaSensibilidad otra = Calcular_Tabla(estudio, {20, 5}, {100, 50});
    EXPECT_EQ(otra.precios, (std::vector<double>{-20, -15, -10, -5, 0, 5, 10, 15, 20}));
    EXPECT_EQ(otra.rendimientos, (std::vector<double>{-100, -50, 0, 50, 100}));
    EXPECT_EQ(otra.Van(otra.fila_base, otra.columna_base).numero, Van(*libro));
}

TEST(Estudios, ElTornado) {
    auto libro = Modelo_Con_Ejemplo();
    Estudio estudio(*libro);
    const Tornado quieto = Calcular_Tornado(estudio, 0);
    ASSERT_EQ(quieto.barras.size(), Variables_Tornado().size());
    for (const BarraTornado& b : quieto.barras) EXPECT_EQ(b.Ancho(), 0) << b.variable;

    const Tornado t = Calcular_Tornado(estudio, 20);
    for (std::size_t i = 1; i < t.barras.size(); ++i) EXPECT_GE(t.barras[i - 1].Ancho(), t.barras[i].Ancho());
    std::vector<std::string> orden;
    for (const BarraTornado& b : t.barras) {
        ASSERT_EQ(b.van_bajo.tipo, TipoValor::Numero) << b.variable;
        ASSERT_EQ(b.van_alto.tipo, TipoValor::Numero) << b.variable;
        EXPECT_EQ(b.Ancho(), std::fabs(b.van_alto.numero - b.van_bajo.numero)) << b.variable;
        orden.push_back(b.variable);
    }
    // El orden del ejemplo, de la que más pesa a la que menos.
    EXPECT_EQ(orden, (std::vector<std::string>{"Precio exportación", "Rendimiento máximo por planta",
                                               "Tasa de descuento", "Gastos de cosecha y empaque",
                                               "Precio mercado interno", "Rubros de inversión", "Jornal no calificado",
                                               "Sueldo fijo", "Precio de la planta", "Precio industria",
                                               "Costo de hora máquina", "Jornal calificado"}));
    // La barra de la exportación: el VAN con el precio −20 % y +20 %, que en el
    // VAN es recto: la misma distancia a cada lado del caso.
    const BarraTornado& exportacion = t.barras.front();
    EXPECT_NEAR(Van(*libro) - exportacion.van_bajo.numero, exportacion.van_alto.numero - Van(*libro), 1e-6);
}

TEST(Estudios, ElModeloVivoQuedaComoEstaba) {
    auto libro = Modelo_Con_Ejemplo();
    const Volcado antes = Volcar(*libro);
    const Analisis a = Analizar(*libro, {});
    EXPECT_GT(a.recalculos, 50u);
    EXPECT_EQ(Volcar(*libro), antes);
    // Y una entrada después sigue recalculando lo que depende de ella.
    Asignar_Celda(*libro, "Entrada!C13=8");
    EXPECT_GT(Van(*libro), a.cifras.sin.van.numero);
}

TEST(Estudios, LasOpcionesMalDadasDejanElValorAnterior) {
    OpcionesAnalisis o;
    struct Paso {
        OpcionAnalisis cual;
        const char* texto;
        const char* aviso;  // "" si se toma
        double queda;
    } pasos[] = {
        {OpcionAnalisis::Paso_Precio, "5", "", 5},
        {OpcionAnalisis::Paso_Precio, "0", "El paso tiene que ser mayor que 0 %.", 5},
        {OpcionAnalisis::Paso_Precio, "1", "tendría 61 valores por lado", 5},
        {OpcionAnalisis::Amplitud_Precio, "50", "", 50},  // de a 5: 21 valores, el máximo
        {OpcionAnalisis::Amplitud_Precio, "55", "tendría 23 valores por lado", 50},
        {OpcionAnalisis::Amplitud_Rendimiento, "-10", "La amplitud no puede ser negativa.", 30},
        {OpcionAnalisis::Amplitud_Rendimiento, "150", "no puede pasar de 100 %", 30},
        {OpcionAnalisis::Paso_Rendimiento, "diez", "Escriba un porcentaje", 10},
        {OpcionAnalisis::Variacion, "-20", "La variación tiene que estar entre 0 y 100 %.", 20},
        {OpcionAnalisis::Variacion, "12,5", "", 12.5},
    };
    for (const Paso& p : pasos) {
        const std::string aviso = Cambiar_Opcion(o, p.cual, p.texto);
        if (*p.aviso) EXPECT_NE(aviso.find(p.aviso), std::string::npos) << p.texto << ": " << aviso;
        else EXPECT_EQ(aviso, "") << p.texto;
        EXPECT_EQ(Valor_Opcion(o, p.cual), p.queda) << p.texto;
    }
    EXPECT_EQ(Cambios(o.precio).size(), 21u);
}

TEST(Cifras, MontoDeLaExposicionYRentaAnual) {
    auto libro = Modelo_Con_Ejemplo();
    const Cifras c = Leer_Cifras(*libro);
    const int flujo = libro->Buscar_Hoja("cash flow");
    double minimo = 0;
    for (int y = 0; y < 20; ++y) minimo = std::min(minimo, libro->Valor_Celda(flujo, {14, 3 + y}).numero);
    EXPECT_EQ(c.sin.anios.monto_exposicion, minimo);
    EXPECT_EQ(c.sin.anios.maxima_exposicion, 2);
    // La renta de cada año, descontada en los 20 años, vuelve a dar el VAN.
    double descontada = 0;
    for (int y = 1; y <= 20; ++y) descontada += c.sin.renta_anual.numero / std::pow(1 + c.tasa, y);
    EXPECT_NEAR(descontada, c.sin.van.numero, 1e-6);
    EXPECT_EQ(Renta_Anual_Equivalente(1000, 0, 20), 50);
    const auto texto = Texto_Cifras(c);
    EXPECT_EQ(texto.filas[5], (std::vector<std::string>{"Monto de la máxima exposición", "-$ 325.887,53",
                                                        "-$ 243.887,53"}));
}

}  // namespace
}  // namespace cereza
