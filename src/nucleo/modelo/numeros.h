// Números en la notación del programa: coma decimal, punto de miles, sea cual
// sea la configuración regional del sistema. Sin Qt: lo usa el motor.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cereza {

// Lee un double escrito en C ("-1.5e3") entre `desde` y `hasta`, como
// std::from_chars en su forma general: sin depender de la configuración
// regional, con result_out_of_range si no cabe en un double (demasiado grande
// o tan chico que se volvería cero) y `valor` intacto si falla. La biblioteca
// de C++ de algunos compiladores no trae from_chars para double.
std::from_chars_result Leer_Double(const char* desde, const char* hasta, double& valor);

// Un texto que no es un número en la notación del programa.
class ErrorNumero : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Lee un número escrito como lo escribe un usuario: coma decimal, signo
// opcional delante, blancos al principio y al final ignorados ("1.234,5",
// " 0,5 ", "-3", "12"). El punto separa los miles solo entre grupos de tres
// cifras ("1.500", "12.345.678,9"); "0.75", "1.5" o "1.2345" no son números,
// porque quien los escribió quiso decir otra cosa que 75, 15 o 12345.
// Devuelve nullopt si el texto no es un número.
std::optional<double> Leer_Numero(std::string_view texto);

// Un entero desde 0 hasta `maximo`, leído exactamente (sin pasar por double):
// cifras, con el punto de los miles si se quiere ("1.500") y blancos alrededor.
// Nullopt con decimales, exponente, signo o si pasa de `maximo`.
std::optional<std::uint64_t> Leer_Entero(std::string_view texto, std::uint64_t maximo);

// Por qué `texto` no es un número, en una frase para el usuario que lo cita
// («0.75» no es un número: use la coma para los decimales (0,75); el punto
// separa los miles (1.500).). Vacío si el texto es un número.
std::string Motivo_No_Numero(std::string_view texto);

// Como Leer_Numero, pero lanza ErrorNumero con el mensaje de Motivo_No_Numero
// cuando el texto no es un número.
double Convertir_Numero(std::string_view texto);

// Texto llano de un número para las lecturas de celdas: hasta 15 cifras
// significativas, coma decimal, sin separador de miles ni exponente, sin ceros
// de más a la derecha ("0,12", "1234,5", "-3", "0").
std::string Numero_A_Texto(double valor);

// Redondea a `decimales` decimales, con las mitades lejos del cero, sobre el
// valor decimal del número (a 15 cifras significativas), no sobre su
// representación binaria: Redondear(1234.565, 2) == 1234.57.
// Admite decimales negativos (decenas, centenas...).
double Redondear(double valor, int decimales);

// Da formato a un número con una máscara: "#" dígito optativo, "0" dígito
// obligatorio, "," agrupa de a miles, "." marca la posición decimal, "%"
// multiplica por 100 y se muestra; cualquier otro carácter se copia. Salida con
// coma decimal y punto de miles; el signo menos va delante de todo el
// resultado. Una máscara vacía da Numero_A_Texto(valor).
std::string Formatear(double valor, std::string_view mascara);
// Un número con hasta dos decimales y sin ceros ni coma de más, con punto de
// miles: "30", "2,5", "-15,25", "1.000.000" (porcentajes y opciones escritas).
std::string Texto_Corto(double valor);

}  // namespace cereza
