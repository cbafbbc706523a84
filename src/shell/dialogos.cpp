/*
 * Wraps message boxes, text prompts, the save-file dialog and document opening behind one
 * process-wide state. In test mode nothing is shown on screen. Each call is recorded in
 * `mostrados`, and its answer comes first-in first-out from queues filled by Responder and
 * Responder_Texto, with a fixed default when the queue is empty. Entrada_Oculta arms masked input
 * for the next Pedir_Texto only, and Tomar_Mostrados drains the record.
 */
#include "shell/dialogos.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <QInputDialog>
#include <QLineEdit>
#include <QQueue>

namespace cereza {
namespace {

struct Estado {
    bool prueba = false;
    // Answers consumed only by Mensaje.
    QQueue<QMessageBox::StandardButton> botones;
    // One queue is shared by Pedir_Texto and Pedir_Archivo_Guardar, so queued answers must follow
    // the order in which those calls will run.
    QQueue<std::optional<QString>> textos;
    QList<Dialogos::Mostrado> mostrados;
    // A null QChar means that no mask is armed.
    QChar mascara;  // entrada oculta armada
};

// A function-local static, created on first use and kept until the program exits.
Estado& estado() {
    static Estado e;
    return e;
}

// Ninguno, and any value that is not listed, maps to NoIcon.
QMessageBox::Icon Icono_Qt(Icono i) {
    switch (i) {
        case Icono::Informacion: return QMessageBox::Information;
        case Icono::Pregunta: return QMessageBox::Question;
        case Icono::Advertencia: return QMessageBox::Warning;
        case Icono::Critico: return QMessageBox::Critical;
        case Icono::Ninguno: break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// In test mode an empty queue gives Cancel if it is offered and Ok otherwise; for Yes|No|Cancel
// that is Cancel. A queued button is returned even if the box does not offer it.
QMessageBox::StandardButton Dialogos::Mensaje(QWidget* dueno, Icono icono, const QString& titulo,
                                              const QString& texto, QMessageBox::StandardButtons botones,
                                              QMessageBox::StandardButton predeterminado,
                                              const QMap<QMessageBox::StandardButton, QString>& rotulos) {
    Estado& e = estado();
    if (e.prueba) {
        // `rotulos` is not recorded, and the mask is empty because a message box takes no input.
        e.mostrados.append({false, icono, titulo, texto, {}, botones, {}, predeterminado});
        if (!e.botones.isEmpty()) return e.botones.dequeue();
        if (botones.testFlag(QMessageBox::Cancel)) return QMessageBox::Cancel;
        return QMessageBox::Ok;
    }
    QMessageBox caja(Icono_Qt(icono), titulo, texto, botones, dueno);
    if (predeterminado != QMessageBox::NoButton) caja.setDefaultButton(predeterminado);
    // Escape answers Cancel only when Cancel is one of the buttons.
    if (botones.testFlag(QMessageBox::Cancel)) caja.setEscapeButton(QMessageBox::Cancel);
    // Only buttons that the box really has are relabelled; keys for other buttons are ignored.
    for (auto it = rotulos.cbegin(); it != rotulos.cend(); ++it)
        if (QAbstractButton* boton = caja.button(it.key())) boton->setText(it.value());
    return static_cast<QMessageBox::StandardButton>(caja.exec());
}

// The mask is read and cleared before the mode is checked. It therefore applies to this one prompt
// whether the prompt is shown, simulated or cancelled.
std::optional<QString> Dialogos::Pedir_Texto(QWidget* dueno, const QString& titulo, const QString& pregunta,
                                             const QString& defecto) {
    Estado& e = estado();
    const QChar mascara = e.mascara;
    e.mascara = QChar();  // la máscara vale para una sola entrada
    if (e.prueba) {
        e.mostrados.append({true, Icono::Ninguno, titulo, pregunta, defecto, {}, mascara, QMessageBox::NoButton});
        if (!e.textos.isEmpty()) return e.textos.dequeue();
        return std::nullopt;
    }
    QInputDialog caja(dueno);
    caja.setWindowTitle(titulo);
    caja.setLabelText(pregunta);
    caja.setTextValue(defecto);
    if (!mascara.isNull()) {
        caja.setTextEchoMode(QLineEdit::Password);
        // The stylesheet sets the echo character to the mask's code point, for example 42 for '*'.
        caja.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(mascara.unicode()));
    }
    // Cancel gives nullopt, while an accepted empty entry gives an empty string.
    if (caja.exec() != QDialog::Accepted) return std::nullopt;
    return caja.textValue();
}

// In test mode the filter is recorded in the text slot and the suggested name in the default slot,
// and the answer comes from the shared text queue.
std::optional<QString> Dialogos::Pedir_Archivo_Guardar(QWidget* dueno, const QString& titulo, const QString& sugerido,
                                                       const QString& filtro) {
    Estado& e = estado();
    if (e.prueba) {
        e.mostrados.append({true, Icono::Ninguno, titulo, filtro, sugerido, {}, QChar(), QMessageBox::NoButton});
        if (!e.textos.isEmpty()) return e.textos.dequeue();
        return std::nullopt;
    }
    const QString ruta = QFileDialog::getSaveFileName(dueno, titulo, sugerido, filtro);
    // The dialog returns an empty path when it is cancelled; that case is reported as nullopt.
    if (ruta.isEmpty()) return std::nullopt;
    return ruta;
}

// In test mode the call is recorded under the title "Abrir" and reports that nothing was opened.
bool Dialogos::Abrir_Documento(const QString& ruta) {
    Estado& e = estado();
    if (e.prueba) {
        e.mostrados.append({false, Icono::Ninguno, QStringLiteral("Abrir"), ruta, {}, {}, QChar(), QMessageBox::NoButton});
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
}

// An empty mask falls back to '*'; only the first character is kept, so "#!" arms '#'.
void Dialogos::Entrada_Oculta(const QString& mascara) { estado().mascara = mascara.isEmpty() ? QChar('*') : mascara[0]; }

// Resets everything, including queued answers, the record and an armed mask, whether test mode is
// being turned on or off.
void Dialogos::Modo_Prueba(bool activo) {
    estado() = Estado{};
    estado().prueba = activo;
}

void Dialogos::Responder(QMessageBox::StandardButton boton) { estado().botones.enqueue(boton); }
void Dialogos::Responder_Texto(std::optional<QString> texto) { estado().textos.enqueue(std::move(texto)); }

// Swapping leaves the record empty, so each call returns only the dialogs shown since the previous
// call.
QList<Dialogos::Mostrado> Dialogos::Tomar_Mostrados() {
    QList<Mostrado> r;
    r.swap(estado().mostrados);
    return r;
}

}  // namespace cereza
