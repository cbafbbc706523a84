/*
 * Writes the files behind a chart page into a folder and turns every write failure into an
 * ErrorGrafico whose text names the path and the reason. Exportar_Grafico checks the page text,
 * builds the data with Datos_Grafico, creates the folder, then adds data.xml, settings.xml and
 * resultado.html to one Juego and confirms it only after all three are added. The tornado and risk
 * exports each write a single data.xml through Escribir. The folder is created only after the page
 * check and the data build, so a missing page or a failing data build leaves no folder behind.
 */
#include "escritorio/resultados/exportar_grafico.h"

#include <QDir>

#include "escritorio/resultados/escritura_qt.h"

namespace cereza {
namespace {

// Appended to the settings and page texts so each file ends with the same CR LF line break the
// other lines use.
const QString kFin = QStringLiteral("\r\n");

// Crea el archivo de nuevo con este texto. Se escribe aparte y se reemplaza al
// final: nunca queda un archivo a medias.
void Escribir(const QString& ruta, const QByteArray& texto) {
    try {
        Escribir_Archivo(ruta, texto);
    } catch (const ErrorEscritura& e) {
        // The path is shown with the platform's separators and the reason comes from Motivo, so
        // every message has the same "path: reason." shape.
        throw ErrorGrafico(QStringLiteral("No se pudo escribir %1: %2.")
                               .arg(QDir::toNativeSeparators(ruta), Motivo(e))
                               .toStdString());
    }
}

// Los archivos de una carpeta que salen juntos: todos escritos aparte antes de
// reemplazar ninguno (ver GrupoAparte).
class Juego {
public:
    // Each file is staged in the group; a write failure here is rethrown as ErrorGrafico before
    // anything has been replaced.
    void Agregar(const QString& ruta, const QByteArray& texto) {
        try {
            grupo_.Agregar(Ruta_Local(ruta)).Escribir(std::string_view(texto.constData(), static_cast<std::size_t>(texto.size())));
        } catch (const ErrorEscritura& e) {
            Fallar(e);
        }
    }
    // Call only after every file has been added; here the failing file is not known at the call
    // site, so the message uses the path carried by the ErrorEscritura.
    void Confirmar() {
        try {
            grupo_.Confirmar();
        } catch (const ErrorEscritura& e) {
            Fallar(e);
        }
    }

private:
    // The exception's path is a std::string, decoded with QFile::decodeName before it is shown.
    [[noreturn]] static void Fallar(const ErrorEscritura& e) {
        throw ErrorGrafico(QStringLiteral("No se pudo escribir %1: %2.")
                               .arg(QDir::toNativeSeparators(QFile::decodeName(e.ruta.c_str())), Motivo(e))
                               .toStdString());
    }
    GrupoAparte grupo_;
};

// An empty folder means the program has no work folder, which gets its own message; mkpath also
// succeeds when the folder already exists.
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
    // A page made only of whitespace is rejected before any data is built or any folder created.
    if (html.trimmed().isEmpty())
        throw ErrorGrafico(std::string("La base de casos no trae la página del gráfico «") + g.id + "».");
    const QByteArray datos = QByteArray::fromStdString(Datos_Grafico(modelo, g));
    Crear_Carpeta(carpeta);
    // Los tres van juntos: la página nunca queda con los datos de otro gráfico.
    const QDir dir(carpeta);
    Juego juego;
    juego.Agregar(dir.filePath(QStringLiteral("data.xml")), datos);
    juego.Agregar(dir.filePath(QStringLiteral("settings.xml")), (setting + kFin).toUtf8());
    juego.Agregar(dir.filePath(QStringLiteral("resultado.html")), (html + kFin).toUtf8());
    juego.Confirmar();
    // The total is computed only for pie charts; for any other chart con_total is false and total
    // stays empty.
    Exportado e;
    e.titulo = QString::fromUtf8(g.titulo);
    e.con_total = g.torta;
    if (g.torta) e.total = QString::fromStdString(Total_Grafico(modelo, g));
    return e;
}

// Only data.xml is written, replaced on its own, since the tornado page itself is not exported
// here.
void Exportar_Tornado(const Tornado& t, const QString& carpeta) {
    Crear_Carpeta(carpeta);
    Escribir(QDir(carpeta).filePath(QStringLiteral("data.xml")), QByteArray::fromStdString(Datos_Tornado(t)));
}

void Exportar_Riesgo(const ResumenRiesgo& r, const QString& carpeta) {
    Crear_Carpeta(carpeta);
    Escribir(QDir(carpeta).filePath(QStringLiteral("data.xml")), QByteArray::fromStdString(Datos_Riesgo(r)));
}

}  // namespace cereza
