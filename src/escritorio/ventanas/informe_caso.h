// "Informe…" de la ventana del caso: la página se arma en otro hilo (sobre
// una copia del modelo) y el navegador la imprime sin mostrar nada; en la
// pantalla solo el cursor de espera y el cuadro "Preparando el informe…" con
// "Cancelar". Al final dice dónde quedó el PDF.
#pragma once

#include <QString>

#include "escritorio/resultados/informe.h"

class QWidget;

namespace cereza {

class Libro;

// Cancelar no deja ningún archivo, ni el PDF ni los de la carpeta temporal.
// Los ajustes de los gráficos se leen aquí, antes de pasar al otro hilo.
void Hacer_Informe(QWidget* dueno, const Libro& modelo, PedidoInforme pedido, const AjustesGrafico& ajustes,
                   const QString& ruta);

}  // namespace cereza
