// El informe del caso en una carpeta: la página de hojas A4 y las de sus
// gráficos (las arma paginas_informe.h) con las piezas de Chart.js copiadas.
// La imprime como PDF impresion_informe.h (con el navegador) y el PDF se
// guarda con Guardar_Pdf.
#pragma once

#include <QDate>
#include <QString>

#include "nucleo/resultados/paginas_informe.h"

namespace cereza {

struct InformeArmado {
    QString pagina;  // la ruta de informe.html
    int hojas = 0;   // las hojas A4 que salen al imprimirla
};

// La fecha del informe; una QDate nula o inválida queda sin fecha.
FechaInforme Fecha_Informe(const QDate& fecha);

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
