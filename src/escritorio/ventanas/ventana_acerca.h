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

    QLabel* Titulo() const { return titulo_; }
    QPushButton* Boton_Cita() const { return boton_cita_; }
    QPushButton* Boton_Informacion_Sistema() const { return boton_informacion_sistema_; }
    QPushButton* Boton_Aceptar() const { return boton_aceptar_; }

private:
    void Mostrar_Cita();
    void Mostrar_Informacion_Sistema();

    QLabel* titulo_;
    QPushButton* boton_cita_;
    QPushButton* boton_informacion_sistema_;
    QPushButton* boton_aceptar_;
};

}  // namespace cereza
