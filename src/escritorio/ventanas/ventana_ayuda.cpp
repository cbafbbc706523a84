/*
 * Shows the HTML user manual in a QTextBrowser below a bar with back, forward and index buttons
 * and a search box. Abrir points the browser at index.html and keeps that path in inicio_, and
 * Buscar_En_Todo lists the other .html files of its folder. Buscar looks in the current page,
 * wraps around once, and only then replaces the page with a ranked list of the manual pages that
 * contain the text. Mostrar_Manual keeps one window in a static QPointer and rebuilds it when the
 * owner changes.
 */
#include "escritorio/ventanas/ventana_ayuda.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextDocument>
#include <algorithm>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "escritorio/resultados/lugar_ventana.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/textos.h"

namespace cereza {

VentanaAyuda::VentanaAyuda(QWidget* dueno)
    : QWidget(dueno, Qt::Window), navegador_(new QTextBrowser(this)), busqueda_(new QLineEdit(this)) {
    setWindowTitle(tr("Manual del usuario — Cereza"));
    resize(820, 620);
    auto* columna = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    // Each call adds a new tool button to barra, so buttons appear in call order; it returns the
    // button so the caller can connect clicked.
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
    // Enter in the box searches forward, like the ▼ button.
    connect(busqueda_, &QLineEdit::returnPressed, this, [this] { Buscar(false); });
    connect(boton(QStringLiteral("▲"), tr("Buscar hacia atrás")), &QToolButton::clicked, this, [this] { Buscar(true); });
    connect(boton(QStringLiteral("▼"), tr("Buscar hacia adelante")), &QToolButton::clicked, this, [this] { Buscar(false); });
    columna->addLayout(barra);
    navegador_->setOpenExternalLinks(true);
    columna->addWidget(navegador_, 1);
}

bool VentanaAyuda::Abrir(const QString& carpeta) {
    const QString indice = QDir(carpeta).filePath(QStringLiteral("index.html"));
    // Checked before anything changes, so a failed open leaves the shown page and inicio_ as they
    // were.
    if (!QFileInfo(indice).isReadable()) {
        Dialogos::Mensaje(parentWidget(), Icono::Advertencia, Titulo_Aplicacion(),
                          tr("No se encuentra el manual del usuario en %1.").arg(QDir::toNativeSeparators(indice)));
        return false;
    }
    inicio_ = indice;
    // With the folder as search path, bare file names such as those in the results page of
    // Buscar_En_Todo are looked up there.
    navegador_->setSearchPaths({carpeta});
    navegador_->setSource(QUrl::fromLocalFile(indice));
    // Cleared after loading, so Back cannot return to pages from an earlier opening and the index
    // is the first entry.
    navegador_->clearHistory();
    return true;
}

QString VentanaAyuda::Pagina_Actual() const { return navegador_->source().toLocalFile(); }

void VentanaAyuda::Buscar_En_Todo(const QString& texto) {
    // Las páginas del manual que nombran el texto, con cuántas veces lo hacen.
    const QDir dir = QFileInfo(inicio_).dir();
    QList<QPair<int, QString>> encontradas;
    QHash<QString, QString> titulos;
    for (const QString& archivo : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(archivo));
        if (!f.open(QIODevice::ReadOnly)) continue;
        QTextDocument doc;
        // Parsing as HTML makes the count run over visible text, not tags or attributes; the match
        // ignores case.
        doc.setHtml(QString::fromUtf8(f.readAll()));
        const int veces = static_cast<int>(doc.toPlainText().count(texto, Qt::CaseInsensitive));
        if (veces == 0) continue;
        // Uses the page's title, or its file name when the title is empty.
        titulos[archivo] = doc.metaInformation(QTextDocument::DocumentTitle).isEmpty()
                               ? archivo
                               : doc.metaInformation(QTextDocument::DocumentTitle);
        encontradas.append({veces, archivo});
    }
    // Pages with the most matches come first.
    std::sort(encontradas.begin(), encontradas.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QString html = tr("<h2>Búsqueda: «%1»</h2>").arg(texto.toHtmlEscaped());
    if (encontradas.isEmpty()) {
        html += tr("<p>Ninguna página del manual nombra «%1».</p>").arg(texto.toHtmlEscaped());
    } else {
        html += QStringLiteral("<ul>");
        for (const auto& [veces, archivo] : encontradas)
            html += QStringLiteral("<li><a href=\"%1\">%2</a> (%3)</li>")
                        .arg(archivo, titulos[archivo].toHtmlEscaped())
                        .arg(veces);
        html += QStringLiteral("</ul>");
    }
    html += tr("<p><a href=\"index.html\">Volver al índice</a></p>");
    navegador_->setHtml(html);
}

void VentanaAyuda::Buscar(bool hacia_atras) {
    const QString texto = busqueda_->text();
    if (texto.isEmpty()) return;
    const auto opciones = hacia_atras ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (!navegador_->find(texto, opciones)) {
        // Dar la vuelta: seguir desde el otro extremo de la página.
        QTextCursor c = navegador_->textCursor();
        // Wrapping: a backward search restarts from the end and a forward one from the start, and
        // the search is retried once.
        c.movePosition(hacia_atras ? QTextCursor::End : QTextCursor::Start);
        navegador_->setTextCursor(c);
        if (!navegador_->find(texto, opciones)) {
            // No está en esta página: las que sí lo nombran.
            Buscar_En_Todo(texto);
        } else {
            busqueda_->setStyleSheet({});
        }
    } else {
        busqueda_->setStyleSheet({});
    }
}

VentanaAyuda* Mostrar_Manual(QWidget* dueno, const QString& carpeta_programa) {
    static QPointer<VentanaAyuda> ventana;
    // A window owned by another widget is deleted so the new one belongs to this caller; it then
    // counts as new and is centered.
    if (ventana && ventana->parentWidget() != dueno) {
        delete ventana;
    }
    const bool nueva = !ventana;
    if (!ventana) ventana = new VentanaAyuda(dueno);
    // Abrir runs on every call, so reopening goes back to the index with an empty history; on
    // failure the window is deleted, the QPointer clears, and the next call builds a fresh one.
    if (!ventana->Abrir(QDir(carpeta_programa).filePath(QStringLiteral("help")))) {
        delete ventana;
        return nullptr;
    }
    // La primera vez aparece centrada sobre la ventana que la pide; después,
    // donde el usuario la dejó.
    if (nueva && dueno)
        Centrar_Sobre(ventana, dueno->window());
    ventana->show();
    ventana->raise();
    ventana->activateWindow();
    return ventana;
}

}  // namespace cereza
