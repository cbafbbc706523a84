// La ventana "Riesgo" del caso a la vista: qué se sortea (precios, rendimiento,
// heladas, jornales) con sus distribuciones, cuántas simulaciones y con qué
// semilla; la corrida en otro hilo, con su barra de avance y Cancelar; el
// resumen del VAN y la TIR y sus gráficos. Trabaja sobre una copia del modelo
// tomada al empezar: el caso no cambia, y cambiarlo mientras corre no la toca.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/riesgo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QWebEngineProfile;
class QWebEngineView;

namespace cereza {

class VentanaRiesgo : public QWidget {
    Q_OBJECT
public:
    VentanaRiesgo(Libro& modelo, QString carpeta_riesgo, std::function<QString()> nombre_caso, QWidget* padre = nullptr);
    ~VentanaRiesgo() override;

    void Abrir(QWidget* sobre = nullptr);
    // El caso cambió: lo que se muestra ya no es de él.
    void Caso_Cambiado();

    // Empieza una corrida con lo que dicen los campos; false (con el aviso a
    // la vista) si algo no tiene sentido.
    bool Simular();
    void Cancelar();
    bool Corriendo() const { return trabajo_.valid(); }
    // Espera a que termine la corrida en curso (para las pruebas).
    void Esperar();

    const OpcionesRiesgo& Opciones() const { return opciones_; }
    const std::optional<ResumenRiesgo>& Resumen() const { return resumen_; }
    QLabel* Aviso() const { return aviso_; }
    QTableWidget* Tabla_Resumen() const { return tabla_resumen_; }
    QLineEdit* Campo(const QString& nombre) const;
    QWebEngineView* Navegador() const { return navegador_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    QWidget* Pagina_Opciones();
    QLineEdit* Nuevo_Campo(const QString& nombre, double* valor, int ancho = 52);
    bool Leer_Campos();
    void Revisar_Corrida();
    void Terminar_Corrida();
    void Mostrar_Resumen();
    void Dibujar();
    void Copiar();

    Libro& modelo_;
    QString carpeta_;
    std::function<QString()> nombre_caso_;
    OpcionesRiesgo opciones_;
    double simulaciones_ = 10000, semilla_ = 1;
    bool antiheladas_tocada_ = false;

    struct CampoNumero {
        QLineEdit* caja;
        double* valor;
    };
    std::vector<CampoNumero> campos_;
    std::vector<std::pair<QCheckBox*, bool*>> casillas_;

    std::shared_ptr<const Libro> copia_;
    std::future<Simulaciones> trabajo_;
    std::atomic<int> hechas_{0};
    std::atomic<bool> cancelar_{false};
    double van_caso_ = 0;
    std::optional<ResumenRiesgo> resumen_;

    QLabel* titulo_;
    QLabel* aviso_;
    QLabel* estado_;
    QComboBox* sorteo_rendimiento_;
    QCheckBox* antiheladas_;
    QPushButton* simular_;
    QPushButton* cancelar_boton_;
    QProgressBar* avance_;
    QTimer* reloj_;
    QTabWidget* resultados_;
    QTableWidget* tabla_resumen_;
    QTableWidget* tabla_recupero_;
    QWidget* lugar_grafico_;
    QWebEngineProfile* perfil_ = nullptr;
    QWebEngineView* navegador_ = nullptr;
};

}  // namespace cereza
