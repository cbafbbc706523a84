// Imprime la página del informe (ver informe.h) como PDF A4 con el navegador,
// después de que cada gráfico avisó que terminó de dibujarse.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>

namespace cereza {

struct Impresion {
    QByteArray pdf;  // vacío si no se pudo
    QString error;   // por qué, en palabras del usuario
    bool cancelada = false;  // el usuario lo pidió: no hay nada que avisar
};

// Carga `pagina` en un navegador que no se muestra, espera los gráficos (a lo
// sumo `espera_ms`) y la imprime. Corre su propio ciclo de eventos: la ventana
// que lo llama sigue pintándose mientras tanto. Si `cancelar` se pone en
// true, deja el trabajo cuanto antes (sin PDF).
Impresion Imprimir_Informe(const QString& pagina, int espera_ms = 60000, const std::atomic<bool>* cancelar = nullptr);

}  // namespace cereza
