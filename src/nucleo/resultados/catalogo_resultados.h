// Los doce resultados de la página "Resultados": de dónde sale cada gráfico
// (celdas, título, total) y cada tabla de la ventana de tablas.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace cereza {

// Un gráfico de torta: porciones (celda del valor, celda del título) y la
// celda del total. Un gráfico de evolución: un eje de puntos y varias series
// tomadas de filas de una hoja, una columna por punto.
struct Grafico {
    const char* id;
    const char* titulo;
    const char* hoja;
    bool torta;
    // Torta
    std::vector<std::pair<const char*, const char*>> porciones;  // valor, título
    const char* total = nullptr;
    // Evolución
    const char* eje = nullptr;  // "xaxis" o "series"
    int puntos = 0;             // cantidad de puntos (i = 0 … puntos − 1)
    char columna_base = 'A';    // columna del punto 0
    int etiqueta_desde = 0;     // la etiqueta del punto i es i + etiqueta_desde
    std::vector<int> filas;     // una serie por fila, en orden
};

// Una tabla de la ventana de tablas. Las de rubros tienen una fila por
// (rótulo, importe); las de años una fila por año con una columna por fila de
// la hoja.
struct TablaResultado {
    const char* id;
    const char* titulo;  // el rótulo de arriba de la grilla
    const char* hoja;
    std::vector<const char*> encabezados;
    std::vector<int> anchos;  // twips, uno por columna
    int ancho, alto;          // twips, para Cambiar_Medidas
    // Rubros
    std::vector<std::pair<const char*, const char*>> rubros;  // rótulo, importe
    // Años
    int anios = 0;
    int anio_desde = 0;  // el año que muestra la primera fila
    char columna_base = 'A';  // columna del año anio_desde
    std::vector<int> filas;
};

std::span<const Grafico> Graficos();
const Grafico* Buscar_Grafico(std::string_view id);
const TablaResultado* Buscar_Tabla(std::string_view id);

}  // namespace cereza
