#include "nucleo/caso/validador.h"

#include <algorithm>
#include <string>

#include "nucleo/caso/cadenas.h"
#include "nucleo/modelo/numeros.h"

namespace cereza {
namespace {

bool Controla_Plazos(const DefCampo& campo, Momento momento) {
    if (momento == Momento::Al_Perder_Foco) return true;
    return momento == Momento::Por_Tecla && Clave_De(campo) == kPlazoConCadaTecla;
}

}  // namespace

std::optional<Violacion> Validar_Valor(const DefCampo& campo, Momento momento, const ValorCampo& valor) {
    if (const char* aviso = Aviso_Tope(campo.tipo, momento); aviso && valor(campo) > campo.Maximo())
        return Violacion{ReglaValor::Tope, aviso, campo.Maximo()};

    if (const SumaGrupo* suma = Suma_De(campo); suma && suma->momento == momento) {
        double total = 0;
        for (const DefCampo* d : Campos_Del_Grupo(campo)) total += valor(*d);
        if (total > suma->maximo) {
            const double resto = valor(campo) - (total - suma->maximo);
            return Violacion{ReglaValor::Suma_Grupo,
                             suma->aviso + Sustituir(suma->restante, {Numero_A_Texto(resto)}),
                             std::max(0.0, resto)};
        }
    }

    if (const PlazoPrestamo* plazo = Plazo_De(campo); plazo && Controla_Plazos(campo, momento)) {
        const double total = valor(*Buscar_Campo(plazo->cuotas)) + valor(*Buscar_Campo(plazo->gracia)) + plazo->anio;
        if (total > kDuracionModelo)
            return Violacion{ReglaValor::Plazo_Prestamo,
                             Sustituir(kAvisoPlazos, {std::to_string(kDuracionModelo - plazo->anio)}),
                             std::max(0.0, valor(campo) - (total - kDuracionModelo))};
    }
    return std::nullopt;
}

}  // namespace cereza
