#include "model/citar.h"

namespace cereza {

std::string Citar(std::string_view texto) {
    std::size_t caracteres = 0;
    std::size_t corte = 0;
    for (; corte < texto.size(); ++corte) {
        // Un byte de continuación (10xxxxxx) no empieza un carácter.
        if ((static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) continue;
        if (caracteres == kLargoCita) break;
        ++caracteres;
    }
    std::string cita = "«";
    cita.append(texto.substr(0, corte));
    if (corte < texto.size()) cita += "…";
    cita += "»";
    return cita;
}

}  // namespace cereza
