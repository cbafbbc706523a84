// Las señales de las reglas hacen lo que hacían las conexiones directas de Qt,
// de las que depende la pantalla: el orden en que se conectaron, un aviso
// anidado atendido entero antes de seguir, y cortar sin dejar nada colgado.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nucleo/reglas/senal.h"

namespace cereza {
namespace {

// Como un campo: el texto cambia y, si la primera función lo corrige, la
// segunda (la caja de la pantalla) ya ve el corregido, una vez por emisión.
TEST(Senal, EnOrdenYConLoAnidadoAtendidoAntesDeSeguir) {
    Senal<const std::string&> cambiado;
    std::string texto;
    const auto definir = [&](const std::string& t) {
        if (t == texto) return;
        texto = t;
        cambiado.Emitir(texto);
    };
    std::vector<std::string> visto;
    const Conexion reglas = cambiado.Conectar([&](const std::string& t) {
        visto.push_back("reglas " + t);
        if (t == "150") definir("0");
    });
    const Conexion caja = cambiado.Conectar([&](const std::string& t) { visto.push_back("caja " + t); });
    definir("150");
    EXPECT_EQ(visto, (std::vector<std::string>{"reglas 150", "reglas 0", "caja 0", "caja 0"}));
}

TEST(Senal, CortarDuranteLaEmisionYEnCualquierOrden) {
    Senal<> senal;
    std::vector<int> llamadas;
    Conexion segunda;
    std::optional<Conexion> nueva;
    Conexion primera = senal.Conectar([&] {
        llamadas.push_back(1);
        segunda.Cortar();  // la que sigue ya no se llama
        if (!nueva) nueva = senal.Conectar([&] { llamadas.push_back(3); });  // espera a la próxima
        primera.Cortar();  // cortarse a sí misma en su propia llamada
    });
    segunda = senal.Conectar([&] { llamadas.push_back(2); });
    senal.Emitir();
    EXPECT_EQ(llamadas, (std::vector<int>{1}));
    senal.Emitir();
    EXPECT_EQ(llamadas, (std::vector<int>{1, 3}));

    // La conexión que sobrevive a su señal se corta sin tocarla.
    auto corta = std::make_unique<Senal<int>>();
    Conexion huerfana = corta->Conectar([&](int n) { llamadas.push_back(n); });
    Conexion movida = std::move(huerfana);
    corta->Emitir(4);
    corta.reset();
    movida.Cortar();
    EXPECT_EQ(llamadas, (std::vector<int>{1, 3, 4}));
}

}  // namespace
}  // namespace cereza
