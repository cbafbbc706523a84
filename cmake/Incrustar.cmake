# cereza_incrustar(<destino.cpp> <archivo> <símbolo>)
# Genera un .cpp que define `std::string_view <símbolo>()` con el contenido del
# archivo, para llevar dentro del binario lo que el programa carga al empezar.
function(cereza_incrustar destino archivo simbolo)
  add_custom_command(
    OUTPUT "${destino}"
    COMMAND "${CMAKE_COMMAND}" -DENTRADA=${archivo} -DSALIDA=${destino} -DSIMBOLO=${simbolo}
            -P "${CMAKE_SOURCE_DIR}/cmake/IncrustarArchivo.cmake"
    DEPENDS "${archivo}" "${CMAKE_SOURCE_DIR}/cmake/IncrustarArchivo.cmake"
    COMMENT "Incrustando ${archivo}"
    VERBATIM)
endfunction()
