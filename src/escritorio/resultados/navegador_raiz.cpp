#include "escritorio/resultados/navegador_raiz.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <unistd.h>

namespace cereza {

bool Preparar_Navegador_Como_Raiz() {
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Queda puesto en el entorno: un programa hijo que llame otra vez no repite el aviso.
    std::fprintf(stderr, "%s\n", kAvisoNavegadorRaiz);
    std::fflush(stderr);
    return true;
}

}  // namespace cereza
