// Las pruebas de la base necesitan una QCoreApplication y ajustes propios:
// nunca se tocan los ajustes reales del usuario.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("CerezaPruebas"));
    QCoreApplication::setApplicationName(QStringLiteral("pruebas-store"));
    QTemporaryDir ajustes;
    if (!ajustes.isValid()) return 1;
    // Las carpetas de trabajo de los procesos, también aparte.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", ajustes.path().toUtf8());
    for (auto formato : {QSettings::NativeFormat, QSettings::IniFormat})
        for (auto alcance : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(formato, alcance, ajustes.path());
    return RUN_ALL_TESTS();
}
