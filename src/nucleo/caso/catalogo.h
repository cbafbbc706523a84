// El catálogo de los campos de entrada de la ventana principal: cada campo por
// su página e índice, con su título, su grupo, su clase, su texto y estado
// iniciales, la celda de Entrada que alimenta, su unidad y su texto de ayuda;
// y, junto a ellos, las reglas de los campos como datos: el tope de cada
// clase, los grupos que suman hasta un tope, los plazos de los préstamos, qué
// elección habilita a qué campo y qué campo toma el foco al entrar a cada página. Es la
// única fuente para las páginas, las reglas de edición, el envío al modelo, el
// guardado y la carga.
#pragma once

#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cereza {

// La clase de un campo, como la guarda su "DataField": "" número llano, "%"
// porcentaje entero, "%%" porcentaje con decimales.
enum class TipoCampo { Llano, Porcentaje, PorcentajeDecimal };

// Un número llano no tiene tope.
inline constexpr double kSinMaximo = std::numeric_limits<double>::infinity();

// El mayor valor que admite cada clase de campo, en unidades de pantalla
// (puntos en los porcentajes).
struct DefClase {
    TipoCampo tipo;
    double maximo;
};
inline constexpr DefClase kClases[] = {
    {TipoCampo::Llano, kSinMaximo},
    {TipoCampo::Porcentaje, 100},
    {TipoCampo::PorcentajeDecimal, 100},
};
constexpr const DefClase& Clase(TipoCampo t) { return kClases[static_cast<int>(t)]; }

struct DefCampo {
    int pagina;           // 0 … 7
    int indice;           // su lugar en la página: orden de Intro, columna de la tabla de la página en la base
    const char* titulo;   // el rótulo junto al campo (en las grillas, el de la fila)
    const char* grupo;    // el título de la sección donde está
    TipoCampo tipo;
    const char* inicial;  // texto al crear la ventana ("" casi siempre)
    bool habilitado;      // estado al crear la ventana
    const char* celda;    // referencia A1 en Entrada (hoja 13)
    // La unidad de lo que se escribe en la caja, corta, como se muestra junto
    // a ella y en el informe: "$/ha", "$/kg", "$/año", "kg/planta", "%"… Sale
    // de lo que el modelo hace con la celda (multiplicar por la superficie,
    // las plantas, los kilos de cada año, los metros…); "$" es un importe
    // total que entra una vez.
    const char* unidad;
    const char* ayuda;    // texto de ayuda al tomar el foco ("" si no tiene)

    // El mayor valor que admite, en unidades de pantalla (kSinMaximo si ninguno).
    constexpr double Maximo() const { return Clase(tipo).maximo; }
};

// Un campo nombrado por su página y su índice, en los datos de las reglas.
struct ClaveCampo {
    int pagina;
    int indice;
    bool operator==(const ClaveCampo&) const = default;
};
constexpr ClaveCampo Clave_De(const DefCampo& c) { return {c.pagina, c.indice}; }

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
// La tasa de descuento del VAN, el único campo de esa página: la base la
// guarda con el caso, no en una tabla de página.
inline constexpr ClaveCampo kTasaDescuento{kPaginaResultados, 0};

// Todos los campos, por página y por índice.
std::span<const DefCampo> Catalogo();
// Los de una página, en orden de índice.
std::span<const DefCampo> Campos_Pagina(int pagina);
// nullptr si la página no tiene ese índice.
const DefCampo* Buscar_Campo(int pagina, int indice);
const DefCampo* Buscar_Campo(ClaveCampo clave);
// El campo que escribe esa celda de Entrada ("C23"); nullptr si ninguno.
const DefCampo* Buscar_Campo_De_Celda(std::string_view celda);
// El campo que sigue en su página (por índice); nullptr en el último.
const DefCampo* Campo_Siguiente(const DefCampo& campo);

// Un grupo de una página: su título y sus campos, que van seguidos.
struct GrupoCampos {
    const char* titulo;
    std::span<const DefCampo> campos;
};
// Los grupos de la página, en orden.
std::vector<GrupoCampos> Grupos_Pagina(int pagina);
// Los campos del mismo grupo y la misma página que `campo`, por índice.
std::vector<const DefCampo*> Campos_Del_Grupo(const DefCampo& campo);

// Las solapas internas de una página (la de "Inversiones" tiene dos): cada
// una, con su título, desde el campo `desde` hasta la siguiente.
struct DefSubpagina {
    int pagina;
    int desde;
    const char* titulo;
};
std::span<const DefSubpagina> Subpaginas(int pagina);
// La solapa interna donde se muestra el campo; 0 en las páginas sin solapas.
int Subpagina(const DefCampo& campo);

// Los rótulos sobre las dos columnas de cajas de un grupo (la angosta de
// porcentajes o cantidades y la del monto), que van antes de la fila de un campo.
struct EncabezadoCajas {
    ClaveCampo antes_de;
    const char* chico;
    const char* monto;
};
std::span<const EncabezadoCajas> Encabezados();
// nullptr si antes de la fila del campo no va ninguno.
const EncabezadoCajas* Encabezado_Antes_De(const DefCampo& campo);

// Los rótulos de las cuatro columnas de un préstamo, en el orden de sus campos.
inline constexpr const char* kColumnasPrestamo[] = {"Monto ($)", "Interés (%)", "Nº cuotas", "Años de gracia"};
inline constexpr int kPaginaPrestamos = 6;

// El rótulo del campo que lo distingue de sus vecinos del mismo título, para
// nombrarlo fuera de su página: "Otras mejoras (%)", "Bomba de riego ($ unit.)",
// "Periodo 1 o Año 1: Interés (%)", "Capacidad productiva del monte (%), año 3".
std::string Titulo_Completo(const DefCampo& campo);

// --- Reglas de valor ---

// Cuándo se controla una regla de valor.
enum class Momento {
    Al_Escribir,     // con cada cambio del texto
    Al_Dejar,        // al dejar la forma de edición (también al abrir un caso guardado)
    Al_Perder_Foco,  // cuando el foco pasa a otro control
    Por_Tecla,       // con cada tecla, con el texto de antes de ella
};

// El aviso del tope de la clase (DefClase::maximo) en ese momento; nullptr si
// entonces no se controla. Los porcentajes enteros se controlan con cada
// cambio del texto y al dejarlos; los de decimales, solo al dejarlos.
const char* Aviso_Tope(TipoCampo tipo, Momento momento);

// Un grupo de campos que juntos no pueden pasar de un tope (el destino de la
// producción). El aviso sigue con lo que le queda al campo que se controla (%1).
struct SumaGrupo {
    int pagina;
    const char* grupo;
    double maximo;
    Momento momento;
    const char* aviso;
    const char* restante;
};
// La suma a la que pertenece el campo; nullptr si ninguna.
const SumaGrupo* Suma_De(const DefCampo& campo);

// Los años del modelo: un préstamo tiene que pagarse dentro de ellos.
inline constexpr int kDuracionModelo = 20;

// Un préstamo de la página de financiamiento: el año en que se toma y sus
// campos de número de cuotas y de años de gracia. Cuotas más gracia más el año
// no pasan de kDuracionModelo; se controla al perder el foco cualquiera de los
// dos, y en kPlazoConCadaTecla también con cada tecla.
struct PlazoPrestamo {
    int anio;
    ClaveCampo cuotas;
    ClaveCampo gracia;
};
// El préstamo de un campo de plazo (cuotas o años de gracia); nullptr para
// montos, intereses y cualquier otro campo.
const PlazoPrestamo* Plazo_De(const DefCampo& campo);
// El último campo de los préstamos: Intro no lo deja (no hay otro después),
// así que controla los plazos también con cada tecla.
inline constexpr ClaveCampo kPlazoConCadaTecla{6, 23};
// El aviso de los plazos; %1 son los años que le quedan al préstamo.
inline constexpr const char* kAvisoPlazos =
    "La suma del nro de cuotas mas los años de gracia no puede superar la duración del modelo, por favor revise los "
    "valores\r\nMáximo restante es entre nro de cuotas y años de gracia es %1 años.";

// --- Elecciones que no son campos ---

// La casilla "Utiliza maquinaria propia" (0 sin marcar, 1 marcada) y el
// método de preplantación (-1 sin elegir, 0 "Pre plantación Round Up", 1
// "Pre plantación verdeo").
enum class Eleccion { Maquinaria_Propia, Metodo_Preplantacion };

// Un campo habilitado solo cuando la elección vale `valor`.
struct Habilitacion {
    ClaveCampo campo;
    Eleccion eleccion;
    int valor;
};
std::span<const Habilitacion> Habilitaciones();
// La habilitación del campo; nullptr si siempre está habilitado.
const Habilitacion* Habilitacion_De(const DefCampo& campo);

// El costo de la hora de máquina contratada: sin maquinaria propia, el valor
// de este campo es el que tiene su celda; con ella, la celda toma el costo
// propio. La casilla y el rótulo del costo propio se muestran junto a él.
inline constexpr ClaveCampo kHoraMaquinaContratada{0, 8};
// La página con cuya tabla se guarda cada elección: la que la muestra.
inline constexpr int kPaginaMaquinariaPropia = kHoraMaquinaContratada.pagina;
inline constexpr int kPaginaMetodo = 4;

// El campo que toma el foco al entrar a la página: el primero de sus
// candidatos que esté habilitado (en la de fertilización, el del método
// elegido; sin método, ninguno).
std::span<const ClaveCampo> Primeros_Campos(int pagina);

// --- Estudios sobre el modelo ---

// Los campos que mueven el punto de equilibrio y la tabla de precio por
// rendimiento: los tres precios de la fruta y el rendimiento máximo.
inline constexpr ClaveCampo kPrecioMercadoInterno{0, 5};
inline constexpr ClaveCampo kPrecioExportacion{0, 6};
inline constexpr ClaveCampo kPrecioIndustria{0, 7};
inline constexpr ClaveCampo kRendimientoMaximo{0, 4};
inline constexpr ClaveCampo kPreciosFruta[] = {kPrecioMercadoInterno, kPrecioExportacion, kPrecioIndustria};

// Una variable del gráfico de tornado: su nombre y los campos que mueve
// juntos, todos en el mismo porcentaje.
struct VariableEstudio {
    const char* nombre;
    std::vector<ClaveCampo> campos;
};
// Las variables del tornado, en el orden de la lista (el gráfico las ordena
// por el ancho de su barra).
const std::vector<VariableEstudio>& Variables_Tornado();

constexpr const char* Texto_Tipo(TipoCampo t) {
    return t == TipoCampo::Llano ? "" : t == TipoCampo::Porcentaje ? "%" : "%%";
}
constexpr bool Es_Porcentaje(TipoCampo t) { return t != TipoCampo::Llano; }

}  // namespace cereza
