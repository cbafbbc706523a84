#include "escritorio/resultados/exportar_grafico.h"

#include <QDir>

#include "escritorio/resultados/escritura_qt.h"

namespace cereza {
namespace {

const QString kFin = QStringLiteral("\r\n");

// Crea el archivo de nuevo con este texto. Se escribe aparte y se reemplaza al
// final: nunca queda un archivo a medias.
void Escribir(const QString& ruta, const QByteArray& texto) {
    try {
        Escribir_Archivo(ruta, texto);
    } catch (const ErrorEscritura& e) {
        throw ErrorGrafico(QStringLiteral("No se pudo escribir %1: %2.")
                               .arg(QDir::toNativeSeparators(ruta), Motivo(e))
                               .toStdString());
    }
}

void Crear_Carpeta(const QString& carpeta) {
    if (carpeta.isEmpty())
        throw ErrorGrafico("No se pudo crear la carpeta de trabajo del programa, donde se escriben los gráficos.");
    if (!QDir().mkpath(carpeta))
        throw ErrorGrafico(
            QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(carpeta)).toStdString());
}

}  // namespace

Exportado Exportar_Grafico(Libro& modelo, const Grafico& g, const QString& setting, const QString& html,
                           const QString& carpeta) {
    if (html.trimmed().isEmpty())
        throw ErrorGrafico(std::string("La base de casos no trae la página del gráfico «") + g.id + "».");
    Crear_Carpeta(carpeta);
    const QDir dir(carpeta);
    Escribir(dir.filePath(QStringLiteral("data.xml")), QByteArray::fromStdString(Datos_Grafico(modelo, g)));
    Escribir(dir.filePath(QStringLiteral("settings.xml")), (setting + kFin).toUtf8());
    Escribir(dir.filePath(QStringLiteral("resultado.html")), (html + kFin).toUtf8());
    Exportado e;
    e.titulo = QString::fromUtf8(g.titulo);
    e.con_total = g.torta;
    if (g.torta) e.total = QString::fromStdString(Total_Grafico(modelo, g));
    return e;
}

void Exportar_Tornado(const Tornado& t, const QString& carpeta) {
    Crear_Carpeta(carpeta);
    Escribir(QDir(carpeta).filePath(QStringLiteral("data.xml")), QByteArray::fromStdString(Datos_Tornado(t)));
}

void Exportar_Riesgo(const ResumenRiesgo& r, const QString& carpeta) {
    Crear_Carpeta(carpeta);
    Escribir(QDir(carpeta).filePath(QStringLiteral("data.xml")), QByteArray::fromStdString(Datos_Riesgo(r)));
}

}  // namespace cereza
