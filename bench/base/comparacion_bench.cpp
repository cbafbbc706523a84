// La comparación de ocho casos: solo el modelo (ocho casos, cada uno en su
// copia) y entera desde la base (leer los ocho casos y compararlos), que es
// lo que tarda la orden "Comparar" hasta tener la tabla.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "nucleo/analisis/comparacion.h"
#include "comun/caso_ejemplo.h"
#include "base/casos.h"
#include "base/conexion.h"
#include "base/esquema.h"

using namespace cereza;

namespace {

Caso Ejemplo(int k) {
    Caso caso = Caso_Ejemplo("Alternativa " + std::to_string(k));
    caso.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, std::to_string(5 + k));
    return caso;
}

void BM_Comparar_Ocho_Casos(benchmark::State& state) {
    std::vector<Caso> casos;
    for (int k = 0; k < 8; ++k) casos.push_back(Ejemplo(k));
    for (auto _ : state) benchmark::DoNotOptimize(Comparar_Casos(casos));
}

void BM_Leer_Y_Comparar_Ocho_Casos(benchmark::State& state) {
    QTemporaryDir dir;
    const QString base = dir.filePath("casos.db");
    Crear_Base(base);
    Usar_Archivo_Base(base);
    Conectar_Base();
    std::vector<qlonglong> numeros;
    for (int k = 0; k < 8; ++k) numeros.push_back(Guardar_Caso(Ejemplo(k), ModoGuardado::Nuevo).numero);
    for (auto _ : state) {
        LecturaVarios leidos = Leer_Casos_Guardados(numeros);
        benchmark::DoNotOptimize(Comparar_Casos(leidos.casos));
    }
    Cerrar_Base();
}

}  // namespace

BENCHMARK(BM_Comparar_Ocho_Casos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Leer_Y_Comparar_Ocho_Casos)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
