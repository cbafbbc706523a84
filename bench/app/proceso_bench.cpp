// cereza-modelo como proceso entero: arrancar, armar el modelo, leer el caso
// de ejemplo y mostrar una celda. Es lo que espera un guion que lo llama.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

void Correr(benchmark::State& state, std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), CEREZA_MODELO);
    std::vector<char*> argv;
    for (std::string& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("no se pudo lanzar cereza-modelo");
            break;
        }
        int estado = 0;
        waitpid(pid, &estado, 0);
        if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) {
            state.SkipWithError("cereza-modelo terminó con error");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&acciones);
}

void BM_Proceso_Leer_Una_Celda_Del_Ejemplo(benchmark::State& state) {
    Correr(state, {"--input", CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "--get", "cash flow!C17"});
}
void BM_Proceso_Ayuda(benchmark::State& state) { Correr(state, {"--ayuda"}); }
// El informe entero: armar las hojas y que cereza-informe las imprima.
void BM_Proceso_Informe_Del_Ejemplo(benchmark::State& state) {
    // Como root, el navegador no arranca con su caja de arena (solo aquí, al medir).
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    Correr(state, {"--input", CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "--informe", "/tmp/cereza-bench-informe.pdf"});
    unlink("/tmp/cereza-bench-informe.pdf");
}

}  // namespace

BENCHMARK(BM_Proceso_Leer_Una_Celda_Del_Ejemplo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Proceso_Ayuda)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Proceso_Informe_Del_Ejemplo)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
