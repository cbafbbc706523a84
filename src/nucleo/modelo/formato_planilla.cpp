#include "nucleo/modelo/formato_planilla.h"

#include <cmath>
#include <vector>

#include "nucleo/modelo/numeros.h"

namespace cereza {
namespace {

// Parte el código en secciones por ";" fuera de comillas y corchetes.
std::vector<std::string> Secciones(std::string_view codigo) {
    std::vector<std::string> r(1);
    bool comillas = false;
    int corchetes = 0;
    for (std::size_t i = 0; i < codigo.size(); ++i) {
        const char c = codigo[i];
        if (c == '\\' && i + 1 < codigo.size() && !comillas) {
            r.back() += c;
            r.back() += codigo[++i];
            continue;
        }
        if (c == '"') comillas = !comillas;
        else if (!comillas && c == '[') ++corchetes;
        else if (!comillas && c == ']') --corchetes;
        if (c == ';' && !comillas && corchetes == 0) {
            r.emplace_back();
            continue;
        }
        r.back() += c;
    }
    return r;
}

// Una sección del código pasada al lenguaje de máscaras del programa: los
// literales entre comillas o tras "\" se copian; "[Red]" pinta de rojo; "[$$-…]"
// es el signo de la moneda; "_x" deja un blanco y "*x" se ignora.
std::string A_Mascara(std::string_view seccion, bool& rojo) {
    std::string m;
    for (std::size_t i = 0; i < seccion.size(); ++i) {
        const char c = seccion[i];
        if (c == '"') {
            const auto fin = seccion.find('"', i + 1);
            const auto literal = seccion.substr(i + 1, fin == std::string_view::npos ? std::string_view::npos : fin - i - 1);
            // Dentro de un literal, los caracteres de la máscara no deben contar como tales.
            for (char l : literal) m += (l == '#' || l == '0' || l == ',' || l == '.' || l == '%') ? ' ' : l;
            if (fin == std::string_view::npos) break;
            i = fin;
        } else if (c == '\\' && i + 1 < seccion.size()) {
            m += seccion[++i];
        } else if (c == '[') {
            const auto fin = seccion.find(']', i);
            const auto dentro = seccion.substr(i + 1, fin == std::string_view::npos ? std::string_view::npos : fin - i - 1);
            if (dentro == "Red" || dentro == "RED" || dentro == "Rojo") rojo = true;
            else if (!dentro.empty() && dentro[0] == '$') {
                const auto guion = dentro.find('-');
                m += std::string(dentro.substr(1, guion == std::string_view::npos ? std::string_view::npos : guion - 1));
            }
            if (fin == std::string_view::npos) break;
            i = fin;
        } else if (c == '_' && i + 1 < seccion.size()) {
            m += ' ';
            ++i;
        } else if (c == '*' && i + 1 < seccion.size()) {
            ++i;
        } else {
            m += c;
        }
    }
    return m;
}

}  // namespace

TextoFormateado Formatear_Codigo(double valor, std::string_view codigo) {
    TextoFormateado r;
    if (codigo.empty() || codigo == "General") {
        r.texto = Numero_A_Texto(valor);
        return r;
    }
    const auto secciones = Secciones(codigo);
    // Con dos o más secciones, la segunda es la de los negativos y se le da el
    // valor absoluto: su propio dibujo dice cómo se ven (por ejemplo, entre paréntesis).
    if (valor < 0 && secciones.size() >= 2) {
        r.texto = Formatear(-valor, A_Mascara(secciones[1], r.rojo));
        return r;
    }
    if (valor == 0 && secciones.size() >= 3) {
        r.texto = Formatear(0.0, A_Mascara(secciones[2], r.rojo));
        return r;
    }
    r.texto = Formatear(valor, A_Mascara(secciones[0], r.rojo));
    return r;
}

}  // namespace cereza
