/*
 * Makes a case report as a PDF without freezing the window. Hacer_Informe checks the destination
 * first. It then shows an application-modal progress dialog whose "Cancelar" sets an atomic flag,
 * and the report request carries a pointer to that same flag. The page is built on a worker thread
 * from a copy of the model, using chart settings read earlier on this thread; then
 * Imprimir_Informe turns it into PDF bytes and Guardar_Pdf writes them. An ErrorInforme becomes
 * one message, shown only after the dialog and wait cursor are gone; a cancelled run shows
 * nothing.
 */
#include "escritorio/ventanas/informe_caso.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "base/temporales.h"
#include "nucleo/modelo/libro.h"
#include "escritorio/resultados/impresion_informe.h"
#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/archivo_guardado.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/textos.h"

namespace cereza {
namespace {

// Corre `trabajo` en otro hilo mientras este ciclo de eventos sigue: la
// ventana se pinta y "Cancelar" responde.
void En_Otro_Hilo(const std::function<void()>& trabajo) {
    // The finished signal is connected before the thread starts, so the loop's quit cannot be
    // missed. wait() then makes sure the thread has returned before the unique_ptr destroys the
    // QThread.
    QEventLoop ciclo;
    std::unique_ptr<QThread> hilo(QThread::create(trabajo));
    QObject::connect(hilo.get(), &QThread::finished, &ciclo, &QEventLoop::quit);
    hilo->start();
    ciclo.exec();
    hilo->wait();
}

}  // namespace

void Hacer_Informe(QWidget* dueno, const Libro& modelo, PedidoInforme pedido, const AjustesGrafico& ajustes,
                   const QString& ruta) {
    // Un destino imposible se dice antes de empezar.
    try {
        // This is reported before the cursor or dialog are touched, so there is nothing to undo on
        // this path.
        Comprobar_Destino_Pdf(ruta);
    } catch (const ErrorInforme& e) {
        Dialogos::Mensaje(dueno, Icono::Critico, Titulo_Aplicacion(), QString::fromStdString(e.mensaje()));
        return;
    }
    // El cuadro de guardar termina de cerrarse y la ventana se vuelve a pintar
    // antes de empezar.
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The flag lives on this stack frame, and both the worker and the printing hold its address.
    // Both have returned before this function does.
    std::atomic<bool> cancelar{false};
    pedido.cancelar = &cancelar;
    auto progreso = std::make_unique<QProgressDialog>(QStringLiteral("Preparando el informe…"),
                                                      QStringLiteral("Cancelar"), 0, 0, dueno);
    progreso->setObjectName(QStringLiteral("progreso_informe"));
    progreso->setWindowTitle(Titulo_Aplicacion());
    progreso->setWindowModality(Qt::ApplicationModal);  // nada cambia el caso mientras tanto
    progreso->setAutoClose(false);
    progreso->setAutoReset(false);
    progreso->setMinimumDuration(0);
    QObject::connect(progreso.get(), &QProgressDialog::canceled, progreso.get(), [&cancelar] { cancelar = true; });
    progreso->show();
    QApplication::processEvents();

    QString error;
    try {
        std::map<std::string, std::optional<std::string>> leidos;
        // Each id in kGraficosInforme gets an entry, nullopt when there is no ajustes callback.
        // The worker only looks up this map, so ajustes is never called off this thread.
        for (const char* id : kGraficosInforme) leidos[id] = ajustes ? ajustes(id) : std::nullopt;
        // La carpeta temporal, dentro de la de este proceso, se borra al salir,
        // también al cancelar; si el programa muere, la borra el próximo arranque.
        const QString proceso = Carpeta_Proceso();
        const QString piezas = Carpeta_Flash();
        if (proceso.isEmpty())
            throw ErrorInforme("No se puede crear la carpeta temporal del informe en " +
                               QDir::toNativeSeparators(Raiz_Procesos()).toStdString() + ".");
        // The directory removes itself when this block ends, whether it ends normally, by a throw
        // or after a cancel.
        QTemporaryDir carpeta(QDir(proceso).filePath(QStringLiteral("informe-XXXXXX")));
        if (!carpeta.isValid())
            throw ErrorInforme("No se puede crear la carpeta temporal del informe: " + carpeta.errorString().toStdString());
        // The worker builds from its own copy of the model, never the caller's Libro.
        Libro copia = modelo;
        InformeArmado armado;
        QString error_armado;
        // Everything is captured by reference; those references stay valid because En_Otro_Hilo
        // does not return until the thread has ended.
        En_Otro_Hilo([&] {
            try {
                armado = Armar_Informe(
                    copia, pedido,
                    [&leidos](const std::string& id) {
                        const auto it = leidos.find(id);
                        return it == leidos.end() ? std::nullopt : it->second;
                    },
                    piezas, carpeta.path());
            } catch (const ErrorInforme& e) {
                // Exceptions are turned into text inside the thread because they cannot cross it.
                // The text is thrown again on this thread at the check below.
                error_armado = QString::fromStdString(e.mensaje());
            } catch (const std::exception& e) {
                error_armado = QString::fromUtf8(e.what());
            }
        });
        // Once cancelled, any assembly error is dropped and nothing is printed or saved.
        if (!cancelar) {
            if (!error_armado.isEmpty()) throw ErrorInforme(error_armado.toStdString());
            // Printing gets the same cancel flag, so "Cancelar" also stops this step and no PDF is
            // written.
            const Impresion impresion = Imprimir_Informe(armado.pagina, 60000, &cancelar);
            if (!cancelar) {
                if (!impresion.error.isEmpty()) throw ErrorInforme(impresion.error.toStdString());
                Guardar_Pdf(impresion.pdf, ruta);
            }
        }
    } catch (const ErrorInforme& e) {
        error = QString::fromStdString(e.mensaje());
    }
    // The dialog and cursor go away on every path that reaches here, before any message is shown.
    progreso.reset();
    QApplication::restoreOverrideCursor();
    if (cancelar) return;  // nada que avisar: no quedó ningún archivo
    if (!error.isEmpty()) {
        Dialogos::Mensaje(dueno, Icono::Critico, Titulo_Aplicacion(), error);
        return;
    }
    Avisar_Archivo_Guardado(dueno, QStringLiteral("El informe"), ruta);
}

}  // namespace cereza
