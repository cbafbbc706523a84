/*
 * Converts between A1 references and Posicion: letters are read as a base-26 column with no zero
 * digit (A=1, Z=26, AA=27) and digits as the row, both capped by the limits in referencia.h.
 */
#include "nucleo/modelo/referencia.h"

namespace cereza {

std::optional<Posicion> Leer_Posicion(std::string_view ref) {
    std::size_t i = 0;
    long col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
        col = col * 26 + (ref[i] - 'A' + 1);
        if (col > kMaxColumnas) return std::nullopt;
        ++i;
    }
    if (i == 0 || i == ref.size()) return std::nullopt;
    long fila = 0;
    for (; i < ref.size(); ++i) {
        if (ref[i] < '0' || ref[i] > '9') return std::nullopt;
        fila = fila * 10 + (ref[i] - '0');
        if (fila > kMaxFilas) return std::nullopt;
    }
    if (fila < 1) return std::nullopt;
    return Posicion{static_cast<int>(fila), static_cast<int>(col)};
}

std::string Nombre_Columna(int columna) {
    std::string s;
    while (columna > 0) {
        // The minus one maps 1–26 to A–Z: 27 gives resto 0 ('A') and leaves 1, which gives another
        // 'A', so "AA".
        int resto = (columna - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + resto));
        columna = (columna - 1) / 26;
    }
    return s;
}

std::string Texto_Posicion(Posicion p) { return Nombre_Columna(p.columna) + std::to_string(p.fila); }

}  // namespace cereza
