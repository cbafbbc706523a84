#include "escritorio/ventanas/barra_progreso.h"

#include <QApplication>
#include <QPainter>

#include "nucleo/modelo/numeros.h"

namespace cereza {

QString Texto_Barra(int porcentaje) {
    return QString::fromStdString(Formatear(porcentaje, "###")) + QLatin1Char('%');
}

BarraProgreso::BarraProgreso(QWidget* padre) : QWidget(padre) { setAttribute(Qt::WA_OpaquePaintEvent); }

void BarraProgreso::resizeEvent(QResizeEvent*) { Mostrar_Porcentaje(porcentaje_); }

void BarraProgreso::Mostrar_Porcentaje(int porcentaje) {
    porcentaje_ = std::clamp(porcentaje, 0, 100);
    if (width() <= 0 || height() <= 0) return;
    imagen_ = QImage(size(), QImage::Format_RGB32);
    imagen_.fill(palette().color(QPalette::Window));

    QPainter p(&imagen_);
    // Escala horizontal de 100 unidades; la vertical queda en píxeles.
    const double escala = width() / 100.0;
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QFont letra = font();
    letra.setBold(true);
    letra.setStyleStrategy(QFont::NoAntialias);  // el modo de trazo invierte píxeles: sin suavizado
    p.setFont(letra);
    p.setPen(frente_);
    const QString texto = Texto_Barra(porcentaje_);
    const QFontMetrics fm(letra);
    const int x = qRound(50 * escala - fm.horizontalAdvance(texto) / 2.0);
    const int y = (height() - fm.height()) / 2 + fm.ascent();
    p.drawText(x, y, texto);
    p.fillRect(QRectF(0, 0, porcentaje_ * escala, height()), frente_);
    p.end();
    // Se muestra en el acto: la carga de un caso avanza la barra sin volver
    // al ciclo de eventos.
    if (isVisible()) repaint();
    else update();
}

void BarraProgreso::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (imagen_.size() != size()) Mostrar_Porcentaje(porcentaje_);
    p.drawImage(0, 0, imagen_);
}

}  // namespace cereza
