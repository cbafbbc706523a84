# CEREZA_SOLO_NUCLEO: solo las bibliotecas del núcleo y sus pruebas
# (cmake/Nucleo.cmake), sin buscar Qt, libxlsxwriter, PostgreSQL ni el
# navegador. Con em++ (emcmake) las pruebas corren en Node (make nucleo-web).
set(CEREZA_CARPETA_PROGRAMA ${CMAKE_BINARY_DIR})

if(EMSCRIPTEN)
  # Las bibliotecas de terceros de solo cabeceras, sin el /usr/include del sistema.
  list(PREPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake/web)
  # Sin -fexceptions un throw aborta el programa. La memoria crece según haga
  # falta. Los programas de esta compilación (pruebas y la herramienta del
  # libro) corren en Node sobre el disco de verdad: leen data/ y escriben;
  # los del navegador (propiedad CEREZA_NAVEGADOR, web/) no tienen ese disco.
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1
                   "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:CEREZA_NAVEGADOR>>>:-sNODERAWFS=1>")
endif()

add_subdirectory(${CEREZA_CARPETA_NUCLEO})

# La edición web (make web): el núcleo con su enlace a JavaScript.
if(CEREZA_WEB)
  if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "CEREZA_WEB se compila con em++ (make web).")
  endif()
  add_subdirectory(web)
endif()

if(CEREZA_PRUEBAS)
  enable_testing()
  if(EMSCRIPTEN)
    # GoogleTest desde sus fuentes de Debian, compilado con em++.
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    if(NOT TARGET GTest::gtest_main)
      add_library(GTest::gtest ALIAS gtest)
      add_library(GTest::gtest_main ALIAS gtest_main)
    endif()
  else()
    find_package(GTest REQUIRED)
  endif()
  include(GoogleTest)
  add_subdirectory(${CEREZA_CARPETA_PRUEBAS_NUCLEO})
  cereza_prueba_sin_qt()
endif()

cereza_revisar_nucleo()
