// Otra copia del programa, para las pruebas de dos copias a la vez: con la
// carpeta del programa dada abre un caso, elige un resultado en su solapa
// «Resultados» como lo haría el usuario y escribe en su salida la carpeta de
// la página que dibuja y los datos que esa página tiene que leer (en base64).
// Sigue andando, con su carpeta, hasta que se le cierra la entrada.
//
//   copia_graficos CARPETA_DEL_PROGRAMA NUMERO_DE_CASO RESULTADO
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <iostream>
#include <string>

#include "base/conexion.h"
#include "escritorio/resultados/area_graficos.h"
#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/sesion.h"
#include "escritorio/ventanas/ventana_caso.h"
#include "escritorio/ventanas/ventana_lista.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/resultados/catalogo_resultados.h"
#include "nucleo/resultados/datos_graficos.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "uso: copia_graficos CARPETA_DEL_PROGRAMA NUMERO_DE_CASO RESULTADO\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("CerezaPruebas"));
    QCoreApplication::setApplicationName(QStringLiteral("copia-graficos"));
    QTemporaryDir ajustes;
    for (auto formato : {QSettings::NativeFormat, QSettings::IniFormat})
        for (auto alcance : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(formato, alcance, ajustes.path());
    cereza::Aplicar_Estilo();
    cereza::Definir_Carpeta_Programa(QString::fromLocal8Bit(argv[1]));
    cereza::Dialogos::Modo_Prueba(true);
    const QString numero = QString::fromLocal8Bit(argv[2]);
    const std::string resultado = argv[3];
    const cereza::Grafico* grafico = cereza::Buscar_Grafico(resultado);
    if (!grafico) return 3;
    int codigo = 0;
    {
        cereza::Sesion sesion;
        cereza::VentanaLista& lista = sesion.Lista();
        if (!lista.Cargar() || !lista.Elegir_Caso(numero)) return 4;
        lista.Orden(QStringLiteral("op1"));
        cereza::VentanaCaso* caso = sesion.Ventana_Caso();
        if (!caso) return 5;
        caso->Solapas()->setCurrentIndex(7);
        caso->Area_Graficos()->Elegir_Resultado(QString::fromStdString(resultado));
        const QWebEngineView* vista = caso->Area_Graficos()->Navegador();
        if (!vista) {
            codigo = 6;
        } else {
            const QString pagina = vista->page()->requestedUrl().toLocalFile();
            std::cout << QFileInfo(pagina).absolutePath().toStdString() << '\n'
                      << QByteArray::fromStdString(cereza::Datos_Grafico(cereza::Modelo(), *grafico)).toBase64().toStdString()
                      << std::endl;
            for (std::string linea; std::getline(std::cin, linea);) {
            }
        }
        for (const cereza::Dialogos::Mostrado& m : cereza::Dialogos::Tomar_Mostrados())
            std::cerr << m.texto.toStdString() << '\n';
    }
    cereza::Cerrar_Base();
    return codigo;
}
