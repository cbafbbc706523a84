# El núcleo: lo que calcula o describe un caso, sin Qt. Se compila con
# cualquier compilador de C++20 (también em++) y se prueba sin Qt.
#
# Una biblioteca o una prueba que pasa al núcleo se anota aquí, una línea cada
# una; con CEREZA_SOLO_NUCLEO, las partes con Qt de su CMakeLists quedan dentro
# de `if(NOT CEREZA_SOLO_NUCLEO)`.
set(CEREZA_NUCLEO
  cereza_motor
  cereza_modelo
  cereza_catalogo
  cereza_caso
  cereza_reglas_campos
  cereza_analisis
  cereza_comparacion
  cereza_resultados_nucleo
)
set(CEREZA_PRUEBAS_NUCLEO
  pruebas_modelo
  pruebas_caso
  pruebas_reglas_campos
  pruebas_analisis
  pruebas_comparacion
  pruebas_resultados_nucleo
)
# Las carpetas donde viven (con CEREZA_SOLO_NUCLEO se agregan solo estas).
set(CEREZA_CARPETAS_NUCLEO src/model src/caso src/input src/analysis src/results)
set(CEREZA_CARPETAS_PRUEBAS_NUCLEO tests/model tests/caso tests/input tests/analysis tests/results)

# Lo que nombra a Qt en una lista de enlace: un destino Qt6::…/Qt::… o una
# biblioteca libQt… suelta, aunque venga dentro de una expresión $<…>.
set(CEREZA_PATRON_QT "(^|[^A-Za-z0-9_])Qt[0-9]*::|libQt[0-9]")

# Recorre lo que enlaza `destino`, de biblioteca en biblioteca, y anota en
# `salida` la primera cadena que lleva a Qt ("a -> b -> Qt6::Core"), o nada.
function(cereza_buscar_qt destino camino vistos salida)
  set(${salida} "" PARENT_SCOPE)
  get_target_property(real ${destino} ALIASED_TARGET)
  if(real)
    set(destino ${real})
  endif()
  if(destino IN_LIST vistos)
    return()
  endif()
  list(APPEND vistos ${destino})
  set(items "")
  foreach(propiedad LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(lista ${destino} ${propiedad})
    if(lista)
      list(APPEND items ${lista})
    endif()
  endforeach()
  foreach(item IN LISTS items)
    if(item MATCHES "${CEREZA_PATRON_QT}")
      set(${salida} "${camino} -> ${item}" PARENT_SCOPE)
      return()
    endif()
    # $<LINK_ONLY:x> es lo privado de una biblioteca estática: también se enlaza.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(TARGET "${item}")
      cereza_buscar_qt(${item} "${camino} -> ${item}" "${vistos}" cadena)
      if(cadena)
        set(${salida} "${cadena}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

# Falla al configurar si una biblioteca o prueba del núcleo falta o enlaza Qt.
function(cereza_revisar_nucleo)
  set(destinos ${CEREZA_NUCLEO})
  if(CEREZA_PRUEBAS)
    list(APPEND destinos ${CEREZA_PRUEBAS_NUCLEO})
  endif()
  foreach(destino IN LISTS destinos)
    if(NOT TARGET ${destino})
      message(FATAL_ERROR "El núcleo nombra ${destino}, que no está definido (cmake/Nucleo.cmake).")
    endif()
    cereza_buscar_qt(${destino} ${destino} "" cadena)
    if(cadena)
      message(FATAL_ERROR "${destino} es del núcleo y no puede enlazar Qt: ${cadena}")
    endif()
  endforeach()
endfunction()

# Prueba que lee las fuentes de los destinos del núcleo, y las cabeceras de src/
# que incluyen, buscando un #include de Qt (cmake/SinQt.cmake).
function(cereza_prueba_sin_qt)
  set(fuentes "")
  foreach(destino IN LISTS CEREZA_NUCLEO CEREZA_PRUEBAS_NUCLEO)
    get_target_property(carpeta ${destino} SOURCE_DIR)
    get_target_property(lista ${destino} SOURCES)
    foreach(f IN LISTS lista)
      cmake_path(ABSOLUTE_PATH f BASE_DIRECTORY ${carpeta} NORMALIZE)
      # Lo generado al compilar sale de data/ y de nuestras herramientas.
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${f}" generado)
      if(NOT generado)
        list(APPEND fuentes "${f}")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES fuentes)
  set(lista_archivo ${CMAKE_BINARY_DIR}/fuentes_nucleo.txt)
  string(REPLACE ";" "\n" texto "${fuentes}")
  file(WRITE ${lista_archivo} "${texto}\n")
  add_test(NAME nucleo.SinIncludesDeQt
           COMMAND ${CMAKE_COMMAND} -DLISTA=${lista_archivo} "-DINCLUIR=${CMAKE_SOURCE_DIR}/src;${CMAKE_SOURCE_DIR}/tests"
                   -P ${CMAKE_SOURCE_DIR}/cmake/SinQt.cmake)
endfunction()
