// La unidad de cada campo del catálogo, contra lo que el modelo hace con su
// celda. Tres fuentes, todas del modelo:
//
// - La clase del campo: "%" es la unidad de los porcentajes y solo de ellos.
// - El propio libro: la fila del modelo que lee la celda dice qué cuenta (la
//   columna de unidades de su hoja: "mts", "lts", "Unidad", "$/ha/año"…) y su
//   columna de cantidad dice por qué se multiplica el valor (otra celda de
//   Entrada, un 1 fijo o una cantidad que calcula el modelo).
// - Sondas: sobre copias del modelo con el caso de ejemplo se suma 1 al campo
//   y se mira cómo se mueve el beneficio neto sin financiamiento de cada año
//   (cash flow, fila 13); después se repite con la superficie, las plantas por
//   hectárea, el rendimiento por planta y la distancia entre surcos duplicados.
//   Un importe "$" mueve el año de la inversión y no depende de nada; "$/ha"
//   se duplica con la superficie; "$/planta", además, con las plantas; "$/kg"
//   sigue a los kilos de cada año; "$/año" mueve cada año lo mismo, y "$/mes"
//   doce veces eso. Las sondas no miran fórmulas: miden lo que el modelo hace,
//   así que un cambio del libro que vuelva falsa una unidad se ve aquí.
//
// Los pocos campos que no se pueden deducir así van en una tabla con su razón.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "comun/caso_ejemplo.h"
#include "nucleo/caso/caso.h"
#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/referencia.h"

namespace cereza {
namespace {

// --- Unidades como dimensiones ---

// Una unidad como producto de símbolos con exponentes: "$/ha/año" es
// $¹·ha⁻¹·año⁻¹; "kg/ha/año" por "$/kg" da "$/ha/año".
using Dimension = std::map<std::string, int>;

// Los símbolos que puede usar una unidad, en singular.
const std::set<std::string> kSimbolos = {"$",     "ha",     "planta", "kg",    "año",  "mes", "m",    "m²",
                                         "l",     "h",      "jornal", "unidad", "rollo", "kWh", "cuota"};
// Los que las sondas saben medir: la plata, la superficie, las plantas, los
// kilos cosechados y el tiempo. Los demás son cantidades que cuenta el modelo.
const std::set<std::string> kMedibles = {"$", "ha", "planta", "kg", "año", "mes"};

std::string Singular(std::string_view s) {
    static const std::map<std::string, std::string, std::less<>> plurales = {
        {"plantas", "planta"}, {"unidades", "unidad"}, {"cuotas", "cuota"}, {"años", "año"}};
    const auto it = plurales.find(s);
    return it != plurales.end() ? it->second : std::string(s);
}

// nullopt si la unidad usa un símbolo que no se conoce.
std::optional<Dimension> Leer_Unidad(std::string_view unidad) {
    Dimension d;
    int exponente = 1;
    while (true) {
        const std::size_t barra = unidad.find('/');
        const std::string simbolo = Singular(unidad.substr(0, barra));
        if (!kSimbolos.contains(simbolo)) return std::nullopt;
        d[simbolo] += exponente;
        if (barra == std::string_view::npos) break;
        unidad.remove_prefix(barra + 1);
        exponente = -1;
    }
    std::erase_if(d, [](const auto& s) { return s.second == 0; });
    return d;
}

Dimension Producto(Dimension a, const Dimension& b) {
    for (const auto& [s, e] : b) a[s] += e;
    std::erase_if(a, [](const auto& s) { return s.second == 0; });
    return a;
}

int Exponente(const Dimension& d, const std::string& s) {
    const auto it = d.find(s);
    return it == d.end() ? 0 : it->second;
}

// --- Lo que dice el libro ---

// Lo que multiplica al valor del campo en la fila que lo lee.
enum class Cantidad {
    Ninguna,  // la hoja no tiene columna de cantidad (datos)
    Uno,      // un 1 fijo o nada: el valor entra entero
    Campo,    // otra celda de Entrada: el par del campo (su cantidad o su precio)
    Cuenta,   // una cantidad que calcula el modelo (metros, litros, postes…)
};

struct Lectura {
    int hoja = 0;
    Posicion lugar;        // la celda que lee la de Entrada
    std::string rotulo;    // la unidad que da la fila, ya traída a los símbolos
    Cantidad cantidad = Cantidad::Ninguna;
    const DefCampo* par = nullptr;  // con Cantidad::Campo
};

// Los rótulos de unidad del libro, traídos a los símbolos de las unidades. Lo
// que el modelo llama "Kw" es energía (el riego cuenta "Kw/dia"), o sea kWh.
std::string Normalizar_Rotulo(std::string_view rotulo) {
    std::string r;
    for (char c : rotulo) r += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!r.empty() && (r.back() == ' ' || r.back() == '.')) r.pop_back();
    while (!r.empty() && r.front() == ' ') r.erase(0, 1);
    static const std::map<std::string, std::string> sinonimos = {
        {"has", "ha"},         {"mts", "m"},         {"metros", "m"},      {"lts", "l"},         {"lt", "l"},
        {"litros", "l"},       {"hs", "h"},          {"horas", "h"},       {"jornal", "jornal"}, {"jornales", "jornal"},
        {"unidad", "unidad"},  {"uniad", "unidad"},  {"tubos", "unidad"},  {"aspersor", "unidad"}, {"poste", "unidad"},
        {"rollos", "rollo"},   {"rollo hilo", "rollo"}, {"m2", "m²"},      {"kg", "kg"},         {"kw", "kWh"},
        {"mes", "mes"},        {"mensual", "mes"},   {"kg/planta", "kg/planta"}, {"$/kg", "$/kg"}, {"$/año", "$/año"},
        {"$/ha/año", "$/ha/año"}, {"$/mes", "$/mes"}};
    const auto it = sinonimos.find(r);
    return it != sinonimos.end() ? it->second : std::string();
}

class Modelo_Leido {
public:
    Modelo_Leido() : libro_(Crear_Modelo()) {
        const int entrada = libro_->Buscar_Hoja("Entrada");
        for (int h = 1; h <= libro_->Cantidad_Hojas(); ++h) {
            if (h == entrada) continue;
            for (const VistaCelda& c : libro_->Celdas_Hoja(h)) {
                contenidos_[{h, c.pos.fila, c.pos.columna}] = c.contenido;
                if (c.es_formula && c.contenido.starts_with("=Entrada!"))
                    lectores_.try_emplace(c.contenido.substr(9), Lugar{h, c.pos});
            }
        }
    }

    // La fila que lee la celda del campo; nullopt si ninguna fórmula la nombra sola.
    std::optional<Lectura> Leer(const DefCampo& campo) const {
        const auto it = lectores_.find(campo.celda);
        if (it == lectores_.end()) return std::nullopt;
        Lectura l{it->second.hoja, it->second.pos, {}, Cantidad::Ninguna, nullptr};
        const std::string hoja = libro_->Nombre_Hoja(l.hoja);
        const int fila = l.lugar.fila;
        if (hoja == "datos") {
            // El módulo de plantación lleva la unidad en la columna C; los
            // precios, en el rótulo: "Gasoil ($ / lt)".
            if (l.lugar.columna == 2 && fila <= 13) {
                l.rotulo = Normalizar_Rotulo(Contenido(l.hoja, fila, 3));
            } else {
                const std::string a = Contenido(l.hoja, fila, 1);
                const std::size_t barra = a.rfind("/ ");
                if (a.find("($") != std::string::npos && barra != std::string::npos) {
                    const std::string resto = a.substr(barra + 2);
                    l.rotulo = Normalizar_Rotulo(resto.substr(0, resto.find_first_of(" )")));
                }
            }
            return l;
        }
        // En Inversiones la cantidad va en B y la unidad en C; en las demás
        // hojas, la unidad en B, la cantidad en C y el valor unitario en D.
        const bool inversiones = hoja == "Inversiones";
        const int col_rotulo = inversiones ? 3 : 2;
        const int col_cantidad = inversiones ? 2 : 3;
                l.rotulo = Normalizar_Rotulo(Contenido(l.hoja, fila, col_rotulo));
        // El campo es la cantidad de su fila: su par es el valor unitario.
        const int col_otro = l.lugar.columna == col_cantidad ? 4 : col_cantidad;
        const std::string otro = Contenido(l.hoja, fila, col_otro);
        if (otro.empty() || otro == "1") {
            l.cantidad = Cantidad::Uno;
        } else if (otro.starts_with("=Entrada!")) {
            l.cantidad = Cantidad::Campo;
            l.par = Buscar_Campo_De_Celda(otro.substr(9));
        } else {
            l.cantidad = Cantidad::Cuenta;
        }
        return l;
    }

    const Libro& Libro_Vacio() const { return *libro_; }

private:
    struct Lugar {
        int hoja;
        Posicion pos;
    };
    std::string Contenido(int hoja, int fila, int columna) const {
        const auto it = contenidos_.find({hoja, fila, columna});
        return it == contenidos_.end() ? std::string() : it->second;
    }

    std::unique_ptr<Libro> libro_;
    std::map<std::array<int, 3>, std::string> contenidos_;
    std::map<std::string, Lugar, std::less<>> lectores_;
};

// --- Las sondas ---

// Cómo se reparte en los años lo que mueve un campo.
enum class Tiempo {
    Nada,           // no mueve el flujo
    Una_Vez,        // el año de la inversión (y el recupero al final): nada entre los años 5 y 19
    Cada_Anio,      // lo mismo cada año
    Con_La_Cosecha,  // cada año, en proporción a los kilos cosechados ese año
    Otro,
};

const char* Texto(Tiempo t) {
    constexpr const char* kTextos[] = {"nada", "una vez", "lo mismo cada año", "con los kilos de cada año",
                                       "de otra manera"};
    return kTextos[static_cast<int>(t)];
}

// Los ejes que se duplican: cada uno es la celda de un campo del módulo de plantación.
enum Eje { kSuperficie, kPlantas, kRendimiento, kSurco, kEjes };
constexpr const char* kCeldasEjes[kEjes] = {"C3", "C6", "C7", "C4"};
constexpr const char* kNombresEjes[kEjes] = {"la superficie", "las plantas por ha", "el rendimiento", "el surco"};

struct Medida {
    Tiempo tiempo = Tiempo::Nada;
    // Cuántas veces se duplica lo que mueve el campo al duplicar cada eje
    // (0, 1, -1…); kNoPotencia si no es una potencia de 2.
    int exponentes[kEjes] = {};
    double por_anio = 0;  // en Cada_Anio: lo de un año, sin la superficie que ya cuenta la unidad
};
constexpr int kNoPotencia = 99;

constexpr int kAnios = 21;
using Flujo = std::array<double, kAnios>;

class Sondas {
public:
    explicit Sondas(const Modelo_Leido& modelo) : modelo_(modelo) {}

    // `divisor`: el valor del par del campo, para medir por unidad de cantidad por precio.
    Medida Medir(const DefCampo& campo, double divisor) {
        Medida m;
        Flujo base{};
        double tamano_base = 0;
        for (int eje = -1; eje < kEjes; ++eje) {
            const Flujo e = Efecto(campo, eje);
            double tamano = 0;
            for (double x : e) tamano += std::abs(x / divisor);
            if (eje < 0) {
                base = e;
                tamano_base = tamano;
                for (double& x : base) x /= divisor;
                continue;
            }
            m.exponentes[eje] = kNoPotencia;
            for (int k = -1; k <= 2; ++k)
                if (tamano_base > 0 && std::abs(tamano / tamano_base - std::ldexp(1.0, k)) < 1e-7) m.exponentes[eje] = k;
        }
        m.tiempo = Clasificar(base, campo);
        if (m.tiempo == Tiempo::Cada_Anio)
            m.por_anio = std::abs(base[10]) / std::pow(kSuperficieBase, m.exponentes[kSuperficie]);
        return m;
    }

private:
    // 24 ha: a esa superficie el modelo ya cuenta por hectárea lo que en un
    // monte chico es una sola pieza (las bombas antiheladas, una cada 20 ha).
    static constexpr double kSuperficieBase = 24;

    // El modelo con el caso de ejemplo a 24 ha, sin horas de maquinaria
    // propia (con ellas, el valor del tractor entra también en el costo de
    // cada año), con el método que habilita al campo y el eje duplicado.
    const Libro& Base(int eje, int metodo) {
        auto& libro = bases_[{eje, metodo}];
        if (libro) return *libro;
        libro = std::make_unique<Libro>(modelo_.Libro_Vacio());
        Caso caso = Caso_Ejemplo();
        caso.metodo = metodo;
        caso.maquinaria_propia = false;
        Escribir_Caso(*libro, caso);
        Escribir_Campo(*libro, *Buscar_Campo_De_Celda("C3"), kSuperficieBase);
        Escribir_Campo(*libro, *Buscar_Campo_De_Celda("C141"), 0);
        if (eje >= 0) {
            const DefCampo& def = *Buscar_Campo_De_Celda(kCeldasEjes[eje]);
            Escribir_Campo(*libro, def, 2 * Valor_En(*libro, def));
        }
        Seguir_Derivadas(*libro, false, metodo);
        return *libro;
    }

    static double Valor_En(const Libro& libro, const DefCampo& def) {
        return libro.Valor_Celda(libro.Buscar_Hoja("Entrada"), *Leer_Posicion(def.celda)).numero;
    }

    static Flujo Leer_Flujo(const Libro& libro, const char* hoja, int fila, int columna) {
        Flujo f{};
        const int h = libro.Buscar_Hoja(hoja);
        for (int t = 0; t < kAnios; ++t) {
            const Valor v = libro.Valor_Celda(h, {fila, columna + t});
            f[static_cast<std::size_t>(t)] = v.tipo == TipoValor::Numero ? v.numero : std::nan("");
        }
        return f;
    }

    // Lo que mueve al beneficio neto de cada año sumar 1 al campo.
    Flujo Efecto(const DefCampo& campo, int eje) {
        const Habilitacion* h = Habilitacion_De(campo);
        const int metodo = h && h->eleccion == Eleccion::Metodo_Preplantacion ? h->valor : 0;
        const Libro& base = Base(eje, metodo);
        Libro sonda(base);
        Escribir_Campo(sonda, campo, Valor_En(base, campo) + 1);
        Seguir_Derivadas(sonda, false, metodo);
        const Flujo antes = Leer_Flujo(base, "cash flow", 13, 3), despues = Leer_Flujo(sonda, "cash flow", 13, 3);
        Flujo e{};
        for (std::size_t t = 0; t < e.size(); ++t) e[t] = despues[t] - antes[t];
        return e;
    }

    Tiempo Clasificar(const Flujo& e, const DefCampo& campo) {
        const auto cero = [&](double x) { return std::abs(x) < 1e-9; };
        const auto igual = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)); };
        bool nada = true, quietos = true, parejos = true, cosecha = true;
        // Los kilos de cada año, en el modelo de la sonda (operativos, fila 7).
        const Habilitacion* h = Habilitacion_De(campo);
        const Flujo kilos =
            Leer_Flujo(Base(-1, h && h->eleccion == Eleccion::Metodo_Preplantacion ? h->valor : 0), "operativos", 7, 5);
        std::optional<double> por_kilo;
        for (int t = 0; t < kAnios; ++t) {
            const double x = e[static_cast<std::size_t>(t)];
            if (std::isnan(x)) return Tiempo::Otro;
            nada = nada && cero(x);
            if (t >= 5 && t <= 19) {
                quietos = quietos && cero(x);
                parejos = parejos && !cero(x) && igual(x, e[10]);
            }
            const double kg = kilos[static_cast<std::size_t>(t)];
            if (kg == 0) {
                cosecha = cosecha && cero(x);
            } else {
                if (!por_kilo) por_kilo = x / kg;
                cosecha = cosecha && !cero(x) && igual(x / kg, *por_kilo);
            }
        }
        if (nada) return Tiempo::Nada;
        if (quietos) return Tiempo::Una_Vez;
        if (cosecha) return Tiempo::Con_La_Cosecha;
        if (parejos) return Tiempo::Cada_Anio;
        return Tiempo::Otro;
    }

    const Modelo_Leido& modelo_;
    std::map<std::pair<int, int>, std::unique_ptr<Libro>> bases_;
};

// --- Los que no se deducen ---

struct Excepcion {
    const char* celda;
    const char* unidad;
    const char* razon;
};
const Excepcion kExcepciones[] = {
    {"C6", "plantas/ha", "es uno de los ejes de las sondas; el modelo la rotula «Unidades»"},
    {"C112", "$/unidad", "su fila dice «Gral», pero el modelo cuenta 315 por hectárea (Antiheladas C21)"},
    {"C141", "h/año", "horas que cada año se pagan al costo de la hora de máquina propia (operativos, fila 19)"},
    // Los préstamos no mueven el flujo sin financiamiento: su monto entra
    // entero el año en que se toma y vuelve en cuotas (c finan).
    {"B175", "$", "monto del préstamo"}, {"B176", "$", "monto del préstamo"}, {"B177", "$", "monto del préstamo"},
    {"B178", "$", "monto del préstamo"}, {"B179", "$", "monto del préstamo"}, {"B180", "$", "monto del préstamo"},
    {"D175", "cuotas", "cuotas anuales"}, {"D176", "cuotas", "cuotas anuales"}, {"D177", "cuotas", "cuotas anuales"},
    {"D178", "cuotas", "cuotas anuales"}, {"D179", "cuotas", "cuotas anuales"}, {"D180", "cuotas", "cuotas anuales"},
    {"E175", "años", "años de gracia"}, {"E176", "años", "años de gracia"}, {"E177", "años", "años de gracia"},
    {"E178", "años", "años de gracia"}, {"E179", "años", "años de gracia"}, {"E180", "años", "años de gracia"},
};

const Excepcion* Excepcion_De(const DefCampo& campo) {
    for (const Excepcion& e : kExcepciones)
        if (std::string_view(e.celda) == campo.celda) return &e;
    return nullptr;
}

// --- El control ---

class Control {
public:
    Control() : sondas_(modelo_) {}

    // Vacío si `unidad` es la que el modelo le da al campo; si no, por qué no.
    std::string Comprobar(const DefCampo& campo, std::string_view unidad) {
        const bool es_porcentaje = unidad == "%";
        if (es_porcentaje != Es_Porcentaje(campo.tipo))
            return es_porcentaje ? "\"%\" en un campo que no es un porcentaje" : "un porcentaje que no dice \"%\"";
        if (es_porcentaje) return {};
        if (const Excepcion* e = Excepcion_De(campo))
            return unidad == e->unidad ? std::string() : std::string("la tabla dice ") + e->unidad + ": " + e->razon;

        const auto propia = Leer_Unidad(unidad);
        if (!propia) return "usa un símbolo desconocido";
        const auto lectura = modelo_.Leer(campo);
        if (!lectura) return "ninguna fórmula del modelo lee su celda";

        // Con su par (cantidad por precio) se mide el producto de las dos unidades.
        Dimension dimension = *propia;
        double divisor = 1;
        if (lectura->cantidad == Cantidad::Campo && lectura->par && !Es_Porcentaje(lectura->par->tipo)) {
            const auto del_par = Leer_Unidad(lectura->par->unidad);
            if (!del_par) return std::string("su par usa un símbolo desconocido: ") + lectura->par->unidad;
            dimension = Producto(dimension, *del_par);
            divisor = Valor_Ejemplo(*lectura->par);
            if (divisor == 0) return "su par vale 0 en el ejemplo: no se puede medir";
        }

        // La fila del modelo: un rótulo que es una unidad entera tiene que ser
        // esta; uno que nombra lo que cuenta la fila (metros, litros, postes),
        // estar en ella, salvo que lo que multiplica al campo sea un 1 fijo o
        // su par.
        std::string confirmado;
        const std::string& rotulo = lectura->rotulo;
        if (rotulo.find('/') != std::string::npos) {
            if (rotulo != unidad) return "el modelo rotula su fila " + rotulo;
            confirmado = rotulo;
        } else if (!rotulo.empty() &&
                   (lectura->cantidad == Cantidad::Cuenta || lectura->cantidad == Cantidad::Ninguna)) {
            // Una planta es una unidad: el modelo cuenta las plantas como unidades.
            const bool esta = propia->contains(rotulo) || (rotulo == "unidad" && propia->contains("planta"));
            if (!esta) return "el modelo cuenta su fila en " + rotulo;
            confirmado = rotulo;
        }

        const bool plata = Exponente(dimension, "$") == 1;
        if (!plata) {
            // Una cantidad suelta (superficie, distancias, rendimiento): la dice el rótulo.
            if (confirmado.empty()) return "el modelo no dice en qué la cuenta";
            if (unidad != confirmado) return "el modelo la cuenta en " + confirmado;
            return {};
        }

        const Medida medida = sondas_.Medir(campo, divisor);
        // Los kilos son los cosechados solo si lo que mueve sigue a la
        // cosecha; si no, son kilos de un insumo, que cuenta el modelo.
        std::vector<std::string> cuentas;
        for (const auto& [s, e] : dimension)
            if (!kMedibles.contains(s) || (s == "kg" && medida.tiempo != Tiempo::Con_La_Cosecha)) cuentas.push_back(s);
        if (!cuentas.empty()) {
            for (const std::string& s : cuentas)
                if (s != confirmado) return "el modelo no cuenta " + s + " en la fila que la lee";
            return {};
        }
        return Comparar(dimension, medida);
    }

private:
    double Valor_Ejemplo(const DefCampo& campo) const {
        const Caso caso = Caso_Ejemplo();
        return Valor_Para_Modelo(campo, caso.Texto(campo.pagina, campo.indice)).value_or(0.0);
    }

    // Lo que esperan las sondas de una unidad hecha de plata, superficie,
    // plantas, kilos cosechados y tiempo.
    std::string Comparar(const Dimension& d, const Medida& m) const {
        const int ha = Exponente(d, "ha"), planta = Exponente(d, "planta"), kg = Exponente(d, "kg");
        const int anio = Exponente(d, "año"), mes = Exponente(d, "mes");
        const int esperados[kEjes] = {-(ha + planta + kg), -(planta + kg), -kg, 0};
        const Tiempo tiempo = kg != 0                 ? Tiempo::Con_La_Cosecha
                              : anio != 0 || mes != 0 ? Tiempo::Cada_Anio
                                                      : Tiempo::Una_Vez;
        if (m.tiempo != tiempo)
            return std::string("mueve el flujo: ") + Texto(m.tiempo) + "; su unidad dice: " + Texto(tiempo);
        for (int eje = 0; eje < kEjes; ++eje)
            if (m.exponentes[eje] != esperados[eje])
                return std::string("lo que mueve no sigue a ") + kNombresEjes[eje] + " como dice la unidad (medido " +
                       std::to_string(m.exponentes[eje]) + ", esperado " + std::to_string(esperados[eje]) + ")";
        if (tiempo == Tiempo::Cada_Anio) {
            // Un mes: doce por año (el sueldo fijo, trece, con el aguinaldo).
            const bool bien = mes != 0 ? m.por_anio >= 12 - 1e-9 && m.por_anio <= 13 + 1e-9
                                       : std::abs(m.por_anio - 1) < 1e-9;
            if (!bien) return "mueve cada año " + std::to_string(m.por_anio) + " por unidad";
        }
        return {};
    }

    Modelo_Leido modelo_;
    Sondas sondas_;
};

std::string Nombre(const DefCampo& c) {
    return Titulo_Completo(c) + " (página " + std::to_string(c.pagina) + ", " + c.celda + ", " + c.unidad + ")";
}

Control& El_Control() {
    static Control control;
    return control;
}

TEST(Unidades, CadaCampoTieneLaUnidadQueLeDaElModelo) {
    for (const DefCampo& c : Catalogo()) {
        ASSERT_NE(c.unidad, nullptr);
        EXPECT_EQ(El_Control().Comprobar(c, c.unidad), "") << Nombre(c);
    }
}

// El control tiene que ver las confusiones de verdad: un costo por kilo
// tomado por uno por año, uno por metro por uno por hectárea, un total por
// uno por hectárea…
TEST(Unidades, UnaUnidadEquivocadaNoPasa) {
    const struct {
        const char* celda;
        const char* unidad;
    } equivocadas[] = {
        {"C158", "$/año"},     // selección y empaque: por kilo cosechado
        {"C161", "$/año"},     // otros gastos de comercialización: por kilo
        {"C159", "$/kg"},      // otros gastos de cosecha: por año
        {"C142", "$/mes"},     // otros gastos de labores: por año
        {"C132", "$"},         // otros gastos de fertilización: cada año
        {"C152", "$/año"},     // asistencia técnica: por hectárea y por año
        {"C154", "$/año"},     // otros gastos de estructura: por mes
        {"C17", "$/año"},      // sueldo fijo: por mes
        {"C99", "$/ha"},       // zanjeado: por metro
        {"C93", "$/unidad"},   // mangueras: por metro
        {"C34", "$"},          // terreno: por hectárea
        {"C35", "$/ha"},       // otras mejoras: un total
        {"C11", "$/kg"},       // plantas: por planta
        {"C24", "$"},          // protectores: uno por planta
        {"C12", "$/año"},      // precio de la cereza: por kilo
        {"C104", "$"},         // bomba antiheladas: una cada 20 ha
        {"C79", "$"},          // bomba de riego: por unidad de su cantidad
        {"B126", "kg/ha"},     // nitrato de amonio: cada año
        {"C126", "$/l"},       // su precio: por kilo
        {"C3", "m"},           // superficie
        {"C4", "ha"},          // metros por surco
        {"C62", "%"},          // un monto
        {"B62", "$"},          // una participación
    };
    for (const auto& e : equivocadas) {
        const DefCampo* c = Buscar_Campo_De_Celda(e.celda);
        ASSERT_NE(c, nullptr) << e.celda;
        EXPECT_NE(El_Control().Comprobar(*c, e.unidad), "") << e.celda << " con " << e.unidad;
    }
}

// Las unidades se muestran junto a cajas angostas: cortas, sin blancos a los lados.
TEST(Unidades, SonCortasYDeUnVocabularioConocido) {
    for (const DefCampo& c : Catalogo()) {
        const std::string_view u = c.unidad;
        EXPECT_FALSE(u.empty()) << Nombre(c);
        EXPECT_LE(u.size(), 11u) << Nombre(c);
        EXPECT_TRUE(u == "%" || Leer_Unidad(u)) << Nombre(c);
        EXPECT_EQ(u.find(' '), std::string_view::npos) << Nombre(c);
    }
}

}  // namespace
}  // namespace cereza
