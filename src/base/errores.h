// Los dos errores de la base de casos. Se lanzan y los muestra la ventana que
// llama; aquí no se muestra nada.
#pragma once

#include <exception>
#include <stdexcept>
#include <utility>

#include <QByteArray>
#include <QString>

namespace cereza {

// Números propios para las fallas de conexión que no traen número del
// controlador. Los de SQLite (14 no se puede abrir, 26 no es una base…) pasan
// tal cual; estos quedan lejos de ellos.
inline constexpr int kErrorSinNumero = 9000;      // el controlador no dio número
inline constexpr int kErrorControlador = 9001;    // no está el controlador pedido
inline constexpr int kErrorCarpeta = 9002;        // no se pudo crear la carpeta de la base
inline constexpr int kErrorArchivoExiste = 9003;  // crear una base sobre un archivo que ya está
inline constexpr int kErrorFaltaTabla = 9004;     // la base no tiene una de las tablas del programa
inline constexpr int kErrorNoExisteBase = 9005;   // no está el archivo de la base que se pidió usar
inline constexpr int kErrorFaltaColumna = 9006;   // a una tabla del programa le faltan columnas
inline constexpr int kErrorDireccion = 9007;      // una dirección de servidor mal escrita (o con la clave)
inline constexpr int kErrorServidor = 9008;       // no se pudo conectar con el servidor
inline constexpr int kErrorVersion = 9009;        // la base tiene otra versión del esquema
inline constexpr int kErrorDanada = 11;           // la base está dañada (el número de SQLite)

// No se pudo abrir, crear o reconocer la base. Quien la recibe avisa
// "(numero) descripcion" y termina el programa.
class ErrorConexion : public std::exception {
public:
    ErrorConexion(int numero_, QString descripcion_)
        : numero(numero_), descripcion(std::move(descripcion_)),
          texto_(("(" + QString::number(numero) + ") " + descripcion).toUtf8()) {}
    const char* what() const noexcept override { return texto_.constData(); }

    int numero;
    QString descripcion;

private:
    QByteArray texto_;
};

// Por qué falló una sentencia, cuando se sabe y cambia lo que se dice: la
// base está dañada (se rechaza entera, nunca se lee como una más corta) o el
// servidor cortó la conexión.
enum class CausaError { Otra, Danada, Cortada };

// Falló una sentencia con la conexión ya abierta. El mensaje va en castellano
// con el texto del controlador; `numero` es el del controlador, o 0.
class ErrorBase : public std::runtime_error {
public:
    explicit ErrorBase(const QString& mensaje_, int numero_ = 0, CausaError causa_ = CausaError::Otra)
        : std::runtime_error(mensaje_.toStdString()), mensaje(mensaje_), numero(numero_), causa(causa_) {}

    QString mensaje;
    int numero;
    CausaError causa;
};

}  // namespace cereza
