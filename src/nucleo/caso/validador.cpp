/*
 * Checks and corrects the value rules of the field catalogue: the per-class ceiling, the group
 * sums and the loan terms. Corregir_Reglas rewrites a case's stored texts in catalogue order and
 * records each change, Mensaje_Correccion words one of those records, and Falla_Reglas runs the
 * corrections on a copy and reports the first failure without touching the case. Validar_Valor
 * checks a single field while it is being edited, reading every value through the caller's
 * ValorCampo.
 */
#include "nucleo/caso/validador.h"

#include <algorithm>
#include <string>

#include "nucleo/caso/cadenas.h"
#include "nucleo/caso/caso.h"
#include "nucleo/modelo/numeros.h"

namespace cereza {
namespace {

// Losing focus checks any term field. A keystroke checks only the last loan field, because Intro
// never leaves it.
bool Controla_Plazos(const DefCampo& campo, Momento momento) {
    if (momento == Momento::Al_Perder_Foco) return true;
    return momento == Momento::Por_Tecla && Clave_De(campo) == kPlazoConCadaTecla;
}

// El valor guardado de un campo en unidades de pantalla: puntos en los
// porcentajes (la forma de pantalla "20 %" ya es la fracción). Lo que no se
// lee como número vale 0, como al escribirlo en el modelo.
double Valor_Guardado(const std::string& texto) {
    // A stored "20 %" reads as 0.2, so it is scaled back to 20 points.
    const auto valor = Leer_Texto_Campo(texto);
    if (!valor) return 0;
    return Forma_Pantalla(texto) ? *valor * 100 : *valor;
}

// El texto guardado de un valor en unidades de pantalla.
std::string Texto_Guardado(const DefCampo& def, double valor) { return Texto_Para_Guardar(def, Numero_A_Texto(valor)); }

// El valor como se lo nombra en un mensaje: "90 %", "15".
std::string Nombrar_Valor(const DefCampo& def, double valor) {
    return Es_Porcentaje(def.tipo) ? Numero_A_Texto(valor) + " %" : Numero_A_Texto(valor);
}

// La primera línea de un aviso de la ventana (lo que dice la regla, sin el
// "Máximo restante").
std::string Regla_Del_Aviso(const std::string& aviso) { return aviso.substr(0, aviso.find("\r\n")); }

}  // namespace

// Fields are visited in catalogue order and each fix is written before the next field is read.
// Later rules and later fields therefore see values that were already corrected.
std::vector<Correccion> Corregir_Reglas(Caso& caso) {
    std::vector<Correccion> correcciones;
    const auto valor = [&](const DefCampo& d) { return Valor_Guardado(caso.Texto(d.pagina, d.indice)); };
    // The admitted value is clamped at 0, and `antes` is read before the text is overwritten.
    const auto corregir = [&](const DefCampo& d, ReglaValor regla, std::string aviso, double admitido) {
        const double antes = valor(d);
        admitido = std::max(0.0, admitido);
        caso.Definir_Texto(d.pagina, d.indice, Texto_Guardado(d, admitido));
        correcciones.push_back({&d, regla, std::move(aviso), antes, admitido});
    };
    for (const DefCampo& d : Catalogo()) {
        // A field that has just been cut to its class ceiling is then checked against its group
        // sum with the cut value.
        if (const char* aviso = Aviso_Tope(d.tipo, Momento::Al_Dejar); aviso && valor(d) > d.Maximo())
            corregir(d, ReglaValor::Tope, aviso, d.Maximo());
        if (const SumaGrupo* suma = Suma_De(d)) {
            // Los campos del grupo hasta este, en su orden.
            double antes = 0;
            // Only the earlier fields of the group count, so the last ones give way. For example,
            // with a ceiling of 100 and fields 60, 30 and 20, the third has 90 before it and is
            // cut to 10.
            for (const DefCampo* otro : Campos_Del_Grupo(d)) {
                if (otro == &d) break;
                antes += valor(*otro);
            }
            if (antes + valor(d) > suma->maximo) {
                const double resto = suma->maximo - antes;
                corregir(d, ReglaValor::Suma_Grupo,
                         suma->aviso + Sustituir(suma->restante, {Numero_A_Texto(std::max(0.0, resto))}), resto);
            }
        }
        if (const PlazoPrestamo* plazo = Plazo_De(d)) {
            // Las cuotas van antes que los años de gracia: al ver las cuotas,
            // la gracia todavía no cuenta.
            const bool es_gracia = Clave_De(d) == plazo->gracia;
            // With year 2, 15 instalments and 5 grace years, the instalments pass (20 − 2 = 18)
            // and the grace is cut to 20 − 2 − 15 = 3.
            const double otro = es_gracia ? valor(*Buscar_Campo(plazo->cuotas)) : 0;
            const double resto = kDuracionModelo - plazo->anio - otro;
            if (valor(d) > resto)
                corregir(d, ReglaValor::Plazo_Prestamo,
                         Sustituir(kAvisoPlazos, {std::to_string(kDuracionModelo - plazo->anio)}), resto);
        }
    }
    return correcciones;
}

std::string Mensaje_Correccion(const Correccion& c) {
    return std::string(kTitulosPaginas[c.campo->pagina]) + ", «" + Titulo_Completo(*c.campo) + "»: " + c.aviso +
           "\r\nEl campo guardado valía " + Nombrar_Valor(*c.campo, c.antes) + " y queda en " +
           Nombrar_Valor(*c.campo, c.admitido) + ".";
}

std::string Falla_Reglas(const Caso& caso) {
    // The corrections run on a copy, so the caller's case is left unchanged.
    Caso copia = caso;
    const auto correcciones = Corregir_Reglas(copia);
    if (correcciones.empty()) return {};
    // Only the first correction is reported. Its detail is built from the original, uncorrected
    // values.
    const Correccion& c = correcciones.front();
    const DefCampo& d = *c.campo;
    const auto valor = [&](const DefCampo& x) { return Valor_Guardado(caso.Texto(x.pagina, x.indice)); };
    std::string detalle;
    // Joins each field's title and value with " + " into `detalle` and returns `mas` plus their
    // sum.
    const auto sumar = [&](const std::vector<const DefCampo*>& campos, double mas) {
        double total = mas;
        for (const DefCampo* x : campos) {
            if (!detalle.empty()) detalle += " + ";
            detalle += Titulo_Completo(*x) + " " + Nombrar_Valor(*x, valor(*x));
            total += valor(*x);
        }
        return total;
    };
    switch (c.regla) {
        case ReglaValor::Tope:
            detalle = Titulo_Completo(d) + " " + Nombrar_Valor(d, c.antes);
            break;
        case ReglaValor::Suma_Grupo: {
            const double total = sumar(Campos_Del_Grupo(d), 0);
            detalle += " = " + Nombrar_Valor(d, total);
            break;
        }
        case ReglaValor::Plazo_Prestamo: {
            const PlazoPrestamo& p = *Plazo_De(d);
            const double total = sumar({Buscar_Campo(p.cuotas), Buscar_Campo(p.gracia)}, p.anio);
            if (p.anio > 0) detalle += " + año " + std::to_string(p.anio);
            detalle += " = " + Numero_A_Texto(total) + " años";
            break;
        }
    }
    // For example: "Página, grupo: A 60 % + B 50 % = 110 %. rule text."
    return std::string(kTitulosPaginas[d.pagina]) + ", " + std::string(Recortar_Blancos(d.grupo)) + ": " + detalle +
           ". " + Regla_Del_Aviso(c.aviso) + ".";
}

// Returns the first rule broken, in this order: class ceiling, group sum, loan term. Each rule
// counts only at the Momento it is tied to.
std::optional<Violacion> Validar_Valor(const DefCampo& campo, Momento momento, const ValorCampo& valor) {
    if (const char* aviso = Aviso_Tope(campo.tipo, momento); aviso && valor(campo) > campo.Maximo())
        return Violacion{ReglaValor::Tope, aviso, campo.Maximo()};

    // Unlike the stored-case pass, every field in the group counts here, including the later ones.
    if (const SumaGrupo* suma = Suma_De(campo); suma && suma->momento == momento) {
        double total = 0;
        for (const DefCampo* d : Campos_Del_Grupo(campo)) total += valor(*d);
        if (total > suma->maximo) {
            // The field keeps its value minus the excess. With a ceiling of 100 and a total of
            // 120, a field holding 50 may keep 30.
            const double resto = valor(campo) - (total - suma->maximo);
            return Violacion{ReglaValor::Suma_Grupo,
                             suma->aviso + Sustituir(suma->restante, {Numero_A_Texto(resto)}),
                             std::max(0.0, resto)};
        }
    }

    if (const PlazoPrestamo* plazo = Plazo_De(campo); plazo && Controla_Plazos(campo, momento)) {
        // The loan's year counts as used time, and the admitted value is again this field minus
        // the excess over kDuracionModelo.
        const double total = valor(*Buscar_Campo(plazo->cuotas)) + valor(*Buscar_Campo(plazo->gracia)) + plazo->anio;
        if (total > kDuracionModelo)
            return Violacion{ReglaValor::Plazo_Prestamo,
                             Sustituir(kAvisoPlazos, {std::to_string(kDuracionModelo - plazo->anio)}),
                             std::max(0.0, valor(campo) - (total - kDuracionModelo))};
    }
    return std::nullopt;
}

}  // namespace cereza
