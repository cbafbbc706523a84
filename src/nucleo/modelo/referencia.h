// Referencias A1 del libro: columna en letras (A … Z, AA …) y fila desde 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cereza {

// Límites del libro: alcanzan de sobra para el modelo y acotan lo que un
// texto de afuera puede pedir.
constexpr int kMaxFilas = 1048576;
constexpr int kMaxColumnas = 16384;

struct Posicion {
    int fila = 0;     // 1 = primera fila
    int columna = 0;  // 1 = A
    friend bool operator==(const Posicion&, const Posicion&) = default;
};

// "B8", "AA17" → posición; nullopt si no es una referencia válida (minúsculas,
// '$', blancos o fuera de los límites no se aceptan).
std::optional<Posicion> Leer_Posicion(std::string_view ref);

std::string Nombre_Columna(int columna);
std::string Texto_Posicion(Posicion p);

}  // namespace cereza
