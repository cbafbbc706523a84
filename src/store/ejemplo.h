// Un caso escrito como texto (líneas Hoja!Ref=valor, las del archivo que lee
// "cereza-modelo --input") guardado en la base como un caso más, con los textos
// que tendrían sus campos si alguien lo hubiera cargado en la ventana.
#pragma once

#include <QString>

namespace cereza {

// Lo guarda en la base abierta con el nombre dado y devuelve su número. Cada
// celda de Entrada tiene que ser la de un campo; "Plantación!D9" elige el
// método de preplantación cuyo costo coincide. Lanza ErrorBase si algo no
// se entiende.
int Importar_Caso(const QString& archivo, const QString& nombre);

}  // namespace cereza
