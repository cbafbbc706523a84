// La ventana "Tabla de Resultados": la grilla de números del último resultado
// elegido, rearmada cada vez que la ventana se activa.
#pragma once

#include <QWidget>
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
    // `resultado_elegido` da el resultado elegido en la ventana del caso;
    // `mostrar_resultados` lleva esa ventana a su página de resultados.
    VentanaTablas(Libro& modelo, std::function<QString()> resultado_elegido,
                  std::function<void()> mostrar_resultados, QWidget* padre = nullptr);

    // "Generando tabla" y a la vista, centrada sobre `sobre` si se da.
    void Abrir(QWidget* sobre = nullptr);
    // Vuelve a armar la grilla con el modelo del momento.
    void Rearmar();

    QLabel* Titulo() const { return titulo_; }
    QTableWidget* Tabla() const { return tabla_; }
    QPushButton* Boton_Cerrar() const { return boton_cerrar_; }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Activar();
    void Mostrar(const Grilla& g);
    void Cambiar_Medidas(double ancho, double alto);

    Libro& modelo_;
    std::function<QString()> resultado_elegido_;
    std::function<void()> mostrar_resultados_;
    QLabel* titulo_;
    QTableWidget* tabla_;
    QPushButton* boton_cerrar_;
};

}  // namespace cereza
