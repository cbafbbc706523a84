// Mediciones del motor sobre un libro sintético con la forma del modelo: 13
// hojas, filas de 21 años (E … Y) encadenadas entre hojas, sumas por año, un
// flujo con VAN y TIR. Una entrada (la "superficie") llega a casi todo; otra,
// a unas pocas fórmulas.
#include <benchmark/benchmark.h>

#include <string>

#include "nucleo/modelo/cargador.h"
#include "nucleo/modelo/puente.h"

namespace cereza {
namespace {

constexpr int kHojasIntermedias = 11;
constexpr int kFilasPorHoja = 10;

// Como en el modelo: la mayoría de las fórmulas son cantidad × precio × un
// factor del año, sumas de grupo y copias de otra hoja; unas pocas llevan IF.
std::string Contenido_Sintetico() {
    std::string t;
    for (int h = 1; h <= kHojasIntermedias; ++h) {
        t += "[hoja " + std::to_string(h) + "]\n";
        const std::string previa = h == 1 ? "Entrada!" : "'hoja " + std::to_string(h - 1) + "'!";
        for (int f = 1; f <= kFilasPorHoja; ++f) {
            const std::string fila = std::to_string(f);
            t += "A" + fila + " \"Rubro " + fila + "\"\n";
            t += "C" + fila + " =Entrada!$C$1*" + std::to_string(f) + "\n";
            t += "D" + fila + " =Entrada!$C$" + std::to_string(2 + (h * kFilasPorHoja + f) % 150) + "\n";
            if (f % 5 == 0)  // una fila con IF, como las de los préstamos
                t += "E" + fila + ":Y" + fila + " =IF(" + previa + "E" + fila + ">$C" + fila + ",0," + previa +
                     "E" + fila + "/$D" + fila + ")\n";
            else
                t += "E" + fila + ":Y" + fila + " =$C" + fila + "*$D" + fila + "*" + previa + "E" + fila + "\n";
        }
        const std::string total = std::to_string(kFilasPorHoja + 1);
        t += "E" + total + ":Y" + total + " =SUM(E1:E" + std::to_string(kFilasPorHoja) + ")\n";
    }
    t += "[flujo]\n";
    t += "C3:W3 ='hoja 11'!E11-'hoja 5'!E11\n";
    t += "C4 =C3\nD4:W4 =C4+D3\n";
    t += "C5 =IRR(C3:W3)\n";
    t += "C6 =NPV(Entrada!$C$2,D3,E3,F3,G3,H3,I3,J3,K3,L3,M3,N3,O3,P3,Q3,R3,S3,T3,U3,V3,W3)+C3\n";
    t += "[Entrada]\n";
    t += "C1:C200 1\nE1:Y10 1\n";
    t += "C201 =C200*2\nC202 =C201+1\nC203 =C202*C1\n";
    return t;
}

void BM_Construir_Y_Calcular(benchmark::State& state) {
    const std::string contenido = Contenido_Sintetico();
    std::size_t formulas = 0;
    for (auto _ : state) {
        auto libro = Crear_Libro(contenido);
        formulas = libro->Cantidad_Formulas();
        benchmark::DoNotOptimize(libro.get());
    }
    state.counters["formulas"] = static_cast<double>(formulas);
}

void Medir_Entrada(benchmark::State& state, const char* celda) {
    auto libro = Crear_Libro(Contenido_Sintetico());
    const int entrada = libro->Cantidad_Hojas();
    const std::string valores[2] = {"3", "4"};
    std::size_t i = 0;
    for (auto _ : state) {
        std::string texto = valores[i++ & 1];
        Escribir_Celda(*libro, texto, celda, static_cast<std::int16_t>(entrada), false);
    }
    state.counters["formulas_por_entrada"] = static_cast<double>(libro->Ultimas_Recalculadas());
    state.counters["formulas"] = static_cast<double>(libro->Cantidad_Formulas());
}

void BM_Entrada_Que_Llega_A_Todo(benchmark::State& state) { Medir_Entrada(state, "C1"); }
void BM_Entrada_Que_Llega_A_Pocas(benchmark::State& state) { Medir_Entrada(state, "C200"); }

BENCHMARK(BM_Construir_Y_Calcular)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Entrada_Que_Llega_A_Todo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Entrada_Que_Llega_A_Pocas)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cereza
