// Los datos y ajustes de los dos gráficos de la comparación de casos
// (beneficio acumulado por caso y VAN de cada caso) para las páginas de
// Chart.js, como textos UTF-8 con CR LF. Sin Qt: los escribe
// exportar_comparacion.h.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "nucleo/analisis/comparacion.h"

namespace cereza {

// acumulado.xml, acumulado.settings.xml, van.xml y van.settings.xml, en ese
// orden: el nombre de cada archivo y su texto.
std::vector<std::pair<std::string, std::string>> Datos_Graficos_Comparacion(const Comparacion& comparacion);

}  // namespace cereza
