// Un caso como dato: lo que se guarda de él (los textos de sus campos, página
// por página, el método de preplantación y la casilla de maquinaria propia) y
// su paso al modelo. La base de casos guarda y lee este valor; la ventana lo
// muestra en sus campos; la línea de órdenes lo escribe en el modelo.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/caso/catalogo.h"

namespace cereza {

class Libro;

inline constexpr int kPaginasCaso = 8;

struct Caso {
    std::int64_t numero = 0;  // 0 mientras no se guardó
    std::string nombre;
    // textos[p][i] es el texto guardado del campo de índice i de la página p,
    // como lo da Texto_Para_Guardar (el lugar de un índice que la página no
    // tiene queda vacío).
    std::array<std::vector<std::string>, kPaginasCaso> textos;
    int metodo = -1;  // -1 sin elegir, 0 "Pre plantación Round Up", 1 "Pre plantación verdeo"
    bool maquinaria_propia = false;

    // Vacío para un lugar que no hay.
    const std::string& Texto(int pagina, int indice) const;
    void Definir_Texto(int pagina, int indice, std::string texto);
    bool operator==(const Caso&) const = default;
};

// Un nombre de caso no lleva caracteres de control (de U+0000 a U+001F, U+007F
// y de U+0080 a U+009F): moverían la terminal que lo muestra, cortarían una
// línea de una lista o de un archivo, y un servidor PostgreSQL no guarda el
// NUL. Vacío si `nombre` sirve; si no, cuál es el primero y dónde, para el
// mensaje: "el nombre «Lote\x1b[2J» tiene un carácter de control (\x1b,
// escape) en la posición 5; un nombre de caso no puede tenerlos." Las
// posiciones se cuentan en caracteres, desde 1.
std::string Falla_Nombre_Caso(std::string_view nombre);

// Un texto de caso que no se puede usar (un archivo de entradas mal escrito).
// what() es el mensaje, en UTF-8.
class ErrorCaso : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Valor de un texto de campo: "1.234,5" o "20" tal cual, "20 %" como 0,2.
std::optional<double> Leer_Texto_Campo(std::string_view texto);
// ¿Está el texto en la forma de pantalla de un porcentaje ("20 %")?
bool Forma_Pantalla(std::string_view texto);
// Lo que un texto del campo da al modelo: en los porcentajes, la forma de
// pantalla ("20 %") ya es la fracción; la de edición y la guardada (20) son
// puntos. nullopt si el texto no es un número.
std::optional<double> Valor_Para_Modelo(const DefCampo& def, std::string_view texto);
// El texto de pantalla de un valor del modelo: "1.234,50", "20 %", "12,5 %".
std::string Texto_Pantalla(const DefCampo& def, double valor);
// Lo que se guarda de un campo con este texto: los números llanos con dos
// decimales, los porcentajes en puntos; "0.00" si está vacío (así lo guardó
// siempre el programa). Un texto que no es un número se guarda tal cual.
std::string Texto_Para_Guardar(const DefCampo& def, std::string_view texto);

// Escribe el valor de un campo (en unidades del modelo: la fracción en los
// porcentajes) en su celda de Entrada.
void Escribir_Campo(Libro& libro, const DefCampo& def, double valor);
// Copia a Plantación!D9 el costo del método de preplantación elegido; sin
// método, 0.
void Copiar_Costo_Preplantacion(Libro& libro, int metodo);

// Escribe en el modelo los valores de los campos (en un solo lote) y después
// las entradas que salen de ellos (Escribir_Derivadas). Un texto vacío vale 0;
// uno que no es un número no se escribe.
void Escribir_Caso(Libro& libro, const Caso& caso);
// Las entradas que el modelo toma de otras celdas: con maquinaria propia, el
// costo de la hora de máquina (Entrada!C23) es el que calcula el modelo; con
// un método de preplantación elegido, su costo pasa a Plantación!D9. La
// maquinaria primero: la hora de máquina entra en el costo de la preplantación.
// Escribe solo lo que cambió; true si escribió algo.
bool Seguir_Derivadas(Libro& libro, bool maquinaria_propia, int metodo);
// Al marcar la casilla de maquinaria propia (o al abrir un caso que la tiene):
// el costo calculado (redondeado como lo muestra su rótulo) pasa a C23.
void Escribir_Costo_Maquinaria_Propia(Libro& libro);
// El costo de la hora de máquina propia como lo muestra su rótulo ("1.234,56").
std::string Costo_Maquinaria_Propia(Libro& libro);

// Un caso escrito como entradas del modelo (líneas Hoja!Ref=valor, las que lee
// "cereza-modelo --input"): cada celda de Entrada tiene que ser la de un campo;
// "Plantación!D9" elige el método de preplantación cuyo costo coincide. Los
// textos quedan como los guardaría la ventana. Lanza ErrorCaso si algo no se
// entiende; `origen` nombra el texto en los mensajes. Las líneas terminan en
// LF o CR LF; una marca de orden de bytes al principio no cuenta.
Caso Caso_De_Entradas(std::string_view contenido, std::string_view origen);

}  // namespace cereza
