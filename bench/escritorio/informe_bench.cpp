// El informe en PDF del caso de ejemplo, sin el navegador: los estudios (con
// la simulación de riesgo de 10.000 futuros), las tablas y las hojas. La
// impresión la mide bench_proceso con el proceso entero.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QTemporaryDir>

#include "comun/modelo_ejemplo.h"
#include "escritorio/resultados/informe.h"

namespace {

void BM_Informe_Armar_Hojas(benchmark::State& state) {
    auto libro = cereza::Modelo_Con_Ejemplo();
    QTemporaryDir carpeta;
    cereza::PedidoInforme pedido;
    pedido.nombre = "Ejemplo";
    pedido.fecha = {2026, 12, 14};
    // Las opciones de riesgo, las de partida del caso (sin pedido.riesgo).
    int hojas = 0;
    for (auto _ : state) {
        const cereza::InformeArmado armado = cereza::Armar_Informe(
            *libro, pedido, [](const std::string&) { return std::optional<std::string>("<grafico/>"); },
            CEREZA_DIR_DATOS "/graficos", carpeta.path());
        hojas = armado.hojas;
    }
    state.counters["hojas"] = hojas;
}

}  // namespace

BENCHMARK(BM_Informe_Armar_Hojas)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
