// La comparación de casos: cada caso en su propia copia del modelo, sus cifras,
// su beneficio acumulado año por año y los datos de entrada que cambian de un
// caso a otro. Sin Qt; no lee la base ni muestra nada.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/analisis/cifras.h"
#include "nucleo/analisis/textos.h"
#include "nucleo/caso/caso.h"

namespace cereza {

inline constexpr int kMinimoComparar = 2;
inline constexpr int kMaximoComparar = 8;

struct CasoComparado {
    std::int64_t numero = 0;
    std::string nombre;
    Cifras cifras;
    // Beneficio acumulado de los años 0 a 20, sin y con financiamiento.
    std::vector<double> acumulado_sin, acumulado_con;
    // La regla de los campos que no cumple (de una base vieja; ver
    // Falla_Reglas), o vacío: se compara como está guardado, y se dice.
    std::string falla_reglas;
};

// Una fila de indicadores: su valor en cada caso y cuáles son los mejores.
struct IndicadorComparado {
    std::string rotulo;
    enum class Clase { Importe, Tasa, Anio } clase;
    std::vector<Valor> valores;  // un año es un número; sin año, vacío
    std::vector<std::string> textos;  // en la notación del programa, con la máscara de su casilla
    std::vector<std::string> ayudas;  // por qué un caso no tiene valor (SinValor::Palabras); vacía si lo tiene
    std::vector<bool> mejores;   // ninguno si todos son iguales o la fila no tiene mejor
    // El texto del caso k; con SinValor::Palabras, el de `textos`.
    std::string Texto(std::size_t k, SinValor sin_valor) const;
};

// Un dato de entrada: su página, su rótulo y su valor en cada caso.
struct DatoComparado {
    std::string pagina, titulo;
    std::string unidad;  // la del campo ("$/ha", "%"…); vacía en las elecciones
    std::vector<std::string> textos;  // como lo muestra la ventana del caso
    std::vector<double> valores;  // para la planilla; los porcentajes en tanto por uno
    bool porcentaje = false;
    bool numerico = true;         // false para las elecciones (método, maquinaria)
    bool distinto = false;
};

struct Comparacion {
    std::vector<CasoComparado> casos;
    // Con tasas de descuento distintas, los VAN (y la renta anual, que sale
    // de ellos) no se comparan: ninguno es "el mejor".
    bool tasas_distintas = false;
    std::vector<IndicadorComparado> indicadores;
    std::vector<DatoComparado> datos;  // todos, en el orden del catálogo
    std::size_t Distintos() const;
};

// Compara los casos (ya leídos): cada uno se escribe en su propia copia de un
// modelo recién armado. No toca el modelo del programa.
Comparacion Comparar_Casos(const std::vector<Caso>& casos);

// La tabla de la comparación: una columna de rótulos, la de las unidades de
// los datos y una por caso; primero los indicadores (sin unidad: la dice su
// valor), después la fila "Lo que cambia entre los casos" y los datos (solo
// los distintos, o todos). Lo que el modelo no da, según `sin_valor`.
inline constexpr const char* kTituloDatosComparados = "Lo que cambia entre los casos";
TablaTexto Tabla_Comparacion(const Comparacion& comparacion, bool todos_los_datos,
                             SinValor sin_valor = SinValor::Palabras);

// Lo que se dice arriba de la tabla cuando los casos no se comparan a la misma tasa.
inline constexpr const char* kAvisoTasasDistintas =
    "Los casos usan tasas de descuento distintas: el VAN no se compara a la misma tasa";
// El aviso de arriba de la tabla (las tasas distintas, los casos que no
// cumplen una regla de los campos), en una línea; vacío si no hay.
std::string Aviso_Comparacion(const Comparacion& comparacion);
// La tabla con tabuladores, con su aviso (si hay) en la primera línea.
std::string Texto_Comparacion(const Comparacion& comparacion, bool todos_los_datos,
                              SinValor sin_valor = SinValor::Palabras);

// "1,4,7" → {1, 4, 7}; vacío si el texto no es una lista de números de caso.
std::vector<std::int64_t> Leer_Lista_Casos(std::string_view texto);

}  // namespace cereza
