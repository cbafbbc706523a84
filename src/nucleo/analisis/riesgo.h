// La simulación de riesgo: miles de futuros del caso con precios, rendimientos,
// heladas de primavera y jornales sorteados, y la distribución del VAN y de la
// TIR que dan. Cada hilo trabaja en su propia copia del libro; cada
// simulación tiene su propia serie de números al azar, que sale de la semilla
// y de su número: el resultado no depende de cuántos hilos se usen.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/modelo/libro.h"

namespace cereza {

// Una distribución triangular: mínimo, más probable y máximo. En los precios,
// el rendimiento y los jornales son cambios en % sobre el valor del caso; en
// la helada, el % de la cosecha del año que se pierde.
struct Triangular {
    double minimo = 0, moda = 0, maximo = 0;
};

struct Incierta {
    bool activa = true;
    Triangular t;
    bool por_anio = false;  // un valor por año (solo el rendimiento: ver kSorteoPrecios)
};

struct Helada {
    bool activa = true;
    double probabilidad = 10;          // % de los años con una helada que daña
    Triangular perdida{30, 60, 90};    // % de la cosecha del año
    bool con_antiheladas = false;      // el equipo baja la pérdida
    double factor_antiheladas = 0.2;   // la pérdida con equipo, por cada 1 sin él
};

// Los precios de la fruta son un solo valor para los 20 años en el modelo: se
// sortean una vez por simulación. La página lo dice con este texto.
inline constexpr const char* kSorteoPrecios =
    "El modelo tiene un solo precio de cada destino para los 20 años: se sortea uno por simulación.";

struct OpcionesRiesgo {
    // Mercado interno, exportación, industria (el orden de kPreciosFruta).
    std::array<Incierta, 3> precios{{{true, {-20, 0, 20}}, {true, {-20, 0, 20}}, {true, {-20, 0, 20}}}};
    Incierta rendimiento{true, {-15, 0, 10}, true};
    Helada helada;
    // Jornal no calificado y calificado: uno por simulación.
    std::array<Incierta, 2> jornales{{{true, {-10, 0, 10}}, {true, {-10, 0, 10}}}};
    int simulaciones = 10000;
    std::uint64_t semilla = 1;
};
inline constexpr int kMinimoSimulaciones = 100;
inline constexpr int kMaximoSimulaciones = 1000000;

// La semilla más grande: 2^53, el último entero que un double guarda exacto
// (la ventana y la planilla la tienen como número).
constexpr std::uint64_t kMaximaSemilla = std::uint64_t{1} << 53;

// Un aviso claro si algo no tiene sentido (mínimo mayor que el más probable,
// probabilidad fuera de 0–100 %, simulaciones fuera de 100–1.000.000…); vacío
// si se puede correr.
std::string Validar_Riesgo(const OpcionesRiesgo& opciones);

// Si el caso tiene equipo antiheladas (su inversión no es 0).
bool Tiene_Antiheladas(const Libro& modelo);

// Las opciones de partida de una simulación del caso que tiene `modelo`: las
// de siempre, con lo que depende del caso (el equipo antiheladas, si el caso
// lo tiene) puesto por Poner_Partida_Del_Caso. De ellas parten la ventana y
// la página de riesgo, los dos informes y cereza-modelo.
OpcionesRiesgo Opciones_Riesgo_Caso(const Libro& modelo);
// Pone en `opciones` solo lo que de partida sale del caso; lo demás queda
// como está (lo que el usuario eligió).
void Poner_Partida_Del_Caso(OpcionesRiesgo& opciones, const Libro& modelo);

// Lo que dio cada simulación, por su número.
struct Simulaciones {
    std::vector<double> van;     // VAN sin financiamiento
    std::vector<double> tir;     // NaN si no hay TIR ("#NUM!")
    std::vector<int> recupero;   // año de recupero (0 a 19); -1 si no se recupera
};

struct Medidas {
    double media = 0, desvio = 0, p5 = 0, p50 = 0, p95 = 0;
    std::size_t cantidad = 0;  // cuántos valores entraron
};

struct ResumenRiesgo {
    std::size_t simulaciones = 0;
    double van_caso = 0;             // el VAN del caso, sin sortear nada
    double probabilidad_perdida = 0;  // P(VAN < 0) entre las que tienen VAN, en tanto por uno
    Medidas van, tir;
    std::size_t tir_sin_valor = 0;    // simulaciones sin TIR
    std::vector<double> recupero_hasta;  // P(recuperada en el año y o antes), y = 0 … 19
    // Histograma del VAN: límites (uno más que las barras) y cantidades.
    std::vector<double> limites;
    std::vector<std::size_t> cantidades;
};

// Corre las simulaciones sobre copias de `modelo` con `hilos` hilos (0: todos
// los núcleos; donde no se pueden abrir, como en WebAssembly sin hilos, todo en
// el que llama, con el mismo resultado). `hechas` (si se da) cuenta las simulaciones terminadas; si
// `cancelar` se pone en true, vuelve cuanto antes y el resultado no sirve.
Simulaciones Simular(const Libro& modelo, const OpcionesRiesgo& opciones, int hilos = 0,
                     std::atomic<int>* hechas = nullptr, const std::atomic<bool>* cancelar = nullptr);

// Solo las simulaciones `desde` … `hasta` − 1 de la corrida de `opciones`, en
// el hilo que llama: cada una sale igual que en Simular, así que varios tramos
// puestos en orden son la corrida entera (quien no tiene hilos la reparte
// entre trabajadores). Lanza std::invalid_argument si el tramo no está dentro
// de las opciones.simulaciones.
Simulaciones Simular_Tramo(const Libro& modelo, const OpcionesRiesgo& opciones, int desde, int hasta);

ResumenRiesgo Resumir(const Simulaciones& s, double van_caso, int barras = 30);

// Las opciones escritas como texto (líneas "clave=valor" en la notación del
// programa; ver Texto_Riesgo) sobre `opciones`. Lanza std::invalid_argument
// con la línea y el motivo si algo no se entiende.
void Leer_Config_Riesgo(std::string_view texto, OpcionesRiesgo& opciones);
// Las opciones como ese texto, con una línea de comentario por clave.
std::string Texto_Riesgo(const OpcionesRiesgo& opciones);

}  // namespace cereza
