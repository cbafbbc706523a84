#include "escritorio/resultados/origen_resultados.h"

#include "nucleo/analisis/textos.h"

namespace cereza {

QString Texto_Caso(const CasoVisto& caso) {
    const QString nombre = caso.nombre.trimmed().isEmpty() ? QStringLiteral("sin nombre") : caso.nombre.trimmed();
    return caso.numero.isEmpty() ? QStringLiteral("Caso sin guardar «%1»").arg(nombre)
                                 : QStringLiteral("Caso %1 «%2»").arg(caso.numero, nombre);
}

QString Texto_Origen(const OrigenResultados& origen, const QString& que_hacer) {
    // Fecha y hora con números: no dependen del idioma del sistema.
    QString texto = QStringLiteral("%1, calculado el %2 a las %3.")
                        .arg(Texto_Caso(origen.caso), origen.momento.toString(QStringLiteral("dd/MM/yyyy")),
                             origen.momento.toString(QStringLiteral("HH:mm")));
    // El aviso es el del núcleo: la edición web dice lo mismo.
    if (origen.desactualizado)
        texto += QLatin1Char(' ') + QString::fromStdString(Texto_Desactualizado(que_hacer.toStdString()));
    return texto;
}

}  // namespace cereza
