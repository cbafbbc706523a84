// Las ventanas de una corrida del programa: la lista de casos, la ventana del
// caso abierto y las que se abren desde ella (inspección del modelo y tablas
// de resultados), una de cada una mientras dure la sesión. La crea main (y
// cada prueba la suya) y llega por referencia a las ventanas que la usan.
#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <optional>

namespace cereza {

class VentanaAnalisis;
class VentanaCaso;
class VentanaComparacion;
class VentanaLibroVivo;
class VentanaLista;
class VentanaRiesgo;
class VentanaTablas;
struct CasoVisto;

class Sesion {
public:
    Sesion();
    ~Sesion();
    Sesion(const Sesion&) = delete;
    Sesion& operator=(const Sesion&) = delete;

    VentanaLista& Lista() { return *lista_; }

    // La ventana del caso abierto; nula si no hay.
    VentanaCaso* Ventana_Caso() const;
    // Descarta la ventana del caso anterior, si queda, y arma una nueva.
    VentanaCaso& Armar_Ventana_Caso();
    void Descartar_Ventana_Caso();
    // Dónde dejó el usuario la última ventana de caso (su marco): la próxima
    // aparece ahí. Nada hasta que se cierra la primera.
    std::optional<QPoint> Lugar_Caso() const { return lugar_caso_; }
    void Recordar_Lugar_Caso(QPoint lugar) { lugar_caso_ = lugar; }

    // El número y el nombre del caso a la vista (vacíos sin caso).
    CasoVisto Caso_Visto() const;

    // Se crean la primera vez que se piden.
    VentanaLibroVivo& Inspeccion();
    VentanaTablas& Tablas();
    VentanaAnalisis& Ventana_Analisis();
    VentanaComparacion& Comparacion();
    VentanaRiesgo& Ventana_Riesgo();
    // Las mismas si están a la vista; nulas si no.
    VentanaLibroVivo* Inspeccion_Abierta() const;
    VentanaTablas* Tablas_Abierta() const;
    VentanaAnalisis* Analisis_Abierta() const;
    VentanaComparacion* Comparacion_Abierta() const;
    VentanaRiesgo* Riesgo_Abierta() const;
    // La de riesgo aunque esté cerrada (sus resultados siguen); nula si no se creó.
    VentanaRiesgo* Riesgo_Creada() const { return riesgo_.get(); }

private:
    // La ventana de tablas es de la ventana del caso mientras se muestra: se
    // suelta antes de que esa se vaya.
    void Soltar_Tablas();

    QPointer<VentanaCaso> ventana_caso_;
    std::optional<QPoint> lugar_caso_;
    // Las descartadas que todavía esperan su borrado: no pueden sobrevivir a
    // la sesión que usan.
    QList<QPointer<VentanaCaso>> descartadas_;
    std::unique_ptr<VentanaLibroVivo> inspeccion_;
    std::unique_ptr<VentanaTablas> tablas_;
    std::unique_ptr<VentanaAnalisis> analisis_;
    std::unique_ptr<VentanaComparacion> comparacion_;
    std::unique_ptr<VentanaRiesgo> riesgo_;
    // La última: al armarse ya pregunta por la ventana del caso (sus eventos),
    // así que todo lo de arriba tiene que existir; y se va la primera.
    std::unique_ptr<VentanaLista> lista_;
};

}  // namespace cereza
