// El puente entre el programa y el libro del modelo: escribir un valor en una
// celda y leer una celda como texto con formato. Todo el programa llega al
// modelo solo por aquí.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "nucleo/modelo/libro.h"

namespace cereza {

// Un pedido al puente que no se puede cumplir: referencia, hoja o número no
// válidos. Nunca se deja pasar a ciegas al libro.
class ErrorPuente : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Escribe `texto` (en notación del programa) en la celda `celda` de la hoja
// número `hoja`. Un texto vacío pasa a ser "0", y el que llama lo ve. Con
// `porcentaje` el modelo recibe el valor dividido por 100. El libro recalcula
// lo que depende de la celda antes de volver.
void Escribir_Celda(Libro& libro, std::string& texto, std::string_view celda, std::int16_t hoja, bool porcentaje);

// Lee la celda `celda` de la hoja llamada `hoja`. Con `modo_texto` se da el
// texto de la celda (con formato si es un número); sin él, el número de la
// celda con `formato`, o el formato aplicado a 0 si la celda no es un número.
// `porcentaje` y `reservado` no cambian nada. Cuando el resultado queda vacío
// se devuelve "0", que es lo que muestran todos los que leen.
std::string Leer_Celda(Libro& libro, std::string_view celda, std::string_view hoja, bool modo_texto,
                       bool porcentaje, std::string_view formato, bool reservado = false);

// Para la línea de órdenes, las pruebas y las mediciones: celdas nombradas
// como "Hoja!Ref", con el nombre de hoja tal cual (blancos y acentos incluidos).

// "Hoja!Ref=texto": escribe el número `texto` por Escribir_Celda en la hoja
// nombrada, sin porcentaje. Una celda con fórmula no se escribe (salvo
// Plantación!D9, que el programa reemplaza por el costo de la preplantación).
// Lanza ErrorPuente si algo no es válido; el mensaje cita a lo sumo 80
// caracteres de lo que vino de afuera.
void Asignar_Celda(Libro& libro, std::string_view asignacion);

// El valor de la celda "Hoja!Ref" tal como lo lee el libro (número llano,
// rótulo, texto del error, o vacío). Admite columnas de dos letras. Una celda
// fuera de lo usado de la hoja (Libro::Area_Usada) lanza ErrorPuente.
std::string Texto_Celda_Nombrada(const Libro& libro, std::string_view celda);

}  // namespace cereza
