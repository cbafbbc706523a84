// Las líneas de los archivos de texto que escribe la gente (las entradas de un
// caso, las opciones del riesgo): la primera puede traer la marca de orden de
// bytes que ponen los editores de Windows, cualquiera su CR final, y las
// vacías y los comentarios (#) no cuentan.
#pragma once

#include <optional>
#include <string>

namespace cereza {

// Limpia `linea` (la número `numero`, desde 1) y da dónde empieza su texto;
// nullopt si está vacía o es un comentario.
inline std::optional<std::size_t> Inicio_Linea_Util(std::string& linea, int numero) {
    if (numero == 1 && linea.starts_with("\xEF\xBB\xBF")) linea.erase(0, 3);
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    const auto inicio = linea.find_first_not_of(" \t");
    if (inicio == std::string::npos || linea[inicio] == '#') return std::nullopt;
    return inicio;
}

}  // namespace cereza
