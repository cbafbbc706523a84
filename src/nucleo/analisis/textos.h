// Los estudios como tablas de textos en la notación del programa: las mismas
// para la ventana del análisis y para la línea de órdenes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nucleo/analisis/estudio.h"
#include "nucleo/analisis/riesgo.h"

namespace cereza {

struct TablaTexto {
    std::vector<std::string> encabezados;
    std::vector<std::vector<std::string>> filas;
    // Lo que explica una celda (la ventana y la página lo muestran al dejar
    // el puntero encima; el informe, como nota): su fila, su columna (la 0 es
    // la de los rótulos) y el texto.
    struct Ayuda {
        std::size_t fila, columna;
        std::string texto;
    };
    std::vector<Ayuda> ayudas;
    // Anota la ayuda de esa celda si el texto no está vacío.
    void Ayudar(std::size_t fila, std::size_t columna, std::string texto);
};

// Cómo se escribe lo que el modelo no da (una TIR "#NUM!", un recupero que no
// llega, una exposición que no hay): en las ventanas, las páginas y el
// informe, con palabras («Sin TIR»), y su explicación en la ayuda; en lo que
// escribe cereza-modelo, que leen los scripts, el error del modelo o nada.
enum class SinValor { Palabras, Error_Modelo };

inline constexpr const char* kSinTir = "Sin TIR";
inline constexpr const char* kNoSeRecupera = "No se recupera en 20 años";
inline constexpr const char* kSinExposicion = "Sin exposición";
inline constexpr const char* kAyudaNoSeRecupera =
    "El beneficio acumulado no llega a ser positivo en ninguno de los años 0 a 19.";
inline constexpr const char* kAyudaSinExposicion =
    "El beneficio acumulado no es negativo en ninguno de los años 0 a 19: no hay exposición.";
// Por qué no hay TIR, en una frase (con los límites de la búsqueda de IRR);
// vacía con SinTir::Hay.
std::string Ayuda_Sin_Tir(SinTir motivo);

// Las líneas de la tabla separadas por tabuladores, con los encabezados
// primero; cada línea termina en "\n".
std::string Con_Tabuladores(const TablaTexto& tabla);

// Una celda de un CSV con punto y coma: entre comillas si lleva ";", comillas
// o saltos de línea. Un texto que empieza por "=", "+", "-", "@", tabulador o
// retorno lleva delante un apóstrofo, para que una planilla lo muestre como
// texto y no lo tome por una fórmula (un caso llamado "=HYPERLINK(…)"). Los
// números del programa van tal cual, también los negativos ("-1.234,56",
// "-$ 12,00", "-3,5 %") y los cambios con signo ("+30 %").
std::string Celda_Csv(std::string_view texto);
// La tabla como CSV: encabezados y filas, celdas con Celda_Csv separadas por
// punto y coma, cada línea terminada en "\r\n" (sin la marca de UTF-8).
std::string Texto_Csv(const TablaTexto& tabla);

// Un número en la notación del programa con la máscara de su clase.
std::string Texto_Importe(const Valor& v);     // "$ 1.234,57", o el error
std::string Texto_Tasa(const Valor& v);        // "16,53 %" (de 0,1653), o el error
// Una TIR: como Texto_Tasa, o «Sin TIR» si no es un número (con Palabras).
std::string Texto_Tir(const Valor& tir, SinValor sin_valor = SinValor::Palabras);
// "Año 4"; sin año (-1), «No se recupera en 20 años» o «Sin exposición» con
// Palabras, vacío con Error_Modelo.
std::string Texto_Recupero(int anio, SinValor sin_valor = SinValor::Palabras);
std::string Texto_Exposicion(int anio, SinValor sin_valor = SinValor::Palabras);
std::string Texto_Cambio(double porcentaje);  // "-30 %", "0 %", "+30 %"

// Lo que pone al día los resultados de cada estudio, para el aviso de abajo.
inline constexpr const char* kQueHacerRiesgo = "vuelva a simular";
inline constexpr const char* kQueHacerAnalisis = "vuelva a abrir el análisis";
// El aviso de unos resultados calculados antes de un cambio del caso:
// "Desactualizado: el caso cambió después de este cálculo; vuelva a simular
// para verlo con los datos nuevos." (`que_hacer`: "vuelva a simular").
std::string Texto_Desactualizado(std::string_view que_hacer);

// Inversión, TIR, VAN, recupero, máxima exposición (año y monto) y renta anual
// equivalente: una fila por cifra, sin y con financiamiento, con palabras y
// ayudas donde no hay valor.
TablaTexto Texto_Cifras(const Cifras& cifras);
// Variable, unidad, valor del caso, punto de equilibrio (o por qué no hay) y margen.
TablaTexto Texto_Equilibrios(const std::vector<PuntoEquilibrio>& puntos);
// La grilla del VAN (o de la TIR): una fila por cambio del rendimiento, una
// columna por cambio de los precios.
TablaTexto Texto_Tabla(const TablaSensibilidad& tabla, bool tir, SinValor sin_valor = SinValor::Palabras);
// Variable, VAN con −X %, VAN con +X % y su diferencia (el ancho de la barra), de la barra más ancha a la más angosta.
TablaTexto Texto_Tornado(const Tornado& tornado);

// El resumen de la simulación de riesgo: una fila por medida, con las
// columnas VAN y TIR sin financiamiento. Si ninguna simulación tiene TIR, sus
// medidas dicen «Sin TIR» (con Palabras) o quedan vacías.
TablaTexto Texto_Resumen_Riesgo(const ResumenRiesgo& resumen, SinValor sin_valor = SinValor::Palabras);
// La probabilidad de haber recuperado la inversión en cada año (0 a 19).
TablaTexto Texto_Recupero_Riesgo(const ResumenRiesgo& resumen);
// Cada simulación: número, VAN, TIR y año de recupero (vacíos si no hay), con
// punto y coma entre columnas y números con coma decimal, sin miles.
std::string Csv_Simulaciones(const Simulaciones& s);

}  // namespace cereza
