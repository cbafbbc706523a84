# fmt de solo cabeceras para em++ (CabecerasTerceros.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/CabecerasTerceros.cmake)
cereza_cabeceras_terceros(fmt::fmt-header-only fmt INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)
set(fmt_FOUND TRUE)
