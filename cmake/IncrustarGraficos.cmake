# Escribe SALIDA (.cpp) con las plantillas de los doce gráficos: para cada
# identificador, el texto de data/graficos/<id>.settings.xml y el de
# data/graficos/<id>.html, cada uno en una sola línea (los saltos de línea
# pasan a ser blancos), como los guarda la tabla "resultados".
set(ids inversiones0 inversiones1 inversiones2 costos0 costos1 costos2 costos3 costos4 costos5 costos6 ingresos0 fondos0)
set(cuerpo "")
set(tabla "")
foreach(id IN LISTS ids)
  foreach(parte settings html)
    if(parte STREQUAL "settings")
      set(archivo "${DIR}/${id}.settings.xml")
    else()
      set(archivo "${DIR}/${id}.html")
    endif()
    file(READ "${archivo}" contenido HEX)
    # CR y LF (0d, 0a) pasan a ser blancos (20): una sola línea.
    string(REGEX REPLACE "(..)" "\\1," pares "${contenido}")
    string(REPLACE "0d," "20," pares "${pares}")
    string(REPLACE "0a," "20," pares "${pares}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f]),?" "0x\\1," bytes "${pares}")
    string(LENGTH "${contenido}" largo_hex)
    math(EXPR largo "${largo_hex} / 2")
    string(APPEND cuerpo "const unsigned char ${id}_${parte}[] = {${bytes}0x00};\n")
    set(${id}_${parte}_largo ${largo})
  endforeach()
  string(APPEND tabla "    {\"${id}\", Texto(${id}_settings, ${${id}_settings_largo}), Texto(${id}_html, ${${id}_html_largo})},\n")
endforeach()
file(WRITE "${SALIDA}" "// Generado al compilar desde data/graficos; no editar.\n#include \"base/plantillas.h\"\nnamespace cereza {\nnamespace {\n${cuerpo}std::string_view Texto(const unsigned char* d, std::size_t n) { return {reinterpret_cast<const char*>(d), n}; }\n}\nstd::span<const PlantillaGrafico> Plantillas_Graficos() {\n  static const PlantillaGrafico plantillas[] = {\n${tabla}  };\n  return plantillas;\n}\n}\n")
