// La ventana "Comparación de casos": una columna por caso con sus indicadores
// (el mejor de cada fila resaltado) y los datos que cambian entre ellos, el
// beneficio acumulado de cada caso y el VAN de cada uno en dos gráficos. Se
// copia, se exporta a planilla y a CSV. Trabaja sobre la comparación ya hecha
// (nucleo/analisis/comparacion.h): no toca la base ni el modelo de la ventana del caso.
#pragma once

#include <QWidget>

#include "nucleo/analisis/comparacion.h"

class QCheckBox;
class QLabel;
class QTableWidget;
class QWebEngineProfile;
class QWebEngineView;

namespace cereza {

class VentanaComparacion : public QWidget {
    Q_OBJECT
public:
    // `carpeta`: la de las páginas de sus gráficos (flash/comparacion).
    explicit VentanaComparacion(QString carpeta, QWidget* padre = nullptr);
    ~VentanaComparacion() override;

    // Muestra esta comparación, centrada sobre `sobre` si se da.
    void Mostrar(Comparacion comparacion, QWidget* sobre = nullptr);

    const Comparacion& Actual() const { return comparacion_; }
    QTableWidget* Tabla() const { return tabla_; }
    QCheckBox* Casilla_Todos() const { return todos_; }
    // El aviso de arriba de la tabla (tasas de descuento distintas); vacío si no hay.
    QLabel* Aviso() const { return aviso_; }
    // Nulos hasta que se muestra la primera comparación.
    QWebEngineView* Grafico_Acumulado() const { return acumulado_; }
    QWebEngineView* Grafico_Van() const { return van_; }

    // Las órdenes de sus botones (también para las pruebas).
    void Copiar();
    void Exportar_Planilla();
    void Exportar_Csv();

    // El lugar de un informe en PDF: la tabla tal como se ve, para quien la imprima.
    TablaTexto Tabla_Vista() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void Llenar_Tabla();
    void Dibujar_Graficos();
    QString Nombre_Sugerido(const QString& extension) const;
    // Pide dónde guardar y escribe con `escribir`; un error se muestra y, si
    // salió bien, dónde quedó `que` ("La planilla").
    void Exportar(const QString& titulo, const QString& extension, const QString& filtro,
                  void (*escribir)(const Comparacion&, bool, const QString&), const QString& que);

    QString carpeta_;
    Comparacion comparacion_;
    QLabel* titulo_;
    QLabel* aviso_;
    QTableWidget* tabla_;
    QCheckBox* todos_;
    QWidget* lugar_graficos_;
    QWebEngineProfile* perfil_ = nullptr;
    QWebEngineView* acumulado_ = nullptr;
    QWebEngineView* van_ = nullptr;
};

}  // namespace cereza
