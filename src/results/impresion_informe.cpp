/*
 * Prints a local HTML page to an A4 PDF with a web view that is never shown on screen. The caller
 * is blocked in a local event loop until the page reports it is ready or the deadline expires.
 * After the load, a 50 ms timer polls window.cerezaInformeListo, and the first true answer starts
 * printToPdf. The PDF callback, a failed load and the deadline all end through terminar, which
 * keeps only the first error and stops both timers. On error the PDF bytes are dropped, so the
 * caller gets either a PDF or an error text.
 */
#include "results/impresion_informe.h"

#include <QEventLoop>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>

namespace cereza {

Impresion Imprimir_Informe(const QString& pagina, int espera_ms) {
    Impresion resultado;
    // Una vista que no se ve: el navegador dibuja solo las páginas que tienen dónde mostrarse.
    auto vista = std::make_unique<QWebEngineView>();
    vista->setAttribute(Qt::WA_DontShowOnScreen);
    vista->resize(794, 1123);  // una hoja A4 a 96 puntos por pulgada
    QWebEngineSettings* ajustes = vista->settings();
    ajustes->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    ajustes->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    ajustes->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);

    QEventLoop ciclo;
    QTimer plazo;
    plazo.setSingleShot(true);
    QTimer consulta;
    consulta.setInterval(50);
    // Polls that are already in flight can still answer true after printing has begun. This flag
    // stops them from starting a second printToPdf.
    bool imprimiendo = false;
    const auto terminar = [&](const QString& error) {
        // Only the first error is kept. A successful print passes an empty string, which leaves
        // the error empty.
        if (resultado.error.isEmpty()) resultado.error = error;
        consulta.stop();
        plazo.stop();
        ciclo.quit();
    };
    const auto imprimir = [&]() {
        imprimiendo = true;
        consulta.stop();
        const QPageLayout hoja(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        vista->page()->printToPdf(
            [&](const QByteArray& pdf) {
                resultado.pdf = pdf;
                terminar(pdf.isEmpty() ? QStringLiteral("El navegador no pudo imprimir el informe.") : QString());
            },
            hoja);
    };
    QObject::connect(&consulta, &QTimer::timeout, vista.get(), [&]() {
        vista->page()->runJavaScript(QStringLiteral("window.cerezaInformeListo === true"), [&](const QVariant& listo) {
            if (!imprimiendo && listo.toBool()) imprimir();
        });
    });
    QObject::connect(&plazo, &QTimer::timeout, vista.get(), [&]() {
        terminar(imprimiendo ? QStringLiteral("El navegador no terminó de imprimir el informe.")
                             : QStringLiteral("Los gráficos del informe no terminaron de dibujarse."));
    });
    QObject::connect(vista.get(), &QWebEngineView::loadFinished, vista.get(), [&](bool ok) {
        if (!ok) terminar(QStringLiteral("No se pudo cargar la página del informe (%1).").arg(pagina));
        else if (!imprimiendo) consulta.start();
    });
    vista->show();
    vista->load(QUrl::fromLocalFile(pagina));
    // One deadline covers loading, drawing and printing. Its message says which stage was still
    // running.
    plazo.start(espera_ms);
    ciclo.exec();
    // Lo que el navegador todavía tenga pendiente se descarta con la vista,
    // mientras viven las piezas que sus respuestas tocan.
    Impresion salida = resultado;
    vista.reset();
    if (!salida.error.isEmpty()) salida.pdf.clear();
    return salida;
}

}  // namespace cereza
