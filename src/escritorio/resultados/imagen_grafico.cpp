/*
 * Exports the chart drawn in a web view as a PNG, either to a file the user picks or to the
 * clipboard. No dialog is opened here: three callbacks, stored in function-local statics by
 * Definir_Dialogos_Imagen, ask for a path, report a failure and report a saved file, and each is
 * skipped while empty. The image comes asynchronously from the page's cerezaImagen function, and
 * QPointer guards drop the answer if the view is destroyed before it arrives.
 */
#include "escritorio/resultados/imagen_grafico.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "escritorio/resultados/escritura_qt.h"

namespace cereza {
namespace {

// Empty until Definir_Dialogos_Imagen is called; without it, saving does nothing.
PedirArchivoImagen& Pedir() {
    static PedirArchivoImagen pedir;
    return pedir;
}

AvisarImagen& Avisar() {
    static AvisarImagen avisar;
    return avisar;
}

AvisarImagen& Guardada() {
    static AvisarImagen guardada;
    return guardada;
}

// With no warning callback set, a failure is dropped silently.
void Avisar_Falla(QWidget* dueno, const QString& texto) {
    if (Avisar()) Avisar()(dueno, texto);
}

// El título del gráfico como nombre de archivo: sin lo que los sistemas de
// archivos no aceptan.
QString Nombre_Sugerido(QWebEngineView* vista) {
    QString nombre = vista->title().trimmed();
    // A page without its own title (empty, a file: address or the default "Cereza") falls back to
    // "grafico".
    if (nombre.isEmpty() || nombre.startsWith(QLatin1String("file:")) || nombre == QLatin1String("Cereza"))
        nombre = QStringLiteral("grafico");
    static const QString prohibidos = QStringLiteral("/\\:*?\"<>|");
    // Example: the title "A/B: total?" becomes "A-B- total-.png"; control characters below 32 are
    // replaced too.
    for (QChar& c : nombre)
        if (prohibidos.contains(c) || c.unicode() < 32) c = QLatin1Char('-');
    return nombre + QStringLiteral(".png");
}

}  // namespace

void Definir_Dialogos_Imagen(PedirArchivoImagen pedir, AvisarImagen avisar, AvisarImagen guardada) {
    Pedir() = std::move(pedir);
    Avisar() = std::move(avisar);
    Guardada() = std::move(guardada);
}

void Agregar_Menu_Imagen(QWebEngineView* vista) {
    vista->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view is the connection's context, so the handler goes away with it; the menu lives on
    // the stack and exec blocks until it closes.
    QObject::connect(vista, &QWidget::customContextMenuRequested, vista, [vista](const QPoint& donde) {
        QMenu menu(vista);
        menu.addAction(QStringLiteral("Guardar imagen…"), vista, [vista] { Guardar_Imagen_Grafico(vista); });
        menu.addAction(QStringLiteral("Copiar imagen"), vista, [vista] { Copiar_Imagen_Grafico(vista); });
        menu.exec(vista->mapToGlobal(donde));
    });
}

void Pedir_Imagen_Grafico(QWebEngineView* vista, double escala, std::function<void(const QImage&)> listo) {
    // A page without cerezaImagen returns an empty string, which ends as a null image instead of a
    // script error.
    const QString js = QStringLiteral("typeof cerezaImagen === 'function' ? cerezaImagen(%1) : ''").arg(escala);
    QPointer<QWebEngineView> viva(vista);
    vista->page()->runJavaScript(js, [viva, listo = std::move(listo)](const QVariant& resultado) {
        // If the view was destroyed meanwhile, listo is never called.
        if (!viva) return;
        const QString url = resultado.toString();
        const QString prefijo = QStringLiteral("data:image/png;base64,");
        QImage imagen;
        // Anything that is not a PNG data URL, or fails to decode, leaves the image null; listo is
        // still called with it.
        if (url.startsWith(prefijo)) imagen.loadFromData(QByteArray::fromBase64(url.mid(prefijo.size()).toLatin1()), "PNG");
        listo(imagen);
    });
}

QString Escribir_Png(const QImage& imagen, const QString& ruta) {
    QByteArray png;
    QBuffer memoria(&png);
    // The PNG is encoded in memory first, so an encoding failure never touches the destination
    // file.
    if (!memoria.open(QIODevice::WriteOnly) || !imagen.save(&memoria, "PNG"))
        return QStringLiteral("no se pudo escribir la imagen");
    try {
        Escribir_Archivo(ruta, png);
    } catch (const ErrorEscritura& e) {
        return Motivo(e);
    }
    // An empty string means success.
    return {};
}

void Guardar_Imagen_Grafico(QWebEngineView* vista) {
    if (!Pedir()) return;
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The suggestion sits in the user's Pictures folder; an empty optional means the user
    // cancelled.
    const auto ruta = Pedir()(vista->window(), QDir(carpeta).filePath(Nombre_Sugerido(vista)));
    if (!ruta) return;
    QPointer<QWebEngineView> viva(vista);
    // Scale 2 gives twice the screen resolution; the chosen path is copied into the callback.
    Pedir_Imagen_Grafico(vista, 2, [viva, destino = *ruta](const QImage& imagen) {
        QWidget* dueno = viva ? viva->window() : nullptr;
        const QString motivo = imagen.isNull() ? QStringLiteral("la página no tiene un gráfico para guardar")
                                               : Escribir_Png(imagen, destino);
        // Success is announced only when a "saved" callback was set.
        if (!motivo.isEmpty())
            Avisar_Falla(dueno, QStringLiteral("No se pudo guardar la imagen en «%1»: %2.")
                                    .arg(QDir::toNativeSeparators(destino), motivo));
        else if (Guardada())
            Guardada()(dueno, destino);
    });
}

void Copiar_Imagen_Grafico(QWebEngineView* vista) {
    QPointer<QWebEngineView> viva(vista);
    Pedir_Imagen_Grafico(vista, 2, [viva](const QImage& imagen) {
        if (imagen.isNull()) {
            Avisar_Falla(viva ? viva->window() : nullptr, QStringLiteral("La página no tiene un gráfico para copiar."));
            return;
        }
        // Copying has no success message; only a missing chart is reported.
        QApplication::clipboard()->setImage(imagen);
    });
}

}  // namespace cereza
