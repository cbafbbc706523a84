// Un caso escrito como texto (líneas Hoja!Ref=valor, las del archivo que lee
// "cereza-modelo --input") guardado en la base como un caso más, con los textos
// que tendrían sus campos si alguien lo hubiera cargado en la ventana.
#pragma once

#include <string_view>

#include <QString>

namespace cereza {

// El caso de ejemplo que lleva el programa (data/ejemplos/monte-3ha-vastel.txt,
// incrustado al compilar: una base nueva lo tiene aunque la carpeta del
// programa no traiga el archivo) y el nombre con el que se guarda.
std::string_view Texto_Caso_Ejemplo();
inline constexpr const char* kNombreCasoEjemplo = "Ejemplo: monte de 3 ha en Vastel";

// Lo guarda en la base abierta con el nombre dado y devuelve su número. Cada
// celda de Entrada tiene que ser la de un campo; "Plantación!D9" elige el
// método de preplantación cuyo costo coincide. Lanza ErrorBase si algo no
// se entiende.
int Importar_Caso(const QString& archivo, const QString& nombre);

// Lo mismo con el texto ya leído; `origen` lo nombra en los mensajes.
int Importar_Texto_Caso(const QString& texto, const QString& origen, const QString& nombre);

}  // namespace cereza
