// Tira de órdenes: una fila de botones que, al elegir uno, levanta un único
// evento con dos textos (orden y argumento), y guarda variables de texto con
// nombre. La tira se describe en un archivo JSON de la carpeta flash/ del
// programa (botones, textos, íconos, atajos y en cuál de los dos textos viaja
// la palabra), de modo que las tres tiras del programa son el mismo control.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QToolButton;

namespace cereza {

class TiraComandos : public QWidget {
    Q_OBJECT
public:
    explicit TiraComandos(QWidget* padre = nullptr);

    // Carga la descripción de la tira. Si el archivo falta o está mal, la tira
    // lo dice en su lugar y devuelve false.
    bool Cargar(const QString& ruta);

    void Definir_Variable(const QString& nombre, const QString& valor);
    QString Variable(const QString& nombre) const;

    // La palabra de cada botón, en orden (para las pruebas y la ayuda).
    QStringList Palabras() const;
    // Hace lo mismo que apretar el botón de esa palabra; false si no existe.
    bool Elegir(const QString& palabra);

signals:
    void Comando(const QString& comando, const QString& argumento);

private:
    void Limpiar();
    void Mostrar_Variable();

    QBoxLayout* fila_;
    QLabel* rotulo_variable_ = nullptr;
    QString variable_mostrada_;
    bool palabra_en_argumento_ = false;
    QString orden_fija_;
    QList<QPair<QString, QToolButton*>> botones_;
    QHash<QString, QString> variables_;
};

}  // namespace cereza
