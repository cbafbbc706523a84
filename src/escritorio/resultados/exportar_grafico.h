// La exportación de un resultado: data.xml con los números y rótulos del
// modelo, settings.xml y resultado.html copiados de su fila de "resultados",
// todo en la carpeta flash/ del programa (UTF-8 sin BOM, líneas con CR LF).
// Los textos los arma datos_graficos.h; aquí se escriben.
#pragma once

#include <QString>

#include "nucleo/resultados/datos_graficos.h"

namespace cereza {

class Libro;

struct Exportado {
    QString titulo;
    bool con_total = false;
    QString total;  // "Costo Total:" CR LF y el total, para las tortas
};

// Escribe los tres archivos en `carpeta`. `setting` y `html` son los textos de
// la fila del resultado. Lanza ErrorGrafico con un motivo claro si no puede.
Exportado Exportar_Grafico(Libro& modelo, const Grafico& grafico, const QString& setting, const QString& html,
                           const QString& carpeta);

// Escribe el data.xml del tornado en `carpeta`, la de la página del tornado.
// Lanza ErrorGrafico con un motivo claro si no puede.
void Exportar_Tornado(const Tornado& tornado, const QString& carpeta);

// Escribe el data.xml de la simulación de riesgo en `carpeta`. Lanza
// ErrorGrafico con un motivo claro si no puede.
void Exportar_Riesgo(const ResumenRiesgo& resumen, const QString& carpeta);

}  // namespace cereza
