# Escribe SALIDA (.cpp) con los bytes de ENTRADA en un arreglo y la función
# ESPACIO::FUNCION() que los devuelve como std::string_view.
file(READ "${ENTRADA}" contenido HEX)
string(LENGTH "${contenido}" largo_hex)
math(EXPR largo "${largo_hex} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${contenido}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${SALIDA}" "// Generado al compilar desde ${ENTRADA}; no editar.\n#include <string_view>\nnamespace ${ESPACIO} {\nnamespace {\nconst unsigned char datos[] = {\n${bytes}0x00};\n}\nstd::string_view ${FUNCION}();\nstd::string_view ${FUNCION}() { return std::string_view(reinterpret_cast<const char*>(datos), ${largo}); }\n}\n")
