// La ventana principal: muestra un caso. Su marco es la tira de órdenes de
// arriba, las ocho solapas, el recuadro de ayuda y el número de caso oculto.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QTabWidget;

namespace cereza {

class FrmCasos;
class TiraComandos;

class FrmMain : public QWidget {
    Q_OBJECT
public:
    explicit FrmMain(FrmCasos* lista);

    // Número del caso: vacío para un caso que nunca se guardó.
    QString tb_caso;
    // El resultado elegido por última vez en el menú de resultados.
    QString tipo_tabla;

    TiraComandos* menu;
    QTabWidget* solapas;
    QFrame* pb_ayuda;
    QLabel* lb_ay;
    TiraComandos* ShockwaveFlash1;

    // "cerrar": ofrece volver a la lista de casos.
    void Volver_Listado();
    // Las palabras del menú de arriba (llegan en el argumento).
    void Orden_Menu(const QString& orden, const QString& argumento);
    // La combinación Ctrl+P en las solapas: la ventana de inspección, con clave.
    void Pedir_Inspeccion();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    FrmCasos* lista_;
    // Arrastre de la ventana desde el fondo.
    bool arrastrando_ = false;
    QPoint punto_;
};

}  // namespace cereza
