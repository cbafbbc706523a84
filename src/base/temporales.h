// Los archivos de trabajo de cada copia del programa: los datos de los
// gráficos, las carpetas de los informes y lo que haga falta mientras corre
// van en una carpeta propia del proceso, que nadie más lee y que se borra al
// terminar. Lo que deja un proceso que murió sin terminar (kill -9, un corte
// de luz) lo reconoce el próximo arranque por el número de proceso que lleva
// en el nombre, y lo borra.
#pragma once

#include <QString>

namespace cereza {

// La carpeta privada (0700) de las carpetas de proceso de este usuario:
// <XDG_RUNTIME_DIR>/cereza si esa carpeta es del usuario y solo suya; si no,
// <carpeta temporal>/cereza-<uid>. Si esa ya existe y no es del usuario o la
// pueden leer otros, una nueva con nombre único, solo para esta corrida.
// Vacía si no se pudo crear ninguna.
QString Raiz_Procesos();

// La carpeta de este proceso, <raíz>/proceso-<pid>-XXXXXX: se crea la primera
// vez que se pide (y entonces se borran las de procesos que ya no están), se
// borra al terminar el programa y también ante las señales que borran los
// temporales anotados (Instalar_Limpieza_Senales). Mientras vive queda tomada
// con flock. Vacía si no se pudo crear.
QString Carpeta_Proceso();

// Borra de la raíz las carpetas de proceso que dejaron procesos que ya no
// están; nunca la de un proceso vivo ni una tomada. Devuelve cuántas borró.
int Limpiar_Carpetas_Muertas();

// Lo que hace el programa de escritorio al arrancar: las carpetas de proceso
// muertas y los temporales muertos (Limpiar_Temporales) al lado de la base de
// casos y en las carpetas del programa y de datos (con sus db/ y flash/). No
// recorre otras carpetas del usuario: los temporales que quedan al lado de una
// planilla o un PDF los borra la próxima escritura en esa carpeta.
void Limpiar_Restos();

}  // namespace cereza
