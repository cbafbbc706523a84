// La ventana del manual: páginas HTML de la carpeta help/ del programa, con
// índice, atrás y adelante, y búsqueda: en la página, y si ahí no está, en todo
// el manual.
#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QTextBrowser;

namespace cereza {

class VentanaAyuda : public QWidget {
    Q_OBJECT
public:
    explicit VentanaAyuda(QWidget* dueno = nullptr);

    // Abre el manual en su tema inicial (index.html de `carpeta`). Si no está,
    // lo dice en un mensaje y devuelve false.
    bool Abrir(const QString& carpeta);
    QString Pagina_Actual() const;
    QTextBrowser* Navegador() const { return navegador_; }
    // Muestra las páginas del manual que nombran el texto, con vínculos a ellas.
    void Buscar_En_Todo(const QString& texto);

private:
    void Buscar(bool hacia_atras);

    QTextBrowser* navegador_;
    QLineEdit* busqueda_;
    QString inicio_;
};

// Abre (o trae al frente) la única ventana del manual, con `dueno` como dueña.
VentanaAyuda* Mostrar_Manual(QWidget* dueno, const QString& carpeta_programa);

}  // namespace cereza
