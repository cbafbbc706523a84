// La ventana de inspección del modelo: el libro vivo, hoja por hoja, de solo
// lectura, con el formato de cada celda y la fórmula de la celda actual.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include "nucleo/modelo/libro.h"

class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;

namespace cereza {

// Una hoja del libro como tabla de Qt.
class ModeloHoja : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloHoja(const Libro& libro, QObject* padre = nullptr);
    void Mostrar_Hoja(int hoja);  // también relee los valores
    int Hoja() const { return hoja_; }

    int rowCount(const QModelIndex& = {}) const override { return filas_; }
    int columnCount(const QModelIndex& = {}) const override { return columnas_; }
    QVariant data(const QModelIndex& indice, int rol) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override;

    // Fórmula o constante de la celda, como se guardó.
    QString Contenido(const QModelIndex& indice) const;

private:
    const Libro& libro_;
    int hoja_ = 1;
    int filas_ = 0, columnas_ = 0;
    QHash<quint64, VistaCelda> celdas_;
};

class VentanaLibroVivo : public QWidget {
    Q_OBJECT
public:
    explicit VentanaLibroVivo(const Libro& libro, QWidget* padre = nullptr);

    QPushButton* Boton_Ocultar() const { return boton_ocultar_; }
    ModeloHoja* Modelo_Hoja() const { return modelo_; }
    QTabBar* Hojas() const { return hojas_; }
    QLineEdit* Barra_Formula() const { return formula_; }
    // Vuelve a leer el libro (lo llama la ventana del caso después de cada entrada).
    void Refrescar();

protected:
    void showEvent(QShowEvent*) override;
    bool event(QEvent* e) override;

private:
    void Mostrar_Contenido(const QModelIndex& indice);

    const Libro& libro_;
    QPushButton* boton_ocultar_;  // "Ocultar"
    ModeloHoja* modelo_;
    QTableView* tabla_;
    QTabBar* hojas_;
    QLineEdit* formula_;
};

}  // namespace cereza
