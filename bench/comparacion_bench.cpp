// La comparación de ocho casos: solo el modelo (ocho casos, cada uno en su
// copia) y entera desde la base (leer los ocho casos y compararlos), que es
// lo que tarda la orden "Comparar" hasta tener la tabla.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "analysis/comparacion.h"
#include "store/casos.h"
#include "store/conexion.h"
#include "store/esquema.h"

using namespace cereza;

namespace {

Caso Ejemplo(int k) {
    QFile f(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt");
    f.open(QIODevice::ReadOnly);
    Caso caso = Caso_De_Entradas(QString::fromUtf8(f.readAll()), "ejemplo");
    caso.nombre = QStringLiteral("Alternativa %1").arg(k);
    caso.Definir_Texto(kPrecioExportacion.pagina, kPrecioExportacion.indice, QString::number(5 + k));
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
