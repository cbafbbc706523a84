#include "escritorio/resultados/informe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "escritorio/resultados/escritura_qt.h"

namespace cereza {
namespace {

[[noreturn]] void Fallar(const QString& mensaje) { throw ErrorInforme(mensaje.toStdString()); }

void Escribir(const QString& ruta, const QByteArray& texto) {
    try {
        Escribir_Archivo(ruta, texto);
    } catch (const ErrorEscritura& e) {
        Fallar(QStringLiteral("No se pudo escribir %1: %2.").arg(QDir::toNativeSeparators(ruta), Motivo(e)));
    }
}

void Copiar(const QString& desde, const QString& hasta) {
    QFile origen(desde);
    if (!origen.open(QIODevice::ReadOnly))
        Fallar(QStringLiteral("No se pudo copiar %1 para los gráficos del informe.").arg(QDir::toNativeSeparators(desde)));
    try {
        Escribir_Archivo(hasta, origen.readAll());
    } catch (const ErrorEscritura& e) {
        Fallar(QStringLiteral("No se pudo copiar %1 para los gráficos del informe: %2.")
                   .arg(QDir::toNativeSeparators(desde), Motivo(e)));
    }
}

}  // namespace

FechaInforme Fecha_Informe(const QDate& fecha) {
    if (!fecha.isValid()) return {};
    return {fecha.year(), fecha.month(), fecha.day()};
}

InformeArmado Armar_Informe(Libro& modelo, const PedidoInforme& pedido, const AjustesGrafico& ajustes,
                            const QString& carpeta_graficos, const QString& carpeta) {
    const QDir destino(carpeta);
    if (!destino.exists())
        Fallar(QStringLiteral("La carpeta del informe no existe: %1").arg(QDir::toNativeSeparators(carpeta)));
    const QDir graficos(carpeta_graficos);
    // Las piezas primero: si faltan, se sabe antes de correr los estudios.
    destino.mkpath(QStringLiteral("vendor"));
    for (const char* pieza : kPiezasGraficos)
        Copiar(graficos.filePath(QString::fromUtf8(pieza)), destino.filePath(QString::fromUtf8(pieza)));

    const PaginasInforme informe = Armar_Paginas_Informe(modelo, pedido, ajustes);
    for (const ArchivoInforme& a : informe.archivos) {
        const QString ruta = destino.filePath(QString::fromStdString(a.nombre));
        if (a.copia_de.empty()) Escribir(ruta, QByteArray::fromStdString(a.texto));
        else Copiar(graficos.filePath(QString::fromStdString(a.copia_de)), ruta);
    }
    const QString pagina = destino.filePath(QStringLiteral("informe.html"));
    Escribir(pagina, QByteArray::fromStdString(informe.html));
    return {pagina, informe.hojas};
}

namespace {

[[noreturn]] void Fallar_Guardado(const QString& ruta, const QString& motivo) {
    Fallar(QStringLiteral("No se pudo guardar el informe en «%1»: %2.")
               .arg(QDir::toNativeSeparators(QFileInfo(ruta).absoluteFilePath()), motivo));
}

}  // namespace

void Comprobar_Destino_Pdf(const QString& ruta) {
    // Se prueba de verdad con un temporal que no llega a reemplazar nada.
    try {
        ArchivoAparte prueba(Ruta_Local(ruta));
    } catch (const ErrorEscritura& e) {
        Fallar_Guardado(ruta, Motivo(e));
    }
}

void Guardar_Pdf(const QByteArray& pdf, const QString& ruta) {
    if (pdf.isEmpty()) Fallar_Guardado(ruta, QStringLiteral("el navegador no pudo imprimirlo"));
    try {
        Escribir_Archivo(ruta, pdf);
    } catch (const ErrorEscritura& e) {
        Fallar_Guardado(ruta, Motivo(e));
    }
}

}  // namespace cereza
