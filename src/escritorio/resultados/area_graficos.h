// El área de gráficos de la página "Resultados": el título del resultado, el
// navegador que muestra la página del gráfico y el recuadro del total. Una
// dirección que termina en "tabla" no se abre: pide la ventana de tablas.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QWebEngineView;
class QWebEngineProfile;
class QVBoxLayout;

namespace cereza {

class Libro;

class AreaGraficos : public QWidget {
    Q_OBJECT
public:
    // La plantilla (setting, html) de un resultado; nullopt si no está.
    using LeerPlantilla = std::function<std::optional<std::pair<QString, QString>>(const QString& id)>;
    using Avisar = std::function<void(const QString& texto)>;

    AreaGraficos(Libro& modelo, LeerPlantilla leer, Avisar avisar, QString carpeta_flash, QWidget* padre = nullptr);
    ~AreaGraficos() override;

    // Lo elegido en la tira de resultados: queda como el resultado elegido
    // (el de la ventana de tablas) y, si es uno de los doce gráficos, se
    // exporta y se muestra.
    void Elegir_Resultado(const QString& id);
    QString Resultado_Elegido() const { return resultado_elegido_; }
    // Vuelve a exportar y mostrar el gráfico a la vista, con el modelo del momento.
    void Refrescar();

    QLabel* Titulo() const { return titulo_; }
    // El navegador del gráfico; nulo hasta el primer gráfico.
    QWebEngineView* Navegador() const { return navegador_; }
    QFrame* Recuadro_Total() const { return recuadro_total_; }
    QLabel* Rotulo_Total() const { return rotulo_total_; }

signals:
    void Pedir_Tabla();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    // El navegador se crea con el primer gráfico: hasta entonces no se ve.
    QWebEngineView* Crear_Navegador();

    Libro& modelo_;
    LeerPlantilla leer_plantilla_;
    Avisar avisar_;
    QString carpeta_flash_;
    QString resultado_elegido_;  // vacío hasta que se elige uno
    QLabel* titulo_;
    QWebEngineView* navegador_ = nullptr;
    QFrame* recuadro_total_;
    QLabel* rotulo_total_;
    QWebEngineProfile* perfil_ = nullptr;
    QVBoxLayout* columna_;
};

}  // namespace cereza
