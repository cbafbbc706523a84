// cereza: el programa de escritorio.
#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QTimer>

#include "base/temporales.h"
#include "escritorio/resultados/navegador_raiz.h"
#include "escritorio/resultados/piezas_ventana.h"
#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/encuentro_copias.h"
#include "escritorio/ventanas/sesion.h"
#include "escritorio/ventanas/ventana_lista.h"
#include "nucleo/modelo/escritura.h"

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

    // Un archivo de casos dado al programa (el escritorio lo pasa al abrirlo
    // con doble clic). Si ya corre una copia con la misma base, se lo lleva
    // ella y esta termina; si no, esta pasa a recibir los de las próximas.
    const QStringList argumentos = QCoreApplication::arguments();
    const QString archivo = argumentos.size() > 1 ? argumentos.at(1) : QString();
    cereza::EncuentroCopias encuentro;
    if (encuentro.Entregar(archivo)) return 0;
    encuentro.Escuchar();

    // Los archivos de trabajo de esta copia van en su propia carpeta; lo que
    // dejaron las que murieron sin terminar se borra ahora. Ctrl+C o un
    // SIGTERM también borran la carpeta de esta.
    cereza::Instalar_Limpieza_Senales();
    cereza::Limpiar_Restos();

    cereza::Aplicar_Estilo();
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/arte/cereza.svg")));

    // Antes que la aplicación se van las ventanas.
    cereza::Sesion sesion;
    cereza::VentanaLista& lista = sesion.Lista();
    if (!lista.Cargar()) return 1;
    lista.show();
    // El archivo dado se importa y se abre su primer caso.
    if (!archivo.isEmpty())
        QTimer::singleShot(0, &lista, [&lista, archivo] { lista.Abrir_Archivo_Casos(archivo); });
    // Los que entreguen otras copias, también (los que llegaron mientras se
    // cargaba la lista esperaban).
    encuentro.Atender([&lista](const QString& recibido) { lista.Recibir_Archivo_Casos(recibido); });
    // El navegador de los gráficos arranca mientras se mira la lista.
    QTimer::singleShot(200, &lista, [] { cereza::Calentar_Navegador(); });
    return QApplication::exec();
}
