# cereza_incrustar(<destino.cpp> <archivo> <espacio de nombres> <función>)
# Genera un .cpp que define `std::string_view <espacio>::<función>()` con el
# contenido del archivo, para llevar dentro del binario lo que el programa carga.
function(cereza_incrustar destino archivo espacio funcion)
  add_custom_command(
    OUTPUT "${destino}"
    COMMAND "${CMAKE_COMMAND}" -DENTRADA=${archivo} -DSALIDA=${destino} -DESPACIO=${espacio} -DFUNCION=${funcion}
            -P "${CMAKE_SOURCE_DIR}/cmake/IncrustarArchivo.cmake"
    DEPENDS "${archivo}" "${CMAKE_SOURCE_DIR}/cmake/IncrustarArchivo.cmake"
    COMMENT "Incrustando ${archivo}"
    VERBATIM)
endfunction()
