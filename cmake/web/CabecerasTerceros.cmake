# Con em++ no sirve /usr/include entero: sus cabeceras de C son las del
# sistema, no las de emscripten. De cada biblioteca de terceros (de solo
# cabeceras, de Debian) se ofrece solo su carpeta, enlazada en
# <compilación>/terceros, como un destino importado.
function(cereza_cabeceras_terceros destino carpeta)
  if(TARGET ${destino})
    return()
  endif()
  set(raiz ${CMAKE_BINARY_DIR}/terceros)
  if(NOT EXISTS /usr/include/${carpeta})
    message(FATAL_ERROR "Faltan las cabeceras de /usr/include/${carpeta} (scripts/instalar-dependencias.sh).")
  endif()
  file(MAKE_DIRECTORY ${raiz})
  if(NOT EXISTS ${raiz}/${carpeta})
    file(CREATE_LINK /usr/include/${carpeta} ${raiz}/${carpeta} SYMBOLIC)
  endif()
  add_library(${destino} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${destino} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${raiz} ${ARGN})
endfunction()
