// Un campo de entrada: su texto, su clase, si está habilitado y si lleva el
// color de foco. Es el estado que la caja de texto de la pantalla muestra; las
// reglas de edición trabajan sobre él sin ventanas de por medio. Sin Qt: los
// textos son UTF-8 y los cambios se avisan con señales propias (senal.h).
#pragma once

#include <string>

#include "nucleo/caso/catalogo.h"
#include "nucleo/reglas/senal.h"

namespace cereza {

class Campo {
public:
    explicit Campo(const DefCampo& def);
    Campo(const Campo&) = delete;
    Campo& operator=(const Campo&) = delete;

    const DefCampo& Def() const { return def_; }
    int Pagina() const { return def_.pagina; }
    int Indice() const { return def_.indice; }
    TipoCampo Tipo() const { return def_.tipo; }

    const std::string& Texto() const { return texto_; }
    // Cambiar el texto (lo escriba el usuario o el programa) dispara el aviso
    // de cambio, como en cualquier caja de texto; el mismo texto no lo dispara.
    void Definir_Texto(const std::string& texto);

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
    const std::string& Texto_Al_Entrar() const { return texto_al_entrar_; }
    void Definir_Texto_Al_Entrar(const std::string& t) { texto_al_entrar_ = t; }

    // Pide a la pantalla que seleccione todo el texto.
    void Seleccionar_Todo() { Seleccion_Pedida.Emitir(); }

    // El texto cambió; lo que llega es el texto del campo en el momento de
    // cada llamada (si una cambia el texto otra vez, las siguientes ven el nuevo).
    Senal<const std::string&> Texto_Cambiado;
    // Cambió si está habilitado o resaltado.
    Senal<> Estado_Cambiado;
    Senal<> Seleccion_Pedida;

private:
    const DefCampo& def_;
    std::string texto_;
    bool habilitado_;
    bool resaltado_ = false;
    bool en_edicion_ = false;
    std::string texto_al_entrar_;
};

}  // namespace cereza
