// Las reglas de valor de los campos: qué se controla en cada momento, con qué
// aviso y cuál es el mayor valor que se admitiría.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nucleo/caso/validador.h"

namespace cereza {
namespace {

const char* const kPorcentaje = "El porcentaje no puede superar el 100%, por favor revise los valores";
const char* const kSupera100 = "El valor ingresado supera el 100%, por favor ingrese nuevamente el valor.";
std::string Plazos(int anios) {
    return "La suma del nro de cuotas mas los años de gracia no puede superar la duración del modelo, por favor "
           "revise los valores\r\nMáximo restante es entre nro de cuotas y años de gracia es " +
           std::to_string(anios) + " años.";
}

const char* Nombre(Momento m) {
    switch (m) {
        case Momento::Al_Escribir: return "al escribir";
        case Momento::Al_Dejar: return "al dejar";
        case Momento::Al_Perder_Foco: return "al perder el foco";
        case Momento::Por_Tecla: return "por tecla";
    }
    return "?";
}

constexpr ClaveCampo kGalpon{1, 35};          // porcentaje entero
constexpr ClaveCampo kIngresosBrutos{5, 35};  // porcentaje con decimales
constexpr ClaveCampo kSuperficie{0, 0};       // número llano
// El destino de la producción: mercado interno, exportación, industria.
constexpr ClaveCampo kInterno{5, 36}, kExportacion{5, 37}, kIndustria{5, 38};
// Los plazos del préstamo del año 3 y los del año 5 (el último campo, que
// también controla con cada tecla).
constexpr ClaveCampo kCuotas3{6, 14}, kGracia3{6, 15}, kCuotas5{6, 22}, kGracia5{6, 23};

struct Esperado {
    ReglaValor regla;
    std::string aviso;
    double admitido;
};

struct CasoValidacion {
    const char* que;
    ClaveCampo campo;
    Momento momento;
    std::vector<std::pair<ClaveCampo, double>> valores;  // los demás valen 0
    std::optional<Esperado> esperado;
};

TEST(Validador, CadaReglaEnLosMomentosEnQueSeControla) {
    using enum Momento;
    const std::string restante = "\r\nMáximo restante es ";
    const CasoValidacion casos[] = {
        // El tope de la clase: los porcentajes enteros al escribir y al dejar,
        // los de decimales solo al dejar, los números llanos nunca.
        {"porcentaje de más", kGalpon, Al_Escribir, {{kGalpon, 150}}, Esperado{ReglaValor::Tope, kPorcentaje, 100}},
        {"porcentaje de más", kGalpon, Al_Dejar, {{kGalpon, 150}}, Esperado{ReglaValor::Tope, kSupera100, 100}},
        {"porcentaje de más", kGalpon, Al_Perder_Foco, {{kGalpon, 150}}, std::nullopt},
        {"porcentaje de más", kGalpon, Por_Tecla, {{kGalpon, 150}}, std::nullopt},
        {"el 100 % justo", kGalpon, Al_Escribir, {{kGalpon, 100}}, std::nullopt},
        {"decimales de más", kIngresosBrutos, Al_Dejar, {{kIngresosBrutos, 100.5}},
         Esperado{ReglaValor::Tope, kSupera100, 100}},
        {"decimales de más", kIngresosBrutos, Al_Escribir, {{kIngresosBrutos, 100.5}}, std::nullopt},
        {"número llano", kSuperficie, Al_Dejar, {{kSuperficie, 1e9}}, std::nullopt},

        // La suma del destino de la producción, al escribir, con lo que le queda al campo.
        {"destino que suma 120", kIndustria, Al_Escribir, {{kInterno, 50}, {kExportacion, 30}, {kIndustria, 40}},
         Esperado{ReglaValor::Suma_Grupo, kPorcentaje + restante + "20%", 20}},
        {"destino con decimales", kExportacion, Al_Escribir, {{kInterno, 66.5}, {kExportacion, 40}},
         Esperado{ReglaValor::Suma_Grupo, kPorcentaje + restante + "33,5%", 33.5}},
        {"los demás ya pasan de 100", kInterno, Al_Escribir, {{kExportacion, 70}, {kIndustria, 35}, {kInterno, 5}},
         Esperado{ReglaValor::Suma_Grupo, kPorcentaje + restante + "-5%", 0}},
        {"destino que suma 120", kIndustria, Al_Dejar, {{kInterno, 50}, {kExportacion, 30}, {kIndustria, 40}},
         std::nullopt},
        {"destino que suma 100", kIndustria, Al_Escribir, {{kInterno, 50}, {kExportacion, 30}, {kIndustria, 20}},
         std::nullopt},
        {"el tope antes que la suma", kIndustria, Al_Escribir, {{kIndustria, 150}},
         Esperado{ReglaValor::Tope, kPorcentaje, 100}},

        // Los plazos: cuotas más gracia más el año del préstamo, hasta 20;
        // al perder el foco, y con cada tecla solo en el último campo.
        {"plazos de más", kGracia3, Al_Perder_Foco, {{kCuotas3, 10}, {kGracia3, 9}},
         Esperado{ReglaValor::Plazo_Prestamo, Plazos(17), 7}},
        {"plazos de más", kCuotas3, Al_Perder_Foco, {{kCuotas3, 10}, {kGracia3, 9}},
         Esperado{ReglaValor::Plazo_Prestamo, Plazos(17), 8}},
        {"plazos de más", kGracia3, Al_Escribir, {{kCuotas3, 10}, {kGracia3, 9}}, std::nullopt},
        {"plazos de más", kGracia3, Al_Dejar, {{kCuotas3, 10}, {kGracia3, 9}}, std::nullopt},
        {"plazos de más", kGracia3, Por_Tecla, {{kCuotas3, 10}, {kGracia3, 9}}, std::nullopt},
        {"plazos justos", kGracia3, Al_Perder_Foco, {{kCuotas3, 10}, {kGracia3, 7}}, std::nullopt},
        {"el último campo", kGracia5, Por_Tecla, {{kCuotas5, 30}, {kGracia5, 2}},
         Esperado{ReglaValor::Plazo_Prestamo, Plazos(15), 0}},
        {"el penúltimo campo", kCuotas5, Por_Tecla, {{kCuotas5, 16}}, std::nullopt},
    };
    for (const CasoValidacion& c : casos) {
        SCOPED_TRACE(std::string(c.que) + ", campo " + std::to_string(c.campo.pagina) + ":" +
                     std::to_string(c.campo.indice) + ", " + Nombre(c.momento));
        std::map<std::pair<int, int>, double> valores;
        for (const auto& [clave, v] : c.valores) valores[{clave.pagina, clave.indice}] = v;
        const auto valor = [&](const DefCampo& d) {
            const auto it = valores.find({d.pagina, d.indice});
            return it == valores.end() ? 0.0 : it->second;
        };
        const DefCampo* campo = Buscar_Campo(c.campo);
        ASSERT_NE(campo, nullptr);
        const std::optional<Violacion> v = Validar_Valor(*campo, c.momento, valor);
        ASSERT_EQ(v.has_value(), c.esperado.has_value()) << (v ? v->aviso : "");
        if (!v) continue;
        EXPECT_EQ(v->regla, c.esperado->regla);
        EXPECT_EQ(v->aviso, c.esperado->aviso);
        EXPECT_DOUBLE_EQ(v->admitido, c.esperado->admitido);
    }
}

}  // namespace
}  // namespace cereza
