// Textos de afuera (una línea de un archivo, un argumento) citados en los
// mensajes: entre comillas latinas y recortados, para que un texto enorme no
// se vuelva un mensaje enorme.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cereza {

// Cuántos caracteres de un texto se citan como mucho.
constexpr std::size_t kLargoCita = 80;

// «texto» con a lo sumo kLargoCita caracteres (no bytes: un carácter UTF-8 no
// se corta por la mitad) y "…" al final si se recortó.
std::string Citar(std::string_view texto);

}  // namespace cereza
