# nlohmann/json para em++ (CabecerasTerceros.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/CabecerasTerceros.cmake)
cereza_cabeceras_terceros(nlohmann_json::nlohmann_json nlohmann)
set(nlohmann_json_FOUND TRUE)
