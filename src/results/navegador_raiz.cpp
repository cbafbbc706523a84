#include "results/navegador_raiz.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <unistd.h>

namespace cereza {

void Preparar_Navegador_Como_Raiz() {
    // Una vez puesta la variable, otra llamada no vuelve a avisar.
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
    std::fputs("Cereza corre como administrador: los gráficos se dibujan sin el aislamiento del navegador.\n", stderr);
}

}  // namespace cereza
