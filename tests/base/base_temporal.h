// Cada prueba trabaja en una carpeta del programa temporal, con los ajustes
// vacíos, y cierra la conexión al terminar. La carpeta de datos del usuario
// (la de una copia instalada) cuelga de una casa temporal.
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "base/conexion.h"
#include "base/esquema.h"

namespace cereza {

class BaseTemporal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta.isValid());
        ASSERT_TRUE(casa.isValid());
        QSettings().clear();
        Definir_Carpeta_Programa(carpeta.path());
        Usar_Archivo_Base({});
        casa_antes = qgetenv("HOME");
        qputenv("HOME", casa.path().toLocal8Bit());
    }
    void TearDown() override {
        Cerrar_Base();
        Usar_Archivo_Base({});
        QSettings().clear();
        qputenv("HOME", casa_antes);
    }

    // Una base nueva donde el programa la busca, abierta.
    void Abrir_Base_Nueva() {
        Crear_Base(Ruta("db/data.db"));
        Conectar_Base();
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
    QTemporaryDir casa;
    QByteArray casa_antes;
};

}  // namespace cereza
