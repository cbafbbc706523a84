// Estudios sobre un caso calculado: punto de equilibrio, tabla de precio por
// rendimiento y tornado. Trabajan sobre una copia del libro del modelo (el
// que se ve en pantalla no cambia nunca) y la descartan al terminar.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/analisis/cifras.h"
#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/libro.h"

namespace cereza {

// La copia del libro donde se prueban valores de campos de entrada. Cada
// prueba pone sus campos en el valor pedido y vuelve a su valor del caso los
// que la prueba anterior había movido, en un solo lote: una prueba no depende
// de las anteriores.
class Estudio {
public:
    explicit Estudio(const Libro& vivo);

    // Un campo de entrada en un valor del modelo (los porcentajes, en tanto por uno).
    struct Valor_Campo {
        ClaveCampo campo;
        double valor;
    };
    void Probar(std::span<const Valor_Campo> valores);
    // Los campos en su valor del caso multiplicado por `factor`.
    void Probar_Factor(std::span<const ClaveCampo> campos, double factor);
    // Dos grupos de campos, cada uno con su factor (precio y rendimiento).
    void Probar_Factores(std::span<const ClaveCampo> a, double factor_a, std::span<const ClaveCampo> b,
                         double factor_b);
    // Todos los campos en su valor del caso.
    void Volver_Al_Caso();

    // El valor del campo en el caso (en el libro original).
    double Valor_Caso(ClaveCampo campo) const;
    // VAN y TIR sin financiamiento del libro tal como quedó con la última prueba.
    Valor Van() const;
    Valor Tir() const;
    // Por qué no hay TIR sin financiamiento (Hay si la hay).
    SinTir Motivo_Sin_Tir() const;
    Cifras Cifras_Actuales() const { return Leer_Cifras(libro_); }

    // Cuántas veces se recalculó el libro (una por prueba) y cuántas celdas se escribieron.
    std::size_t Recalculos() const { return recalculos_; }
    std::size_t Celdas_Escritas() const { return celdas_escritas_; }

private:
    struct Movida {
        Posicion pos;
        double caso;
    };
    Posicion Celda(ClaveCampo campo) const;
    void Aplicar(std::vector<std::pair<Posicion, double>>& nuevos);

    Libro libro_;
    int hoja_entrada_, hoja_flujo_;
    std::vector<Movida> movidas_;  // celdas que hoy no tienen su valor del caso
    std::vector<std::pair<Posicion, double>> nuevos_;  // espacio de trabajo
    std::size_t recalculos_ = 0, celdas_escritas_ = 0;
};

// --- Punto de equilibrio ---

// Lo que se busca: un campo, o todos los precios de la fruta juntos en un
// cambio porcentual.
struct PuntoEquilibrio {
    std::string variable;  // "Precio exportación"
    std::string unidad;    // "$ / kg", "kg / planta", "%"
    double valor_caso = 0;  // para el cambio de precios, 0 %
    std::optional<double> equilibrio;  // el valor con VAN sin financiamiento 0
    double desde = 0, hasta = 0;       // dónde se buscó
    std::optional<double> margen;      // cuánto está el caso por encima, en %
    bool hay_van = true;               // false si el caso no tiene VAN (error del modelo)
};

// Los cuatro puntos: precio de exportación, precio del mercado interno,
// rendimiento máximo por planta y cambio de todos los precios (%).
std::vector<PuntoEquilibrio> Calcular_Equilibrios(Estudio& estudio);

// Dónde f (el VAN en función de una variable) vale 0 entre `desde` y `hasta`,
// partiendo del caso (`caso`, con f(caso) = `f_caso`): el VAN queda a menos
// de medio centavo de 0, o el tramo ya no se achica. nullopt si no cambia de
// signo. Aparte de los cuatro puntos, para probarla con VAN curvos: en el
// modelo, los cuatro son rectos.
std::optional<double> Buscar_Cero(const std::function<double(double)>& f, double caso, double f_caso, double desde,
                                  double hasta);

// --- Tabla de precio por rendimiento ---

// Los cambios de una variable: de −amplitud a +amplitud, de a `paso`, en %.
struct Recorrido {
    double amplitud = 30;
    double paso = 10;
};
inline constexpr int kMaximoPuntosRecorrido = 21;
// Los cambios del recorrido, en %, de menor a mayor; siempre incluye el 0.
std::vector<double> Cambios(const Recorrido& r);
// Un aviso claro si el recorrido no tiene sentido (paso 0 o negativo, más de
// 21 valores, cambios que llevan a valores negativos); vacío si sirve.
std::string Validar_Recorrido(const Recorrido& r);
// Lo mismo para el porcentaje del tornado (0 a 100).
std::string Validar_Variacion(double variacion);

struct TablaSensibilidad {
    std::vector<double> precios;       // cambios de todos los precios, en % (columnas)
    std::vector<double> rendimientos;  // cambios del rendimiento máximo, en % (filas)
    std::vector<Valor> van, tir;       // por filas: [fila * precios.size() + columna]
    std::vector<SinTir> sin_tir;       // por qué no hay TIR, en el mismo orden
    int fila_base = 0, columna_base = 0;
    double tasa = 0;  // la tasa de descuento, para comparar la TIR
    const Valor& Van(int fila, int columna) const { return van[Indice(fila, columna)]; }
    const Valor& Tir(int fila, int columna) const { return tir[Indice(fila, columna)]; }
    SinTir Sin_Tir(int fila, int columna) const { return sin_tir[Indice(fila, columna)]; }
    std::size_t Indice(int fila, int columna) const {
        return static_cast<std::size_t>(fila) * precios.size() + static_cast<std::size_t>(columna);
    }
};
TablaSensibilidad Calcular_Tabla(Estudio& estudio, const Recorrido& precio, const Recorrido& rendimiento);

// --- Tornado ---

struct BarraTornado {
    std::string variable;
    Valor van_bajo, van_alto;  // el VAN con la variable −X % y +X %
    double Ancho() const;      // |alto − bajo|; 0 si alguno es un error
};
struct Tornado {
    double variacion = 20;  // X, en %
    Valor van_caso;
    std::vector<BarraTornado> barras;  // de la más ancha a la más angosta
};
Tornado Calcular_Tornado(Estudio& estudio, double variacion);

// --- La página entera ---

struct OpcionesAnalisis {
    Recorrido precio, rendimiento;
    double variacion = 20;
};
// Las cinco opciones que el usuario escribe en la página.
enum class OpcionAnalisis { Amplitud_Precio, Paso_Precio, Amplitud_Rendimiento, Paso_Rendimiento, Variacion };
double Valor_Opcion(const OpcionesAnalisis& opciones, OpcionAnalisis cual);
// Cambia la opción con el texto escrito (un número en notación del programa,
// en %). Devuelve un aviso claro y deja las opciones como estaban si el texto
// no es un número o el valor no tiene sentido; vacío si lo tomó.
std::string Cambiar_Opcion(OpcionesAnalisis& opciones, OpcionAnalisis cual, std::string_view texto);

struct Analisis {
    Cifras cifras;
    std::vector<PuntoEquilibrio> equilibrios;
    TablaSensibilidad tabla;
    Tornado tornado;
    std::size_t recalculos = 0, celdas_escritas = 0;
};
// Todo lo de la página, sobre una copia de `vivo`.
Analisis Analizar(const Libro& vivo, const OpcionesAnalisis& opciones);

}  // namespace cereza
