// La ventana "Acerca de".
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace cereza {

class VentanaAcerca : public QDialog {
    Q_OBJECT
public:
    explicit VentanaAcerca(QWidget* dueno = nullptr);

    // La cita bibliográfica del manual que acompaña al programa.
    static QString Cita();
    // La información del sistema que Qt puede dar; vacía si no hay ninguna.
    static QString Informacion_Sistema();

    QLabel* lblTitle;
    QPushButton* boton_cita;
    QPushButton* cmdSysInfo;
    QPushButton* cmdOK;

private:
    void Mostrar_Cita();
    void Mostrar_Informacion_Sistema();
};

}  // namespace cereza
