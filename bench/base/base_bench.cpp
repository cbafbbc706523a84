// La base de casos con 1.000 casos, en un archivo SQLite y en un servidor
// PostgreSQL local (arrancado aquí con tests/base/servidor_pg.sh): conectar
// (con un archivo, revisando sus páginas), abrir la lista, guardar un caso
// encima de otro y abrir uno.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "nucleo/caso/caso.h"
#include "base/casos.h"
#include "base/conexion.h"
#include "base/esquema.h"
#include "base/sentencias.h"

namespace {

// Builds a case with every catalog field set to its page and index joined, plus ",5": page 3,
// index 12 gives "312,5". Each field is written as text, and the case is named "Caso i".
cereza::Caso Caso_Lleno(int i) {
    cereza::Caso caso;
    caso.nombre = "Caso " + std::to_string(i);
    for (const cereza::DefCampo& d : cereza::Catalogo())
        caso.Definir_Texto(d.pagina, d.indice, std::to_string(d.pagina) + std::to_string(d.indice) + ",5");
    caso.metodo = 0;
    return caso;
}

// Builds "Caso 0" to "Caso cuantos-1" in memory, then hands them to Guardar_Casos_Nuevos in a
// single call.
void Llenar(int cuantos) {
    std::vector<cereza::Caso> casos;
    for (int i = 0; i < cuantos; ++i) casos.push_back(Caso_Lleno(i));
    cereza::Guardar_Casos_Nuevos(casos);
}

// Kept static so the same temporary folder serves every benchmark and main can still find the "pg"
// folder to stop the server after all runs.
QTemporaryDir& Carpeta() {
    static QTemporaryDir carpeta;
    return carpeta;
}

// Conecta con la base de la medición; "" si no se pudo (se salta).
QString Preparar(const std::string& motor) {
    QTemporaryDir& carpeta = Carpeta();
    // Each path is filled on the first call for its engine. That call creates or starts the base
    // and stores 1.000 cases; later calls only select and reconnect.
    static QString sqlite, servidor;
    if (motor == "sqlite") {
        if (sqlite.isEmpty()) {
            sqlite = carpeta.filePath(QStringLiteral("casos.db"));
            cereza::Crear_Base(sqlite);
            cereza::Usar_Archivo_Base(sqlite);
            cereza::Conectar_Base();
            Llenar(1000);
        }
        // Selects this engine's base again on every call, since an earlier benchmark may have left
        // the other engine's base current.
        cereza::Usar_Archivo_Base(sqlite);
        cereza::Conectar_Base();
        return sqlite;
    }
    if (servidor.isEmpty()) {
        const QString dir = carpeta.filePath(QStringLiteral("pg"));
        // The script is expected to start the server in `dir` and leave the files uri and clave
        // there. A non-zero exit returns "", so the caller skips.
        if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral(CEREZA_SERVIDOR_PG), QStringLiteral("arrancar"), dir}) != 0)
            return {};
        QFile uri(dir + QStringLiteral("/uri")), clave(dir + QStringLiteral("/clave"));
        // If either file can't be opened, `servidor` stays empty, so the next benchmark tries to
        // start the server again.
        if (!uri.open(QIODevice::ReadOnly) || !clave.open(QIODevice::ReadOnly)) return {};
        servidor = QString::fromUtf8(uri.readAll()).trimmed();
        // The password travels in PGPASSWORD, the variable libpq reads, so it never appears in the
        // connection text.
        qputenv("PGPASSWORD", clave.readAll().trimmed());
        cereza::Usar_Archivo_Base(servidor);
        cereza::Conectar_Base();
        Llenar(1000);
    }
    cereza::Usar_Archivo_Base(servidor);
    cereza::Conectar_Base();
    return servidor;
}

// Cada trabajo de las ventanas conecta en su hilo: con un archivo, conectar
// incluye revisar todas sus páginas (PRAGMA quick_check).
void BM_Base_Conectar(benchmark::State& state, const std::string& motor) {
    if (Preparar(motor).isEmpty()) return state.SkipWithError("sin servidor PostgreSQL");
    for (auto _ : state) cereza::Conectar_Base();
}

void BM_Base_Listar_1000_Casos(benchmark::State& state, const std::string& motor) {
    if (Preparar(motor).isEmpty()) return state.SkipWithError("sin servidor PostgreSQL");
    for (auto _ : state) benchmark::DoNotOptimize(cereza::Listar_Casos());
}

void BM_Base_Guardar_Un_Caso(benchmark::State& state, const std::string& motor) {
    if (Preparar(motor).isEmpty()) return state.SkipWithError("sin servidor PostgreSQL");
    cereza::Caso caso = Caso_Lleno(500);
    // With numero 500 and Sobrescribir, every iteration writes over the same stored case instead
    // of adding new ones.
    caso.numero = 500;
    for (auto _ : state) {
        const cereza::Guardado g = cereza::Guardar_Caso(caso, cereza::ModoGuardado::Sobrescribir);
        // The first failed save ends the benchmark with the base's error text.
        if (!g.Ok()) return state.SkipWithError(g.error.toStdString().c_str());
    }
}

void BM_Base_Abrir_Un_Caso(benchmark::State& state, const std::string& motor) {
    if (Preparar(motor).isEmpty()) return state.SkipWithError("sin servidor PostgreSQL");
    for (auto _ : state) benchmark::DoNotOptimize(cereza::Leer_Caso_Guardado(500));
}

}  // namespace

// All SQLite captures are registered before the PostgreSQL ones, so the server is started only
// once the SQLite runs are done.
BENCHMARK_CAPTURE(BM_Base_Conectar, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Base_Listar_1000_Casos, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Base_Guardar_Un_Caso, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Base_Abrir_Un_Caso, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Base_Conectar, postgresql, std::string("postgresql"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Base_Listar_1000_Casos, postgresql, std::string("postgresql"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Base_Guardar_Un_Caso, postgresql, std::string("postgresql"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Base_Abrir_Un_Caso, postgresql, std::string("postgresql"))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    // The base is closed before the script stops the server. The stop runs even when the server
    // never started, and the exit code stays 0 either way.
    cereza::Cerrar_Base();
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral(CEREZA_SERVIDOR_PG), QStringLiteral("parar"),
                                             Carpeta().filePath(QStringLiteral("pg"))});
    return 0;
}
