// Pruebas de ventanas sin pantalla: plataforma "offscreen", ajustes propios y
// ningún cuadro que espere a una persona.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "shell/aplicacion.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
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
