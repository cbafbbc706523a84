// La ventana "Análisis" del caso a la vista: sus cifras (con el monto de la
// máxima exposición y la renta anual equivalente), los puntos de equilibrio,
// la tabla de precio por rendimiento y el tornado. Cada cálculo trabaja sobre
// una copia del modelo (ver nucleo/analisis/estudio.h) y se rehace cuando el caso
// cambia o el usuario cambia una opción.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "nucleo/analisis/estudio.h"
#include "escritorio/resultados/origen_resultados.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QWebEngineProfile;
class QWebEngineView;

namespace cereza {

class VentanaAnalisis : public QWidget {
    Q_OBJECT
public:
    // `caso_visto` da el número y el nombre del caso a la vista;
    // `carpeta_analisis`, la carpeta de la página del tornado (flash/analisis).
    VentanaAnalisis(Libro& modelo, QString carpeta_analisis, std::function<CasoVisto()> caso_visto,
                    QWidget* padre = nullptr);
    ~VentanaAnalisis() override;

    // Calcula y se muestra, centrada sobre `sobre` si se da.
    void Abrir(QWidget* sobre = nullptr);
    // Vuelve a calcular todo con el modelo del momento.
    void Recalcular();
    // Se abre otro caso (o uno nuevo): nada de lo calculado es de él.
    void Olvidar_Caso();
    // El caso se guardó: lo calculado sigue siendo de él, que pudo recibir
    // número o nombre nuevos; el título y la línea de los resultados lo nombran así.
    void Caso_Guardado();

    const Analisis& Ultimo() const { return analisis_; }
    const OpcionesAnalisis& Opciones() const { return opciones_; }
    QTabWidget* Solapas() const { return solapas_; }
    QTableWidget* Tabla_Cifras() const { return cifras_; }
    QTableWidget* Tabla_Equilibrios() const { return equilibrios_; }
    QTableWidget* Tabla_Sensibilidad() const { return sensibilidad_; }
    QTableWidget* Tabla_Tornado() const { return tornado_; }
    QComboBox* Indicador_Tabla() const { return indicador_; }
    QLineEdit* Campo_Opcion(OpcionAnalisis cual) const { return campos_[static_cast<int>(cual)]; }
    // El aviso de la última opción rechazada (vacío si la última se tomó).
    QLabel* Aviso() const { return aviso_; }
    // De qué caso y de cuándo son las tablas; vacío sin cálculo.
    QLabel* Origen() const { return origen_rotulo_; }
    // Lo que copia "Copiar tabla": el caso y el momento, y la tabla de la solapa a la vista.
    QString Texto_Copia() const;
    // Nulo hasta que se muestra el tornado.
    QWebEngineView* Navegador() const { return navegador_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Ctrl+C en una tabla copia la tabla entera, no solo la celda.
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    // Una solapa con su explicación arriba y su tabla debajo.
    QWidget* Pagina_Tabla(const char* explicacion, const char* nombre, QTableWidget*& tabla);
    QWidget* Pagina_Cifras();
    QWidget* Pagina_Equilibrio();
    QWidget* Pagina_Sensibilidad();
    QWidget* Pagina_Tornado();
    QLineEdit* Nuevo_Campo(OpcionAnalisis cual);
    void Tomar_Opcion(OpcionAnalisis cual);
    void Mostrar_Cifras();
    void Mostrar_Equilibrios();
    void Mostrar_Sensibilidad();
    void Mostrar_Tornado();
    // Escribe los datos del tornado y recarga su página, si está a la vista.
    void Dibujar_Tornado();
    // La tabla de la solapa a la vista, como texto con tabuladores.
    void Copiar();

    Libro& modelo_;
    QString carpeta_analisis_;
    std::function<CasoVisto()> caso_visto_;
    std::optional<OrigenResultados> origen_;
    OpcionesAnalisis opciones_;
    Analisis analisis_;
    bool tornado_viejo_ = true;

    QLabel* titulo_;
    QLabel* origen_rotulo_;
    QTabWidget* solapas_;
    QTableWidget* cifras_ = nullptr;
    QTableWidget* equilibrios_ = nullptr;
    QTableWidget* sensibilidad_ = nullptr;
    QTableWidget* tornado_ = nullptr;
    QComboBox* indicador_ = nullptr;
    QLineEdit* campos_[5] = {};
    QLabel* aviso_;
    QWidget* lugar_grafico_ = nullptr;
    QWebEngineProfile* perfil_ = nullptr;
    QWebEngineView* navegador_ = nullptr;
};

}  // namespace cereza
