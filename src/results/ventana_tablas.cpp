/*
 * Shows, as a grid, the result that the case window has chosen, and rebuilds it each time the
 * window is opened or activated. Rearmar asks the `resultado_elegido_` callback for a name and
 * looks up its table. It builds a Grilla from the shared model, and Mostrar loads it into the
 * QTableWidget, with row 0 as the header row. Cambiar_Medidas then resizes the grid, the title,
 * the button and the window from twip measures. Closing, by the button or by Escape, hides the
 * window and calls `mostrar_resultados_`.
 */
#include "results/ventana_tablas.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "results/catalogo_resultados.h"
#include "results/exportar_grafico.h"

namespace cereza {
namespace {

// Converts twips to pixels at 15 twips per pixel, rounding to the nearest pixel for non-negative
// input: 100 twips gives 6.67 + 0.5 = 7.17, which truncates to 7.
int Px(double twips) { return static_cast<int>(twips / 15.0 + 0.5); }

}  // namespace

// CustomizeWindowHint turns off the default decorations, so the window gets a title bar and a
// close button but no minimize or maximize. The model is held by reference and must outlive the
// window.
VentanaTablas::VentanaTablas(Libro& modelo, std::function<QString()> resultado_elegido,
                             std::function<void()> mostrar_resultados, QWidget* padre)
    : QWidget(padre, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      modelo_(modelo),
      resultado_elegido_(std::move(resultado_elegido)),
      mostrar_resultados_(std::move(mostrar_resultados)) {
    setWindowTitle(QStringLiteral("Tabla de Resultados"));
    setObjectName(QStringLiteral("VentanaTablas"));
    titulo_ = new QLabel(QStringLiteral("Resultados:"), this);
    titulo_->setAlignment(Qt::AlignCenter);
    QFont letra(QStringLiteral("Tahoma"));
    letra.setPointSizeF(8.25);
    letra.setBold(true);
    titulo_->setFont(letra);
    titulo_->setStyleSheet(QStringLiteral("color: white; background: #800000; border: 1px solid #400000;"));
    tabla_ = new QTableWidget(this);
    tabla_->verticalHeader()->hide();
    tabla_->horizontalHeader()->hide();  // la fila 0 es la de encabezados
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_->setAlternatingRowColors(true);
    // Filas de 255 twips, como las medidas de cada tabla suponen.
    tabla_->verticalHeader()->setMinimumSectionSize(Px(240));
    tabla_->verticalHeader()->setDefaultSectionSize(Px(255));
    tabla_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    boton_cerrar_ = new QPushButton(QStringLiteral("Cerrar ventana"), this);
    // Closing hides the window instead of destroying it, so Abrir can show it again, and it hands
    // control back by switching the case window to its results page.
    connect(boton_cerrar_, &QPushButton::clicked, this, [this] {
        hide();
        mostrar_resultados_();
    });
    // These are starting positions only; Cambiar_Medidas resizes everything after each table is
    // shown. For example, a width of 11295 twips gives 753 px.
    titulo_->setGeometry(Px(120), Px(120), Px(11295), Px(300));
    tabla_->setGeometry(Px(120), Px(480), Px(11295), Px(5415));
    boton_cerrar_->setGeometry(Px(120), Px(6000), Px(11295), Px(375));
    setFixedSize(Px(11565), Px(6510));
}

// The title is set to "Generando tabla" first. If the chosen result matches no table, Mostrar
// never runs and that text stays.
void VentanaTablas::Abrir(QWidget* sobre) {
    titulo_->setText(QStringLiteral("Generando tabla"));
    Rearmar();
    // Centrada sobre la ventana que la pide, no en un rincón de la pantalla.
    if (sobre) move(sobre->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    activateWindow();
    Activar();  // no todas las plataformas avisan la activación de una ventana recién mostrada
}

// Every activation rebuilds the grid, including a return from another window, so the numbers
// follow the model's current values. The event is then handled as usual.
bool VentanaTablas::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Activar();
    return QWidget::event(e);
}

// Through Abrir this runs right after Rearmar, so opening builds the grid twice. It also switches
// the case window to its results page on each call.
void VentanaTablas::Activar() {
    Rearmar();
    mostrar_resultados_();
}

void VentanaTablas::Rearmar() {
    // An unknown name changes nothing, and the previous grid stays on screen.
    if (const TablaResultado* t = Buscar_Tabla(resultado_elegido_().toStdString())) Mostrar(Armar_Tabla(modelo_, *t));
}

void VentanaTablas::keyPressEvent(QKeyEvent* e) {
    // Escape goes through the button's click, so it closes exactly as the button does.
    if (e->key() == Qt::Key_Escape) {
        boton_cerrar_->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void VentanaTablas::Mostrar(const Grilla& g) {
    titulo_->setText(g.titulo);
    // Primero el tamaño, después cada celda: nada de una tabla anterior queda a la vista.
    tabla_->clear();
    // One extra row is added for the headers, so data row r is placed in table row r + 1.
    tabla_->setRowCount(static_cast<int>(g.filas.size()) + 1);
    tabla_->setColumnCount(static_cast<int>(g.encabezados.size()));
    // Only as many columns get a width as `anchos` has entries; any others keep their default
    // width.
    for (int c = 0; c < g.anchos.size(); ++c) tabla_->setColumnWidth(c, Px(g.anchos[c]));
    auto poner = [&](int fila, int col, const QString& texto, bool encabezado) {
        auto* item = new QTableWidgetItem(texto);
        // The first column is left-aligned and all the others are centered, in the header row as
        // well.
        item->setTextAlignment(col == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        if (encabezado) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            // Headers take the palette's button brush so that they look like a header bar above
            // the alternating rows.
            item->setBackground(palette().button());
        }
        tabla_->setItem(fila, col, item);
    };
    for (int c = 0; c < g.encabezados.size(); ++c) poner(0, c, g.encabezados[c], true);
    for (int r = 0; r < g.filas.size(); ++r)
        for (int c = 0; c < g.filas[r].size(); ++c) poner(r + 1, c, g.filas[r][c], false);
    Cambiar_Medidas(g.ancho, g.alto);
}

// `ancho` and `alto` are twips. With ancho 5000 and alto 3000, the grid is 5090 twips wide, which
// is 339 px, and 200 px tall plus its frame. The button top is 3580 twips, or 239 px. The window
// becomes 5440 × 4455 twips, which is 363 × 297 px.
void VentanaTablas::Cambiar_Medidas(double ancho, double alto) {
    const double grilla_ancho = ancho + 90;
    const double grilla_alto = alto;
    // El borde de la grilla va aparte: las medidas son las de su contenido.
    tabla_->resize(Px(grilla_ancho), Px(grilla_alto) + 2 * tabla_->frameWidth() + 2);
    titulo_->resize(Px(grilla_ancho), titulo_->height());
    boton_cerrar_->resize(Px(grilla_ancho), boton_cerrar_->height());
    // The grid starts 480 twips from the top, and the button sits 100 twips below it.
    const double boton_arriba = grilla_alto + 480 + 100;
    boton_cerrar_->move(boton_cerrar_->x(), Px(boton_arriba));
    // 350 twips of side margin in width; in height, the button's 375 twips plus 500 below it.
    setFixedSize(Px(grilla_ancho + 350), Px(375 + boton_arriba + 500));
}

}  // namespace cereza
