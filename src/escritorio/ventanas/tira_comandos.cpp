/*
 * Builds a strip of tool buttons from a JSON file and turns each chosen button into a Comando
 * signal. Cargar empties the strip, reads the file and lays out buttons on the left, then a
 * stretch, then an optional label showing one named variable, then right-hand buttons. A file that
 * cannot be read leaves only a warning label. Definir_Variable stores values by name and refreshes
 * the label when the shown one changes. Clicks and shortcuts both reach Elegir, which emits the
 * button's word and the fixed order, in the order the file's "portador" sets.
 */
#include "escritorio/ventanas/tira_comandos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>

namespace cereza {

TiraComandos::TiraComandos(QWidget* padre) : QWidget(padre), fila_(new QHBoxLayout(this)) {
    fila_->setContentsMargins(6, 2, 6, 2);
    fila_->setSpacing(2);
    setAttribute(Qt::WA_StyledBackground, true);
    setObjectName(QStringLiteral("TiraComandos"));
}

void TiraComandos::Limpiar() {
    botones_.clear();
    rotulo_variable_ = nullptr;
    // Buttons, labels and stretch items are all deleted; each button's shortcuts are its children
    // and go with it. botones_ is cleared first so it holds no dangling pointers.
    while (QLayoutItem* item = fila_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

bool TiraComandos::Cargar(const QString& ruta) {
    Limpiar();
    QFile archivo(ruta);
    QJsonParseError error{};
    QJsonDocument doc;
    if (archivo.open(QIODevice::ReadOnly)) doc = QJsonDocument::fromJson(archivo.readAll(), &error);
    // Covers a file that won't open, text that isn't valid JSON, and a root that isn't an object.
    if (!archivo.isOpen() || error.error != QJsonParseError::NoError || !doc.isObject()) {
        auto* aviso = new QLabel(tr("No se puede leer la tira de órdenes %1").arg(QDir::toNativeSeparators(ruta)), this);
        aviso->setStyleSheet(QStringLiteral("color: #7a1f2b;"));
        fila_->addWidget(aviso);
        return false;
    }
    const QJsonObject raiz = doc.object();
    const QString dir = QFileInfo(ruta).absolutePath();
    // With "argumento" the word goes out as the second argument of Comando; otherwise it goes
    // first.
    palabra_en_argumento_ = raiz.value(QStringLiteral("portador")).toString() == QLatin1String("argumento");
    orden_fija_ = raiz.value(QStringLiteral("orden")).toString();
    variable_mostrada_ = raiz.value(QStringLiteral("mostrar_variable")).toString();
    // When the keys are missing, text sits beside the icon and icons are 24 px square.
    const bool texto_al_lado = raiz.value(QStringLiteral("texto_al_lado")).toBool(true);
    const int lado_icono = raiz.value(QStringLiteral("tamano_icono")).toInt(24);
    const bool vertical = raiz.value(QStringLiteral("orientacion")).toString() == QLatin1String("vertical");
    fila_->setDirection(vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);

    // Los botones marcados "a_la_derecha" van al final, después del nombre que
    // muestra la tira (si muestra alguno).
    QList<QWidget*> izquierda, derecha;
    for (const QJsonValue& v : raiz.value(QStringLiteral("botones")).toArray()) {
        const QJsonObject b = v.toObject();
        const QString palabra = b.value(QStringLiteral("palabra")).toString();
        auto* boton = new QToolButton(this);
        boton->setText(b.value(QStringLiteral("texto")).toString());
        boton->setToolTip(b.value(QStringLiteral("ayuda")).toString());
        boton->setObjectName(QStringLiteral("boton_") + palabra);
        const QString icono = b.value(QStringLiteral("icono")).toString();
        // Icon paths are relative to the folder of the JSON file.
        if (!icono.isEmpty()) boton->setIcon(QIcon(dir + QLatin1Char('/') + icono));
        boton->setIconSize(QSize(lado_icono, lado_icono));
        boton->setToolButtonStyle(texto_al_lado ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
        boton->setAutoRaise(true);
        if (vertical) boton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        boton->setFocusPolicy(Qt::StrongFocus);
        // Los atajos de la tira ("Ctrl+G", o una lista de ellos) y la letra
        // subrayada del texto con Alt, todos del mismo modo, en toda plataforma.
        const QJsonValue atajos = b.value(QStringLiteral("atajo"));
        QStringList secuencias;
        // "atajo" may be one string or an array. A single or missing value is wrapped in an array,
        // and empty or non-string entries are skipped.
        for (const QJsonValue& a : atajos.isArray() ? atajos.toArray() : QJsonArray{atajos})
            if (!a.toString().isEmpty()) secuencias << a.toString();
        // Setting the text gives the button its own mnemonic shortcut. Clearing it leaves the Alt
        // shortcut built below as the only one, working the same on every platform.
        boton->setShortcut(QKeySequence());  // la del texto la pone el bucle
        const QString texto = boton->text();
        // Finds the first '&' not followed by another; "&&" is a literal ampersand and the search
        // jumps past it. In "Guardar && &Salir" the '&' at 8 is doubled, the search resumes at 10,
        // finds 11, and yields "Alt+S". A trailing '&' is ignored.
        for (qsizetype i = texto.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < texto.size();
             i = texto.indexOf(QLatin1Char('&'), i + 2)) {
            if (texto[i + 1] == QLatin1Char('&')) continue;
            secuencias << QStringLiteral("Alt+") + texto[i + 1].toUpper();
            break;
        }
        for (const QString& secuencia : secuencias) {
            auto* atajo = new QShortcut(QKeySequence(secuencia), boton);
            atajo->setContext(Qt::WindowShortcut);
            // A hidden or disabled button ignores its shortcuts.
            connect(atajo, &QShortcut::activated, boton, [boton] {
                if (boton->isVisible() && boton->isEnabled()) boton->click();
            });
        }
        connect(boton, &QToolButton::clicked, this, [this, palabra] { Elegir(palabra); });
        (b.value(QStringLiteral("a_la_derecha")).toBool() ? derecha : izquierda).append(boton);
        // Words are kept in file order. If a word repeats, Elegir stops at its first entry.
        botones_.append({palabra, boton});
    }
    for (QWidget* w : izquierda) fila_->addWidget(w);
    fila_->addStretch(1);
    if (!variable_mostrada_.isEmpty()) {
        rotulo_variable_ = new QLabel(this);
        rotulo_variable_->setObjectName(QStringLiteral("variable_") + variable_mostrada_);
        fila_->addWidget(rotulo_variable_);
        fila_->addSpacing(10);
    }
    for (QWidget* w : derecha) fila_->addWidget(w);
    // Limpiar does not clear variables_, so a value set before loading shows at once.
    Mostrar_Variable();
    return true;
}

void TiraComandos::Definir_Variable(const QString& nombre, const QString& valor) {
    variables_.insert(nombre, valor);
    if (nombre == variable_mostrada_) Mostrar_Variable();
}

QString TiraComandos::Variable(const QString& nombre) const { return variables_.value(nombre); }

void TiraComandos::Mostrar_Variable() {
    if (!rotulo_variable_ || variable_mostrada_.isEmpty()) return;
    const QString valor = variables_.value(variable_mostrada_);
    // The value is HTML-escaped before it is made bold. An empty value blanks the label, and the
    // tooltip shows the raw text.
    rotulo_variable_->setText(valor.isEmpty() ? QString() : QStringLiteral("<b>%1</b>").arg(valor.toHtmlEscaped()));
    rotulo_variable_->setToolTip(valor);
}

QStringList TiraComandos::Palabras() const {
    QStringList r;
    for (const auto& [palabra, boton] : botones_) r << palabra;
    return r;
}

bool TiraComandos::Elegir(const QString& palabra) {
    // A word not in the strip emits nothing and returns false.
    for (const auto& [p, boton] : botones_) {
        if (p != palabra) continue;
        if (palabra_en_argumento_) emit Comando(orden_fija_, palabra);
        else emit Comando(palabra, orden_fija_);
        return true;
    }
    return false;
}

}  // namespace cereza
