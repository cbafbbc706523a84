#include "escritorio/resultados/impresion_informe.h"

#include <QEventLoop>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <memory>

namespace cereza {

Impresion Imprimir_Informe(const QString& pagina, int espera_ms, const std::atomic<bool>* cancelar) {
    Impresion resultado;
    // Una página sin vista: nada aparece en la pantalla mientras se imprime
    // (una vista, aun sin mostrarse, abre su propia ventana en el escritorio).
    // Los gráficos se dibujan igual: en el informe no se animan.
    auto hoja_web = std::make_unique<QWebEnginePage>(QWebEngineProfile::defaultProfile());
    QWebEngineSettings* ajustes = hoja_web->settings();
    ajustes->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    ajustes->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    ajustes->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);

    QEventLoop ciclo;
    QTimer plazo;
    plazo.setSingleShot(true);
    QTimer consulta;
    consulta.setInterval(50);
    bool imprimiendo = false;
    const auto terminar = [&](const QString& error) {
        if (resultado.error.isEmpty()) resultado.error = error;
        consulta.stop();
        plazo.stop();
        ciclo.quit();
    };
    const auto imprimir = [&]() {
        imprimiendo = true;
        const QPageLayout hoja(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        hoja_web->printToPdf(
            [&](const QByteArray& pdf) {
                resultado.pdf = pdf;
                terminar(pdf.isEmpty() ? QStringLiteral("El navegador no pudo imprimir el informe.") : QString());
            },
            hoja);
    };
    // La consulta sigue mientras se imprime: así se ve a tiempo un pedido de cancelar.
    QObject::connect(&consulta, &QTimer::timeout, hoja_web.get(), [&]() {
        if (cancelar && cancelar->load()) {
            resultado.cancelada = true;
            terminar(QStringLiteral("Informe cancelado."));
            return;
        }
        if (imprimiendo) return;
        hoja_web->runJavaScript(QStringLiteral("window.cerezaInformeListo === true"), [&](const QVariant& listo) {
            if (!imprimiendo && listo.toBool()) imprimir();
        });
    });
    QObject::connect(&plazo, &QTimer::timeout, hoja_web.get(), [&]() {
        terminar(imprimiendo ? QStringLiteral("El navegador no terminó de imprimir el informe.")
                             : QStringLiteral("Los gráficos del informe no terminaron de dibujarse."));
    });
    QObject::connect(hoja_web.get(), &QWebEnginePage::loadFinished, hoja_web.get(), [&](bool ok) {
        if (!ok) terminar(QStringLiteral("No se pudo cargar la página del informe (%1).").arg(pagina));
    });
    QObject::connect(hoja_web.get(), &QWebEnginePage::renderProcessTerminated, hoja_web.get(),
                     [&](QWebEnginePage::RenderProcessTerminationStatus, int) {
                         terminar(QStringLiteral("El navegador se cerró antes de terminar el informe."));
                     });
    hoja_web->load(QUrl::fromLocalFile(pagina));
    consulta.start();
    plazo.start(espera_ms);
    ciclo.exec();
    // Lo que el navegador todavía tenga pendiente se descarta con la página,
    // mientras viven las piezas que sus respuestas tocan.
    Impresion salida = resultado;
    hoja_web.reset();
    if (!salida.error.isEmpty()) salida.pdf.clear();
    return salida;
}

}  // namespace cereza
