// Un trabajo con la base de casos que puede tardar (un servidor lento o lejos):
// corre en otro hilo, con su propia conexión a la misma base, mientras la
// ventana se sigue pintando. Las teclas y los clics esperan a que termine.
// Pasado un momento se ve que se está trabajando: el cursor de espera y, si se
// da, la barra de progreso avanzando. Lo que el trabajo lanza vuelve aquí.
#pragma once

#include <functional>

namespace cereza {

class BarraProgreso;

void Sin_Congelar(const std::function<void()>& trabajo, BarraProgreso* barra = nullptr);

}  // namespace cereza
