// La ventana "Tabla de Resultados": la grilla de números del último resultado
// elegido, rearmada cada vez que la ventana se activa.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace cereza {

class Libro;
struct Grilla;

class VentanaTablas : public QWidget {
    Q_OBJECT
public:
    // Dónde guardar una exportación (nullopt si el usuario cancela), a partir
    // de un nombre sugerido; y cómo avisar un error.
    using PedirArchivo = std::function<std::optional<QString>(QWidget* dueno, const QString& sugerido)>;
    using Avisar = std::function<void(QWidget* dueno, const QString& texto)>;

    // `resultado_elegido` da el resultado elegido en la ventana del caso;
    // `mostrar_resultados` lleva esa ventana a su página de resultados.
    VentanaTablas(Libro& modelo, std::function<QString()> resultado_elegido,
                  std::function<void()> mostrar_resultados, PedirArchivo pedir_archivo = {}, Avisar avisar = {},
                  QWidget* padre = nullptr);

    // "Generando tabla" y a la vista, centrada sobre `sobre` si se da.
    void Abrir(QWidget* sobre = nullptr);
    // Vuelve a armar la grilla con el modelo del momento.
    void Rearmar();

    QLabel* Titulo() const { return titulo_; }
    QTableWidget* Tabla() const { return tabla_; }
    QPushButton* Boton_Cerrar() const { return boton_cerrar_; }

    // Lo elegido en la grilla (todo, si no hay nada elegido) como texto con
    // tabuladores, con los encabezados de sus columnas arriba: se pega en una
    // planilla como una grilla. Es lo que copia Ctrl+C.
    QString Texto_Elegido() const;
    // "Exportar…": la tabla entera como .xlsx o .csv.
    void Exportar();
    // Cómo se dice dónde quedó una exportación (con la ruta del archivo).
    void Definir_Aviso_Guardado(Avisar guardado) { guardado_ = std::move(guardado); }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void Activar();
    void Mostrar(const Grilla& g);
    void Cambiar_Medidas(double ancho);
    void Copiar();

    Libro& modelo_;
    std::function<QString()> resultado_elegido_;
    std::function<void()> mostrar_resultados_;
    QLabel* titulo_;
    QTableWidget* tabla_;
    QPushButton* boton_cerrar_;
    QPushButton* boton_exportar_;
    PedirArchivo pedir_archivo_;
    Avisar avisar_;
    Avisar guardado_;
    bool medida_ = false;  // ya tomó su tamaño de partida: después lo elige el usuario
};

}  // namespace cereza
