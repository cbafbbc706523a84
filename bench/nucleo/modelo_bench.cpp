// Mediciones sobre el libro real del modelo: armado y primer cálculo (desde
// el libro compilado, como arranca el programa, y desde el texto), un
// recálculo total, una entrada que llega a casi todo (la superficie), una que
// llega a pocas fórmulas, y la carga de un caso completo, entrada por entrada
// y en un solo lote (como lo carga el programa).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nucleo/modelo/cargador.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/puente.h"

namespace cereza {
namespace {

void BM_Modelo_Construir_Y_Calcular(benchmark::State& state) {
    std::size_t formulas = 0;
    for (auto _ : state) {
        auto libro = Crear_Modelo();
        formulas = libro->Cantidad_Formulas();
        benchmark::DoNotOptimize(libro.get());
    }
    state.counters["formulas"] = static_cast<double>(formulas);
}

// Leer y compilar el texto: lo que hace la compilación del programa.
void BM_Modelo_Armar_Desde_Texto(benchmark::State& state) {
    for (auto _ : state) {
        auto libro = Crear_Libro(Contenido_Modelo());
        benchmark::DoNotOptimize(libro.get());
    }
}

void BM_Modelo_Recalcular_Todo(benchmark::State& state) {
    auto libro = Crear_Modelo();
    for (auto _ : state) libro->Recalcular_Todo();
    state.counters["formulas"] = static_cast<double>(libro->Ultimas_Recalculadas());
}

void Medir_Entrada(benchmark::State& state, const char* celda) {
    auto libro = Crear_Modelo();
    const std::string valores[2] = {"3", "4"};
    std::size_t i = 0;
    for (auto _ : state) {
        std::string texto = valores[i++ & 1];
        Escribir_Celda(*libro, texto, celda, 13, false);
    }
    state.counters["formulas_por_entrada"] = static_cast<double>(libro->Ultimas_Recalculadas());
}

void BM_Modelo_Entrada_Superficie(benchmark::State& state) { Medir_Entrada(state, "C3"); }
void BM_Modelo_Entrada_Hoja(benchmark::State& state) { Medir_Entrada(state, "C154"); }

// Las líneas Hoja!Ref=texto del caso de ejemplo, en el orden del archivo.
std::vector<std::string> Caso_De_Ejemplo() {
    std::ifstream archivo(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt");
    std::vector<std::string> lineas;
    std::string linea;
    while (std::getline(archivo, linea))
        if (!linea.empty() && linea[0] != '#') lineas.push_back(linea);
    return lineas;
}

void BM_Modelo_Cargar_Caso(benchmark::State& state) {
    const auto caso = Caso_De_Ejemplo();
    if (caso.empty()) {
        state.SkipWithError("no se encontró el caso de ejemplo");
        return;
    }
    auto libro = Crear_Modelo();
    const bool en_lote = state.range(0) != 0;
    std::size_t recalculadas = 0;
    for (auto _ : state) {
        recalculadas = 0;
        if (en_lote) libro->Empezar_Lote();
        for (const auto& linea : caso) {
            Asignar_Celda(*libro, linea);
            recalculadas += libro->Ultimas_Recalculadas();
        }
        if (en_lote) {
            libro->Terminar_Lote();
            recalculadas = libro->Ultimas_Recalculadas();
        }
    }
    state.counters["entradas"] = static_cast<double>(caso.size());
    state.counters["formulas_por_carga"] = static_cast<double>(recalculadas);
}

BENCHMARK(BM_Modelo_Construir_Y_Calcular)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Modelo_Armar_Desde_Texto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Modelo_Recalcular_Todo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Modelo_Entrada_Superficie)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Modelo_Entrada_Hoja)->Unit(benchmark::kMicrosecond);
// 0: entrada por entrada; 1: en un lote.
BENCHMARK(BM_Modelo_Cargar_Caso)->ArgName("en_lote")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cereza
