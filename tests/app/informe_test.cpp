// El informe en PDF desde la línea de órdenes, con los programas de verdad
// (cereza-modelo arma la página y cereza-informe la imprime con el navegador);
// el PDF se lee con poppler-utils.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>
#include <signal.h>
#include <unistd.h>

#include "comun/pdf.h"
#include "base/casos.h"
#include "base/conexion.h"
#include "base/ejemplo.h"
#include "base/esquema.h"

namespace cereza {
namespace {

struct Corrida {
    int codigo = -1;
    QString salida, errores;
};

// `entorno` cambia el del programa: una variable con valor vacío se quita.
Corrida Cereza_Modelo(const QStringList& argumentos, const QMap<QString, QString>& cambios = {}) {
    QProcess p;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // Solo para las pruebas: como root el navegador no arranca con su caja de arena.
    entorno.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    for (auto it = cambios.cbegin(); it != cambios.cend(); ++it) {
        if (it.value().isEmpty()) entorno.remove(it.key());
        else entorno.insert(it.key(), it.value());
    }
    p.setProcessEnvironment(entorno);
    p.start(QStringLiteral(CEREZA_BINARIOS "/cereza-modelo"), argumentos);
    if (!p.waitForFinished(180000)) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QString Valor_De(const QString& salida, const QString& rotulo) {
    for (const QString& linea : salida.split(QLatin1Char('\n')))
        if (linea.startsWith(rotulo + QLatin1Char('\t'))) return linea.section(QLatin1Char('\t'), 1);
    return {};
}

class Informe : public ::testing::Test {
protected:
    QTemporaryDir carpeta;
    QString base;
    void SetUp() override {
        ASSERT_TRUE(carpeta.isValid());
        base = carpeta.filePath(QStringLiteral("casos.db"));
        Crear_Base(base);
        Usar_Archivo_Base(base);
        Conectar_Base();
        Importar_Caso(CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt", "Monte de prueba");
        Cerrar_Base();
        Usar_Archivo_Base({});
    }
    QString Ruta(const QString& nombre) const { return carpeta.filePath(nombre); }
};

// El informe del caso guardado: su nombre, la TIR de "Resultados", los 21
// periodos del flujo de fondos, los gráficos y el pie de cada hoja.
TEST_F(Informe, DelCasoGuardadoConIndicadoresFlujoYPieEnCadaHoja) {
    const QString pdf = Ruta(QStringLiteral("informe.pdf"));
    const Corrida r = Cereza_Modelo({"--db", base, "--caso", "1", "--informe", pdf});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    const QString tir = Valor_De(r.salida, QStringLiteral("TIR sin financiamiento"));
    const QString tir_con = Valor_De(r.salida, QStringLiteral("TIR con financiamiento"));
    ASSERT_FALSE(tir.isEmpty());
    const PdfLeido leido = Leer_Pdf(pdf);
    ASSERT_GT(leido.hojas, 1);
    EXPECT_EQ(leido.textos.size(), leido.hojas);
    EXPECT_TRUE(r.salida.contains(QStringLiteral("Informe\t%1\t%2 páginas\n").arg(pdf).arg(leido.hojas)))
        << r.salida.toStdString();

    const QString todo = Sin_Columnas(leido.textos.join(QLatin1Char(' ')));
    EXPECT_TRUE(todo.contains(QStringLiteral("Monte de prueba")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Caso Nº 1")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Tasa Interna de Retorno %1 %2").arg(tir, tir_con))) << todo.toStdString();
    EXPECT_TRUE(todo.contains(QStringLiteral("PERIODO 0")));
    for (int anio = 1; anio <= 20; ++anio)
        EXPECT_TRUE(todo.contains(QStringLiteral("AÑO %1 ").arg(anio))) << "AÑO " << anio;
    // Las páginas de los cuatro gráficos corrieron (los títulos los pone su
    // script; la leyenda de la torta es texto, las de las líneas van en el dibujo).
    for (const char* texto : {"Participación principales rubros de inversión", "Evolución del Costo Total",
                              "Evolución de los Ingresos Brutos", "Evolución del flujo de fondos",
                              "Inversiones en chacra"})
        EXPECT_TRUE(todo.contains(QString::fromUtf8(texto))) << texto;
    EXPECT_EQ(Imagenes_Pdf(pdf), 7) << "los lienzos de los cuatro gráficos, el del tornado y los dos del riesgo";
    for (const char* seccion : {"Punto de equilibrio", "Sensibilidad", "Riesgo", "Datos del caso", "Superficie (ha)"})
        EXPECT_TRUE(todo.contains(QString::fromUtf8(seccion))) << seccion;

    const QString pie = QStringLiteral("Cereza · Monte de prueba · ") +
                        QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (int i = 0; i < leido.textos.size(); ++i) {
        const QString hoja = Sin_Columnas(leido.textos[i]);
        EXPECT_TRUE(hoja.contains(pie)) << "hoja " << i + 1;
        EXPECT_TRUE(hoja.contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(leido.hojas))) << "hoja " << i + 1;
    }
}

// El caso de ejemplo usa la preplantación Round Up y no tiene maquinaria
// propia: los datos del otro método y las horas de maquinaria propia no van.
// Ninguna tabla pasa el margen derecho (16 mm); bajo el flujo de fondos se
// dice que el año 20 trae el valor residual; el tornado y la distribución del
// VAN van como gráficos (sus títulos los pone el script de la página) con sus tablas.
TEST_F(Informe, SoloLoQueElCasoUsaDentroDelMargenYConLosGraficosDeLosEstudios) {
    const QString pdf = Ruta(QStringLiteral("contenido.pdf"));
    const Corrida r = Cereza_Modelo({"--db", base, "--caso", "1", "--informe", pdf});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    const QString todo = Sin_Columnas(Leer_Pdf(pdf).textos.join(QLatin1Char(' ')));
    const QString datos = todo.mid(todo.indexOf(QStringLiteral("Datos del caso")));
    for (const char* usado : {"Glifosato", "Costo de hora máquina ($ / ha)", "Pre plantación Round Up"})
        EXPECT_TRUE(datos.contains(QString::fromUtf8(usado))) << usado;
    for (const char* sin_uso : {"Semilla vicia", "Semilla avena", "Horas maquinaria propia"})
        EXPECT_FALSE(datos.contains(QString::fromUtf8(sin_uso))) << sin_uso;

    EXPECT_TRUE(todo.contains(QStringLiteral("Los ingresos del año 20 incluyen el valor residual de las inversiones.")));
    for (const char* texto : {"VAN sin financiamiento con cada variable -20 % y +20 %", "Precio exportación",
                              "Distribución del VAN sin financiamiento en 10.000 simulaciones",
                              "Probabilidad de VAN negativo"})
        EXPECT_TRUE(todo.contains(QString::fromUtf8(texto))) << texto;

    const double margen = 16 / 25.4 * 72;
    const QList<BordeHoja> bordes = Bordes_Pdf(pdf);
    ASSERT_FALSE(bordes.isEmpty());
    for (int i = 0; i < bordes.size(); ++i)
        EXPECT_LE(bordes[i].derecha, bordes[i].ancho - margen + 0.5)
            << "hoja " << i + 1 << ": «" << bordes[i].palabra.toStdString() << "» pasa el margen";
}

// Como root el navegador corre sin su aislamiento y lo dice una vez en
// castellano; si igual no arranca, --informe termina con un motivo en
// castellano y sin archivo.
TEST_F(Informe, ElNavegadorComoRootOSinArrancarSeExplicaEnCastellano) {
    const QString aviso = QStringLiteral("Cereza corre como administrador: los gráficos se dibujan sin el aislamiento "
                                         "del navegador.");
    const QString pdf = Ruta(QStringLiteral("root.pdf"));
    Corrida r = Cereza_Modelo({"--db", base, "--caso", "1", "--informe", pdf},
                              {{QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QString()}});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    EXPECT_GT(Leer_Pdf(pdf).hojas, 1);
    EXPECT_EQ(r.errores.count(aviso), geteuid() == 0 ? 1 : 0) << r.errores.toStdString();

    const QString sin_navegador = Ruta(QStringLiteral("sin-navegador.pdf"));
    r = Cereza_Modelo({"--db", base, "--caso", "1", "--informe", sin_navegador},
                      {{QStringLiteral("QTWEBENGINEPROCESS_PATH"), Ruta(QStringLiteral("no/existe"))}});
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.errores.contains(QStringLiteral("cereza-modelo: El navegador no pudo arrancar para imprimir el "
                                                  "informe.")))
        << r.errores.toStdString();
    EXPECT_FALSE(QFile::exists(sin_navegador));
}

// Después de --input el informe lleva el nombre del archivo; las opciones de
// los estudios de la línea se usan.
TEST_F(Informe, DeUnArchivoDeEntradasConLasOpcionesDeLaLinea) {
    const QString pdf = Ruta(QStringLiteral("entradas.pdf"));
    const Corrida r = Cereza_Modelo({"--db", base, "--input", CEREZA_DIR_DATOS "/ejemplos/monte-3ha-vastel.txt",
                                     "--variacion", "10", "--informe", pdf});
    ASSERT_EQ(r.codigo, 0) << r.errores.toStdString();
    const QString todo = Sin_Columnas(Leer_Pdf(pdf).textos.join(QLatin1Char(' ')));
    EXPECT_TRUE(todo.contains(QStringLiteral("monte-3ha-vastel")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Caso sin guardar")));
    EXPECT_TRUE(todo.contains(QStringLiteral("Tornado: el VAN con cada variable -10 % y +10 %"))) << todo.toStdString();
}

// Un destino que no se puede escribir: un mensaje claro, código 1 y ningún
// archivo, ni el pedido ni uno a medias.
TEST_F(Informe, UnDestinoImposibleNoDejaNada) {
    QDir(carpeta.path()).mkdir(QStringLiteral("solo-lectura"));
    const QString solo_lectura = Ruta(QStringLiteral("solo-lectura"));
    QFile::setPermissions(solo_lectura, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    struct Caso {
        QString destino, motivo, carpeta;
    };
    std::vector<Caso> casos = {
        {Ruta(QStringLiteral("no/existe/informe.pdf")), QStringLiteral("la carpeta no existe"), {}},
        {Ruta(QStringLiteral("solo-lectura")), QStringLiteral("es una carpeta"), {}},
    };
    // root escribe en cualquier carpeta: solo se prueba sin serlo.
    if (geteuid() != 0)
        casos.push_back({solo_lectura + QStringLiteral("/informe.pdf"),
                         QStringLiteral("no hay permiso para escribir en la carpeta"), solo_lectura});
    for (const Caso& c : casos) {
        const Corrida r = Cereza_Modelo({"--db", base, "--caso", "1", "--informe", c.destino});
        EXPECT_EQ(r.codigo, 1) << c.destino.toStdString();
        EXPECT_TRUE(r.errores.contains(c.motivo)) << r.errores.toStdString();
        EXPECT_TRUE(r.errores.contains(QStringLiteral("No se pudo guardar el informe"))) << r.errores.toStdString();
        if (!c.carpeta.isEmpty()) {
            EXPECT_TRUE(QDir(c.carpeta).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.carpeta.toStdString();
        }
    }
    EXPECT_TRUE(QDir(solo_lectura).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QFile::setPermissions(solo_lectura, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Un SIGTERM a cereza-modelo mientras imprime: su carpeta temporal se borra y
// cereza-informe termina con él, sin dejar el PDF ni uno a medias.
TEST_F(Informe, CortadoMientrasImprimeNoDejaNadaNiLaImpresora) {
    const QString temporales = Ruta(QStringLiteral("tmp"));
    QDir().mkpath(temporales);
    const QString pdf = Ruta(QStringLiteral("cortado.pdf"));
    QProcess p;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    entorno.insert(QStringLiteral("TMPDIR"), temporales);
    entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), temporales);
    QFile::setPermissions(temporales, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    p.setProcessEnvironment(entorno);
    p.start(QStringLiteral(CEREZA_BINARIOS "/cereza-modelo"), {"--db", base, "--caso", "1", "--informe", pdf});
    ASSERT_TRUE(p.waitForStarted());
    const qint64 padre = p.processId();
    // La impresora: el hijo de cereza-modelo (sin reloj: el límite lo pone ctest).
    qint64 hijo = 0;
    while (hijo == 0 && p.state() == QProcess::Running) {
        QFile hijos(QStringLiteral("/proc/%1/task/%1/children").arg(padre));
        if (hijos.open(QIODevice::ReadOnly)) hijo = hijos.readAll().trimmed().split(' ').value(0).toLongLong();
        QFile nombre(QStringLiteral("/proc/%1/comm").arg(hijo));
        if (hijo != 0 && (!nombre.open(QIODevice::ReadOnly) || nombre.readAll().trimmed() != "cereza-informe")) hijo = 0;
        if (hijo == 0) usleep(20000);
    }
    ASSERT_NE(hijo, 0) << "cereza-informe no llegó a arrancar";
    ASSERT_EQ(::kill(static_cast<pid_t>(padre), SIGTERM), 0);
    p.waitForFinished(-1);
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    // Termina (o queda sin enterrar, si nadie lo espera).
    const auto vivo = [hijo] {
        QFile estado(QStringLiteral("/proc/%1/stat").arg(hijo));
        if (!estado.open(QIODevice::ReadOnly)) return false;
        const QByteArray texto = estado.readAll();
        return texto.mid(texto.lastIndexOf(')') + 1).trimmed().left(1) != "Z";
    };
    while (vivo()) usleep(50000);
    EXPECT_TRUE(QDir(temporales).entryList({QStringLiteral("Cereza-*")}, QDir::Dirs).isEmpty());
    // La carpeta del informe iba en la del proceso, que se va entera.
    ASSERT_TRUE(QFileInfo::exists(temporales + QStringLiteral("/cereza"))) << "la raíz de las carpetas de proceso";
    EXPECT_EQ(QDir(temporales + QStringLiteral("/cereza")).entryList({QStringLiteral("proceso-*")}, QDir::Dirs),
              QStringList{});
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(QDir(carpeta.path()).entryList({QStringLiteral(".cortado*")}, QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
}  // namespace cereza
