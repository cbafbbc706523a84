// Un PDF leído con poppler-utils (pdfinfo, pdftotext): sus hojas y el texto de cada una.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace cereza {

struct PdfLeido {
    int hojas = 0;        // las que dice pdfinfo
    QStringList textos;   // el texto de cada hoja, en orden
};

inline QString Correr_Poppler(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline PdfLeido Leer_Pdf(const QString& ruta) {
    PdfLeido leido;
    const QRegularExpression paginas(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto m = paginas.match(Correr_Poppler(QStringLiteral("pdfinfo"), {ruta}));
    if (m.hasMatch()) leido.hojas = m.captured(1).toInt();
    // pdftotext separa las hojas con un salto de página; el último queda vacío.
    leido.textos = Correr_Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")})
                       .split(QLatin1Char('\f'));
    if (!leido.textos.isEmpty() && leido.textos.back().trimmed().isEmpty()) leido.textos.removeLast();
    return leido;
}

// Las imágenes del PDF (los lienzos de los gráficos salen como imágenes).
inline int Imagenes_Pdf(const QString& ruta) {
    int n = 0;
    for (const QString& linea : Correr_Poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), ruta}).split('\n'))
        if (linea.simplified().section(QLatin1Char(' '), 2, 2) == QLatin1String("image")) ++n;
    return n;
}

// Hasta dónde llega el texto de una hoja por la derecha (pdftotext -bbox), en
// puntos, con el ancho de la hoja y la palabra que llega más lejos.
struct BordeHoja {
    double ancho = 0, derecha = 0;
    QString palabra;
};

inline QList<BordeHoja> Bordes_Pdf(const QString& ruta) {
    QList<BordeHoja> bordes;
    const QString html = Correr_Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), ruta, QStringLiteral("-")});
    const QRegularExpression hoja(QStringLiteral("<page width=\"([\\d.]+)\""));
    const QRegularExpression palabra(QStringLiteral("<word [^>]*xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (const QString& trozo : html.split(QStringLiteral("<page ")).mid(1)) {
        BordeHoja b;
        b.ancho = hoja.match(QStringLiteral("<page ") + trozo).captured(1).toDouble();
        for (auto it = palabra.globalMatch(trozo); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(1).toDouble() > b.derecha) {
                b.derecha = m.captured(1).toDouble();
                b.palabra = m.captured(2);
            }
        }
        bordes << b;
    }
    return bordes;
}

// Los blancos seguidos como uno solo: las columnas de -layout no importan.
inline QString Sin_Columnas(const QString& texto) { return texto.simplified(); }

}  // namespace cereza
