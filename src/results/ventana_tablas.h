// La ventana "Tabla de Resultados": la grilla de números del último resultado
// elegido, rearmada cada vez que la ventana se activa.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace cereza {

class Libro;
struct Grilla;

class VentanaTablas : public QWidget {
    Q_OBJECT
public:
    // `tipo_tabla` da el resultado elegido; `volver` muestra la página de resultados.
    VentanaTablas(Libro& modelo, std::function<QString()> tipo_tabla, std::function<void()> volver,
                       QWidget* padre = nullptr);

    // "Generando tabla" y a la vista, centrada sobre `sobre` si se da.
    void Abrir(QWidget* sobre = nullptr);
    // Vuelve a armar la grilla con el modelo del momento.
    void Rearmar();
    void Cambiar_Medidas(double ancho, double alto);

    QLabel* Label5;
    QTableWidget* tabla;
    QPushButton* bt_cerrar;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Activar();
    void Mostrar(const Grilla& g);

    Libro& modelo_;
    std::function<QString()> tipo_tabla_;
    std::function<void()> volver_;
};

}  // namespace cereza
