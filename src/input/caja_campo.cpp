#include "input/caja_campo.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>

#include "input/campo.h"
#include "input/formulario.h"

namespace cereza {
namespace {

// Lo que entra a la caja, tecleado o pegado, pasa por el mismo filtro: solo
// dígitos y la coma decimal ("." se vuelve ","). Un texto pegado con letras o
// signo menos llega limpio o no llega.
class FiltroCampo : public QValidator {
public:
    FiltroCampo(const bool& del_programa, QObject* padre) : QValidator(padre), del_programa_(del_programa) {}
    State validate(QString& texto, int& pos) const override {
        // Lo que pone el programa ("20 %", "1.234,50") no se filtra.
        if (del_programa_) return Acceptable;
        const QString antes = texto.left(pos);
        texto = Filtrar_Texto(texto);
        pos = std::min(static_cast<int>(Filtrar_Texto(antes).size()), static_cast<int>(texto.size()));
        return Acceptable;
    }

private:
    const bool& del_programa_;
};

}  // namespace

CajaCampo::CajaCampo(Campo& campo, Formulario& formulario, QWidget* padre)
    : QLineEdit(padre), campo_(campo), formulario_(formulario) {
    setObjectName(QStringLiteral("tb_tab%1_%2").arg(campo.Pagina()).arg(campo.Indice()));
    setValidator(new FiltroCampo(del_programa_, this));
    setAlignment(Qt::AlignRight);
    // Nadie se mueve con Tab: se avanza con Intro o con el ratón.
    setFocusPolicy(Qt::ClickFocus);
    Poner_Texto(campo.Texto());
    Mostrar_Estado();
    connect(&campo, &Campo::Texto_Cambiado, this, [this](const QString& t) {
        if (text() != t) Poner_Texto(t);
    });
    connect(&campo, &Campo::Estado_Cambiado, this, &CajaCampo::Mostrar_Estado);
    connect(&campo, &Campo::Seleccion_Pedida, this, &CajaCampo::Seleccionar_Todo);
    // Lo que escribe el usuario vuelve al campo y dispara su manejo de cambio.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { campo_.Definir_Texto(t); });
}

void CajaCampo::Poner_Texto(const QString& texto) {
    del_programa_ = true;
    setText(texto);
    del_programa_ = false;
}

void CajaCampo::Mostrar_Estado() {
    setEnabled(campo_.Habilitado());
    // Solo el color de foco se pone a mano; lo demás (también el gris de una
    // caja deshabilitada) es el de la paleta de siempre.
    QPalette p;
    if (campo_.Resaltado()) p.setColor(QPalette::Active, QPalette::Base, Color_Foco());
    if (campo_.Resaltado()) p.setColor(QPalette::Inactive, QPalette::Base, Color_Foco());
    setPalette(p);
}

void CajaCampo::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Volver a la ventana después de un mensaje no es tomar el foco.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    formulario_.Al_Tomar_Foco(campo_);
}

void CajaCampo::Seleccionar_Todo() {
    selectAll();
    // El clic que dio el foco todavía va a ubicar el cursor: seleccionar otra
    // vez cuando termine, para que lo que se escriba reemplace todo el texto.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectAll();
    });
}

void CajaCampo::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    formulario_.Al_Perder_Foco(campo_);
}

void CajaCampo::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    const bool intro = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (intro) {
        formulario_.Tecla(campo_, 13);
        return;
    }
    // Las teclas de edición y de movimiento (flechas, Supr, Inicio, atajos) siguen su curso;
    // los caracteres pasan por el filtro.
    if (t.size() == 1 && t[0].isPrint()) {
        const int tecla = formulario_.Tecla(campo_, t[0].unicode());
        if (tecla == 0) return;
        if (tecla != t[0].unicode()) {
            QKeyEvent cambiada(e->type(), e->key(), e->modifiers(), QString(QChar(tecla)));
            QLineEdit::keyPressEvent(&cambiada);
            return;
        }
    } else if (e->key() == Qt::Key_Backspace) {
        formulario_.Tecla(campo_, 8);
    }
    QLineEdit::keyPressEvent(e);
}

bool CajaCampo::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab) return true;  // Tab no hace nada
    }
    return QLineEdit::event(e);
}

}  // namespace cereza
