// Saca las capturas de pantalla del README sin pantalla (plataforma offscreen):
// la lista de casos, la ventana principal, el "Acerca de" y la inspección.
// Uso: cereza-capturas CARPETA_DEL_PROGRAMA CARPETA_DE_SALIDA
#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "model/modelo.h"
#include "shell/aplicacion.h"
#include "shell/dialogos.h"
#include "shell/form1.h"
#include "shell/frm_about.h"
#include "shell/frm_casos.h"
#include "shell/frm_main.h"
#include "store/conexion.h"

using namespace cereza;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Uso: cereza-capturas CARPETA_DEL_PROGRAMA CARPETA_DE_SALIDA\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("CerezaCapturas"));
    Aplicar_Estilo();
    Definir_Carpeta_Programa(QString::fromLocal8Bit(argv[1]));
    const QDir salida(QString::fromLocal8Bit(argv[2]));
    Dialogos::Modo_Prueba(true);

    FrmCasos lista;
    if (!lista.Cargar()) return 1;
    lista.show();
    int fallas = 0;
    auto guardar = [&](QWidget* w, const char* nombre) {
        if (!w->grab().save(salida.filePath(QString::fromLatin1(nombre)))) ++fallas;
    };
    QTimer::singleShot(200, [&] {
        guardar(&lista, "lista.png");
        FrmAbout acerca(&lista);
        acerca.show();
        guardar(&acerca, "acerca.png");
        acerca.hide();
        Dialogos::Responder_Texto(QStringLiteral("Monte nuevo"));
        lista.Orden(QStringLiteral("op2"));
        QTimer::singleShot(200, [&] {
            FrmMain* principal = lista.Ventana_Principal();
            guardar(principal, "principal.png");
            principal->solapas->setCurrentIndex(7);
            guardar(principal, "resultados.png");
            Form1& f = Ventana_Inspeccion();
            f.resize(1000, 600);
            f.show();
            guardar(&f, "inspeccion.png");
            app.quit();
        });
    });
    app.exec();
    return fallas == 0 ? 0 : 1;
}
