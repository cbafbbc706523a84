// La comparación de casos fuera de la ventana: planilla .xlsx (números como
// números, con formato), CSV y los datos de sus dos gráficos (beneficio
// acumulado por caso y VAN de cada caso) para las páginas de Chart.js.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "nucleo/analisis/comparacion.h"

namespace cereza {

// Hoja "Comparación" (indicadores y datos de entrada, solo los distintos o
// todos) y hoja "Beneficio acumulado" (años 0 a 20). Se escribe aparte y
// reemplaza al archivo al final: nunca queda uno a medias. Lanza
// ErrorExportacion con un motivo claro.
void Exportar_Comparacion_Xlsx(const Comparacion& comparacion, bool todos_los_datos, const QString& ruta);

// La misma tabla que la ventana, con punto y coma entre columnas, números en
// la notación del programa y UTF-8 con marca de orden de bytes (así la abren
// bien las planillas en castellano). Lanza ErrorExportacion.
void Exportar_Comparacion_Csv(const Comparacion& comparacion, bool todos_los_datos, const QString& ruta);

// Una tabla de la ventana de tablas (encabezados y filas de textos en la
// notación del programa) como planilla .xlsx (los números como números) o como
// CSV, según la extensión de `ruta`. Como las de arriba: aparte y en su lugar
// al final; lanza ErrorExportacion.
void Exportar_Tabla(const QString& titulo, const QStringList& encabezados, const QVector<QStringList>& filas,
                    const QString& ruta);

// Escribe en `carpeta` los datos y ajustes de los dos gráficos:
// acumulado.xml, acumulado.settings.xml, van.xml y van.settings.xml.
void Exportar_Graficos_Comparacion(const Comparacion& comparacion, const QString& carpeta);

}  // namespace cereza
