#include "escritorio/resultados/ventana_tablas.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include "nucleo/resultados/catalogo_resultados.h"
#include "nucleo/modelo/exportar_xlsx.h"
#include "escritorio/resultados/exportar_comparacion.h"
#include "escritorio/resultados/exportar_grafico.h"
#include "escritorio/resultados/lugar_ventana.h"

namespace cereza {
namespace {

int Px(double twips) { return static_cast<int>(twips / 15.0 + 0.5); }

}  // namespace

VentanaTablas::VentanaTablas(Libro& modelo, std::function<QString()> resultado_elegido,
                             std::function<void()> mostrar_resultados, PedirArchivo pedir_archivo, Avisar avisar,
                             QWidget* padre)
    : QWidget(padre, Qt::Window),
      modelo_(modelo),
      resultado_elegido_(std::move(resultado_elegido)),
      mostrar_resultados_(std::move(mostrar_resultados)),
      pedir_archivo_(std::move(pedir_archivo)),
      avisar_(std::move(avisar)) {
    setWindowTitle(QStringLiteral("Tabla de Resultados"));
    setObjectName(QStringLiteral("VentanaTablas"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(Px(120), Px(120), Px(120), Px(120));
    columna->setSpacing(Px(60));
    titulo_ = new QLabel(QStringLiteral("Resultados:"));
    titulo_->setAlignment(Qt::AlignCenter);
    QFont letra(QStringLiteral("Tahoma"));
    letra.setPointSizeF(8.25);
    letra.setBold(true);
    titulo_->setFont(letra);
    titulo_->setStyleSheet(QStringLiteral("color: white; background: #800000; border: 1px solid #400000;"));
    titulo_->setFixedHeight(Px(300));
    columna->addWidget(titulo_);
    tabla_ = new QTableWidget;
    tabla_->verticalHeader()->hide();
    tabla_->horizontalHeader()->hide();  // la fila 0 es la de encabezados
    tabla_->horizontalHeader()->setStretchLastSection(true);
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabla_->setAlternatingRowColors(true);
    // Filas de 255 twips, como las medidas de cada tabla suponen.
    tabla_->verticalHeader()->setMinimumSectionSize(Px(240));
    tabla_->verticalHeader()->setDefaultSectionSize(Px(255));
    tabla_->installEventFilter(this);
    columna->addWidget(tabla_, 1);
    auto* botones = new QHBoxLayout;
    boton_exportar_ = new QPushButton(QStringLiteral("Exportar…"));
    boton_exportar_->setObjectName(QStringLiteral("boton_exportar"));
    boton_exportar_->setToolTip(QStringLiteral("Guarda la tabla como planilla .xlsx o como texto .csv"));
    connect(boton_exportar_, &QPushButton::clicked, this, &VentanaTablas::Exportar);
    boton_cerrar_ = new QPushButton(QStringLiteral("Cerrar ventana"));
    connect(boton_cerrar_, &QPushButton::clicked, this, [this] {
        hide();
        mostrar_resultados_();
    });
    botones->addWidget(boton_exportar_);
    botones->addWidget(boton_cerrar_, 1);
    columna->addLayout(botones);
    setMinimumSize(Px(4500), Px(3000));
    resize(Px(11565), Px(6510));
}

void VentanaTablas::Abrir(QWidget* sobre) {
    titulo_->setText(QStringLiteral("Generando tabla"));
    // Una ventana de herramientas de la que la pide: queda delante de ella
    // aunque se haga clic en un gráfico, y se minimiza con ella.
    const bool otra_duena = sobre && parentWidget() != sobre->window();
    if (otra_duena) setParent(sobre->window(), Qt::Tool);
    Rearmar();
    // Centrada sobre la ventana que la pide la primera vez que la pide;
    // después, donde el usuario la dejó.
    if (otra_duena) Centrar_Sobre(this, sobre);
    else if (!isVisible()) Ubicar_Ventana(this, sobre);
    show();
    raise();
    activateWindow();
    Activar();  // no todas las plataformas avisan la activación de una ventana recién mostrada
}

bool VentanaTablas::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Activar();
    return QWidget::event(e);
}

void VentanaTablas::Activar() {
    Rearmar();
    mostrar_resultados_();
}

void VentanaTablas::Rearmar() {
    if (const TablaResultado* t = Buscar_Tabla(resultado_elegido_().toStdString())) Mostrar(Armar_Tabla(modelo_, *t));
}

void VentanaTablas::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        boton_cerrar_->click();
        return;
    }
    if (e->matches(QKeySequence::Copy)) {
        Copiar();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool VentanaTablas::eventFilter(QObject* objeto, QEvent* e) {
    // Ctrl+C en la grilla copia todo lo elegido, no solo la celda del foco.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->matches(QKeySequence::Copy)) {
        Copiar();
        return true;
    }
    return QWidget::eventFilter(objeto, e);
}

QString VentanaTablas::Texto_Elegido() const {
    // El rectángulo que cubre lo elegido; sin nada elegido, la tabla entera.
    int arriba = tabla_->rowCount(), abajo = -1, izquierda = tabla_->columnCount(), derecha = -1;
    for (const QTableWidgetSelectionRange& r : tabla_->selectedRanges()) {
        arriba = std::min(arriba, r.topRow());
        abajo = std::max(abajo, r.bottomRow());
        izquierda = std::min(izquierda, r.leftColumn());
        derecha = std::max(derecha, r.rightColumn());
    }
    if (abajo < 0) arriba = 0, abajo = tabla_->rowCount() - 1, izquierda = 0, derecha = tabla_->columnCount() - 1;
    auto Fila = [&](int f) {
        QStringList celdas;
        for (int c = izquierda; c <= derecha; ++c) celdas << (tabla_->item(f, c) ? tabla_->item(f, c)->text() : QString());
        return celdas.join(QLatin1Char('\t')) + QLatin1Char('\n');
    };
    QString texto;
    if (arriba > 0) texto += Fila(0);  // los encabezados de esas columnas
    for (int f = arriba; f <= abajo; ++f) texto += Fila(f);
    return texto;
}

void VentanaTablas::Copiar() { QApplication::clipboard()->setText(Texto_Elegido()); }

void VentanaTablas::Exportar() {
    if (!pedir_archivo_ || tabla_->rowCount() == 0) return;
    const auto ruta = pedir_archivo_(this, titulo_->text().trimmed());
    if (!ruta) return;
    QStringList encabezados;
    QVector<QStringList> filas;
    for (int f = 0; f < tabla_->rowCount(); ++f) {
        QStringList celdas;
        for (int c = 0; c < tabla_->columnCount(); ++c) celdas << (tabla_->item(f, c) ? tabla_->item(f, c)->text() : QString());
        if (f == 0) encabezados = celdas;
        else filas.append(celdas);
    }
    try {
        Exportar_Tabla(titulo_->text(), encabezados, filas, *ruta);
    } catch (const ErrorExportacion& e) {
        if (avisar_) avisar_(this, QString::fromUtf8(e.what()));
        return;
    }
    if (guardado_) guardado_(this, *ruta);
}

void VentanaTablas::Mostrar(const Grilla& g) {
    titulo_->setText(QString::fromStdString(g.titulo));
    // Primero el tamaño, después cada celda: nada de una tabla anterior queda a la vista.
    tabla_->clear();
    tabla_->setRowCount(static_cast<int>(g.filas.size()) + 1);
    tabla_->setColumnCount(static_cast<int>(g.encabezados.size()));
    for (std::size_t c = 0; c < g.anchos.size(); ++c) tabla_->setColumnWidth(static_cast<int>(c), Px(g.anchos[c]));
    auto poner = [&](std::size_t fila, std::size_t columna, const std::string& texto, bool encabezado) {
        const int col = static_cast<int>(columna);
        auto* item = new QTableWidgetItem(QString::fromStdString(texto));
        item->setTextAlignment(col == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        if (encabezado) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            item->setBackground(palette().button());
        }
        tabla_->setItem(static_cast<int>(fila), col, item);
    };
    for (std::size_t c = 0; c < g.encabezados.size(); ++c) poner(0, c, g.encabezados[c], true);
    for (std::size_t r = 0; r < g.filas.size(); ++r)
        for (std::size_t c = 0; c < g.filas[r].size(); ++c) poner(r + 1, c, g.filas[r][c], false);
    Cambiar_Medidas(g.ancho);
}

void VentanaTablas::Cambiar_Medidas(double ancho) {
    // El ancho de partida es el de la tabla; el alto, el de todas sus filas
    // (el flujo de fondos entero en una pantalla de 1000 px). Después la
    // ventana solo crece para que entre una tabla más larga, sin pasarse de la
    // pantalla: el usuario la agranda o la achica a gusto y la grilla la sigue.
    QSize quiere = size();
    if (!medida_) quiere.setWidth(Px(ancho + 90 + 350));
    medida_ = true;
    layout()->activate();
    const int filas = tabla_->verticalHeader()->length() + 2 * tabla_->frameWidth();
    quiere.setHeight(std::max(quiere.height(), height() - tabla_->height() + filas));
    if (const QScreen* pantalla = screen()) {
        // Lo que ocupan el título y el borde que pone el administrador de ventanas.
        const QSize marco = frameGeometry().size() - size();
        const QSize util = pantalla->availableGeometry().size() - marco.expandedTo(QSize(8, 32));
        quiere = quiere.boundedTo(util);
    }
    resize(quiere);
}

}  // namespace cereza
