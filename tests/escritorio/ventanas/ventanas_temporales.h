// Cada prueba corre en una carpeta del programa temporal (tiras, manual y una
// base nueva), con los cuadros de diálogo contestados por la prueba y el fin
// del programa registrado en lugar de ejecutado.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <QTest>
#include <memory>

#include "comun/esperas.h"
#include "escritorio/paginas/caja_campo.h"
#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/sesion.h"
#include "escritorio/ventanas/ventana_lista.h"
#include "escritorio/ventanas/ventana_caso.h"
#include "base/conexion.h"
#include "base/ejemplo.h"
#include "base/esquema.h"

namespace cereza {

inline void Copiar_Carpeta(const QString& desde, const QString& hasta) {
    QDir().mkpath(hasta);
    QDirIterator it(desde, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString origen = it.next();
        const QString destino = hasta + origen.mid(desde.size());
        QDir().mkpath(QFileInfo(destino).absolutePath());
        QFile::copy(origen, destino);
    }
}

class VentanasTemporales : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta.isValid());
        QSettings().clear();
        Definir_Carpeta_Programa(carpeta.path());
        Copiar_Carpeta(CEREZA_CARPETA_CONSTRUIDA "/flash", carpeta.filePath("flash"));
        Copiar_Carpeta(CEREZA_CARPETA_CONSTRUIDA "/help", carpeta.filePath("help"));
        // Una base vacía donde el programa la busca.
        QDir().mkpath(carpeta.filePath("db"));
        Crear_Base(carpeta.filePath("db/data.db"));
        Dialogos::Modo_Prueba(true);
        terminado = -1;
        Definir_Terminador([this](int codigo) { terminado = codigo; });
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
        Cerrar_Base();
        Definir_Terminador({});
        Dialogos::Modo_Prueba(false);
        QSettings().clear();
    }

    QString Ruta(const QString& relativa) const { return carpeta.filePath(relativa); }

    QTemporaryDir carpeta;
    int terminado = -1;
};

// La lista de casos cargada y a la vista, y lo que las pruebas de la ventana
// del caso hacen con ella.
class ConLista : public VentanasTemporales {
protected:
    void SetUp() override {
        VentanasTemporales::SetUp();
        Conectar_Base();
        sesion = std::make_unique<Sesion>();
        lista = &sesion->Lista();
        ASSERT_TRUE(lista->Cargar());
        lista->show();
    }
    VentanaCaso& Activa(VentanaCaso* p) {
        EXPECT_NE(p, nullptr);
        p->activateWindow();
        QApplication::setActiveWindow(p);
        EXPECT_TRUE(QTest::qWaitForWindowActive(p));
        return *p;
    }
    // "Nuevo" en la lista, con este nombre.
    VentanaCaso& Nuevo(const QString& nombre = QStringLiteral("De prueba")) {
        Dialogos::Responder_Texto(nombre);
        lista->Orden("op2");
        Dialogos::Tomar_Mostrados();
        return Activa(sesion->Ventana_Caso());
    }
    // El caso de ejemplo guardado como caso 1 y abierto desde la lista.
    VentanaCaso& Abrir_Ejemplo() {
        Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Ejemplo");
        lista->Llenar_Grilla();
        lista->Orden("op1");
        return Activa(sesion->Ventana_Caso());
    }
    CajaCampo* Caja(VentanaCaso& p, int pagina, int indice) {
        return p.Paginas_Caso().cajas.value(p.Formulario_Caso().Campo_En(pagina, indice));
    }

    std::unique_ptr<Sesion> sesion;
    VentanaLista* lista = nullptr;
};

}  // namespace cereza
