// Las órdenes con base de casos necesitan una QCoreApplication y ajustes propios.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Built after InitGoogleTest has stripped its own flags from argc and argv, so Qt sees only
    // the rest.
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("CerezaPruebas"));
    QTemporaryDir ajustes;
    // Both formats and both scopes point at the temporary directory, which stays alive until
    // RUN_ALL_TESTS returns.
    for (auto formato : {QSettings::NativeFormat, QSettings::IniFormat})
        for (auto alcance : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(formato, alcance, ajustes.path());
    return RUN_ALL_TESTS();
}
