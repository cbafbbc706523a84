// Las plantillas de los doce gráficos (su configuración y su página) que lleva
// el programa y que toda base nueva guarda en la tabla "resultados".
#pragma once

#include <span>
#include <string_view>

namespace cereza {

struct PlantillaGrafico {
    const char* id;
    std::string_view setting;
    std::string_view html;
};

std::span<const PlantillaGrafico> Plantillas_Graficos();

}  // namespace cereza
