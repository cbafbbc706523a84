// La caja de texto de un campo de entrada: muestra el estado de su Campo
// (texto, habilitado, color de foco) y le pasa a las reglas lo que hace el
// usuario (escribir, pegar, tomar y dejar el foco, Intro y Tab).
#pragma once

#include <QLineEdit>
#include <vector>

#include "nucleo/reglas/senal.h"

namespace cereza {

class Campo;
class Formulario;

class CajaCampo : public QLineEdit {
    Q_OBJECT
public:
    CajaCampo(Campo& campo, Formulario& formulario, QWidget* padre = nullptr);
    Campo& campo() const { return campo_; }

    // Color del fondo con el foco (rojo 254, verde 173, azul 173).
    static QColor Color_Foco() { return {254, 173, 173}; }

    // Si una caja está atendiendo que toma o deja el foco: pedir el foco ahí
    // dentro lo movería a medias (la caja que llega no recibió todavía el
    // suyo), así que el pedido espera a que termine ese cambio de foco.
    static bool En_Cambio_De_Foco() { return cambiando_foco_ > 0; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Mostrar_Estado();
    void Poner_Texto(const QString& texto);
    void Seleccionar_Todo();

    Campo& campo_;
    Formulario& formulario_;
    bool del_programa_ = false;
    // El clic que dio el foco todavía va a ubicar el cursor: al soltarlo se
    // vuelve a seleccionar todo, salvo que ya se haya escrito algo.
    bool seleccionar_al_soltar_ = false;
    static inline int cambiando_foco_ = 0;
    // Lo que sigue del campo; se corta con la caja.
    std::vector<Conexion> conexiones_;
};

}  // namespace cereza
