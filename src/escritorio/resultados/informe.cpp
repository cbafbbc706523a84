/*
 * Builds the report folder, checks a PDF destination and saves the printed PDF, turning every
 * write failure into ErrorInforme. Armar_Informe stages the chart pieces, the files from
 * Armar_Paginas_Informe and informe.html in one Juego that is confirmed only at the end, so files
 * from a previous report are replaced together. Comprobar_Destino_Pdf tests a destination without
 * replacing anything; Guardar_Pdf writes the bytes the browser produced.
 */
#include "escritorio/resultados/informe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "escritorio/resultados/escritura_qt.h"

namespace cereza {
namespace {

[[noreturn]] void Fallar(const QString& mensaje) { throw ErrorInforme(mensaje.toStdString()); }

// La carpeta del informe sale entera: cada archivo se escribe aparte y
// recién con todos escritos reemplazan a los de antes (ver GrupoAparte).
class Juego {
public:
    void Escribir(const QString& ruta, const QByteArray& texto) {
        try {
            Agregar(ruta, texto);
        } catch (const ErrorEscritura& e) {
            Fallar(QStringLiteral("No se pudo escribir %1: %2.").arg(QDir::toNativeSeparators(ruta), Motivo(e)));
        }
    }
    // An unreadable source fails before anything is staged; the whole file is read into memory.
    void Copiar(const QString& desde, const QString& hasta) {
        QFile origen(desde);
        if (!origen.open(QIODevice::ReadOnly))
            Fallar(QStringLiteral("No se pudo copiar %1 para los gráficos del informe.").arg(QDir::toNativeSeparators(desde)));
        try {
            Agregar(hasta, origen.readAll());
        } catch (const ErrorEscritura& e) {
            Fallar(QStringLiteral("No se pudo copiar %1 para los gráficos del informe: %2.")
                       .arg(QDir::toNativeSeparators(desde), Motivo(e)));
        }
    }
    void Confirmar() {
        try {
            grupo_.Confirmar();
        } catch (const ErrorEscritura& e) {
            Fallar(QStringLiteral("No se pudo escribir %1: %2.")
                       .arg(QDir::toNativeSeparators(QFile::decodeName(e.ruta.c_str())), Motivo(e)));
        }
    }

private:
    // Writing and copying both go through here, so every file ends up in the same group and is
    // confirmed together.
    void Agregar(const QString& ruta, const QByteArray& bytes) {
        grupo_.Agregar(Ruta_Local(ruta)).Escribir(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    GrupoAparte grupo_;
};

}  // namespace

// An invalid or null date yields a default-constructed FechaInforme.
FechaInforme Fecha_Informe(const QDate& fecha) {
    if (!fecha.isValid()) return {};
    return {fecha.year(), fecha.month(), fecha.day()};
}

InformeArmado Armar_Informe(Libro& modelo, const PedidoInforme& pedido, const AjustesGrafico& ajustes,
                            const QString& carpeta_graficos, const QString& carpeta) {
    const QDir destino(carpeta);
    // The folder itself is never created; only vendor is, and a failed mkpath shows up later when
    // a piece is staged there.
    if (!destino.exists())
        Fallar(QStringLiteral("La carpeta del informe no existe: %1").arg(QDir::toNativeSeparators(carpeta)));
    const QDir graficos(carpeta_graficos);
    // Las piezas primero: si faltan, se sabe antes de correr los estudios.
    destino.mkpath(QStringLiteral("vendor"));
    Juego juego;
    // Each piece keeps the same relative name in the report folder as in the chart folder.
    for (const char* pieza : kPiezasGraficos)
        juego.Copiar(graficos.filePath(QString::fromUtf8(pieza)), destino.filePath(QString::fromUtf8(pieza)));

    const PaginasInforme informe = Armar_Paginas_Informe(modelo, pedido, ajustes);
    for (const ArchivoInforme& a : informe.archivos) {
        const QString ruta = destino.filePath(QString::fromStdString(a.nombre));
        // A file with copia_de is copied from the chart folder and its text is not used.
        if (a.copia_de.empty()) juego.Escribir(ruta, QByteArray::fromStdString(a.texto));
        else juego.Copiar(graficos.filePath(QString::fromStdString(a.copia_de)), ruta);
    }
    const QString pagina = destino.filePath(QStringLiteral("informe.html"));
    // informe.html is staged last, after every file it refers to.
    juego.Escribir(pagina, QByteArray::fromStdString(informe.html));
    juego.Confirmar();
    // The sheet count comes from the built pages, not from printing.
    return {pagina, informe.hojas};
}

namespace {

// The absolute path is shown even when a relative one was given.
[[noreturn]] void Fallar_Guardado(const QString& ruta, const QString& motivo) {
    Fallar(QStringLiteral("No se pudo guardar el informe en «%1»: %2.")
               .arg(QDir::toNativeSeparators(QFileInfo(ruta).absoluteFilePath()), motivo));
}

}  // namespace

void Comprobar_Destino_Pdf(const QString& ruta) {
    // Se prueba de verdad con un temporal que no llega a reemplazar nada.
    try {
        // The temporary file is only created; it goes out of scope at once.
        ArchivoAparte prueba(Ruta_Local(ruta));
    } catch (const ErrorEscritura& e) {
        Fallar_Guardado(ruta, Motivo(e));
    }
}

void Guardar_Pdf(const QByteArray& pdf, const QString& ruta) {
    // An empty PDF is rejected before the destination is touched.
    if (pdf.isEmpty()) Fallar_Guardado(ruta, QStringLiteral("el navegador no pudo imprimirlo"));
    try {
        Escribir_Archivo(ruta, pdf);
    } catch (const ErrorEscritura& e) {
        Fallar_Guardado(ruta, Motivo(e));
    }
}

}  // namespace cereza
