// cereza-informe: imprime como PDF la página de un informe ya armado (la arma
// cereza-modelo --informe). Es aparte porque necesita el navegador, que
// cereza-modelo no carga. Sin pantalla: nunca muestra una ventana.
#include <QApplication>
#include <QFileInfo>
#include <iostream>

#include "nucleo/modelo/escritura.h"
#include "escritorio/resultados/impresion_informe.h"
#include "escritorio/resultados/informe.h"
#include "escritorio/resultados/navegador_raiz.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Uso: cereza-informe PAGINA.html SALIDA.pdf\n";
        return 2;
    }
    cereza::Instalar_Limpieza_Senales();  // el PDF a medio escribir no queda
    qputenv("QT_QPA_PLATFORM", "offscreen");
    cereza::Preparar_Navegador_Como_Raiz();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication aplicacion(argc, argv);
    const QString pagina = QString::fromLocal8Bit(argv[1]);
    const QString salida = QString::fromLocal8Bit(argv[2]);
    if (!QFileInfo(pagina).isFile()) {
        std::cerr << "cereza-informe: no existe la página " << argv[1] << '\n';
        return 1;
    }
    const cereza::Impresion impresion = cereza::Imprimir_Informe(pagina);
    if (!impresion.error.isEmpty()) {
        std::cerr << "cereza-informe: " << impresion.error.toStdString() << '\n';
        return 1;
    }
    try {
        cereza::Guardar_Pdf(impresion.pdf, salida);
    } catch (const cereza::ErrorInforme& e) {
        std::cerr << "cereza-informe: " << e.mensaje() << '\n';
        return 1;
    }
    return 0;
}
