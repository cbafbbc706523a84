// La barra de progreso de la lista de casos: un recuadro que guarda su dibujo,
// con el porcentaje escrito al centro y la parte cubierta pintada en modo
// "no-o-exclusivo" con el color de frente, de modo que la parte del texto que
// queda dentro se ve invertida.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace cereza {

class BarraProgreso : public QWidget {
    Q_OBJECT
public:
    explicit BarraProgreso(QWidget* padre = nullptr);

    void Definir_Color_Frente(const QColor& color) { frente_ = color; }
    QColor Color_Frente() const { return frente_; }
    int Porcentaje() const { return porcentaje_; }
    // Lo dibujado, tal como se ve (para las pruebas y las capturas).
    const QImage& Imagen() const { return imagen_; }

    // Borra y dibuja la barra al `porcentaje` dado (0 a 100).
    void Mostrar_Porcentaje(int porcentaje);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage imagen_;
    QColor frente_{128, 0, 0};
    int porcentaje_ = 0;
};

// El texto de la barra: el porcentaje con la máscara "###" y "%" ("%" solo
// para 0).
QString Texto_Barra(int porcentaje);

}  // namespace cereza
