// Un campo de entrada: su texto, su clase, si está habilitado y si lleva el
// color de foco. Es el estado que la caja de texto de la pantalla muestra; las
// reglas de edición trabajan sobre él sin ventanas de por medio.
#pragma once

#include <QObject>
#include <QString>

#include "caso/catalogo.h"

namespace cereza {

class Campo : public QObject {
    Q_OBJECT
public:
    Campo(const DefCampo& def, QObject* padre = nullptr);

    const DefCampo& Def() const { return def_; }
    int Pagina() const { return def_.pagina; }
    int Indice() const { return def_.indice; }
    TipoCampo Tipo() const { return def_.tipo; }

    QString Texto() const { return texto_; }
    // Cambiar el texto (lo escriba el usuario o el programa) dispara el aviso
    // de cambio, como en cualquier caja de texto; el mismo texto no lo dispara.
    void Definir_Texto(const QString& texto);

    bool Habilitado() const { return habilitado_; }
    void Definir_Habilitado(bool si);

    // El color de foco (rojo claro) o el fondo de siempre.
    bool Resaltado() const { return resaltado_; }
    void Definir_Resaltado(bool si);

    // ¿Muestra la forma de edición (la que toma al entrar)? Las reglas de foco
    // convierten entre las dos formas una sola vez en cada sentido.
    bool En_Edicion() const { return en_edicion_; }
    void Definir_En_Edicion(bool si) { en_edicion_ = si; }
    // El texto que tenía al entrar, para volver a él si lo escrito no es un número.
    QString Texto_Al_Entrar() const { return texto_al_entrar_; }
    void Definir_Texto_Al_Entrar(const QString& t) { texto_al_entrar_ = t; }

    // Pide a la pantalla que seleccione todo el texto.
    void Seleccionar_Todo() { emit Seleccion_Pedida(); }

signals:
    void Texto_Cambiado(const QString& texto);
    void Estado_Cambiado();
    void Seleccion_Pedida();

private:
    const DefCampo& def_;
    QString texto_;
    bool habilitado_;
    bool resaltado_ = false;
    bool en_edicion_ = false;
    QString texto_al_entrar_;
};

}  // namespace cereza
