// Lo poco que el núcleo hace con textos UTF-8 además de guardarlos: quitar los
// blancos de los lados (también los de Unicode, como el espacio duro que traen
// los textos pegados) y poner valores en los avisos del catálogo (%1, %2...).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace cereza {

// El texto sin los blancos de los lados: espacio, tabulador, saltos de línea,
// U+0085 y los separadores de Unicode (espacio duro, espacios tipográficos,
// separadores de línea y de párrafo). Los de adentro quedan.
std::string_view Recortar_Blancos(std::string_view texto);

// La plantilla con cada %N (de %1 a %99) cambiado por el valor N, en una sola
// pasada: lo que traen los valores no se vuelve a mirar. Un %N sin valor queda
// como está.
std::string Sustituir(std::string_view plantilla, std::initializer_list<std::string_view> valores);

}  // namespace cereza
