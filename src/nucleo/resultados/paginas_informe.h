// El informe del caso como textos: una página HTML de hojas A4 ya armadas
// (título, indicadores, punto de equilibrio, gráficos, flujo de fondos,
// sensibilidad, riesgo y los datos cargados) y, por nombre, los archivos de
// cada gráfico (su página de Chart.js, sus datos y sus ajustes). Sin Qt: la
// carpeta la escribe Armar_Informe (informe.h), que copia también las piezas
// de los gráficos, y la imprime impresion_informe.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "nucleo/analisis/estudio.h"
#include "nucleo/analisis/riesgo.h"
#include "nucleo/caso/caso.h"

namespace cereza {

class Libro;

class ErrorInforme : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string mensaje() const { return what(); }
};

// La fecha del pie de cada hoja; toda en 0 (o una que no existe): sin fecha.
struct FechaInforme {
    int anio = 0, mes = 0, dia = 0;
};

struct PedidoInforme {
    std::string nombre;        // el del caso; vacío: "Caso sin nombre"
    std::int64_t numero = 0;   // 0 si no está guardado
    FechaInforme fecha;
    std::optional<Caso> caso;  // para la maquinaria propia y el método de preplantación
    OpcionesAnalisis analisis;
    // Sin valor, las de partida del caso (Opciones_Riesgo_Caso).
    std::optional<OpcionesRiesgo> riesgo;
    // Si se pone en true (desde otro hilo), el informe deja el trabajo cuanto
    // antes y lanza ErrorInforme.
    const std::atomic<bool>* cancelar = nullptr;
};

// Los ajustes (settings.xml) del gráfico de un resultado; nullopt si la base
// de casos no trae su plantilla.
using AjustesGrafico = std::function<std::optional<std::string>(const std::string& id)>;

// Los gráficos del informe: inversiones, costos, ingresos y flujo de fondos
// (este, en la primera hoja, bajo los indicadores). Los del tornado y del
// riesgo toman sus ajustes de la carpeta de los gráficos, como sus ventanas.
inline constexpr const char* kGraficosInforme[] = {"inversiones0", "costos0", "ingresos0", "fondos0"};

// Lo que toda página de gráfico carga, copiado tal cual de la carpeta de los
// gráficos a la del informe, con la misma ruta.
inline constexpr const char* kPiezasGraficos[] = {"vendor/chart.umd.min.js", "cereza-graficos.js"};

// Un archivo de la carpeta del informe: su texto o, si `copia_de` no está
// vacío, el archivo de esa ruta de la carpeta de los gráficos.
struct ArchivoInforme {
    std::string nombre;
    std::string texto;
    std::string copia_de;
};

struct PaginasInforme {
    std::string html;                       // informe.html
    std::vector<ArchivoInforme> archivos;  // los de los gráficos, en el orden en que se escriben
    int hojas = 0;                          // las hojas A4 que salen al imprimirla
};

// Arma el informe del caso que tiene `modelo` (corre los estudios y la
// simulación de riesgo). Lanza ErrorInforme con un motivo claro si no puede
// o si se canceló.
PaginasInforme Armar_Paginas_Informe(Libro& modelo, const PedidoInforme& pedido, const AjustesGrafico& ajustes);

}  // namespace cereza
