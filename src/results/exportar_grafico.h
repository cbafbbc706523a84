// La exportación de un resultado: data.xml con los números y rótulos del
// modelo, settings.xml y resultado.html copiados de su fila de "resultados",
// todo en la carpeta flash/ del programa (UTF-8 sin BOM, líneas con CR LF).
// Y los números de la tabla del mismo resultado.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

#include "analysis/estudio.h"
#include "analysis/riesgo.h"
#include "results/catalogo_resultados.h"

namespace cereza {

class Libro;

class ErrorGrafico : public std::runtime_error {
public:
    explicit ErrorGrafico(const QString& m) : std::runtime_error(m.toStdString()), mensaje(m) {}
    QString mensaje;
};

// Los bytes UTF-8 de un texto, sin BOM ni cero final, como van a los archivos.
QByteArray Convertir_UTF8(const QString& texto);

// El texto de data.xml del gráfico, con sus CR LF.
QString Datos_Grafico(Libro& modelo, const Grafico& grafico);

struct Exportado {
    QString titulo;
    bool con_total = false;
    QString total;  // "Costo Total:" CR LF y el total, para las tortas
};

// Escribe los tres archivos en `carpeta`. `setting` y `html` son los textos de
// la fila del resultado. Lanza ErrorGrafico con un motivo claro si no puede.
Exportado Exportar_Grafico(Libro& modelo, const Grafico& grafico, const QString& setting, const QString& html,
                           const QString& carpeta);

// El texto de data.xml del tornado del análisis (ver cereza-graficos.js).
QString Datos_Tornado(const Tornado& tornado);
// Escribe ese data.xml en `carpeta`, la de la página del tornado. Lanza
// ErrorGrafico con un motivo claro si no puede.
void Exportar_Tornado(const Tornado& tornado, const QString& carpeta);

// El texto de data.xml de la simulación de riesgo (histograma del VAN con su
// probabilidad acumulada y el recupero por año), y escribirlo en `carpeta`.
QString Datos_Riesgo(const ResumenRiesgo& resumen);
void Exportar_Riesgo(const ResumenRiesgo& resumen, const QString& carpeta);

// Los textos de la grilla de la ventana de tablas: encabezados y filas.
struct Grilla {
    QString titulo;
    QStringList encabezados;
    QVector<QStringList> filas;
    QVector<int> anchos;  // twips
    int ancho = 0, alto = 0;
};
Grilla Armar_Tabla(Libro& modelo, const TablaResultado& tabla);

}  // namespace cereza
