// El catálogo de los campos de entrada de la ventana principal: cada campo por
// su página e índice, con su título, su grupo, su clase, su texto y estado
// iniciales, la celda de Entrada que alimenta y su texto de ayuda. Es la única
// fuente para las páginas, el envío al modelo, el guardado y la carga.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace cereza {

// La clase de un campo, como la guarda su "DataField": "" número llano, "%"
// porcentaje entero, "%%" porcentaje con decimales.
enum class TipoCampo { Llano, Porcentaje, PorcentajeDecimal };

struct DefCampo {
    int pagina;           // 0 … 7
    int indice;           // dentro del arreglo tb_tab<pagina>
    const char* titulo;   // el rótulo junto al campo (en las grillas, el de la fila)
    const char* grupo;    // el título de la sección donde está
    TipoCampo tipo;
    const char* inicial;  // texto al crear la ventana ("" casi siempre)
    bool habilitado;      // estado al crear la ventana
    const char* celda;    // referencia A1 en Entrada (hoja 13)
    const char* ayuda;    // texto de ayuda al tomar el foco ("" si no tiene)
};

// Los títulos de las ocho solapas, en orden: con ellos la ventana arma sus
// páginas y los mensajes nombran dónde está un campo.
inline constexpr const char* kTitulosPaginas[8] = {"Datos",
                                                   "Inversiones",
                                                   "Cálculo costo riego",
                                                   "Cálculo costo antiheladas",
                                                   "Cálculo costo fertilización",
                                                   "Costos operativos",
                                                   "Costos finacieros",
                                                   "Resultados"};

// La página de los resultados: su único campo (la tasa de descuento) no pasa a
// otro con Intro, escribe y recalcula los indicadores.
inline constexpr int kPaginaResultados = 7;

// Todos los campos, por página y por índice.
std::span<const DefCampo> Catalogo();
// Los de una página, en orden de índice.
std::span<const DefCampo> Campos_Pagina(int pagina);
// nullptr si la página no tiene ese índice.
const DefCampo* Buscar_Campo(int pagina, int indice);
// El campo que escribe esa celda de Entrada ("C23"); nullptr si ninguno.
const DefCampo* Buscar_Campo_De_Celda(std::string_view celda);
// El campo que sigue en su página (por índice); nullptr en el último.
const DefCampo* Campo_Siguiente(const DefCampo& campo);
// Los años del modelo: un préstamo tiene que pagarse dentro de ellos.
inline constexpr int kDuracionModelo = 20;

// Un préstamo de la página de financiamiento: el año en que se toma y los
// índices de su número de cuotas y de sus años de gracia.
struct PlazoPrestamo {
    int anio;
    int cuotas;
    int gracia;
};
// El préstamo de un campo de plazo (cuotas o años de gracia); nullopt para
// montos, intereses y cualquier otro campo.
std::optional<PlazoPrestamo> Plazo_De(const DefCampo& campo);

// ¿Es de un grupo de porcentajes que juntos no pueden pasar de 100 (el destino
// de la producción)?
bool Suma_Hasta_100(const DefCampo& campo);
// Los campos del mismo grupo y la misma página que `campo`, por índice.
std::vector<const DefCampo*> Campos_Del_Grupo(const DefCampo& campo);

// La solapa interna donde se muestra el campo (la página "Inversiones" tiene
// dos: "Inversiones en chacra" y "Otras inversiones"); 0 en las demás páginas.
int Subpagina(const DefCampo& campo);

constexpr const char* Texto_Tipo(TipoCampo t) {
    return t == TipoCampo::Llano ? "" : t == TipoCampo::Porcentaje ? "%" : "%%";
}
constexpr bool Es_Porcentaje(TipoCampo t) { return t != TipoCampo::Llano; }

}  // namespace cereza
