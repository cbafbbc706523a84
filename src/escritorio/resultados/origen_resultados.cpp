#include "escritorio/resultados/origen_resultados.h"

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
    if (origen.desactualizado)
        texto += QStringLiteral(" Desactualizado: el caso cambió después de este cálculo; %1 para verlo con los datos "
                                "nuevos.")
                     .arg(que_hacer);
    return texto;
}

}  // namespace cereza
