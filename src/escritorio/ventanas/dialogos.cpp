/*
 * Every message box, text prompt, file dialog and desktop open in Dialogos goes through one shared
 * Estado. In test mode each call only appends a Mostrado and returns the next queued answer,
 * falling back to the cancel result. Otherwise it builds a real QMessageBox, QInputDialog or
 * QFileDialog and runs it modally. The file dialogs switch the default QLocale to Idioma_Programa
 * while open and wrap their file model in ArchivosEnCastellano, so dates and sizes follow the
 * program's language. Pedir_Archivo_Guardar repeats Elegir_Archivo_Guardar until the chosen path
 * is not the open case database, and Entrada_Oculta arms a password mask that only the next
 * Pedir_Texto uses.
 */
#include "escritorio/ventanas/dialogos.h"

#include "escritorio/ventanas/aplicacion.h"

#include "base/conexion.h"
#include "escritorio/ventanas/textos.h"
#include "nucleo/modelo/mismo_archivo.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QUrl>
#include <QInputDialog>
#include <QLineEdit>
#include <QQueue>
#include <QScreen>
#include <algorithm>

namespace cereza {
namespace {

// State shared by every Dialogos method; Modo_Prueba replaces it whole, so queued answers, records
// and an armed mask never carry over a change of mode.
struct Estado {
    bool prueba = false;
    QQueue<QMessageBox::StandardButton> botones;
    // One queue feeds Pedir_Texto, Elegir_Archivo_Guardar and Pedir_Archivo_Abrir alike, so tests
    // must enqueue answers in the exact order those calls happen.
    QQueue<std::optional<QString>> textos;
    QList<Dialogos::Mostrado> mostrados;
    // A null QChar means no hidden entry is armed.
    QChar mascara;  // entrada oculta armada
};

Estado& estado() {
    static Estado e;
    return e;
}

QMessageBox::Icon Icono_Qt(Icono i) {
    switch (i) {
        case Icono::Informacion: return QMessageBox::Information;
        case Icono::Pregunta: return QMessageBox::Question;
        case Icono::Advertencia: return QMessageBox::Warning;
        case Icono::Critico: return QMessageBox::Critical;
        // Ninguno breaks out to the NoIcon return below.
        case Icono::Ninguno: break;
    }
    return QMessageBox::NoIcon;
}

// La caja de texto de una entrada muestra todo lo que se le pide sin correrlo
// (QInputDialog la arma angosta), sin pasarse de la pantalla.
void Ensanchar_Entrada(QInputDialog& caja, const QString& defecto, int caracteres) {
    // Width example: a default text 120 px wide, caracteres 40 and an average char of 6 px give
    // max(120, 240) = 240, then 252 with the margin, then at most 1440 on a 1920 px screen.
    const QFontMetrics medidas(caja.font());
    int ancho = medidas.horizontalAdvance(defecto);
    if (caracteres > 0) ancho = std::max(ancho, medidas.averageCharWidth() * caracteres);
    ancho += medidas.averageCharWidth() * 2;  // el cursor y el marco
    if (const QScreen* pantalla = caja.screen()) ancho = std::min(ancho, pantalla->availableGeometry().width() * 3 / 4);
    if (QLineEdit* linea = caja.findChild<QLineEdit*>()) linea->setMinimumWidth(ancho);
}

// Las fechas y los tamaños del cuadro de archivos de Qt salen del idioma del
// sistema (con LANG=C, "14 Dec 2026"): aquí, del programa.
class ArchivosEnCastellano : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // QFileSystemModel puts size in column 1 and date modified in column 3; folders keep the
    // source text in the size column.
    QVariant data(const QModelIndex& indice, int rol) const override {
        const auto* archivos = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (rol == Qt::DisplayRole && archivos) {
            // The QFileSystemModel accessors take source indices, not proxy ones.
            const QModelIndex fuente = mapToSource(indice);
            if (indice.column() == 3)
                return Idioma_Programa().toString(archivos->lastModified(fuente), QLocale::ShortFormat);
            if (indice.column() == 1 && !archivos->isDir(fuente))
                return Idioma_Programa().formattedDataSize(archivos->size(fuente));
        }
        return QIdentityProxyModel::data(indice, rol);
    }
};

}  // namespace

QMessageBox::StandardButton Dialogos::Mensaje(QWidget* dueno, Icono icono, const QString& titulo,
                                              const QString& texto, QMessageBox::StandardButtons botones,
                                              QMessageBox::StandardButton predeterminado,
                                              const QMap<QMessageBox::StandardButton, QString>& rotulos) {
    Estado& e = estado();
    if (e.prueba) {
        // sobre_dueno_visible is false when dueno is null or its window is hidden.
        e.mostrados.append({false, icono, titulo, texto, {}, botones, {}, predeterminado, rotulos, 0,
                            dueno && dueno->window()->isVisible()});
        if (!e.botones.isEmpty()) return e.botones.dequeue();
        // With nothing queued the answer is Cancel if offered, otherwise Ok, even when Ok is not
        // among the buttons.
        if (botones.testFlag(QMessageBox::Cancel)) return QMessageBox::Cancel;
        return QMessageBox::Ok;
    }
    QMessageBox caja(Icono_Qt(icono), titulo, texto, botones, dueno);
    if (predeterminado != QMessageBox::NoButton) caja.setDefaultButton(predeterminado);
    // Esc maps to Cancel only when the box has it; otherwise QMessageBox picks its own escape
    // button.
    if (botones.testFlag(QMessageBox::Cancel)) caja.setEscapeButton(QMessageBox::Cancel);
    for (auto it = rotulos.cbegin(); it != rotulos.cend(); ++it)
        if (QAbstractButton* boton = caja.button(it.key())) boton->setText(it.value());
    return static_cast<QMessageBox::StandardButton>(caja.exec());
}

std::optional<QString> Dialogos::Pedir_Texto(QWidget* dueno, const QString& titulo, const QString& pregunta,
                                             const QString& defecto, int caracteres) {
    Estado& e = estado();
    // The mask is read and cleared before the test branch, so a test also uses up the armed mask
    // and sees it in the record.
    const QChar mascara = e.mascara;
    e.mascara = QChar();  // la máscara vale para una sola entrada
    if (e.prueba) {
        e.mostrados.append({true, Icono::Ninguno, titulo, pregunta, defecto, {}, mascara, QMessageBox::NoButton, {},
                            caracteres});
        if (!e.textos.isEmpty()) return e.textos.dequeue();
        // An empty queue in test mode acts as the user cancelling.
        return std::nullopt;
    }
    QInputDialog caja(dueno);
    caja.setWindowTitle(titulo);
    caja.setLabelText(pregunta);
    caja.setTextValue(defecto);
    Ensanchar_Entrada(caja, defecto, caracteres);
    if (!mascara.isNull()) {
        caja.setTextEchoMode(QLineEdit::Password);
        // The style sheet property takes the character as its numeric Unicode code point.
        caja.setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(mascara.unicode()));
    }
    if (caja.exec() != QDialog::Accepted) return std::nullopt;
    return caja.textValue();
}

namespace {

// La base de casos abierta, si `ruta` es ella o su diario (por la misma ruta,
// un enlace o un enlace duro); vacío si no, o si la base está en un servidor.
QString Base_Que_Es(const QString& ruta) {
    QString base;
    try {
        base = Archivo_Base_Configurado();
    } catch (const ErrorConexion&) {
        return {};
    }
    // Server addresses and relative paths never match any local file.
    if (base.isEmpty() || Es_Direccion_Servidor(base) || !QDir::isAbsolutePath(base)) return {};
    std::vector<Entrada> archivos;
    // The database file and its companion SQLite files are all compared with ruta.
    for (const std::string& a : Archivos_Base_Sqlite(QFile::encodeName(base).toStdString())) archivos.push_back({a, {}});
    return Entrada_En(QFile::encodeName(ruta).toStdString(), archivos) ? base : QString();
}

}  // namespace

std::optional<QString> Dialogos::Pedir_Archivo_Guardar(QWidget* dueno, const QString& titulo, const QString& sugerido,
                                                       const QString& filtro) {
    // Ningún archivo que se guarda reemplaza la base de casos abierta: se
    // dice y se vuelve a preguntar.
    for (;;) {
        const std::optional<QString> ruta = Elegir_Archivo_Guardar(dueno, titulo, sugerido, filtro);
        // Cancelling returns nullopt at once; only a path that is the base loops back to the
        // dialog.
        if (!ruta) return ruta;
        const QString base = Base_Que_Es(*ruta);
        if (base.isEmpty()) return ruta;
        Mensaje(dueno, Icono::Critico, Titulo_Aplicacion(),
                QStringLiteral("No se puede guardar en «%1»: es la base de casos abierta («%2»). Elija otro nombre.")
                    .arg(QDir::toNativeSeparators(*ruta), QDir::toNativeSeparators(base)));
    }
}

std::optional<QString> Dialogos::Elegir_Archivo_Guardar(QWidget* dueno, const QString& titulo, const QString& sugerido,
                                                        const QString& filtro) {
    Estado& e = estado();
    if (e.prueba) {
        // For the record, the filter goes in texto and the suggested name in defecto.
        e.mostrados.append({true, Icono::Ninguno, titulo, filtro, sugerido, {}, QChar(), QMessageBox::NoButton, {}, 0});
        if (!e.textos.isEmpty()) return e.textos.dequeue();
        return std::nullopt;
    }
    // Los tipos de archivo del cuadro ("Documento PDF") siguen el idioma
    // predeterminado: el del programa mientras el cuadro está abierto.
    const QLocale antes;
    QLocale::setDefault(Idioma_Programa());
    QString ruta;
    {
        QFileDialog caja(dueno, titulo, sugerido, filtro);
        caja.setAcceptMode(QFileDialog::AcceptSave);
        caja.setProxyModel(new ArchivosEnCastellano(&caja));
        if (caja.exec() == QDialog::Accepted && !caja.selectedFiles().isEmpty()) ruta = caja.selectedFiles().constFirst();
    }
    QLocale::setDefault(antes);
    // An accepted dialog with no selection is treated like a cancel.
    if (ruta.isEmpty()) return std::nullopt;
    return ruta;
}

std::optional<QString> Dialogos::Pedir_Archivo_Abrir(QWidget* dueno, const QString& titulo, const QString& carpeta,
                                                     const QString& filtro) {
    Estado& e = estado();
    if (e.prueba) {
        e.mostrados.append({true, Icono::Ninguno, titulo, filtro, carpeta, {}, QChar(), QMessageBox::NoButton, {}, 0});
        if (!e.textos.isEmpty()) return e.textos.dequeue();
        return std::nullopt;
    }
    // Same locale switch as Elegir_Archivo_Guardar, around an open dialog that only accepts
    // existing files.
    const QLocale antes;
    QLocale::setDefault(Idioma_Programa());
    QString ruta;
    {
        QFileDialog caja(dueno, titulo, carpeta, filtro);
        caja.setAcceptMode(QFileDialog::AcceptOpen);
        caja.setFileMode(QFileDialog::ExistingFile);
        caja.setProxyModel(new ArchivosEnCastellano(&caja));
        if (caja.exec() == QDialog::Accepted && !caja.selectedFiles().isEmpty()) ruta = caja.selectedFiles().constFirst();
    }
    QLocale::setDefault(antes);
    if (ruta.isEmpty()) return std::nullopt;
    return ruta;
}

bool Dialogos::Abrir_Documento(const QString& ruta) {
    Estado& e = estado();
    if (e.prueba) {
        e.mostrados.append({false, Icono::Ninguno, QStringLiteral("Abrir"), ruta, {}, {}, QChar(), QMessageBox::NoButton, {}, 0});
        // Returning false in test mode makes callers take their "could not open" path.
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ruta));
}

// An empty mascara arms '*'; otherwise only its first character is kept.
void Dialogos::Entrada_Oculta(const QString& mascara) { estado().mascara = mascara.isEmpty() ? QChar('*') : mascara[0]; }

void Dialogos::Modo_Prueba(bool activo) {
    // The reset comes first so the flag set afterwards is the only non-default field.
    estado() = Estado{};
    estado().prueba = activo;
}

void Dialogos::Responder(QMessageBox::StandardButton boton) { estado().botones.enqueue(boton); }
void Dialogos::Responder_Texto(std::optional<QString> texto) { estado().textos.enqueue(std::move(texto)); }

qsizetype Dialogos::Cuantos_Mostrados() { return estado().mostrados.size(); }

QList<Dialogos::Mostrado> Dialogos::Tomar_Mostrados() {
    QList<Mostrado> r;
    // Swapping leaves an empty list in the shared state, so each recorded dialog is returned once.
    r.swap(estado().mostrados);
    return r;
}

}  // namespace cereza
