// Un caso escrito como entradas del modelo (líneas Hoja!Ref=valor, las del
// archivo que lee "cereza-modelo --input") guardado en la base como un caso más.
#pragma once

#include <string_view>

#include <QString>

namespace cereza {

// El caso de ejemplo que lleva el programa (data/ejemplos/monte-3ha-vastel.txt,
// incrustado al compilar: una base nueva lo tiene aunque la carpeta del
// programa no traiga el archivo) y el nombre con el que se guarda.
std::string_view Texto_Caso_Ejemplo();
inline constexpr const char* kNombreCasoEjemplo = "Ejemplo: monte de 3 ha en Vastel";

// Lo guarda en la base abierta con el nombre dado y devuelve su número (ver
// Caso_De_Entradas). Lanza ErrorBase si algo no se entiende o no se guarda.
qlonglong Importar_Caso(const QString& archivo, const QString& nombre);

// Lo mismo con el texto ya leído; `origen` lo nombra en los mensajes.
qlonglong Importar_Texto_Caso(const QString& texto, const QString& origen, const QString& nombre);

}  // namespace cereza
