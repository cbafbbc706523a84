// Dos copias del programa con la misma carpeta del programa: cada una dibuja
// sus gráficos con sus propios archivos, y un archivo de casos abierto con una
// copia andando va a esa copia.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "base/casos.h"
#include "base/temporales.h"
#include "escritorio/resultados/area_graficos.h"
#include "escritorio/ventanas/encuentro_copias.h"
#include "nucleo/caso/archivo_casos.h"
#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/resultados/catalogo_resultados.h"
#include "nucleo/resultados/datos_graficos.h"
#include "ventanas_temporales.h"

namespace cereza {
namespace {

QByteArray Leer(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no se pudo leer)");
}

class DosCopias : public ConLista {};

// «Ejemplo» en esta copia y «Finca P» (otros precios) en otra, las dos con
// «Ingresos brutos» a la vista a la vez: cada página lee los datos de su caso.
TEST_F(DosCopias, CadaCopiaDibujaSuCasoConSusPropiosArchivos) {
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Ejemplo");
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Finca P");
    Caso finca = *Leer_Caso_Guardado(2).caso;
    for (ClaveCampo precio : kPreciosFruta) finca.Definir_Texto(precio.pagina, precio.indice, "9");
    ASSERT_EQ(Guardar_Caso(finca, ModoGuardado::Sobrescribir).error, "");
    lista->Llenar_Grilla();
    ASSERT_TRUE(lista->Elegir_Caso("1"));
    lista->Orden("op1");
    VentanaCaso& p = Activa(sesion->Ventana_Caso());
    p.Solapas()->setCurrentIndex(7);
    const Grafico& ingresos = *Buscar_Grafico("ingresos0");
    p.Area_Graficos()->Elegir_Resultado("ingresos0");
    const QByteArray propios = QByteArray::fromStdString(Datos_Grafico(Modelo(), ingresos));
    ASSERT_NE(p.Area_Graficos()->Navegador(), nullptr);
    const QString pagina = p.Area_Graficos()->Navegador()->page()->requestedUrl().toLocalFile();
    const QString aqui = QFileInfo(pagina).absolutePath();
    ASSERT_EQ(Leer(aqui + "/data.xml").toStdString(), propios.toStdString());
    EXPECT_TRUE(aqui.startsWith(Raiz_Procesos() + "/proceso-")) << aqui.toStdString();

    // La otra copia, en otro proceso, con la misma carpeta del programa.
    QProcess otra;
    otra.start(QStringLiteral(CEREZA_COPIA_GRAFICOS), {carpeta.path(), "2", "ingresos0"});
    QByteArray salida;
    ESPERAR_HASTA((salida += otra.readAllStandardOutput()).count('\n') >= 2 || otra.state() == QProcess::NotRunning,
                  120000);
    const QList<QByteArray> lineas = salida.split('\n');
    ASSERT_GE(lineas.size(), 2) << otra.readAllStandardError().toStdString();
    const QString carpeta_otra = QString::fromLocal8Bit(lineas[0]);
    const QByteArray suyos = QByteArray::fromBase64(lineas[1]);
    EXPECT_NE(suyos, propios) << "los dos casos tienen ingresos distintos";
    EXPECT_NE(carpeta_otra.toStdString(), aqui.toStdString());
    EXPECT_EQ(Leer(carpeta_otra + "/data.xml").toStdString(), suyos.toStdString()) << "la otra copia lee lo suyo";
    EXPECT_EQ(Leer(aqui + "/data.xml").toStdString(), propios.toStdString()) << "y esta, lo suyo";

    // Esta vuelve a dibujar mientras la otra sigue con el suyo a la vista.
    p.Area_Graficos()->Elegir_Resultado("ingresos0");
    EXPECT_EQ(Leer(aqui + "/data.xml").toStdString(), propios.toStdString());
    EXPECT_EQ(Leer(carpeta_otra + "/data.xml").toStdString(), suyos.toStdString());
    EXPECT_FALSE(QFileInfo::exists(Ruta("flash/data.xml"))) << "nada se escribe en la carpeta del programa";

    // Al terminar, la otra se lleva su carpeta; la de esta sigue.
    otra.closeWriteChannel();
    ESPERAR_HASTA(otra.state() == QProcess::NotRunning, 60000);
    EXPECT_EQ(otra.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(otra.exitCode(), 0) << otra.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(carpeta_otra).absolutePath())) << carpeta_otra.toStdString();
    EXPECT_TRUE(QFileInfo::exists(aqui + "/data.xml"));
}

// Un archivo de casos abierto desde el escritorio con esta copia andando: la
// segunda copia se lo entrega y termina con 0; esta lo importa y abre su caso.
TEST_F(DosCopias, UnArchivoAbiertoConElProgramaAndandoVaALaCopiaQueCorre) {
    Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Ejemplo");
    lista->Llenar_Grilla();
    Caso llegado = *Leer_Caso_Guardado(1).caso;
    llegado.nombre = "Llegado de otra copia";
    QTemporaryDir descargas;
    const QString archivo = descargas.filePath("finca.cereza");
    Escribir_Archivo_Casos(QFile::encodeName(archivo).toStdString(), {llegado});

    {
        // Sin otra copia que escuche, no hay a quién entregarlo: se arranca como siempre.
        EncuentroCopias sola;
        ASSERT_FALSE(sola.Nombre().isEmpty());
        EXPECT_FALSE(sola.Entregar(archivo));
    }
    EncuentroCopias encuentro;
    ASSERT_TRUE(encuentro.Escuchar());
    QStringList recibidos;
    encuentro.Atender([&](const QString& recibido) {
        recibidos << recibido;
        lista->Recibir_Archivo_Casos(recibido);
    });
    Dialogos::Responder(QMessageBox::Yes);  // si pregunta antes de importar

    // La segunda copia: el programa de verdad, con la misma base, el archivo
    // dado con una ruta relativa a su propia carpeta de trabajo.
    QProcess segunda;
    QTemporaryDir configuracion;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("CEREZA_BASE", Archivo_Base_Configurado());
    entorno.insert("XDG_CONFIG_HOME", configuracion.path());
    entorno.insert("QT_QPA_PLATFORM", "offscreen");
    segunda.setProcessEnvironment(entorno);
    segunda.setWorkingDirectory(descargas.path());
    segunda.start(QStringLiteral(CEREZA_PROGRAMA), {"finca.cereza"});
    ESPERAR_HASTA(segunda.state() == QProcess::NotRunning, 120000);
    EXPECT_EQ(segunda.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(segunda.exitCode(), 0) << segunda.readAllStandardError().toStdString();

    ESPERAR(!recibidos.isEmpty());
    EXPECT_EQ(recibidos, QStringList{archivo});
    ESPERAR(sesion->Ventana_Caso() != nullptr);
    EXPECT_EQ(sesion->Ventana_Caso()->Numero_Caso(), "2");
    EXPECT_EQ(sesion->Ventana_Caso()->Nombre(), "Llegado de otra copia");
    EXPECT_EQ(Leer_Caso_Guardado(2).caso->nombre, "Llegado de otra copia");
}

// Lo que llega de otra copia con un caso abierto no lo reemplaza (podría
// tener cambios sin guardar): se importa, se dice y queda elegido en la lista.
TEST_F(DosCopias, LoQueLlegaConUnCasoAbiertoNoReemplazaAlAbierto) {
    VentanaCaso& abierto = Abrir_Ejemplo();
    Caso llegado = *Leer_Caso_Guardado(1).caso;
    llegado.nombre = "Llegado";
    QTemporaryDir descargas;
    const QString archivo = descargas.filePath("llegado.cereza");
    Escribir_Archivo_Casos(QFile::encodeName(archivo).toStdString(), {llegado});
    Dialogos::Tomar_Mostrados();
    Dialogos::Responder(QMessageBox::Yes);  // si pregunta antes de importar

    lista->Recibir_Archivo_Casos(archivo);
    EXPECT_EQ(sesion->Ventana_Caso(), &abierto);
    EXPECT_TRUE(abierto.isVisible());
    EXPECT_EQ(abierto.Numero_Caso(), "1");
    ASSERT_TRUE(Leer_Caso_Guardado(2).caso);
    EXPECT_EQ(Leer_Caso_Guardado(2).caso->nombre, "Llegado");
    QStringList textos;
    for (const Dialogos::Mostrado& m : Dialogos::Tomar_Mostrados()) textos << m.texto;
    EXPECT_TRUE(textos.contains("Se importó el caso «Llegado» con el número 2.")) << textos.join(" | ").toStdString();
    EXPECT_EQ(lista->Casos_Seleccionados(), QStringList{"2"});
}

}  // namespace
}  // namespace cereza
