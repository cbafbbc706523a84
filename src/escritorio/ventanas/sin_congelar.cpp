/*
 * Runs a job on a worker thread that opens and closes its own base connection, while a nested
 * event loop keeps painting but holds back user input. After 300 ms a 100 ms tick starts. Its
 * first firing sets the busy cursor and shows the bar, and each firing advances the percentage. A
 * job that ends sooner shows nothing. An exception from the job is captured and rethrown here
 * after cleanup.
 */
#include "escritorio/ventanas/sin_congelar.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>

#include "escritorio/ventanas/barra_progreso.h"
#include "base/conexion.h"

namespace cereza {

void Sin_Congelar(const std::function<void()>& trabajo, BarraProgreso* barra) {
    std::exception_ptr error;
    std::unique_ptr<QThread> hilo(QThread::create([&] {
        try {
            Conectar_Base();
            trabajo();
        } catch (...) {
            error = std::current_exception();
        }
        // Runs whether or not the job threw.
        Cerrar_Base();
    }));
    QEventLoop ciclo;
    QObject::connect(hilo.get(), &QThread::finished, &ciclo, &QEventLoop::quit, Qt::QueuedConnection);
    // Lo que se ve recién si tarda: un trabajo de todos los días termina antes.
    bool esperando = false;
    int porcentaje = 0;
    QTimer avance;
    avance.setInterval(100);
    QObject::connect(&avance, &QTimer::timeout, &ciclo, [&] {
        if (!esperando) {
            esperando = true;
            QApplication::setOverrideCursor(Qt::BusyCursor);
            if (barra) {
                barra->show();
                barra->raise();
            }
        }
        // The percentage cycles 5, 10, …, 100, then (100+5)%105 = 0, and starts over.
        porcentaje = (porcentaje + 5) % 105;
        if (barra) barra->Mostrar_Porcentaje(porcentaje);
    });
    QTimer::singleShot(300, &ciclo, [&] { avance.start(); });
    hilo->start();
    if (!hilo->isFinished()) ciclo.exec(QEventLoop::ExcludeUserInputEvents);
    hilo->wait();
    avance.stop();
    if (esperando) {
        QApplication::restoreOverrideCursor();
        if (barra) barra->hide();
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace cereza
