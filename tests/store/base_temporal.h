// Cada prueba trabaja en una carpeta del programa temporal, con los ajustes
// vacíos, y cierra la conexión al terminar.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "store/conexion.h"

namespace cereza {

class BaseTemporal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta.isValid());
        QSettings().clear();
        Definir_Carpeta_Programa(carpeta.path());
    }
    void TearDown() override {
        Cerrar_Base();
        QSettings().clear();
    }

    QString Ruta(const QString& relativa) const { return carpeta.filePath(relativa); }

    static void Usar_Archivo(const QString& archivo) { QSettings().setValue("base/archivo", archivo); }

    // Una sola columna de una consulta hecha a mano sobre la conexión abierta.
    static QStringList Consultar(const QString& sql) {
        QSqlQuery consulta(Base());
        EXPECT_TRUE(consulta.exec(sql)) << sql.toStdString();
        QStringList valores;
        while (consulta.next()) valores << consulta.value(0).toString();
        return valores;
    }

    QTemporaryDir carpeta;
};

}  // namespace cereza
