#include "nucleo/resultados/paginas_informe.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "nucleo/analisis/cifras.h"
#include "nucleo/analisis/textos.h"
#include "nucleo/caso/cadenas.h"
#include "nucleo/caso/marco.h"
#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/puente.h"
#include "nucleo/modelo/referencia.h"
#include "nucleo/resultados/catalogo_resultados.h"
#include "nucleo/resultados/datos_graficos.h"
#include "nucleo/resultados/indicadores.h"
#include "nucleo/resultados/texto_utf8.h"

#ifndef CEREZA_VERSION
#define CEREZA_VERSION ""
#endif

namespace cereza {
namespace {

// Las medidas de una hoja, en mm. Cada bloque dice cuánto ocupa (filas de
// altura fija, sin cortes de renglón) y las hojas se arman aquí: así se sabe
// cuántas son antes de imprimir y cada una lleva su pie con "Página n de N".
constexpr double kAltoUtil = 256;     // entre el margen de arriba y el pie
constexpr double kFila = 4.6;         // una fila de tabla o un renglón de datos
constexpr double kTituloSeccion = 12;  // un h2 con su espacio
constexpr double kSubtitulo = 8;       // un h3 con su espacio
constexpr double kAltoGrafico = 104;   // el marco de un gráfico
// Los datos del caso van en dos columnas de renglones.
constexpr int kRenglonesColumna = static_cast<int>((kAltoUtil - kTituloSeccion) / kFila) - 1;

const char* const kEstilo = R"(
@page { size: A4; margin: 0; }
html, body { margin: 0; padding: 0; background: #fff; }
body { font: 8pt "Liberation Sans", Arial, sans-serif; color: #222; -webkit-print-color-adjust: exact; }
.hoja { width: 210mm; height: 296mm; box-sizing: border-box; padding: 14mm 16mm 0 16mm; position: relative;
        overflow: hidden; page-break-after: always; }
.hoja:last-child { page-break-after: auto; }
.pie { position: absolute; left: 16mm; right: 16mm; bottom: 9mm; border-top: 0.3mm solid #c9b2b5; padding-top: 1.5mm;
       font-size: 7pt; color: #555; display: flex; justify-content: space-between; }
.portada { height: 30mm; }
.portada .marca { color: #7a1f2b; font-size: 9pt; font-weight: bold; letter-spacing: 0.3mm; }
.portada h1 { margin: 2mm 0 1.5mm 0; font-size: 18pt; color: #3a1016; white-space: nowrap; overflow: hidden;
              text-overflow: ellipsis; }
.portada .datos { color: #555; font-size: 8.5pt; }
h2 { height: 9mm; margin: 0 0 3mm 0; padding-top: 2mm; box-sizing: border-box; font-size: 11pt; color: #7a1f2b;
     border-bottom: 0.3mm solid #c9b2b5; }
h3 { height: 6mm; margin: 0 0 2mm 0; padding-top: 1.5mm; box-sizing: border-box; font-size: 8.5pt; color: #3a1016; }
.nota { height: 4.6mm; margin: 0; color: #555; font-size: 7.5pt; white-space: nowrap; overflow: hidden; }
.nota.larga { height: 9.2mm; white-space: normal; }
table { border-collapse: collapse; width: 100%; table-layout: auto; }
tr { height: 4.6mm; }
th, td { padding: 0 1.6mm; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
th { background: #f3e8ea; color: #3a1016; font-weight: bold; text-align: right; }
th:first-child, td:first-child { text-align: left; }
td { text-align: right; border-bottom: 0.2mm solid #eee2e4; }
tr.dos { height: 9.2mm; }
tr.dos td, tr.dos th { white-space: normal; line-height: 1.15; }
td.base { font-weight: bold; background: #f8eff0; }
.chica th, .chica td { font-size: 6.5pt; padding: 0 0.8mm; }
.mini th, .mini td { font-size: 5.5pt; padding: 0 0.5mm; }
.grafico { display: block; width: 178mm; height: 100mm; border: 0; margin-bottom: 4mm; }
.sin-grafico { height: 100mm; margin-bottom: 4mm; color: #3a1016; background: #f8eff0; padding: 4mm;
               box-sizing: border-box; border-left: 1mm solid #7a1f2b; }
.columnas { display: flex; gap: 8mm; }
.columna { flex: 1 1 0; min-width: 0; }
.renglon { height: 4.6mm; line-height: 4.6mm; display: flex; border-bottom: 0.2mm solid #eee2e4; }
.renglon .rotulo { flex: 1 1 auto; min-width: 0; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; }
.renglon .valor { flex: 0 0 auto; padding-left: 2mm; text-align: right; white-space: nowrap; }
.renglon .unidad { flex: 0 0 13mm; padding-left: 1.5mm; color: #555; font-size: 7pt; white-space: nowrap;
                   overflow: hidden; }
.renglon.pagina { font-weight: bold; color: #7a1f2b; border-bottom: 0.3mm solid #c9b2b5; }
.renglon.grupo { font-style: italic; color: #3a1016; border-bottom: 0; }
.renglon.vacio { border-bottom: 0; }
)";

// El informe espera a que cada gráfico avise que terminó de dibujarse.
const char* const kEspera = R"(
window.cerezaInformeListo = false;
(function () {
  var faltan = -1;
  function revisar() { if (faltan === 0) { window.cerezaInformeListo = true; } }
  window.addEventListener('message', function (e) {
    if (e.data === 'cereza-grafico-listo') { faltan -= 1; revisar(); }
  });
  document.addEventListener('DOMContentLoaded', function () {
    faltan += document.querySelectorAll('iframe.grafico').length + 1;
    revisar();
  });
}());
)";

std::string H(std::string_view t) { return Escapar_Html(t); }

struct Bloque {
    std::string html;
    double alto = 0;
    bool hoja_nueva = false;
};

// Reparte los bloques en hojas: uno que no entra en lo que queda pasa a la siguiente.
class Hojas {
public:
    void Agregar(const Bloque& b) {
        if (!actual_.empty() && (b.hoja_nueva || usado_ + b.alto > kAltoUtil)) Cerrar();
        actual_ += b.html;
        usado_ += b.alto;
    }
    void Cerrar() {
        if (actual_.empty()) return;
        hojas_.push_back(std::move(actual_));
        actual_.clear();
        usado_ = 0;
    }
    std::vector<std::string> Terminar() {
        Cerrar();
        return std::move(hojas_);
    }

private:
    std::vector<std::string> hojas_;
    std::string actual_;
    double usado_ = 0;
};

// Las letras de las tablas (ver kEstilo): la clase, su tamaño en puntos y el
// relleno a cada lado de una celda, en mm.
struct Letra {
    const char* clase;
    double puntos;
    double relleno;
};
constexpr Letra kLetras[] = {{"", 8, 1.6}, {"chica", 6.5, 0.8}, {"mini", 5.5, 0.5}};
constexpr double kAnchoUtil = 178;  // entre los márgenes de 16 mm

// El ancho de un texto en mm, algo holgado: en Liberation Sans los dígitos
// miden 0,556 em y las letras algo parecido en promedio; la negrita, más.
double Ancho_Texto(std::string_view t, double puntos, bool negrita) {
    return static_cast<double>(Largo_Utf16(t)) * (negrita ? 0.62 : 0.57) * puntos * 25.4 / 72;
}

// La letra más grande con la que la tabla entra entre los márgenes. Con los
// encabezados en dos renglones, cada uno pide la mitad (o su palabra más larga).
std::string Clase_Que_Entra(const TablaTexto& t, bool encabezados_dos_renglones) {
    for (const Letra& l : kLetras) {
        double total = 0;
        for (std::size_t c = 0; c < t.encabezados.size(); ++c) {
            const std::string& encabezado = t.encabezados[c];
            double ancho = Ancho_Texto(encabezado, l.puntos, true);
            if (encabezados_dos_renglones) {
                double palabra = 0;
                for (std::size_t desde = 0;;) {
                    const std::size_t blanco = encabezado.find(' ', desde);
                    const std::size_t hasta = blanco == std::string::npos ? encabezado.size() : blanco;
                    palabra = std::max(palabra, Ancho_Texto(std::string_view(encabezado).substr(desde, hasta - desde),
                                                            l.puntos, true));
                    if (blanco == std::string::npos) break;
                    desde = blanco + 1;
                }
                ancho = std::max(ancho / 2 + Ancho_Texto("xxxx", l.puntos, true), palabra);
            }
            for (const auto& fila : t.filas)
                if (c < fila.size()) ancho = std::max(ancho, Ancho_Texto(fila[c], l.puntos, false));
            total += ancho + 2 * l.relleno;
        }
        if (total <= kAnchoUtil) return l.clase;
    }
    return "mini";
}

// Una tabla de textos: la primera columna a la izquierda, las demás a la
// derecha. `base` marca una celda (fila, columna) en negrita.
Bloque Tabla(const TablaTexto& t, const std::string& clase = {}, std::pair<int, int> base = {-1, -1},
             std::size_t largo_dos_renglones = 0, bool encabezados_dos_renglones = false) {
    Bloque b;
    std::string html = clase.empty() ? "<table>" : "<table class=\"" + clase + "\">";
    html += encabezados_dos_renglones ? "<tr class=\"dos\">" : "<tr>";
    for (const std::string& e : t.encabezados) html += "<th>" + H(e) + "</th>";
    html += "</tr>";
    b.alto = encabezados_dos_renglones ? 2 * kFila : kFila;
    for (std::size_t f = 0; f < t.filas.size(); ++f) {
        const auto& fila = t.filas[f];
        const bool dos = largo_dos_renglones > 0 && std::any_of(fila.begin(), fila.end(), [&](const std::string& c) {
                             return Largo_Utf16(c) > largo_dos_renglones;
                         });
        html += dos ? "<tr class=\"dos\">" : "<tr>";
        b.alto += dos ? 2 * kFila : kFila;
        for (std::size_t c = 0; c < fila.size(); ++c) {
            const bool es_base = static_cast<int>(f) == base.first && static_cast<int>(c) == base.second;
            html += (es_base ? "<td class=\"base\">" : "<td>") + H(fila[c]) + "</td>";
        }
        html += "</tr>";
    }
    html += "</table>";
    b.html = html;
    b.alto += 3;  // el aire después de la tabla
    b.html += "<div style=\"height:3mm\"></div>";
    return b;
}

Bloque Seccion(const std::string& titulo, Bloque contenido, bool hoja_nueva = false) {
    contenido.html = "<h2>" + H(titulo) + "</h2>" + contenido.html;
    contenido.alto += kTituloSeccion;
    contenido.hoja_nueva = hoja_nueva;
    return contenido;
}

Bloque Con_Subtitulo(const std::string& titulo, Bloque contenido) {
    contenido.html = "<h3>" + H(titulo) + "</h3>" + contenido.html;
    contenido.alto += kSubtitulo;
    return contenido;
}

// Una nota bajo el contenido; una que no entra en un renglón, en dos.
Bloque Con_Nota(Bloque contenido, const std::string& nota) {
    const bool larga = Ancho_Texto(nota, 7.5, false) > kAnchoUtil;
    contenido.html += (larga ? "<p class=\"nota larga\">" : "<p class=\"nota\">") + H(nota) + "</p>";
    contenido.alto += larga ? 2 * kFila : kFila;
    return contenido;
}

// "Sin financiamiento" → "sin financiamiento".
std::string Minusculas_Inicio(std::string t) {
    if (!t.empty() && t[0] >= 'A' && t[0] <= 'Z') t[0] = static_cast<char>(t[0] - 'A' + 'a');
    return t;
}

// Las ayudas de la tabla (por qué una celda no tiene valor) como notas, una
// por texto distinto, con lo que dice la primera celda que la lleva: "Sin
// TIR. …" (la de un rótulo, sola). Con `por_columna`, una ayuda que no vale
// para todas las columnas dice las suyas ("Sin TIR (con financiamiento). …").
Bloque Con_Ayudas(Bloque contenido, const TablaTexto& t, bool por_columna = false) {
    struct Nota {
        std::string ayuda, celda;
        std::vector<std::string> columnas;
    };
    std::vector<Nota> notas;
    for (const TablaTexto::Ayuda& a : t.ayudas) {
        auto n = std::find_if(notas.begin(), notas.end(), [&](const Nota& x) { return x.ayuda == a.texto; });
        if (n == notas.end()) n = notas.insert(notas.end(), {a.texto, a.columna > 0 ? t.filas[a.fila][a.columna] : "", {}});
        if (a.columna > 0) n->columnas.push_back(t.encabezados[a.columna]);
    }
    for (const Nota& n : notas) {
        std::string nota = n.celda;
        if (por_columna && !n.columnas.empty() && n.columnas.size() + 1 < t.encabezados.size()) {
            std::string columnas;
            for (const std::string& c : n.columnas) columnas += (columnas.empty() ? "" : " y ") + Minusculas_Inicio(c);
            nota += " (" + columnas + ")";
        }
        contenido = Con_Nota(std::move(contenido), nota.empty() ? n.ayuda : nota + ". " + n.ayuda);
    }
    return contenido;
}

std::string Nombre_Del_Caso(const PedidoInforme& p) {
    const std::string nombre(Recortar_Blancos(p.nombre));
    return nombre.empty() ? "Caso sin nombre" : nombre;
}

std::optional<std::chrono::year_month_day> Fecha(const FechaInforme& f) {
    const std::chrono::year_month_day fecha{std::chrono::year(f.anio), std::chrono::month(static_cast<unsigned>(f.mes)),
                                            std::chrono::day(static_cast<unsigned>(f.dia))};
    if (f.anio <= 0 || f.anio > 9999 || f.mes <= 0 || f.dia <= 0 || !fecha.ok()) return std::nullopt;
    return fecha;
}

std::string Cifras_Fijas(int n, int cifras) {
    std::string t = std::to_string(n);
    return std::string(t.size() < static_cast<std::size_t>(cifras) ? cifras - t.size() : 0, '0') + t;
}

// "14 de diciembre de 2026"; vacía sin fecha.
std::string Fecha_Larga(const FechaInforme& f) {
    static constexpr const char* kMeses[] = {"enero",      "febrero", "marzo",     "abril",
                                             "mayo",       "junio",   "julio",     "agosto",
                                             "septiembre", "octubre", "noviembre", "diciembre"};
    if (!Fecha(f)) return "";
    return std::to_string(f.dia) + " de " + kMeses[f.mes - 1] + " de " + Cifras_Fijas(f.anio, 4);
}

// "14/12/2026"; vacía sin fecha.
std::string Fecha_Corta(const FechaInforme& f) {
    if (!Fecha(f)) return "";
    return Cifras_Fijas(f.dia, 2) + "/" + Cifras_Fijas(f.mes, 2) + "/" + Cifras_Fijas(f.anio, 4);
}

Bloque Portada(const PedidoInforme& p) {
    std::string datos = p.numero > 0 ? "Caso Nº " + std::to_string(p.numero) : "Caso sin guardar";
    datos += " · " + Fecha_Larga(p.fecha) + " · Cereza " CEREZA_VERSION;
    Bloque b;
    b.html = "<div class=\"portada\"><div class=\"marca\">INFORME DEL CASO</div><h1>" + H(Nombre_Del_Caso(p)) +
             "</h1><div class=\"datos\">" + H(datos) + "</div></div>";
    b.alto = 30;
    return b;
}

// Los indicadores con los textos de la página "Resultados"; lo que no tiene
// valor lo dice con palabras, y la nota de abajo por qué.
Bloque Indicadores(Libro& modelo) {
    CajasIndicadores cajas;
    const Cifras cifras = Calcular_Indicadores(modelo, cajas);
    const CajasIndicadores ayudas = Ayudas_Indicadores(cifras);
    constexpr std::pair<const char*, std::pair<int, int>> kFilas[] = {
        {"Inversión total", {1, 1}},
        {"Tasa Interna de Retorno", {2, 4}},
        {"Valor Actual Neto", {3, 5}},
        {"Año de recupero de la inversión", {6, 7}},
        {"Año de máxima exposición", {8, 9}},
        {"Monto de la máxima exposición", {10, 11}},
        {"Renta anual equivalente", {12, 13}},
    };
    TablaTexto t;
    t.encabezados = {"Indicador", "Sin financiamiento", "Con financiamiento"};
    for (const auto& [rotulo, casillas] : kFilas) {
        const auto sin = static_cast<std::size_t>(casillas.first), con = static_cast<std::size_t>(casillas.second);
        t.Ayudar(t.filas.size(), 1, ayudas[sin]);
        t.Ayudar(t.filas.size(), 2, ayudas[con]);
        t.filas.push_back({rotulo, cajas[sin], cajas[con]});
    }
    return Seccion("Indicadores",
                   Con_Ayudas(Con_Nota(Tabla(t), "Tasa de descuento del VAN y de la renta anual: " +
                                                     Texto_Tasa(Valor::Numero(cifras.tasa)) +
                                                     ". Recupero y exposición: años 0 a 19 del flujo acumulado."),
                              t, true));
}

Bloque Marco_Grafico(const std::string& id, const std::string& titulo, bool con_pagina) {
    Bloque b;
    b.alto = kAltoGrafico;
    if (con_pagina)
        b.html = "<iframe class=\"grafico\" loading=\"eager\" scrolling=\"no\" src=\"grafico-" + id + ".html\" title=\"" +
                 H(titulo) + "\"></iframe>";
    else
        b.html = "<div class=\"sin-grafico\">" +
                 H(titulo + ": la base de casos no trae la plantilla de este gráfico (" + id + ").") + "</div>";
    return b;
}

std::string Pagina_Grafico(const std::string& id) {
    return "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>Cereza</title>\n"
           "<script src=\"vendor/chart.umd.min.js\"></script>\n<script src=\"cereza-graficos.js\"></script>\n"
           "</head>\n<body>\n<header class=\"cabecera\">\n<h1 id=\"titulo\"></h1>\n</header>\n"
           "<main id=\"grafico\">No se pudo cargar el gráfico.</main>\n"
           "<script>cerezaGrafico({resultado: \"" +
           id + "\", ajustes: \"" + id + ".settings.xml\", datos: \"" + id +
           ".xml\", informe: true});</script>\n</body>\n</html>\n";
}

// La página de un gráfico de un estudio (tornado, riesgo): sus ajustes son
// los de la ventana del estudio, en `subcarpeta` de la de los gráficos.
void Agregar_Grafico_Estudio(std::vector<ArchivoInforme>& archivos, const std::string& subcarpeta,
                             const std::string& id, std::string datos) {
    archivos.push_back({id + ".settings.xml", {}, subcarpeta + "/" + id + ".settings.xml"});
    archivos.push_back({id + ".xml", std::move(datos), {}});
    archivos.push_back({"grafico-" + id + ".html", Pagina_Grafico(id), {}});
}

// El flujo de fondos, un renglón por periodo, con los rótulos de la hoja.
Bloque Flujo_De_Fondos(Libro& modelo) {
    struct Columna {
        const char* titulo;
        int fila;
    };
    static constexpr Columna kColumnas[] = {
        {"Ingresos", 3},
        {"Inversiones", 9},
        {"Costos fijos", 10},
        {"Costos variables", 11},
        {"Beneficio neto sin financ.", 13},
        {"Acumulado sin financ.", 14},
        {"Beneficio neto con financ.", 22},
        {"Acumulado con financ.", 23},
    };
    const int hoja = modelo.Buscar_Hoja("cash flow");
    TablaTexto t;
    t.encabezados = {"Periodo"};
    for (const Columna& c : kColumnas) t.encabezados.push_back(c.titulo);
    for (int anio = 0; anio <= kDuracionModelo; ++anio) {
        const int columna = 3 + anio;  // C es el periodo 0
        const Valor rotulo = modelo.Valor_Celda(hoja, {2, columna});
        std::vector<std::string> fila{modelo.Texto_Valor(rotulo)};
        for (const Columna& c : kColumnas) {
            const Valor v = modelo.Valor_Celda(hoja, {c.fila, columna});
            fila.push_back(v.es_error() ? modelo.Texto_Valor(v) : Formatear(v.numero, "###,###,##0"));
        }
        t.filas.push_back(std::move(fila));
    }
    // Los encabezados en dos renglones: así las columnas son las de los importes.
    return Seccion("Flujo de fondos",
                   Con_Nota(Con_Nota(Tabla(t, Clase_Que_Entra(t, true), {-1, -1}, 0, true),
                                     "Importes en $, sin decimales. Las inversiones y los costos restan."),
                            "Los ingresos del año 20 incluyen el valor residual de las inversiones."),
                   true);  // como cada sección, en su propia hoja
}

std::string Triangular_Texto(const Incierta& i) {
    if (!i.activa) return "No se sortea";
    return Texto_Cambio(i.t.minimo) + " / " + Texto_Cambio(i.t.moda) + " / " + Texto_Cambio(i.t.maximo) +
           (i.por_anio ? " (un valor por año)" : "");
}

std::string Porcentaje(double p) { return Texto_Corto(p) + " %"; }

// Lo que se sorteó en la simulación de riesgo.
TablaTexto Distribuciones(const OpcionesRiesgo& o) {
    TablaTexto t;
    t.encabezados = {"Variable", "Mínimo / más probable / máximo"};
    t.filas.push_back({"Precio mercado interno", Triangular_Texto(o.precios[0])});
    t.filas.push_back({"Precio exportación", Triangular_Texto(o.precios[1])});
    t.filas.push_back({"Precio industria", Triangular_Texto(o.precios[2])});
    t.filas.push_back({"Rendimiento máximo", Triangular_Texto(o.rendimiento)});
    t.filas.push_back({"Jornal no calificado", Triangular_Texto(o.jornales[0])});
    t.filas.push_back({"Jornal calificado", Triangular_Texto(o.jornales[1])});
    const Helada& h = o.helada;
    std::string helada = "No se sortea";
    if (h.activa) {
        helada = Porcentaje(h.probabilidad) + " de los años; pierde " + Porcentaje(h.perdida.minimo) + " / " +
                 Porcentaje(h.perdida.moda) + " / " + Porcentaje(h.perdida.maximo) + " de la cosecha";
        if (h.con_antiheladas) helada += "; con antiheladas, × " + Texto_Corto(h.factor_antiheladas);
    }
    t.filas.push_back({"Helada de primavera", helada});
    return t;
}

// La probabilidad de recupero en dos tandas de diez años.
TablaTexto Recupero_En_Dos_Tandas(const ResumenRiesgo& r) {
    TablaTexto t;
    t.encabezados = {"Año"};
    for (int y = 0; y < 10; ++y) t.encabezados.push_back(std::to_string(y) + " / " + std::to_string(y + 10));
    std::vector<std::string> primera{"Recuperada (años 0 a 9)"}, segunda{"Recuperada (años 10 a 19)"};
    for (std::size_t y = 0; y < 10; ++y) {
        const auto p = [&](std::size_t anio) {
            return anio < r.recupero_hasta.size() ? Porcentaje(r.recupero_hasta[anio] * 100) : std::string();
        };
        primera.push_back(p(y));
        segunda.push_back(p(y + 10));
    }
    t.filas = {primera, segunda};
    return t;
}

// Los datos cargados, distintos de cero, página por página y grupo por grupo,
// con sus máscaras y sus unidades; en renglones que llenan dos columnas por hoja.
struct Renglon {
    std::string clase, rotulo, valor;
    std::string unidad{};  // la del campo, junto al valor ("$/ha", "%"…)
};

// ¿Usa el caso este campo? Uno que la ventana deshabilita con las elecciones
// del caso (el otro método de preplantación, las horas de maquinaria propia
// sin ella) no entra en el modelo. Sin las elecciones, todos cuentan.
bool Usado(const DefCampo& c, const std::optional<Caso>& caso) {
    const Habilitacion* h = Habilitacion_De(c);
    if (!h || !caso) return true;
    const int eleccion = h->eleccion == Eleccion::Maquinaria_Propia ? (caso->maquinaria_propia ? 1 : 0) : caso->metodo;
    return eleccion == h->valor;
}

// Debajo de "Plantas / ha", lo que da el marco de plantación cuando no
// coincide (como junto al campo en la ventana).
void Agregar_Pista_Marco(Libro& modelo, std::vector<Renglon>& renglones) {
    const int entrada = modelo.Buscar_Hoja("Entrada");
    const auto valor = [&](ClaveCampo clave) {
        const auto posicion = Leer_Posicion(Buscar_Campo(clave)->celda);
        const Valor v = posicion ? modelo.Valor_Celda(entrada, *posicion) : Valor{};
        return v.tipo == TipoValor::Numero ? v.numero : 0.0;
    };
    const std::string pista =
        Pista_Marco(valor(kPlantasHectarea), valor(kMetrosSurco), valor(kMetrosEntrePlantas));
    if (pista.empty()) return;
    const std::string plantas = Titulo_Completo(*Buscar_Campo(kPlantasHectarea));
    const auto fila =
        std::find_if(renglones.begin(), renglones.end(), [&](const Renglon& r) { return r.rotulo == plantas; });
    if (fila != renglones.end()) renglones.insert(fila + 1, {{}, pista, {}});
}

std::vector<Renglon> Renglones_Datos(Libro& modelo, const std::optional<Caso>& caso) {
    std::vector<Renglon> renglones;
    const int entrada = modelo.Buscar_Hoja("Entrada");
    for (int p = 0; p < kPaginasCaso; ++p) {
        std::vector<Renglon> pagina;
        for (const GrupoCampos& g : Grupos_Pagina(p)) {
            std::vector<Renglon> grupo;
            for (const DefCampo& c : g.campos) {
                if (!Usado(c, caso)) continue;
                const auto posicion = Leer_Posicion(c.celda);
                if (!posicion) continue;
                const Valor v = modelo.Valor_Celda(entrada, *posicion);
                if (v.tipo != TipoValor::Numero || v.numero == 0) continue;
                grupo.push_back({{}, Titulo_Completo(c), Texto_Pantalla(c, v.numero), c.unidad});
            }
            if (grupo.empty()) continue;
            const std::string titulo(Recortar_Blancos(g.titulo));
            if (!titulo.empty() && titulo != kTitulosPaginas[p]) pagina.push_back({"grupo", titulo, {}});
            pagina.insert(pagina.end(), grupo.begin(), grupo.end());
        }
        if (pagina.empty()) continue;
        renglones.push_back({"pagina", kTitulosPaginas[p], {}});
        renglones.insert(renglones.end(), pagina.begin(), pagina.end());
    }
    if (caso) {
        renglones.push_back({"pagina", "Elecciones", {}});
        renglones.push_back({{}, "Utiliza maquinaria propia", caso->maquinaria_propia ? "Sí" : "No"});
        // El costo propio es el de la hora de máquina: su unidad.
        if (caso->maquinaria_propia)
            renglones.push_back({{}, "Costo maquinaria propia", Costo_Maquinaria_Propia(modelo),
                                 Buscar_Campo(kHoraMaquinaContratada)->unidad});
        const char* metodo = caso->metodo == 0   ? "Pre plantación Round Up"
                             : caso->metodo == 1 ? "Pre plantación verdeo"
                                                 : "Sin elegir";
        renglones.push_back({{}, "Método de preplantación", metodo});
    }
    Agregar_Pista_Marco(modelo, renglones);
    return renglones;
}

std::string Html_Renglon(const Renglon& r) {
    const std::string clase = r.clase.empty() ? "renglon" : "renglon " + r.clase;
    // Los renglones de datos llevan la columna de la unidad aunque esté vacía:
    // así los valores quedan a plomo.
    const std::string unidad = r.clase.empty() ? "<span class=\"unidad\">" + H(r.unidad) + "</span>" : "";
    return "<div class=\"" + clase + "\"><span class=\"rotulo\">" + H(r.rotulo) + "</span><span class=\"valor\">" +
           H(r.valor) + "</span>" + unidad + "</div>";
}

// Las hojas de los datos: cada columna se llena de arriba abajo; el título de
// una página o de un grupo no queda solo al pie de una columna, y una columna
// no empieza con un renglón en blanco.
std::vector<Bloque> Hojas_Datos(const std::vector<Renglon>& renglones) {
    std::vector<std::string> columnas(1);
    int usados = 0;
    const auto nueva_columna = [&]() {
        columnas.emplace_back();
        usados = 0;
    };
    for (std::size_t i = 0; i < renglones.size(); ++i) {
        const Renglon& r = renglones[i];
        const bool titulo = !r.clase.empty();
        const bool hueco = r.clase == "pagina" && usados > 0;
        const int necesita = (hueco ? 1 : 0) + 1 + (titulo ? 1 : 0);  // un título va con el renglón que le sigue
        if (usados + necesita > kRenglonesColumna) nueva_columna();
        if (r.clase == "pagina" && usados > 0) {
            columnas.back() += Html_Renglon({"vacio", {}, {}});
            ++usados;
        }
        columnas.back() += Html_Renglon(r);
        ++usados;
    }
    std::vector<Bloque> hojas;
    for (std::size_t c = 0; c < columnas.size(); c += 2) {
        Bloque b;
        b.hoja_nueva = true;
        b.alto = kAltoUtil;
        b.html = std::string("<h2>Datos del caso") + (c == 0 ? "" : " (continuación)") +
                 "</h2><div class=\"columnas\"><div class=\"columna\">" + columnas[c] +
                 "</div><div class=\"columna\">" + (c + 1 < columnas.size() ? columnas[c + 1] : std::string()) +
                 "</div></div>";
        hojas.push_back(std::move(b));
    }
    return hojas;
}

}  // namespace

PaginasInforme Armar_Paginas_Informe(Libro& modelo, const PedidoInforme& pedido, const AjustesGrafico& ajustes) {
    const Analisis analisis = Analizar(modelo, pedido.analisis);
    const Cifras& cifras = analisis.cifras;
    if (pedido.cancelar && pedido.cancelar->load()) throw ErrorInforme("Informe cancelado.");

    PaginasInforme informe;
    Hojas hojas;
    hojas.Agregar(Portada(pedido));
    hojas.Agregar(Indicadores(modelo));
    hojas.Agregar(Seccion("Punto de equilibrio",
                          Con_Nota(Tabla(Texto_Equilibrios(analisis.equilibrios), {}, {-1, -1}, 44),
                                   "Valor de cada variable con el que el VAN sin financiamiento es cero; "
                                   "las demás quedan como en el caso.")));

    // Los gráficos: el flujo de fondos en la primera hoja, bajo los
    // indicadores; los demás, dos por hoja.
    std::map<std::string, Bloque> marcos;
    for (const char* id_grafico : kGraficosInforme) {
        const std::string id = id_grafico;
        const Grafico* g = Buscar_Grafico(id);
        const std::optional<std::string> ajuste = ajustes ? ajustes(id) : std::nullopt;
        if (ajuste) {
            informe.archivos.push_back({id + ".settings.xml", *ajuste, {}});
            informe.archivos.push_back({id + ".xml", Datos_Grafico(modelo, *g), {}});
            informe.archivos.push_back({"grafico-" + id + ".html", Pagina_Grafico(id), {}});
        }
        marcos[id] = Marco_Grafico(id, g->titulo, ajuste.has_value());
    }
    hojas.Agregar(marcos["fondos0"]);
    hojas.Agregar(Seccion("Gráficos", marcos["inversiones0"], true));
    hojas.Agregar(marcos["costos0"]);
    hojas.Agregar(marcos["ingresos0"]);
    hojas.Agregar(Flujo_De_Fondos(modelo));

    // Las dos grillas con la misma letra, la que deja entrar la del VAN (la de
    // los importes más largos).
    const TablaSensibilidad& tabla = analisis.tabla;
    const std::pair<int, int> base{tabla.fila_base, tabla.columna_base + 1};
    const TablaTexto grilla_van = Texto_Tabla(tabla, false);
    const std::string clase = Clase_Que_Entra(grilla_van, false);
    hojas.Agregar(Seccion("Sensibilidad",
                          Con_Subtitulo("VAN sin financiamiento por cambios de precio y rendimiento",
                                        Tabla(grilla_van, clase, base)),
                          true));
    const TablaTexto grilla_tir = Texto_Tabla(tabla, true);
    hojas.Agregar(Con_Subtitulo("TIR sin financiamiento por cambios de precio y rendimiento",
                                Con_Ayudas(Tabla(grilla_tir, clase, base), grilla_tir)));
    // El tornado como en la ventana de análisis: el gráfico y su tabla.
    Agregar_Grafico_Estudio(informe.archivos, "analisis", "tornado", Datos_Tornado(analisis.tornado));
    Bloque tornado = Marco_Grafico("tornado", "Tornado", true);
    const Bloque tabla_tornado = Tabla(Texto_Tornado(analisis.tornado));
    tornado.html += tabla_tornado.html;
    tornado.alto += tabla_tornado.alto;
    hojas.Agregar(Con_Subtitulo("Tornado: el VAN con cada variable " + Texto_Cambio(-analisis.tornado.variacion) +
                                    " y " + Texto_Cambio(analisis.tornado.variacion),
                                tornado));

    // El riesgo, con las distribuciones que se usaron.
    if (cifras.sin.van.es_error()) {
        Bloque aviso;
        aviso.html = "<p class=\"nota\">El caso no tiene VAN: no se simula el riesgo.</p>";
        aviso.alto = kFila;
        hojas.Agregar(Seccion("Riesgo", aviso, true));
    } else {
        const OpcionesRiesgo riesgo = pedido.riesgo ? *pedido.riesgo : Opciones_Riesgo_Caso(modelo);
        const std::string invalido = Validar_Riesgo(riesgo);
        if (!invalido.empty()) throw ErrorInforme(invalido);
        const Simulaciones simulaciones = Simular(modelo, riesgo, 0, nullptr, pedido.cancelar);
        if (pedido.cancelar && pedido.cancelar->load()) throw ErrorInforme("Informe cancelado.");
        const ResumenRiesgo resumen = Resumir(simulaciones, cifras.sin.van.numero);
        const TablaTexto texto_resumen = Texto_Resumen_Riesgo(resumen);
        hojas.Agregar(Seccion("Riesgo",
                              Con_Ayudas(Con_Nota(Tabla(texto_resumen),
                                                  Formatear(riesgo.simulaciones, "#,##0") + " simulaciones con la semilla " +
                                                      std::to_string(riesgo.semilla) + "; distribuciones triangulares."),
                                         texto_resumen),
                              true));
        // El histograma del VAN, como en la ventana de riesgo.
        Agregar_Grafico_Estudio(informe.archivos, "riesgo", "riesgo", Datos_Riesgo(resumen));
        hojas.Agregar(Marco_Grafico("riesgo", "Distribución del VAN", true));
        hojas.Agregar(Con_Subtitulo("Lo que se sorteó", Tabla(Distribuciones(riesgo))));
        hojas.Agregar(Con_Subtitulo("Probabilidad de haber recuperado la inversión",
                                    Tabla(Recupero_En_Dos_Tandas(resumen), "chica")));
    }

    for (const Bloque& b : Hojas_Datos(Renglones_Datos(modelo, pedido.caso))) hojas.Agregar(b);

    const std::vector<std::string> cuerpos = hojas.Terminar();
    const std::string nombre = Nombre_Del_Caso(pedido);
    const std::string pie_izquierda = H("Cereza · " + nombre + " · " + Fecha_Corta(pedido.fecha));
    std::string& html = informe.html;
    html = "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + H("Informe: " + nombre) +
           "</title>\n<style>" + kEstilo + "</style>\n<script>" + kEspera + "</script>\n</head>\n<body>\n";
    for (std::size_t i = 0; i < cuerpos.size(); ++i)
        html += "<section class=\"hoja\">" + cuerpos[i] + "<div class=\"pie\"><span>" + pie_izquierda +
                "</span><span>Página " + std::to_string(i + 1) + " de " + std::to_string(cuerpos.size()) +
                "</span></div></section>\n";
    html += "</body>\n</html>\n";
    informe.hojas = static_cast<int>(cuerpos.size());
    return informe;
}

}  // namespace cereza
