/*
 * Runs sensitivity studies on the model through Estudio, which writes trial values into input
 * cells of "Entrada" and reads NPV and IRR from "cash flow". Estudio remembers each moved cell
 * with its case value in movidas_. Each new trial restores the cells the previous one touched but
 * this one does not, and Volver_Al_Caso restores them all. Every trial batches its writes in a
 * Lote and counts recalculations and written cells. Calcular_Equilibrios, Calcular_Tabla and
 * Calcular_Tornado each end with the case restored, and Analizar runs them in that order on one
 * Estudio.
 */
#include "nucleo/analisis/estudio.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/referencia.h"

namespace cereza {

namespace {

constexpr double kNoHay = std::numeric_limits<double>::quiet_NaN();

// NaN marks "no number"; the isfinite checks in Buscar_Cero reject it.
double Numero(const Valor& v) { return v.tipo == TipoValor::Numero ? v.numero : kNoHay; }

// Zero counts as non-negative.
bool Mismo_Signo(double a, double b) { return (a < 0) == (b < 0); }

}  // namespace

Estudio::Estudio(const Libro& vivo)
    : libro_(vivo), hoja_entrada_(vivo.Buscar_Hoja("Entrada")), hoja_flujo_(vivo.Buscar_Hoja("cash flow")) {
    // A sheet index of 0 from Buscar_Hoja is treated as a missing sheet.
    if (hoja_entrada_ == 0 || hoja_flujo_ == 0) throw ErrorLibro("El libro no es el del modelo: faltan sus hojas.");
}

Posicion Estudio::Celda(ClaveCampo campo) const {
    const DefCampo* def = Buscar_Campo(campo);
    const auto pos = def ? Leer_Posicion(def->celda) : std::nullopt;
    if (!pos) throw ErrorLibro("Campo sin celda en el catálogo.");
    return *pos;
}

double Estudio::Valor_Caso(ClaveCampo campo) const {
    const Posicion pos = Celda(campo);
    // A moved cell currently holds a trial value, so its case value comes from movidas_.
    for (const Movida& m : movidas_)
        if (m.pos == pos) return m.caso;
    const Valor v = libro_.Valor_Celda(hoja_entrada_, pos);
    return v.tipo == TipoValor::Numero ? v.numero : 0.0;
}

void Estudio::Aplicar(std::vector<std::pair<Posicion, double>>& nuevos) {
    Lote lote(libro_);
    // Lo que movió la prueba anterior y esta no toca vuelve al valor del caso.
    std::erase_if(movidas_, [&](const Movida& m) {
        const bool sigue = std::any_of(nuevos.begin(), nuevos.end(), [&](const auto& n) { return n.first == m.pos; });
        if (!sigue) {
            libro_.Poner_Numero(hoja_entrada_, m.pos, m.caso);
            ++celdas_escritas_;
        }
        return !sigue;
    });
    for (const auto& [celda, valor] : nuevos) {
        const Posicion pos = celda;  // clang antes del 16 no deja capturar un enlace estructurado
        const bool movida = std::any_of(movidas_.begin(), movidas_.end(), [&](const Movida& m) { return m.pos == pos; });
        // The case value is captured only the first time a cell moves, so later trials never
        // record a trial value as the case.
        if (!movida) {
            const Valor v = libro_.Valor_Celda(hoja_entrada_, pos);
            movidas_.push_back({pos, v.tipo == TipoValor::Numero ? v.numero : 0.0});
        }
        libro_.Poner_Numero(hoja_entrada_, pos, valor);
        ++celdas_escritas_;
    }
    lote.Terminar();
    // The recalculation count rises once per Aplicar, however many cells were written.
    ++recalculos_;
}

void Estudio::Probar(std::span<const Valor_Campo> valores) {
    // nuevos_ is a reused buffer; Aplicar receives it by reference.
    nuevos_.clear();
    for (const Valor_Campo& v : valores) nuevos_.emplace_back(Celda(v.campo), v.valor);
    Aplicar(nuevos_);
}

void Estudio::Probar_Factores(std::span<const ClaveCampo> a, double factor_a, std::span<const ClaveCampo> b,
                              double factor_b) {
    nuevos_.clear();
    // Factors apply to the case value, not the current cell, so trials do not compound. Example:
    // case 2.0 with factor 1.1 gives 2.2 every time.
    for (ClaveCampo c : a) nuevos_.emplace_back(Celda(c), Valor_Caso(c) * factor_a);
    for (ClaveCampo c : b) nuevos_.emplace_back(Celda(c), Valor_Caso(c) * factor_b);
    Aplicar(nuevos_);
}

void Estudio::Probar_Factor(std::span<const ClaveCampo> campos, double factor) {
    Probar_Factores(campos, factor, {}, 1.0);
}

void Estudio::Volver_Al_Caso() {
    nuevos_.clear();
    // With nuevos_ empty, Aplicar restores every moved cell; nothing runs, and no recalculation is
    // counted, if nothing moved.
    if (!movidas_.empty()) Aplicar(nuevos_);
}

Valor Estudio::Van() const { return libro_.Valor_Celda(hoja_flujo_, {18, 3}); }  // C18
Valor Estudio::Tir() const { return libro_.Valor_Celda(hoja_flujo_, {17, 3}); }  // C17
SinTir Estudio::Motivo_Sin_Tir() const { return cereza::Motivo_Sin_Tir(libro_, hoja_flujo_, 13, Tir()); }  // IRR(C13:W13)

// --- Punto de equilibrio ---

// El valor entre `desde` y `hasta` donde f (el VAN) vale 0. Primero un tramo
// con cambio de signo: entre `desde` y el caso, o subiendo desde el caso
// (donde lo anuncia la secante y después cada vez más lejos); después falsa
// posición (Illinois) dentro del tramo hasta que f es menor que medio centavo o
// el tramo no se puede achicar más. nullopt si ningún tramo cambia de signo.
std::optional<double> Buscar_Cero(const std::function<double(double)>& f, double caso, double f_caso, double desde,
                                  double hasta) {
    if (!std::isfinite(f_caso)) return std::nullopt;
    if (f_caso == 0) return caso;
    double a = 0, fa = kNoHay, b = 0, fb = kNoHay;
    const double f_desde = f(desde);
    if (f_desde == 0) return desde;
    // A lower end below the case with the opposite sign already brackets the root.
    if (caso > desde && std::isfinite(f_desde) && !Mismo_Signo(f_desde, f_caso)) {
        a = desde, fa = f_desde, b = caso, fb = f_caso;
    } else {
        std::vector<double> puntos;
        if (std::isfinite(f_desde) && f_caso != f_desde && caso > desde) {
            // This is the secant line through (desde, f_desde) and (caso, f_caso), extended to f =
            // 0.
            const double secante = caso - f_caso * (caso - desde) / (f_caso - f_desde);
            // Un poco más allá de donde la secante corta: si el VAN es recto
            // en la variable, el tramo queda chico y la raíz sale en un paso.
            if (std::isfinite(secante) && secante > caso && secante < hasta)
                puntos.push_back(std::min(hasta, secante + (secante - caso) * 1e-3 + 1e-9));
        }
        // Example: caso 10, hasta 1000 gives probes at 25.47, 71.875, 257.5 and 1000.
        for (double parte : {1.0 / 64, 1.0 / 16, 1.0 / 4, 1.0}) puntos.push_back(caso + (hasta - caso) * parte);
        std::sort(puntos.begin(), puntos.end());
        // The scan starts at the larger of the case and the lower end, with the matching function
        // value.
        double x0 = std::max(caso, desde), f0 = caso >= desde ? f_caso : f_desde;
        bool hallado = false;
        for (double x : puntos) {
            if (x <= x0) continue;
            const double fx = f(x);
            // A non-finite probe is skipped, and the left end stays where it was.
            if (!std::isfinite(fx)) continue;
            if (fx == 0) return x;
            if (!Mismo_Signo(f0, fx)) {
                a = x0, fa = f0, b = x, fb = fx;
                hallado = true;
                break;
            }
            x0 = x, f0 = fx;
        }
        if (!hallado) return std::nullopt;
    }
    // Illinois: falsa posición que no se queda pegada a un extremo.
    double x = b;
    for (int iter = 0; iter < 200; ++iter) {
        x = (a * fb - b * fa) / (fb - fa);
        const double fx = f(x);
        if (!std::isfinite(fx)) return std::nullopt;
        // Stops when |VAN| is under half a cent or the bracket is negligible relative to x.
        if (std::fabs(fx) < 0.005 || std::fabs(b - a) <= 1e-12 * (1 + std::fabs(x))) return x;
        // On a sign change the old b becomes a. Otherwise fa is halved, so the retained end stops
        // dominating the next interpolation.
        if (!Mismo_Signo(fx, fb)) {
            a = b, fa = fb;
        } else {
            fa /= 2;
        }
        b = x, fb = fx;
    }
    // After 200 iterations the last estimate is returned as is.
    return x;
}

std::vector<PuntoEquilibrio> Calcular_Equilibrios(Estudio& estudio) {
    estudio.Volver_Al_Caso();
    const double van_caso = Numero(estudio.Van());
    std::vector<PuntoEquilibrio> puntos;

    // Un campo solo, en sus unidades: de 0 a cien veces el valor del caso.
    auto Campo = [&](const char* variable, const char* unidad, ClaveCampo campo) {
        PuntoEquilibrio p;
        p.variable = variable;
        p.unidad = unidad;
        p.valor_caso = estudio.Valor_Caso(campo);
        p.desde = 0;
        // Example: a case price of 2.5 searches 0 to 250; a case value of 0 or less searches 0 to
        // 1e6.
        p.hasta = p.valor_caso > 0 ? 100 * p.valor_caso : 1e6;
        p.hay_van = std::isfinite(van_caso);
        const auto f = [&](double x) {
            const Estudio::Valor_Campo v{campo, x};
            // Probar replaces the previous trial, so only this field differs from the case.
            estudio.Probar({&v, 1});
            return Numero(estudio.Van());
        };
        p.equilibrio = Buscar_Cero(f, p.valor_caso, van_caso, p.desde, p.hasta);
        // Example: case 2.5 with break-even 1.5 gives a margin of 40.
        if (p.equilibrio && p.valor_caso > 0) p.margen = (p.valor_caso - *p.equilibrio) / p.valor_caso * 100;
        puntos.push_back(p);
    };
    Campo("Precio exportación", "$ / kg", kPrecioExportacion);
    Campo("Precio mercado interno", "$ / kg", kPrecioMercadoInterno);
    Campo("Rendimiento máximo por planta", "kg / planta", kRendimientoMaximo);

    // Todos los precios juntos, en % de cambio: de −100 % (precios en 0) a +1.000 %.
    PuntoEquilibrio p;
    p.variable = "Cambio de todos los precios";
    p.unidad = "%";
    p.valor_caso = 0;
    p.desde = -100;
    p.hasta = 1000;
    p.hay_van = std::isfinite(van_caso);
    const auto f = [&](double x) {
        // x = −100 gives factor 0 (all prices zero); x = 20 multiplies every case price by 1.2.
        estudio.Probar_Factor(kPreciosFruta, 1 + x / 100);
        return Numero(estudio.Van());
    };
    p.equilibrio = Buscar_Cero(f, 0, van_caso, p.desde, p.hasta);
    // Example: a break-even at −30 % means prices can fall 30 %, so the margin is 30.
    if (p.equilibrio) p.margen = -*p.equilibrio;
    puntos.push_back(p);

    estudio.Volver_Al_Caso();
    return puntos;
}

// --- Tabla de precio por rendimiento ---

std::vector<double> Cambios(const Recorrido& r) {
    std::vector<double> cambios;
    // An invalid range yields an empty list.
    if (!Validar_Recorrido(r).empty()) return cambios;
    // The 1e-9 keeps floor from losing a step to rounding. Example: amplitud 20, paso 5 gives n =
    // 4, so the changes run −20, −15, …, 20 (9 values).
    const int n = static_cast<int>(std::floor(r.amplitud / r.paso + 1e-9));
    for (int k = -n; k <= n; ++k) cambios.push_back(k * r.paso);
    return cambios;
}

std::string Validar_Recorrido(const Recorrido& r) {
    if (!std::isfinite(r.paso) || r.paso <= 0) return "El paso tiene que ser mayor que 0 %.";
    if (!std::isfinite(r.amplitud) || r.amplitud < 0) return "La amplitud no puede ser negativa.";
    if (r.amplitud > 100) return "La amplitud no puede pasar de 100 %: los valores quedarían negativos.";
    const double lado = std::floor(r.amplitud / r.paso + 1e-9);
    // The point count includes both sides plus the zero change.
    if (2 * lado + 1 > kMaximoPuntosRecorrido)
        return "Con esa amplitud y ese paso la tabla tendría " + std::to_string(static_cast<long long>(2 * lado + 1)) +
               " valores por lado; el máximo es " + std::to_string(kMaximoPuntosRecorrido) + ".";
    return {};
}

std::string Validar_Variacion(double variacion) {
    if (!std::isfinite(variacion) || variacion < 0 || variacion > 100)
        return "La variación tiene que estar entre 0 y 100 %.";
    return {};
}

TablaSensibilidad Calcular_Tabla(Estudio& estudio, const Recorrido& precio, const Recorrido& rendimiento) {
    TablaSensibilidad t;
    t.precios = Cambios(precio);
    t.rendimientos = Cambios(rendimiento);
    t.tasa = estudio.Cifras_Actuales().tasa;
    // The lists are symmetric, so the middle index is the zero change; with empty lists it is 0.
    t.columna_base = static_cast<int>(t.precios.size() / 2);
    t.fila_base = static_cast<int>(t.rendimientos.size() / 2);
    const ClaveCampo rendimiento_maximo[] = {kRendimientoMaximo};
    // Results are stored row by row: index = row · precios.size() + column.
    for (double y : t.rendimientos) {
        for (double p : t.precios) {
            // Prices and maximum yield change in the same trial, each relative to its case value.
            estudio.Probar_Factores(kPreciosFruta, 1 + p / 100, rendimiento_maximo, 1 + y / 100);
            t.van.push_back(estudio.Van());
            t.tir.push_back(estudio.Tir());
            t.sin_tir.push_back(estudio.Motivo_Sin_Tir());
        }
    }
    estudio.Volver_Al_Caso();
    return t;
}

// --- Tornado ---

double BarraTornado::Ancho() const {
    // A bar with a missing NPV has width 0 and sorts last.
    if (van_bajo.tipo != TipoValor::Numero || van_alto.tipo != TipoValor::Numero) return 0;
    return std::fabs(van_alto.numero - van_bajo.numero);
}

Tornado Calcular_Tornado(Estudio& estudio, double variacion) {
    Tornado t;
    t.variacion = variacion;
    estudio.Volver_Al_Caso();
    t.van_caso = estudio.Van();
    for (const VariableEstudio& v : Variables_Tornado()) {
        BarraTornado b;
        b.variable = v.nombre;
        // Example: variacion 10 tries factors 0.9 and then 1.1; the second trial replaces the
        // first.
        estudio.Probar_Factor(v.campos, 1 - variacion / 100);
        b.van_bajo = estudio.Van();
        estudio.Probar_Factor(v.campos, 1 + variacion / 100);
        b.van_alto = estudio.Van();
        t.barras.push_back(b);
    }
    // stable_sort keeps the order of Variables_Tornado among bars of equal width.
    std::stable_sort(t.barras.begin(), t.barras.end(),
                     [](const BarraTornado& x, const BarraTornado& y) { return x.Ancho() > y.Ancho(); });
    estudio.Volver_Al_Caso();
    return t;
}

namespace {

// OpcionAnalisis::Variacion, and any value not listed, refer to o.variacion.
double& Lugar_Opcion(OpcionesAnalisis& o, OpcionAnalisis cual) {
    switch (cual) {
        case OpcionAnalisis::Amplitud_Precio: return o.precio.amplitud;
        case OpcionAnalisis::Paso_Precio: return o.precio.paso;
        case OpcionAnalisis::Amplitud_Rendimiento: return o.rendimiento.amplitud;
        case OpcionAnalisis::Paso_Rendimiento: return o.rendimiento.paso;
        case OpcionAnalisis::Variacion: break;
    }
    return o.variacion;
}

}  // namespace

double Valor_Opcion(const OpcionesAnalisis& opciones, OpcionAnalisis cual) {
    // The reference is only read here, so the const_cast does not modify `opciones`.
    return Lugar_Opcion(const_cast<OpcionesAnalisis&>(opciones), cual);
}

std::string Cambiar_Opcion(OpcionesAnalisis& opciones, OpcionAnalisis cual, std::string_view texto) {
    const auto n = Leer_Numero(texto);
    if (!n) return "Escriba un porcentaje, por ejemplo 10 o 2,5.";
    // A copy is edited so that `opciones` stays unchanged when validation fails.
    OpcionesAnalisis nuevas = opciones;
    Lugar_Opcion(nuevas, cual) = *n;
    // Only the group that was edited is validated: the variation, the price range or the yield
    // range.
    std::string aviso = cual == OpcionAnalisis::Variacion ? Validar_Variacion(nuevas.variacion)
                        : cual == OpcionAnalisis::Amplitud_Precio || cual == OpcionAnalisis::Paso_Precio
                            ? Validar_Recorrido(nuevas.precio)
                            : Validar_Recorrido(nuevas.rendimiento);
    if (aviso.empty()) opciones = nuevas;
    return aviso;
}

Analisis Analizar(const Libro& vivo, const OpcionesAnalisis& opciones) {
    Estudio estudio(vivo);
    Analisis a;
    // The figures are read before any trial moves a cell.
    a.cifras = estudio.Cifras_Actuales();
    a.equilibrios = Calcular_Equilibrios(estudio);
    a.tabla = Calcular_Tabla(estudio, opciones.precio, opciones.rendimiento);
    a.tornado = Calcular_Tornado(estudio, opciones.variacion);
    a.recalculos = estudio.Recalculos();
    a.celdas_escritas = estudio.Celdas_Escritas();
    return a;
}

}  // namespace cereza
