// El marco de plantación y las plantas por hectárea: el modelo usa las plantas
// que escribe el usuario; el marco (distancia entre surcos por distancia entre
// plantas) solo sirve para avisar cuando no coinciden.
#pragma once

#include <optional>
#include <string>

#include "nucleo/caso/catalogo.h"

namespace cereza {

// Los tres campos del marco, en la página "Datos".
inline constexpr ClaveCampo kMetrosSurco{0, 1};
inline constexpr ClaveCampo kMetrosEntrePlantas{0, 2};
inline constexpr ClaveCampo kPlantasHectarea{0, 3};

// Las plantas por hectárea que da el marco, 10.000 m² / (surco × entre
// plantas), en plantas enteras; nullopt si una de las distancias no es mayor que 0.
std::optional<double> Plantas_Del_Marco(double metros_surco, double metros_entre_plantas);

// "Con este marco corresponden N plantas / ha" cuando las plantas por
// hectárea se apartan más del 1 % de las que da el marco; vacío si no (o si
// el marco no da ninguna).
std::string Pista_Marco(double plantas_hectarea, double metros_surco, double metros_entre_plantas);

}  // namespace cereza
