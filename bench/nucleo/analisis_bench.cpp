// Los estudios sobre el caso de ejemplo: la página entera del análisis (tres
// puntos de equilibrio y el de todos los precios, la tabla 7 × 7 de VAN y TIR,
// el tornado de doce variables), la copia del libro en que trabajan, y una
// simulación de riesgo al lado de un recálculo total del mismo libro.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "nucleo/analisis/estudio.h"
#include "nucleo/analisis/riesgo.h"
#include "comun/modelo_ejemplo.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"

using namespace cereza;

namespace {

void BM_Analisis_Copiar_Libro(benchmark::State& state) {
    const auto libro = Modelo_Con_Ejemplo();
    for (auto _ : state) {
        Libro copia(*libro);
        benchmark::DoNotOptimize(copia);
    }
}

void BM_Analisis_Pagina(benchmark::State& state) {
    const auto libro = Modelo_Con_Ejemplo();
    Analisis a;
    for (auto _ : state) a = Analizar(*libro, {});
    // Una entrada es un recálculo del libro con los campos de una prueba.
    state.counters["entradas"] = static_cast<double>(a.recalculos);
    state.counters["celdas_escritas"] = static_cast<double>(a.celdas_escritas);
    state.counters["por_entrada"] = benchmark::Counter(static_cast<double>(a.recalculos),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

// 10.000 simulaciones con todo lo incierto activo y el rendimiento y las
// heladas por año, con 1 y con 2 hilos.
void BM_Riesgo_Diez_Mil(benchmark::State& state) {
    const auto libro = Modelo_Con_Ejemplo();
    OpcionesRiesgo o;
    o.simulaciones = 10000;
    const int hilos = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(Simular(*libro, o, hilos));
    state.counters["simulaciones_por_s_y_nucleo"] = benchmark::Counter(
        10000.0 / hilos, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["una_simulacion"] = benchmark::Counter(
        10000.0 / hilos, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Un recálculo total del mismo libro, para comparar con una simulación (que
// escribe 25 celdas en un lote y recalcula lo que depende de ellas).
void BM_Riesgo_Un_Recalculo_Total(benchmark::State& state) {
    Libro libro(*Modelo_Con_Ejemplo());
    for (auto _ : state) libro.Recalcular_Todo();
    state.counters["formulas"] = static_cast<double>(libro.Ultimas_Recalculadas());
}

}  // namespace

BENCHMARK(BM_Riesgo_Diez_Mil)->ArgName("hilos")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Riesgo_Un_Recalculo_Total)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Analisis_Copiar_Libro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Analisis_Pagina)->Unit(benchmark::kMillisecond);
