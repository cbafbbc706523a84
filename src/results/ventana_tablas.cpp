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

int Px(double twips) { return static_cast<int>(twips / 15.0 + 0.5); }

}  // namespace

VentanaTablas::VentanaTablas(Libro& modelo, std::function<QString()> tipo_tabla,
                                       std::function<void()> volver, QWidget* padre)
    : QWidget(padre, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      modelo_(modelo),
      tipo_tabla_(std::move(tipo_tabla)),
      volver_(std::move(volver)) {
    setWindowTitle(QStringLiteral("Tabla de Resultados"));
    setObjectName(QStringLiteral("VentanaTablas"));
    Label5 = new QLabel(QStringLiteral("Resultados:"), this);
    Label5->setAlignment(Qt::AlignCenter);
    QFont letra(QStringLiteral("Tahoma"));
    letra.setPointSizeF(8.25);
    letra.setBold(true);
    Label5->setFont(letra);
    Label5->setStyleSheet(QStringLiteral("color: white; background: #800000; border: 1px solid #400000;"));
    tabla = new QTableWidget(this);
    tabla->verticalHeader()->hide();
    tabla->horizontalHeader()->hide();  // la fila 0 es la de encabezados
    tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla->setAlternatingRowColors(true);
    // Filas de 255 twips, como las medidas de cada tabla suponen.
    tabla->verticalHeader()->setMinimumSectionSize(Px(240));
    tabla->verticalHeader()->setDefaultSectionSize(Px(255));
    tabla->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bt_cerrar = new QPushButton(QStringLiteral("Cerrar ventana"), this);
    connect(bt_cerrar, &QPushButton::clicked, this, [this] {
        hide();
        volver_();
    });
    Label5->setGeometry(Px(120), Px(120), Px(11295), Px(300));
    tabla->setGeometry(Px(120), Px(480), Px(11295), Px(5415));
    bt_cerrar->setGeometry(Px(120), Px(6000), Px(11295), Px(375));
    setFixedSize(Px(11565), Px(6510));
}

void VentanaTablas::Abrir(QWidget* sobre) {
    Label5->setText(QStringLiteral("Generando tabla"));
    Rearmar();
    // Centrada sobre la ventana que la pide, no en un rincón de la pantalla.
    if (sobre) move(sobre->frameGeometry().center() - QPoint(width() / 2, height() / 2));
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
    volver_();
}

void VentanaTablas::Rearmar() {
    if (const TablaResultado* t = Buscar_Tabla(tipo_tabla_().toStdString())) Mostrar(Armar_Tabla(modelo_, *t));
}

void VentanaTablas::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        bt_cerrar->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void VentanaTablas::Mostrar(const Grilla& g) {
    Label5->setText(g.titulo);
    // Primero el tamaño, después cada celda: nada de una tabla anterior queda a la vista.
    tabla->clear();
    tabla->setRowCount(static_cast<int>(g.filas.size()) + 1);
    tabla->setColumnCount(static_cast<int>(g.encabezados.size()));
    for (int c = 0; c < g.anchos.size(); ++c) tabla->setColumnWidth(c, Px(g.anchos[c]));
    auto poner = [&](int fila, int col, const QString& texto, bool encabezado) {
        auto* item = new QTableWidgetItem(texto);
        item->setTextAlignment(col == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        if (encabezado) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            item->setBackground(palette().button());
        }
        tabla->setItem(fila, col, item);
    };
    for (int c = 0; c < g.encabezados.size(); ++c) poner(0, c, g.encabezados[c], true);
    for (int r = 0; r < g.filas.size(); ++r)
        for (int c = 0; c < g.filas[r].size(); ++c) poner(r + 1, c, g.filas[r][c], false);
    Cambiar_Medidas(g.ancho, g.alto);
}

void VentanaTablas::Cambiar_Medidas(double ancho, double alto) {
    const double grilla_ancho = ancho + 90;
    const double grilla_alto = alto;
    // El borde de la grilla va aparte: las medidas son las de su contenido.
    tabla->resize(Px(grilla_ancho), Px(grilla_alto) + 2 * tabla->frameWidth() + 2);
    Label5->resize(Px(grilla_ancho), Label5->height());
    bt_cerrar->resize(Px(grilla_ancho), bt_cerrar->height());
    const double boton_arriba = grilla_alto + 480 + 100;
    bt_cerrar->move(bt_cerrar->x(), Px(boton_arriba));
    setFixedSize(Px(grilla_ancho + 350), Px(375 + boton_arriba + 500));
}

}  // namespace cereza
