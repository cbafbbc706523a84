# fast_float para em++ (CabecerasTerceros.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/CabecerasTerceros.cmake)
cereza_cabeceras_terceros(FastFloat::fast_float fast_float)
set(FastFloat_FOUND TRUE)
