// Lo que comparten las ventanas del programa: el arte, el aspecto, el fin
// inmediato del programa, las carpetas y la configuración. Las ventanas de una
// corrida las conoce la sesión (escritorio/ventanas/sesion.h).
#pragma once

#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace cereza {

// Registra el arte del programa (íconos, fondos). Se puede llamar muchas veces.
void Iniciar_Recursos();

// El aspecto del programa: estilo, letra (la de las ventanas es Tahoma; donde no
// está, una de medidas parecidas) y los textos de Qt en castellano. Lo llaman
// el programa y las pruebas.
void Aplicar_Estilo();

// Termina el programa en el acto: no pregunta, no guarda, no cierra ventanas.
void Terminar_Programa(int codigo = 0);
// Las pruebas ponen aquí su propia forma de "terminar".
void Definir_Terminador(std::function<void(int)> terminador);

// La carpeta donde esta copia del programa escribe los datos de sus gráficos:
// graficos/ de la carpeta del proceso (base/temporales.h), que ninguna otra
// copia lee, con enlaces a las piezas fijas de sus páginas (Chart.js,
// cereza-graficos.js, las páginas del tornado, del riesgo y de la
// comparación), que quedan en flash/ de la carpeta del programa. Vacía si no
// se pudo crear la carpeta del proceso.
QString Carpeta_Flash();
// La descripción de una tira de órdenes: flash/<nombre>.json del programa.
QString Tira(const QString& nombre);

// El idioma de los textos del programa (fechas, números de los cuadros de Qt).
QLocale Idioma_Programa();

// "Modelo " y la fecha de hoy en castellano: "Modelo 14 dic 2026".
QString Nombre_Caso_Nuevo();

// Pide el nombre de un caso (nuevo, o de una copia) en la caja de siempre;
// nullopt si el usuario cancela. Un nombre con un carácter de control (pegado
// de otro programa, o el de un caso viejo en "Copia de «…»") no se acepta: un
// aviso dice cuál y dónde, y la caja vuelve con esos caracteres quitados.
std::optional<QString> Pedir_Nombre_Caso(QWidget* dueno, const QString& titulo, const QString& pregunta,
                                         const QString& defecto);

// La clave de la ventana de inspección: de la configuración, con el valor de
// siempre como defecto. Nunca se muestra ni se registra.
QString Clave_Inspeccion();

// El fondo de una ventana dibujado desde un SVG de los recursos.
void Pintar_Fondo(QWidget* ventana, const QString& recurso);

// Un nombre de archivo a partir de un texto del usuario (el nombre del caso):
// sin los caracteres que los sistemas de archivos no aceptan ni blancos a los
// lados; "caso" si no queda nada.
QString Nombre_Archivo(const QString& texto);

}  // namespace cereza
