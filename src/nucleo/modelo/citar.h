// Textos de afuera (una línea de un archivo, un argumento, una ruta) citados en
// los mensajes: recortados, para que un texto enorme no se vuelva un mensaje
// enorme, y con los caracteres de control escritos a la vista (\x1b, \0, \n),
// para que no muevan la terminal ni corten el mensaje.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cereza {

// Cuántos caracteres de un texto se citan como mucho.
constexpr std::size_t kLargoCita = 80;

// «texto» con a lo sumo kLargoCita caracteres (no bytes: un carácter UTF-8 no
// se corta por la mitad) y "…" al final si se recortó. Los caracteres de
// control (C0, DEL y C1) y los bytes que no son UTF-8 válido van escritos como
// \0, \t, \n, \r o \xHH.
std::string Citar(std::string_view texto);

// Una ruta, igual que Citar pero recortada por el principio ("…" y los últimos
// kLargoCita caracteres): el nombre del archivo es lo que más dice.
std::string Citar_Ruta(std::string_view ruta);

// Lo mismo sin las comillas, para un texto que el mensaje no encierra.
std::string Limpiar_Cita(std::string_view texto);
std::string Limpiar_Ruta(std::string_view ruta);

// Un texto entero (un nombre de caso, una ruta) para mostrarlo en una
// terminal: sin recortar y sin comillas, con todos los caracteres de control
// (también el salto de línea y el tabulador) escritos como en Citar.
std::string Limpiar_Texto(std::string_view texto);

// Un mensaje entero que va a la terminal, sin recortar: los caracteres de
// control (salvo el salto de línea) y los bytes sueltos escritos como en
// Citar. La red bajo los textos de afuera que otra parte armó sin citar.
std::string Limpiar_Mensaje(std::string_view mensaje);

}  // namespace cereza
