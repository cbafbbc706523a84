// Los datos de los gráficos como textos UTF-8: el data.xml de cada resultado
// (con CR LF) y su total, el del tornado del análisis y el de la simulación de
// riesgo; y los números de la tabla de un resultado. Sin Qt: los escribe en
// flash/ exportar_grafico.h y los lleva el informe.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "nucleo/analisis/estudio.h"
#include "nucleo/analisis/riesgo.h"
#include "nucleo/resultados/catalogo_resultados.h"

namespace cereza {

class Libro;

class ErrorGrafico : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    std::string mensaje() const { return what(); }
};

// El texto de data.xml del gráfico, con sus CR LF.
std::string Datos_Grafico(Libro& modelo, const Grafico& grafico);
// Lo que se muestra junto a una torta: "Costo Total:", CR LF y el total.
std::string Total_Grafico(Libro& modelo, const Grafico& grafico);

// El texto de data.xml del tornado del análisis (ver cereza-graficos.js).
std::string Datos_Tornado(const Tornado& tornado);
// El texto de data.xml de la simulación de riesgo: histograma del VAN con su
// probabilidad acumulada y el recupero por año.
std::string Datos_Riesgo(const ResumenRiesgo& resumen);

// Los textos de la grilla de la ventana de tablas: encabezados y filas.
struct Grilla {
    std::string titulo;
    std::vector<std::string> encabezados;
    std::vector<std::vector<std::string>> filas;
    std::vector<int> anchos;  // twips
    int ancho = 0, alto = 0;
};
Grilla Armar_Tabla(Libro& modelo, const TablaResultado& tabla);

}  // namespace cereza
