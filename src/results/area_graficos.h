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

    // La orden del menú de resultados: guarda el argumento en tipo_tabla y, si
    // es uno de los doce resultados, lo exporta y lo muestra.
    void Orden(const QString& argumento);
    QString tipo_tabla() const { return tipo_tabla_; }
    // Vuelve a exportar y mostrar el gráfico a la vista, con el modelo del momento.
    void Refrescar();

    // El navegador, creado la primera vez que hace falta.
    QWebEngineView* Navegador();

    QLabel* lb_titulo;
    QWebEngineView* resultado;  // nulo hasta el primer gráfico
    QFrame* pic_total;
    QLabel* lb_total;

signals:
    void Pedir_Tabla();

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    Libro& modelo_;
    LeerPlantilla leer_;
    Avisar avisar_;
    QString carpeta_;
    QString tipo_tabla_ = QStringLiteral("Text1");
    QWebEngineProfile* perfil_;
    QVBoxLayout* columna_;
};

}  // namespace cereza
