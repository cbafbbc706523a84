# El núcleo: todo lo que está bajo src/nucleo (y sus pruebas, bajo
# tests/nucleo). Lo que calcula o describe un caso, sin Qt: se compila con
# cualquier compilador de C++20 (también em++) y se prueba sin Qt. Lo que se
# agrega a esas carpetas entra solo en las dos revisiones de abajo: el enlace
# al configurar y los #include en la prueba nucleo.SinIncludesDeQt.
set(CEREZA_CARPETA_NUCLEO src/nucleo)
set(CEREZA_CARPETA_PRUEBAS_NUCLEO tests/nucleo)

# Los destinos que define una carpeta y todas las de adentro.
function(cereza_destinos_de_carpeta carpeta salida)
  set(destinos "")
  set(pendientes "${carpeta}")
  while(pendientes)
    list(POP_FRONT pendientes actual)
    get_property(propios DIRECTORY "${actual}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(destino IN LISTS propios)
      get_target_property(tipo ${destino} TYPE)
      if(NOT tipo STREQUAL "UTILITY")
        list(APPEND destinos ${destino})
      endif()
    endforeach()
    get_property(hijas DIRECTORY "${actual}" PROPERTY SUBDIRECTORIES)
    list(APPEND pendientes ${hijas})
  endwhile()
  set(${salida} "${destinos}" PARENT_SCOPE)
endfunction()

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

# Falla al configurar si un destino del núcleo enlaza Qt, aunque sea de
# segunda mano, o si el núcleo quedó vacío (una carpeta mal nombrada).
function(cereza_revisar_nucleo)
  set(carpetas ${CMAKE_SOURCE_DIR}/${CEREZA_CARPETA_NUCLEO})
  if(CEREZA_PRUEBAS)
    list(APPEND carpetas ${CMAKE_SOURCE_DIR}/${CEREZA_CARPETA_PRUEBAS_NUCLEO})
  endif()
  foreach(carpeta IN LISTS carpetas)
    cereza_destinos_de_carpeta(${carpeta} destinos)
    if(NOT destinos)
      message(FATAL_ERROR "${carpeta} no define ningún destino: ¿se movió el núcleo?")
    endif()
    foreach(destino IN LISTS destinos)
      cereza_buscar_qt(${destino} ${destino} "" cadena)
      if(cadena)
        message(FATAL_ERROR "${destino} es del núcleo (${carpeta}) y no puede enlazar Qt: ${cadena}")
      endif()
    endforeach()
  endforeach()
endfunction()

# Prueba que lee cada fuente de src/nucleo y tests/nucleo, y las cabeceras de
# src/ y tests/ que incluyen, buscando un #include de Qt; y que fuera del
# núcleo, en src/, Qt aparece solo en src/base y src/escritorio
# (cmake/SinQt.cmake).
function(cereza_prueba_sin_qt)
  add_test(NAME nucleo.SinIncludesDeQt
           COMMAND ${CMAKE_COMMAND} -DFUENTES=${CMAKE_SOURCE_DIR}
                   "-DNUCLEO=${CEREZA_CARPETA_NUCLEO};${CEREZA_CARPETA_PRUEBAS_NUCLEO}"
                   "-DCON_QT=src/base;src/escritorio"
                   -P ${CMAKE_SOURCE_DIR}/cmake/SinQt.cmake)
endfunction()
