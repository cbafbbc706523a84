// El informe del caso: una página HTML de hojas A4 ya armadas (título,
// indicadores, punto de equilibrio, gráficos, flujo de fondos, sensibilidad,
// riesgo y los datos cargados), con los gráficos como las mismas páginas de
// Chart.js de la ventana. Aquí se arma la carpeta; la imprime como PDF
// impresion_informe.h (con el navegador) y el PDF se guarda con Guardar_Pdf.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>

#include "analysis/estudio.h"
#include "analysis/riesgo.h"
#include "caso/caso.h"

namespace cereza {

class Libro;

class ErrorInforme : public std::runtime_error {
public:
    explicit ErrorInforme(const QString& m) : std::runtime_error(m.toStdString()), mensaje(m) {}
    QString mensaje;
};

struct PedidoInforme {
    QString nombre;          // el del caso; vacío: "Caso sin nombre"
    qlonglong numero = 0;    // 0 si no está guardado
    QDate fecha;             // la del pie de cada hoja
    std::optional<Caso> caso;  // para la maquinaria propia y el método de preplantación
    OpcionesAnalisis analisis;
    OpcionesRiesgo riesgo;
    // Si se pone en true (desde otro hilo), Armar_Informe deja el trabajo
    // cuanto antes y lanza ErrorInforme.
    const std::atomic<bool>* cancelar = nullptr;
};

// Los ajustes (settings.xml) del gráfico de un resultado; nullopt si la base
// de casos no trae su plantilla.
using AjustesGrafico = std::function<std::optional<QString>(const QString& id)>;

// Los gráficos del informe: inversiones, costos, ingresos y flujo de fondos
// (este, en la primera hoja, bajo los indicadores). Los del tornado y del
// riesgo toman sus ajustes de la carpeta de los gráficos, como sus ventanas.
inline constexpr const char* kGraficosInforme[] = {"inversiones0", "costos0", "ingresos0", "fondos0"};

struct InformeArmado {
    QString pagina;  // la ruta de informe.html
    int hojas = 0;   // las hojas A4 que salen al imprimirla
};

// Arma el informe del caso que tiene `modelo` en `carpeta` (que tiene que
// existir): informe.html, una página por gráfico con sus datos y las piezas
// de los gráficos copiadas de `carpeta_graficos` (la flash/ del programa).
// Lanza ErrorInforme con un motivo claro si no puede.
InformeArmado Armar_Informe(Libro& modelo, const PedidoInforme& pedido, const AjustesGrafico& ajustes,
                            const QString& carpeta_graficos, const QString& carpeta);

// ¿Se puede escribir el informe en `ruta`? Lanza ErrorInforme con el motivo
// (una carpeta, una carpeta que no existe o sin permiso) si no.
void Comprobar_Destino_Pdf(const QString& ruta);

// Guarda el PDF en `ruta`: se escribe aparte en la misma carpeta y se pone en
// su lugar al final, así una falla nunca deja un archivo a medias. Lanza
// ErrorInforme con el motivo si no puede.
void Guardar_Pdf(const QByteArray& pdf, const QString& ruta);

}  // namespace cereza
