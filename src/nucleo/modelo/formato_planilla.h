// Los códigos de formato de las celdas del libro ("#,##0", "0.0%",
// "#,##0 ;[Red](#,##0)", "[$$-2C0A]\ #,##0"...) aplicados a un número, para
// mostrar el libro como lo vería una planilla. No cambian lo que lee el
// programa: eso lo deciden las máscaras del puente.
#pragma once

#include <string>
#include <string_view>

namespace cereza {

struct TextoFormateado {
    std::string texto;
    bool rojo = false;
};

TextoFormateado Formatear_Codigo(double valor, std::string_view codigo);

}  // namespace cereza
