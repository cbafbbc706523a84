/*
 * Shows a Libro sheet by sheet in a read-only grid. ModeloHoja copies one sheet's cells into a
 * hash keyed by 1-based row and column, and answers the view's text, colour, alignment and tooltip
 * queries from it. VentanaLibroVivo puts that model in a table, with one tab per sheet underneath
 * and a read-only line for the selected cell's position and contents. Every show and every
 * activation reloads the current sheet.
 */
#include "escritorio/ventanas/ventana_libro_vivo.h"

#include <QBrush>
#include <algorithm>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "nucleo/modelo/formato_planilla.h"
#include "escritorio/ventanas/medidas.h"

namespace cereza {
namespace {

// Packs a 1-based position into one key, with the row above bit 20; keys stay distinct while
// columns stay below 1048576. Row 3, column 2 gives 3145728 + 2 = 3145730.
quint64 Clave(int fila, int columna) { return (static_cast<quint64>(fila) << 20) | static_cast<quint64>(columna); }

}  // namespace

ModeloHoja::ModeloHoja(const Libro& libro, QObject* padre) : QAbstractTableModel(padre), libro_(libro) {}

void ModeloHoja::Mostrar_Hoja(int hoja) {
    // The reset brackets the reload, so attached views drop their indices and read the counts
    // again.
    beginResetModel();
    hoja_ = hoja;
    celdas_.clear();
    filas_ = columnas_ = 0;
    for (auto& c : libro_.Celdas_Hoja(hoja)) {
        filas_ = std::max(filas_, c.pos.fila);
        columnas_ = std::max(columnas_, c.pos.columna);
        celdas_.insert(Clave(c.pos.fila, c.pos.columna), std::move(c));
    }
    // Un margen de celdas vacías, como en cualquier planilla.
    filas_ += 5;
    columnas_ += 2;
    endResetModel();
}

QVariant ModeloHoja::data(const QModelIndex& indice, int rol) const {
    // View indices are 0-based and keys are 1-based. Any role of an empty cell yields an empty
    // QVariant.
    const auto it = celdas_.constFind(Clave(indice.row() + 1, indice.column() + 1));
    if (it == celdas_.constEnd()) return {};
    const VistaCelda& c = *it;
    switch (rol) {
        case Qt::DisplayRole:
            if (c.valor.tipo == TipoValor::Numero)
                return QString::fromStdString(Formatear_Codigo(c.valor.numero, c.formato).texto);
            return QString::fromStdString(c.texto);
        case Qt::ForegroundRole:
            // Error values always get this dark red. Numbers turn red only when Formatear_Codigo
            // reports it for their format code.
            if (c.valor.tipo == TipoValor::Error) return QBrush(QColor(0xb0, 0x00, 0x20));
            if (c.valor.tipo == TipoValor::Numero && Formatear_Codigo(c.valor.numero, c.formato).rojo)
                return QBrush(Qt::red);
            return {};
        case Qt::TextAlignmentRole:
            if (c.valor.tipo == TipoValor::Numero || c.valor.tipo == TipoValor::Error)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        // The tooltip shows the cell's contenido rather than its display text.
        case Qt::ToolTipRole: return QString::fromStdString(c.contenido);
        default: return {};
    }
}

QVariant ModeloHoja::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
    if (rol != Qt::DisplayRole) return {};
    // Headers are 1-based like a spreadsheet: column section 0 gets Nombre_Columna(1), and row
    // section 0 shows 1.
    if (orientacion == Qt::Horizontal) return QString::fromStdString(Nombre_Columna(seccion + 1));
    return seccion + 1;
}

QString ModeloHoja::Contenido(const QModelIndex& indice) const {
    const auto it = celdas_.constFind(Clave(indice.row() + 1, indice.column() + 1));
    return it == celdas_.constEnd() ? QString() : QString::fromStdString(it->contenido);
}

VentanaLibroVivo::VentanaLibroVivo(const Libro& libro, QWidget* padre)
    : QWidget(padre, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      libro_(libro),
      modelo_(new ModeloHoja(libro, this)),
      tabla_(new QTableView(this)),
      hojas_(new QTabBar(this)),
      formula_(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("Form1"));
    resize(Tamano_Twips(14430, 7245));

    boton_ocultar_ = new QPushButton(QStringLiteral("Ocultar"), this);
    boton_ocultar_->setFixedSize(Tamano_Twips(1635, 315));
    connect(boton_ocultar_, &QPushButton::clicked, this, &QWidget::hide);

    formula_->setReadOnly(true);
    formula_->setObjectName(QStringLiteral("formula"));
    tabla_->setModel(modelo_);
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla_->horizontalHeader()->setDefaultSectionSize(90);
    tabla_->verticalHeader()->setDefaultSectionSize(20);
    connect(tabla_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual) { Mostrar_Contenido(actual); });

    // Tab index i stands for sheet i + 1, and Refrescar relies on this.
    for (int h = 1; h <= libro.Cantidad_Hojas(); ++h) hojas_->addTab(QString::fromStdString(libro.Nombre_Hoja(h)));
    hojas_->setShape(QTabBar::RoundedSouth);
    connect(hojas_, &QTabBar::currentChanged, this, [this](int) {
        Refrescar();
        formula_->clear();
    });

    auto* arriba = new QHBoxLayout;
    arriba->addWidget(boton_ocultar_);
    arriba->addSpacing(12);
    arriba->addWidget(new QLabel(QStringLiteral("Contenido:"), this));
    arriba->addWidget(formula_, 1);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(Px(60), Px(60), Px(60), Px(60));
    columna->addLayout(arriba);
    columna->addWidget(tabla_, 1);
    columna->addWidget(hojas_);
    modelo_->Mostrar_Hoja(1);
}

void VentanaLibroVivo::Refrescar() {
    // The current cell is kept by row and column, because the model reset invalidates the index;
    // it is set again on the reloaded sheet.
    const QModelIndex actual = tabla_->currentIndex();
    modelo_->Mostrar_Hoja(hojas_->currentIndex() + 1);
    // Columnas al ancho de su contenido, dentro de un margen razonable.
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        tabla_->resizeColumnToContents(c);
        // The width is the content plus 8, kept within 60 to 300 pixels: 40 becomes 60, 150
        // becomes 158, 320 becomes 300.
        tabla_->setColumnWidth(c, std::clamp(tabla_->columnWidth(c) + 8, 60, 300));
    }
    if (actual.isValid()) tabla_->setCurrentIndex(modelo_->index(actual.row(), actual.column()));
}

void VentanaLibroVivo::Mostrar_Contenido(const QModelIndex& indice) {
    if (!indice.isValid()) {
        formula_->clear();
        return;
    }
    // Shows the position text for the 1-based cell, three spaces, then its contents.
    formula_->setText(QString::fromStdString(Texto_Posicion({indice.row() + 1, indice.column() + 1})) +
                      QStringLiteral("   ") + modelo_->Contenido(indice));
}

void VentanaLibroVivo::showEvent(QShowEvent* e) {
    Refrescar();
    QWidget::showEvent(e);
}

bool VentanaLibroVivo::event(QEvent* e) {
    // Cada vez que se activa: maximizada y con los valores del momento.
    if (e->type() == QEvent::WindowActivate) {
        // Maximizes only when not already maximized, then reloads so the grid shows the Libro's
        // values at the moment of activation.
        if (!isMaximized()) showMaximized();
        Refrescar();
    }
    return QWidget::event(e);
}

}  // namespace cereza
