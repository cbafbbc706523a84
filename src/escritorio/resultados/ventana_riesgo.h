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

#include "nucleo/analisis/riesgo.h"
#include "escritorio/resultados/origen_resultados.h"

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
    // `caso_visto` da el número y el nombre del caso a la vista.
    VentanaRiesgo(Libro& modelo, QString carpeta_riesgo, std::function<CasoVisto()> caso_visto, QWidget* padre = nullptr);
    ~VentanaRiesgo() override;

    void Abrir(QWidget* sobre = nullptr);
    // El caso cambió: lo que se muestra queda marcado como desactualizado.
    void Caso_Cambiado();
    // El caso se guardó: lo simulado sigue siendo de él, que pudo recibir
    // número (uno nuevo) o nombre (una copia); el título y la línea de los
    // resultados lo nombran así.
    void Caso_Guardado();
    // Se abre otro caso (o uno nuevo): nada de lo simulado es de él. Cancela
    // la corrida en curso y borra los resultados.
    void Olvidar_Caso();

    // Empieza una corrida con lo que dicen los campos; false (con el aviso a
    // la vista) si algo no tiene sentido.
    bool Simular();
    void Cancelar();
    bool Corriendo() const { return trabajo_.valid(); }
    // Espera a que termine la corrida en curso (para las pruebas).
    void Esperar();

    // Las opciones de los campos; lo que sale del caso (Poner_Partida_Del_Caso)
    // lo sigue mientras el usuario no lo cambie.
    OpcionesRiesgo Opciones() const;
    const std::optional<ResumenRiesgo>& Resumen() const { return resumen_; }
    QLabel* Aviso() const { return aviso_; }
    QLabel* Estado() const { return estado_; }
    // De qué caso y de cuándo es lo que se muestra; vacío sin resultados.
    QLabel* Origen() const { return origen_rotulo_; }
    const std::optional<OrigenResultados>& Origen_Resultados() const { return origen_; }
    // Lo que copia "Copiar resumen": el caso y el momento, y las dos tablas.
    QString Texto_Copia() const;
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
    void Mostrar_Origen();
    // Un pedido rechazado: el aviso en su línea, y el estado vuelve a hablar
    // de lo que se muestra (no de una corrida cancelada antes).
    void Rechazar(const QString& aviso);
    // Los campos que salen del caso, al día con él si el usuario no los tocó.
    void Seguir_Caso();
    void Dibujar();
    void Copiar();

    Libro& modelo_;
    QString carpeta_;
    std::function<CasoVisto()> caso_visto_;
    OpcionesRiesgo opciones_;
    double simulaciones_ = 10000, semilla_ = 1;
    bool partida_tocada_ = false;  // el usuario cambió lo que de partida sale del caso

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
    std::optional<OrigenResultados> origen_;
    CasoVisto caso_corrida_;       // el caso cuando empezó la corrida
    bool cambio_en_corrida_ = false;  // el caso cambió mientras corría
    QString estado_resultados_;   // lo que dice el estado de los resultados a la vista

    QLabel* titulo_;
    QLabel* aviso_;
    QLabel* estado_;
    QLabel* origen_rotulo_;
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
