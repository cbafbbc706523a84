#include "nucleo/caso/marco.h"

#include <cmath>

#include "nucleo/modelo/numeros.h"

namespace cereza {

std::optional<double> Plantas_Del_Marco(double metros_surco, double metros_entre_plantas) {
    if (!(metros_surco > 0) || !(metros_entre_plantas > 0)) return std::nullopt;
    return std::round(10000.0 / (metros_surco * metros_entre_plantas));
}

std::string Pista_Marco(double plantas_hectarea, double metros_surco, double metros_entre_plantas) {
    const auto marco = Plantas_Del_Marco(metros_surco, metros_entre_plantas);
    if (!marco || *marco <= 0) return {};
    // La comparación, con el marco sin redondear: un 1 % de tolerancia deja
    // pasar las plantas enteras que el usuario suele escribir.
    const double exacto = 10000.0 / (metros_surco * metros_entre_plantas);
    if (std::fabs(plantas_hectarea - exacto) <= 0.01 * exacto) return {};
    return "Con este marco corresponden " + Formatear(*marco, "#,##0") + " plantas / ha";
}

}  // namespace cereza
