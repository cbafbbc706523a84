#include "escritorio/paginas/caja_campo.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QValidator>
#include <algorithm>
#include <functional>

#include "nucleo/reglas/campo.h"
#include "nucleo/reglas/formulario.h"

namespace cereza {
namespace {

// Lo que entra a la caja: las teclas ya pasaron por el filtro; el texto que
// queda al pegar pasa por la regla de lo pegado (Texto_Pegado): entra con su
// valor ("1.234,50", y las formas del programa "$ 1.500,00" o "12,5 %" como su
// número) o, si trae otra cosa, no entra y se avisa: nunca se lo recorta a
// otro número.
class FiltroCampo : public QValidator {
public:
    FiltroCampo(TipoCampo tipo, const bool& del_programa, std::function<void(const QString&)> rechazado,
                QObject* padre)
        : QValidator(padre), tipo_(tipo), del_programa_(del_programa), rechazado_(std::move(rechazado)) {}
    State validate(QString& texto, int& pos) const override {
        // Lo que pone el programa ("20 %", "1.234,50") no se filtra.
        if (del_programa_) return Acceptable;
        const auto limpio = Texto_Pegado(texto.toStdString(), tipo_);
        if (!limpio) {
            rechazado_(texto);
            return Invalid;
        }
        const QString queda = QString::fromStdString(*limpio);
        if (queda != texto) {
            // Lo que entra es un trozo del texto (sin blancos, "$" ni "%" alrededor):
            // el cursor queda donde estaba en él, al final de lo pegado.
            const qsizetype desde = queda.isEmpty() ? 0 : texto.indexOf(queda);
            pos = static_cast<int>(std::clamp<qsizetype>(pos - desde, 0, queda.size()));
            texto = queda;
        }
        return Acceptable;
    }

private:
    TipoCampo tipo_;
    const bool& del_programa_;
    std::function<void(const QString&)> rechazado_;
};

}  // namespace

CajaCampo::CajaCampo(Campo& campo, Formulario& formulario, QWidget* padre)
    : QLineEdit(padre), campo_(campo), formulario_(formulario) {
    setObjectName(QStringLiteral("campo_%1_%2").arg(campo.Pagina()).arg(campo.Indice()));
    setValidator(new FiltroCampo(
        campo.Tipo(), del_programa_,
        [this](const QString& t) { formulario_.Pegado_Rechazado(campo_, t.toStdString()); }, this));
    setAlignment(Qt::AlignRight);
    // La caja no es parada de Tab de la ventana: Tab lo atiende ella y pasa de
    // campo como Intro (event).
    setFocusPolicy(Qt::ClickFocus);
    Poner_Texto(QString::fromStdString(campo.Texto()));
    Mostrar_Estado();
    conexiones_.push_back(campo.Texto_Cambiado.Conectar([this](const std::string& t) {
        const QString texto = QString::fromStdString(t);
        if (text() != texto) Poner_Texto(texto);
    }));
    conexiones_.push_back(campo.Estado_Cambiado.Conectar([this] { Mostrar_Estado(); }));
    conexiones_.push_back(campo.Seleccion_Pedida.Conectar([this] { Seleccionar_Todo(); }));
    // Lo que escribe el usuario vuelve al campo y dispara su manejo de cambio.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { campo_.Definir_Texto(t.toStdString()); });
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

namespace {
// Cuenta las cajas que están atendiendo un cambio de foco (puede anidarse: un
// mensaje mostrado al dejar un campo).
struct CambioDeFoco {
    explicit CambioDeFoco(int& n) : n_(n) { ++n_; }
    ~CambioDeFoco() { --n_; }
    int& n_;
};
}  // namespace

void CajaCampo::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    seleccionar_al_soltar_ = e->reason() == Qt::MouseFocusReason;
    // Volver a la ventana después de un mensaje no es tomar el foco: el campo
    // sigue en edición. Pero si el foco se movió a este campo con la ventana
    // inactiva, recién ahora lo toma.
    const bool volver = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    if (volver && campo_.En_Edicion()) return;
    CambioDeFoco cambio(cambiando_foco_);
    formulario_.Al_Tomar_Foco(campo_);
}

// Se selecciona en el momento en que se pide (al tomar el foco, al volver un
// valor rechazado), nunca más tarde: una tecla que ya esté en la cola cae
// sobre la selección y la reemplaza, y no se pierde con una selección tardía.
void CajaCampo::Seleccionar_Todo() { selectAll(); }

void CajaCampo::mouseReleaseEvent(QMouseEvent* e) {
    QLineEdit::mouseReleaseEvent(e);
    if (seleccionar_al_soltar_ && hasFocus()) selectAll();
    seleccionar_al_soltar_ = false;
}

void CajaCampo::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    seleccionar_al_soltar_ = false;
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    CambioDeFoco cambio(cambiando_foco_);
    formulario_.Al_Perder_Foco(campo_);
}

void CajaCampo::keyPressEvent(QKeyEvent* e) {
    seleccionar_al_soltar_ = false;
    const QString t = e->text();
    const bool intro = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (intro) {
        formulario_.Tecla(campo_, 13);
        return;
    }
    // Las teclas de edición y de movimiento (flechas, Supr, Inicio, atajos) siguen su curso;
    // los caracteres pasan por el filtro.
    if (t.size() == 1 && t[0].isPrint()) {
        // La tecla decimal del teclado numérico da la coma decimal; el punto del
        // teclado principal es el de miles, como se ve en los campos.
        const bool decimal_numerico = (e->modifiers() & Qt::KeypadModifier) &&
                                      (t[0] == QLatin1Char('.') || t[0] == QLatin1Char(','));
        const int tecla = formulario_.Tecla(campo_, decimal_numerico ? ',' : t[0].unicode());
        if (tecla == 0) return;
        if (tecla != t[0].unicode()) {
            QKeyEvent cambiada(e->type(), e->key(), e->modifiers(), QString(QChar(tecla)));
            QLineEdit::keyPressEvent(&cambiada);
            return;
        }
    } else if (e->key() == Qt::Key_Backspace) {
        if (formulario_.Tecla(campo_, 8) == 0) return;
    }
    QLineEdit::keyPressEvent(e);
}

bool CajaCampo::event(QEvent* e) {
    // Tab y Mayús+Tab llegan aquí antes que a keyPressEvent (el paso de foco de
    // la ventana): pasan al campo siguiente o al anterior, como Intro, y no se
    // escriben. Con Ctrl o Alt siguen su curso (Ctrl+Tab cambia de página).
    if (e->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(e);
        const bool tab = tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab;
        if (tab && !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            formulario_.Tabular(campo_, tecla->key() == Qt::Key_Backtab || (tecla->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QLineEdit::event(e);
}

}  // namespace cereza
