/*
 * Opens the HTML manual found in a folder, with back, forward and home buttons and an in-page
 * search that wraps around the page. Mostrar_Manual keeps a single window across calls. It
 * recreates that window when the owner changes and shows it only if the manual's index page can be
 * read.
 */
#include "shell/ventana_ayuda.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/dialogos.h"
#include "shell/textos.h"

namespace cereza {

// The navigation buttons are wired directly to the browser's slots. Enter and ▼ search forward, ▲
// searches backward, and external links open in the system browser.
VentanaAyuda::VentanaAyuda(QWidget* dueno)
    : QWidget(dueno, Qt::Window), navegador_(new QTextBrowser(this)), busqueda_(new QLineEdit(this)) {
    setWindowTitle(tr("Manual del usuario — Cereza"));
    resize(820, 620);
    auto* columna = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    // Adds the button to the bar and returns it so that the caller can connect it.
    auto boton = [&](const QString& texto, const QString& ayuda) {
        auto* b = new QToolButton(this);
        b->setText(texto);
        b->setToolTip(ayuda);
        barra->addWidget(b);
        return b;
    };
    connect(boton(tr("◀ Atrás"), tr("Página anterior")), &QToolButton::clicked, navegador_, &QTextBrowser::backward);
    connect(boton(tr("Adelante ▶"), tr("Página siguiente")), &QToolButton::clicked, navegador_, &QTextBrowser::forward);
    connect(boton(tr("Índice"), tr("Volver al comienzo del manual")), &QToolButton::clicked, navegador_, &QTextBrowser::home);
    barra->addStretch(1);
    barra->addWidget(new QLabel(tr("Buscar:"), this));
    busqueda_->setPlaceholderText(tr("palabra o frase"));
    busqueda_->setClearButtonEnabled(true);
    busqueda_->setObjectName(QStringLiteral("busqueda"));
    barra->addWidget(busqueda_);
    connect(busqueda_, &QLineEdit::returnPressed, this, [this] { Buscar(false); });
    connect(boton(QStringLiteral("▲"), tr("Buscar hacia atrás")), &QToolButton::clicked, this, [this] { Buscar(true); });
    connect(boton(QStringLiteral("▼"), tr("Buscar hacia adelante")), &QToolButton::clicked, this, [this] { Buscar(false); });
    columna->addLayout(barra);
    navegador_->setOpenExternalLinks(true);
    columna->addWidget(navegador_, 1);
}

// A missing or unreadable index.html shows a warning owned by the parent window and returns false,
// leaving the browser as it was. Search paths let relative pages and images resolve inside the
// folder, and clearing the history after loading keeps Back from reaching pages of an earlier
// opening.
bool VentanaAyuda::Abrir(const QString& carpeta) {
    const QString indice = QDir(carpeta).filePath(QStringLiteral("index.html"));
    if (!QFileInfo(indice).isReadable()) {
        Dialogos::Mensaje(parentWidget(), Icono::Advertencia, Titulo_Aplicacion(),
                          tr("No se encuentra el manual del usuario en %1.").arg(QDir::toNativeSeparators(indice)));
        return false;
    }
    inicio_ = indice;
    navegador_->setSearchPaths({carpeta});
    navegador_->setSource(QUrl::fromLocalFile(indice));
    navegador_->clearHistory();
    return true;
}

// The local path of the page being shown; it is empty when the source is not a local file.
QString VentanaAyuda::Pagina_Actual() const { return navegador_->source().toLocalFile(); }

// Searches from the cursor. When nothing is found, it restarts from the opposite end of the page,
// and the field turns pink only if that second pass also fails; any match clears the colour.
void VentanaAyuda::Buscar(bool hacia_atras) {
    const QString texto = busqueda_->text();
    if (texto.isEmpty()) return;
    // Empty flags mean a forward, case-insensitive search.
    const auto opciones = hacia_atras ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (!navegador_->find(texto, opciones)) {
        // Dar la vuelta: seguir desde el otro extremo de la página.
        QTextCursor c = navegador_->textCursor();
        c.movePosition(hacia_atras ? QTextCursor::End : QTextCursor::Start);
        navegador_->setTextCursor(c);
        if (!navegador_->find(texto, opciones)) busqueda_->setStyleSheet(QStringLiteral("background: #fde2e4;"));
        else busqueda_->setStyleSheet({});
    } else {
        busqueda_->setStyleSheet({});
    }
}

// QPointer becomes null if the window is deleted elsewhere, for example with its owner. A window
// from another owner is deleted so that the new one belongs to `dueno`. If the manual cannot be
// opened, the window is deleted and nullptr is returned after Abrir's warning.
VentanaAyuda* Mostrar_Manual(QWidget* dueno, const QString& carpeta_programa) {
    static QPointer<VentanaAyuda> ventana;
    if (ventana && ventana->parentWidget() != dueno) {
        delete ventana;
    }
    if (!ventana) ventana = new VentanaAyuda(dueno);
    if (!ventana->Abrir(QDir(carpeta_programa).filePath(QStringLiteral("help")))) {
        delete ventana;
        return nullptr;
    }
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
    return ventana;
}

}  // namespace cereza
