// Pruebas de ventanas sin pantalla: plataforma "offscreen", ajustes propios y
// ningún cuadro que espere a una persona.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "escritorio/ventanas/aplicacion.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    // Sin pantalla, una de 1280 × 1000 como la de una oficina (la de Qt es de
    // 800 × 600): las ventanas se ubican y se miden contra ella.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile pantalla(runtime.filePath("pantalla.json"));
        if (pantalla.open(QIODevice::WriteOnly)) {
            pantalla.write(R"({"screens": [{"name": "oficina", "x": 0, "y": 0, "width": 1280, "height": 1000,
                                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            pantalla.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + pantalla.fileName().toUtf8());
        }
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    // Solo para las pruebas: como root el navegador de los gráficos no arranca con su caja de arena.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("CerezaPruebas"));
    QCoreApplication::setApplicationName(QStringLiteral("pruebas-shell"));
    QTemporaryDir ajustes;
    if (!ajustes.isValid()) return 1;
    for (auto formato : {QSettings::NativeFormat, QSettings::IniFormat})
        for (auto alcance : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(formato, alcance, ajustes.path());
    cereza::Aplicar_Estilo();
    return RUN_ALL_TESTS();
}
