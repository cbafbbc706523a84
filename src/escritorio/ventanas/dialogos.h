// Mensajes y preguntas al usuario, todos por aquí. Las pruebas dejan las
// respuestas preparadas y leen lo que se mostró, sin que nadie tenga que
// apretar un botón.
#pragma once

#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <optional>

class QWidget;

namespace cereza {

enum class Icono { Ninguno, Informacion, Pregunta, Advertencia, Critico };

class Dialogos {
public:
    // Un cuadro de mensaje; devuelve el botón elegido. Esc da Cancelar si el
    // cuadro lo tiene.
    // `rotulos` cambia el texto de algunos botones ("Usar la base local").
    static QMessageBox::StandardButton Mensaje(QWidget* dueno, Icono icono, const QString& titulo,
                                               const QString& texto,
                                               QMessageBox::StandardButtons botones = QMessageBox::Ok,
                                               QMessageBox::StandardButton predeterminado = QMessageBox::NoButton,
                                               const QMap<QMessageBox::StandardButton, QString>& rotulos = {});

    // Un cuadro de entrada; nullopt si el usuario cancela. `caracteres` es lo
    // que la caja deja ver sin correr el texto (si no, lo que ocupa `defecto`).
    static std::optional<QString> Pedir_Texto(QWidget* dueno, const QString& titulo, const QString& pregunta,
                                              const QString& defecto = {}, int caracteres = 0);

    // Dónde guardar un archivo (cuadro de guardar, con `sugerido` como nombre y
    // carpeta de partida); nullopt si el usuario cancela. La base de casos
    // abierta (o su diario), por la ruta que sea, no se acepta: se dice y se
    // vuelve a preguntar. En el modo de prueba toma la próxima respuesta de
    // Responder_Texto.
    static std::optional<QString> Pedir_Archivo_Guardar(QWidget* dueno, const QString& titulo, const QString& sugerido,
                                                        const QString& filtro);

    // Qué archivo abrir (cuadro de abrir, desde la carpeta `carpeta`); nullopt
    // si el usuario cancela. En el modo de prueba toma la próxima respuesta de
    // Responder_Texto.
    static std::optional<QString> Pedir_Archivo_Abrir(QWidget* dueno, const QString& titulo, const QString& carpeta,
                                                      const QString& filtro);

    // Abre el archivo con el programa que el escritorio tiene para él; false
    // si no hay cómo. En el modo de prueba no abre nada: queda anotado como
    // mostrado (con la ruta en `texto`) y da false.
    static bool Abrir_Documento(const QString& ruta);

    // Arma la próxima entrada como contraseña: cada carácter escrito se
    // muestra como el primer carácter de `mascara`. Lo escrito no cambia.
    static void Entrada_Oculta(const QString& mascara);

    // --- Para las pruebas ---
    struct Mostrado {
        bool es_entrada = false;
        Icono icono = Icono::Ninguno;
        QString titulo, texto, defecto;
        QMessageBox::StandardButtons botones;
        QChar mascara;
        QMessageBox::StandardButton predeterminado = QMessageBox::NoButton;  // nulo si la entrada no estaba oculta
        QMap<QMessageBox::StandardButton, QString> rotulos;  // los botones con texto propio
        int caracteres = 0;                                  // el ancho pedido a una entrada
        // Un mensaje: si su dueño se veía (el cuadro aparece sobre él, no en
        // un rincón de la pantalla).
        bool sobre_dueno_visible = false;
    };
    // Con el modo de prueba activo no se abre ninguna ventana: cada cuadro
    // toma la próxima respuesta preparada (o la de cancelar si no hay).
    static void Modo_Prueba(bool activo);
    static void Responder(QMessageBox::StandardButton boton);
    static void Responder_Texto(std::optional<QString> texto);
    static QList<Mostrado> Tomar_Mostrados();  // y vacía la lista
    static qsizetype Cuantos_Mostrados();

private:
    static std::optional<QString> Elegir_Archivo_Guardar(QWidget* dueno, const QString& titulo, const QString& sugerido,
                                                         const QString& filtro);
};

}  // namespace cereza
