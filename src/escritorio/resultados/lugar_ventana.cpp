#include "escritorio/resultados/lugar_ventana.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace cereza {
namespace {

const char* const kUbicada = "cereza_ubicada";

// Lo que el marco agrega arriba y a la izquierda.
QPoint Esquina_Marco(const QWidget* w) { return w->geometry().topLeft() - w->frameGeometry().topLeft(); }

}  // namespace

void Mover_Dentro_De_La_Pantalla(QWidget* ventana, QPoint esquina) {
    const QSize marco = ventana->frameGeometry().size();
    const QScreen* pantalla = QGuiApplication::screenAt(esquina + QPoint(marco.width() / 2, marco.height() / 2));
    if (!pantalla) pantalla = ventana->screen();
    if (pantalla) {
        const QRect util = pantalla->availableGeometry();
        // Primero que no se pase por abajo o a la derecha; después, que la
        // barra del título quede siempre a la vista.
        esquina.setX(std::max(util.left(), std::min(esquina.x(), util.right() + 1 - marco.width())));
        esquina.setY(std::max(util.top(), std::min(esquina.y(), util.bottom() + 1 - marco.height())));
    }
    ventana->move(esquina);
}

void Centrar_Sobre(QWidget* ventana, const QWidget* sobre) {
    QPoint centro;
    if (sobre) centro = sobre->geometry().center();
    else if (const QScreen* pantalla = ventana->screen()) centro = pantalla->availableGeometry().center();
    else return;
    Mover_Dentro_De_La_Pantalla(ventana, centro - ventana->rect().center() - Esquina_Marco(ventana));
    ventana->setProperty(kUbicada, true);
}

void Ubicar_Ventana(QWidget* ventana, const QWidget* sobre) {
    if (!ventana->property(kUbicada).toBool()) {
        Centrar_Sobre(ventana, sobre);
        return;
    }
    if (!ventana->isVisible()) Mover_Dentro_De_La_Pantalla(ventana, ventana->pos());
}

}  // namespace cereza
