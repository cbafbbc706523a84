// cereza: el programa de escritorio.
#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QTimer>

#include "escritorio/resultados/navegador_raiz.h"
#include "escritorio/resultados/piezas_ventana.h"
#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/sesion.h"
#include "escritorio/ventanas/ventana_lista.h"

int main(int argc, char** argv) {
    cereza::Preparar_Navegador_Como_Raiz();
    // El navegador de los gráficos cuenta en la consola cómo arrancó (su
    // contexto de OpenGL, sus opciones, que corre sin aislamiento): nada que
    // le sirva a quien usa el programa. QT_LOGGING_RULES lo vuelve a mostrar.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\ndefault.info=false"));
    // El navegador de los gráficos lo pide antes de crear la aplicación.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Cereza"));
    QCoreApplication::setApplicationName(QStringLiteral("Cereza"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Cereza"));
    cereza::Aplicar_Estilo();
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/arte/cereza.svg")));

    // Antes que la aplicación se van las ventanas.
    cereza::Sesion sesion;
    cereza::VentanaLista& lista = sesion.Lista();
    if (!lista.Cargar()) return 1;
    lista.show();
    // Un archivo de casos dado al programa (el escritorio lo pasa al abrirlo
    // con doble clic): se importa y se abre su primer caso.
    const QStringList argumentos = QCoreApplication::arguments();
    if (argumentos.size() > 1) {
        const QString archivo = argumentos.at(1);
        QTimer::singleShot(0, &lista, [&lista, archivo] { lista.Abrir_Archivo_Casos(archivo); });
    }
    // El navegador de los gráficos arranca mientras se mira la lista.
    QTimer::singleShot(200, &lista, [] { cereza::Calentar_Navegador(); });
    return QApplication::exec();
}
