// De qué caso y de cuándo son los resultados de una ventana de estudios
// (análisis, riesgo): se muestran siempre con el caso y el momento del
// cálculo, y se marcan cuando el caso cambió después.
#pragma once

#include <QDateTime>
#include <QString>

namespace cereza {

// El caso de la ventana del caso: su número (vacío si nunca se guardó) y su nombre.
struct CasoVisto {
    QString numero, nombre;
};

struct OrigenResultados {
    CasoVisto caso;
    QDateTime momento;
    bool desactualizado = false;  // el caso cambió después del cálculo
};

// "Caso 2 «Ejemplo»", o "Caso sin guardar «Modelo 14 dic 2026»".
QString Texto_Caso(const CasoVisto& caso);
// "Caso 2 «Ejemplo», calculado el 14/12/2026 a las 04:55." y, si el caso
// cambió después, el aviso de que esos resultados ya no son los de él;
// `que_hacer` dice cómo ponerlos al día ("vuelva a simular").
QString Texto_Origen(const OrigenResultados& origen, const QString& que_hacer);

}  // namespace cereza
