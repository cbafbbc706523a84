/*
 * Builds the case report as an HTML page in a folder, to be printed to PDF, and checks and writes
 * the PDF destination. Armar_Informe copies the chart scripts, runs the analysis, and feeds Bloque
 * values to Hojas. Each Bloque is HTML plus an estimated height in mm, and Hojas packs them into
 * A4 sheets, so the page count is known before printing and each footer can say "Página n de N".
 * Each chart is its own small page loaded in an iframe. Write and copy failures become
 * ErrorInforme.
 */
#include "results/informe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>

#include "analysis/cifras.h"
#include "analysis/textos.h"
#include "caso/marco.h"
#include "model/libro.h"
#include "model/numeros.h"
#include "model/puente.h"
#include "model/referencia.h"
#include "results/catalogo_resultados.h"
#include "results/escritura_qt.h"
#include "results/exportar_grafico.h"
#include "results/indicadores.h"

#ifndef CEREZA_VERSION
#define CEREZA_VERSION ""
#endif

namespace cereza {
namespace {

// Las medidas de una hoja, en mm. Cada bloque dice cuánto ocupa (filas de
// altura fija, sin cortes de renglón) y las hojas se arman aquí: así se sabe
// cuántas son antes de imprimir y cada una lleva su pie con "Página n de N".
constexpr double kAltoUtil = 256;     // entre el margen de arriba y el pie
// These heights must match kEstilo. A row is tr at 4.6 mm, an h2 is 9 mm plus a 3 mm margin (12),
// and an h3 is 6 mm plus 2 mm (8). With these values, kRenglonesColumna is (256 - 12) / 4.6 =
// 53.04, truncated to 53, minus 1 = 52 rows per column.
constexpr double kFila = 4.6;         // una fila de tabla o un renglón de datos
constexpr double kTituloSeccion = 12;  // un h2 con su espacio
constexpr double kSubtitulo = 8;       // un h3 con su espacio
constexpr double kAltoGrafico = 104;   // el marco de un gráfico
// Los datos del caso van en dos columnas de renglones.
constexpr int kRenglonesColumna = static_cast<int>((kAltoUtil - kTituloSeccion) / kFila) - 1;

// The fixed heights in this style are the ones the constants above assume. A .hoja is cut at 296
// mm with overflow hidden, so content that Hojas misjudges is clipped rather than moved to a new
// sheet.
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

QString H(const QString& t) { return t.toHtmlEscaped(); }
QString H(const std::string& t) { return QString::fromStdString(t).toHtmlEscaped(); }

// alto is the block's estimated height in mm, which Hojas adds up. hoja_nueva forces a new sheet
// unless the current sheet is still empty.
struct Bloque {
    QString html;
    double alto = 0;
    bool hoja_nueva = false;
};

// Reparte los bloques en hojas: uno que no entra en lo que queda pasa a la siguiente.
class Hojas {
public:
    // A block goes onto an empty sheet even when it is taller than kAltoUtil, so no block is ever
    // dropped, though it may be clipped. For example, with 200 mm used, a 60 mm block makes 260 >
    // 256, so the sheet is closed first.
    void Agregar(const Bloque& b) {
        if (!actual_.isEmpty() && (b.hoja_nueva || usado_ + b.alto > kAltoUtil)) Cerrar();
        actual_ += b.html;
        usado_ += b.alto;
    }
    // An empty sheet is never added, so a hoja_nueva block at the start does not leave a blank
    // page.
    void Cerrar() {
        if (actual_.isEmpty()) return;
        hojas_ << actual_;
        actual_.clear();
        usado_ = 0;
    }
    QStringList Terminar() {
        Cerrar();
        return hojas_;
    }

private:
    QStringList hojas_;
    QString actual_;
    double usado_ = 0;
};

// Las letras de las tablas (ver kEstilo): la clase, su tamaño en puntos y el
// relleno a cada lado de una celda, en mm.
struct Letra {
    const char* clase;
    double puntos;
    double relleno;
};
// The sizes are tried from largest to smallest. The empty class uses the default table style.
constexpr Letra kLetras[] = {{"", 8, 1.6}, {"chica", 6.5, 0.8}, {"mini", 5.5, 0.5}};
constexpr double kAnchoUtil = 178;  // entre los márgenes de 16 mm

// El ancho de un texto en mm, algo holgado: en Liberation Sans los dígitos
// miden 0,556 em y las letras algo parecido en promedio; la negrita, más.
double Ancho_Texto(const QString& t, double puntos, bool negrita) {
    // The estimate is characters × factor × points, converted to mm at 25.4/72 mm per point. For
    // example, 10 digits at 8 pt, not bold: 10 × 0.57 × 8 × 0.3528 ≈ 16.1 mm.
    return static_cast<double>(t.size()) * (negrita ? 0.62 : 0.57) * puntos * 25.4 / 72;
}

// La letra más grande con la que la tabla entra entre los márgenes. Con los
// encabezados en dos renglones, cada uno pide la mitad (o su palabra más larga).
QString Clase_Que_Entra(const TablaTexto& t, bool encabezados_dos_renglones) {
    // For each size, a column is as wide as its header or widest cell, plus padding on both sides.
    // The first size whose total fits 178 mm is returned; if none fits, "mini" is returned anyway.
    for (const Letra& l : kLetras) {
        double total = 0;
        for (std::size_t c = 0; c < t.encabezados.size(); ++c) {
            const QString encabezado = QString::fromStdString(t.encabezados[c]);
            double ancho = Ancho_Texto(encabezado, l.puntos, true);
            if (encabezados_dos_renglones) {
                double palabra = 0;
                for (const QString& p : encabezado.split(QLatin1Char(' ')))
                    palabra = std::max(palabra, Ancho_Texto(p, l.puntos, true));
                // A two-line header is taken as half its width plus four bold x's of slack, but
                // never less than its longest word, since a word is not broken.
                ancho = std::max(ancho / 2 + Ancho_Texto(QStringLiteral("xxxx"), l.puntos, true), palabra);
            }
            for (const auto& fila : t.filas)
                if (c < fila.size()) ancho = std::max(ancho, Ancho_Texto(QString::fromStdString(fila[c]), l.puntos, false));
            total += ancho + 2 * l.relleno;
        }
        if (total <= kAnchoUtil) return QString::fromLatin1(l.clase);
    }
    return QStringLiteral("mini");
}

// Una tabla de textos: la primera columna a la izquierda, las demás a la
// derecha. `base` marca una celda (fila, columna) en negrita.
Bloque Tabla(const TablaTexto& t, const QString& clase = {}, std::pair<int, int> base = {-1, -1},
             std::size_t largo_dos_renglones = 0, bool encabezados_dos_renglones = false) {
    Bloque b;
    QString html = clase.isEmpty() ? QStringLiteral("<table>") : QStringLiteral("<table class=\"%1\">").arg(clase);
    html += encabezados_dos_renglones ? QStringLiteral("<tr class=\"dos\">") : QStringLiteral("<tr>");
    for (const std::string& e : t.encabezados) html += QStringLiteral("<th>") + H(e) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>");
    b.alto = encabezados_dos_renglones ? 2 * kFila : kFila;
    for (std::size_t f = 0; f < t.filas.size(); ++f) {
        const auto& fila = t.filas[f];
        // A row becomes two lines when any of its cells has more than largo_dos_renglones
        // characters; 0 turns this off. Its height doubles to match tr.dos at 9.2 mm.
        const bool dos = largo_dos_renglones > 0 && std::any_of(fila.begin(), fila.end(), [&](const std::string& c) {
                             return QString::fromStdString(c).size() > static_cast<qsizetype>(largo_dos_renglones);
                         });
        html += dos ? QStringLiteral("<tr class=\"dos\">") : QStringLiteral("<tr>");
        b.alto += dos ? 2 * kFila : kFila;
        for (std::size_t c = 0; c < fila.size(); ++c) {
            // The base coordinates count data rows only, not the header row. The default {-1, -1}
            // matches no cell.
            const bool es_base = static_cast<int>(f) == base.first && static_cast<int>(c) == base.second;
            html += (es_base ? QStringLiteral("<td class=\"base\">") : QStringLiteral("<td>")) + H(fila[c]) +
                    QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    b.html = html;
    // These 3 mm are the spacer div appended just below.
    b.alto += 3;  // el aire después de la tabla
    b.html += QStringLiteral("<div style=\"height:3mm\"></div>");
    return b;
}

// The h2 adds kTituloSeccion to the block. A section with hoja_nueva makes Hojas start a new sheet
// for it.
Bloque Seccion(const QString& titulo, Bloque contenido, bool hoja_nueva = false) {
    contenido.html = QStringLiteral("<h2>") + H(titulo) + QStringLiteral("</h2>") + contenido.html;
    contenido.alto += kTituloSeccion;
    contenido.hoja_nueva = hoja_nueva;
    return contenido;
}

Bloque Con_Subtitulo(const QString& titulo, Bloque contenido) {
    contenido.html = QStringLiteral("<h3>") + H(titulo) + QStringLiteral("</h3>") + contenido.html;
    contenido.alto += kSubtitulo;
    return contenido;
}

// A note is one line (nowrap, 4.6 mm high in kEstilo), so it adds exactly one kFila.
Bloque Con_Nota(Bloque contenido, const QString& nota) {
    contenido.html += QStringLiteral("<p class=\"nota\">") + H(nota) + QStringLiteral("</p>");
    contenido.alto += kFila;
    return contenido;
}

QString Nombre_Del_Caso(const PedidoInforme& p) {
    return p.nombre.trimmed().isEmpty() ? QStringLiteral("Caso sin nombre") : p.nombre.trimmed();
}

QString Fecha_Larga(const QDate& fecha) {
    return QLocale(QLocale::Spanish, QLocale::Argentina).toString(fecha, QStringLiteral("d 'de' MMMM 'de' yyyy"));
}

Bloque Portada(const PedidoInforme& p) {
    // A number of 0 or less means the case has not been saved.
    QString datos = p.numero > 0 ? QStringLiteral("Caso Nº %1").arg(p.numero) : QStringLiteral("Caso sin guardar");
    datos += QStringLiteral(" · ") + Fecha_Larga(p.fecha) + QStringLiteral(" · Cereza ") +
             QStringLiteral(CEREZA_VERSION);
    Bloque b;
    b.html = QStringLiteral("<div class=\"portada\"><div class=\"marca\">INFORME DEL CASO</div><h1>") +
             H(Nombre_Del_Caso(p)) + QStringLiteral("</h1><div class=\"datos\">") + H(datos) +
             QStringLiteral("</div></div>");
    // The same 30 mm that .portada has in kEstilo.
    b.alto = 30;
    return b;
}

// Los indicadores con los textos de la página "Resultados"; una casilla vacía
// dice por qué.
Bloque Indicadores(Libro& modelo, const Cifras& cifras) {
    CajasIndicadores cajas;
    Calcular_Indicadores(modelo, cajas);
    // A year box that Calcular_Indicadores leaves empty shows the given reason instead of a blank
    // cell.
    const auto caja = [&](int i, const char* si_vacia) {
        const QString& t = cajas[static_cast<std::size_t>(i)];
        return t.isEmpty() ? std::string(si_vacia) : t.toStdString();
    };
    TablaTexto t;
    t.encabezados = {"Indicador", "Sin financiamiento", "Con financiamiento"};
    t.filas = {
        {"Inversión total", caja(1, ""), caja(1, "")},
        {"Tasa Interna de Retorno", caja(2, ""), caja(4, "")},
        {"Valor Actual Neto", caja(3, ""), caja(5, "")},
        {"Año de recupero de la inversión", caja(6, "No se recupera"), caja(7, "No se recupera")},
        {"Año de máxima exposición", caja(8, "Sin exposición"), caja(9, "Sin exposición")},
        {"Monto de la máxima exposición", caja(10, "Sin exposición"), caja(11, "Sin exposición")},
        {"Renta anual equivalente", caja(12, ""), caja(13, "")},
    };
    // The note shows the discount rate from the analysis figures, in the same text format the
    // analysis uses for rates.
    return Seccion(QStringLiteral("Indicadores"),
                   Con_Nota(Tabla(t), QStringLiteral("Tasa de descuento del VAN y de la renta anual: %1. "
                                                     "Recupero y exposición: años 0 a 19 del flujo acumulado.")
                                          .arg(QString::fromStdString(Texto_Tasa(Valor::Numero(cifras.tasa))))));
}

// Without a template, a placeholder of the same height takes the frame's place, so the layout does
// not change. The iframe loads grafico-<id>.html, the name under which Armar_Informe and
// Escribir_Grafico_Estudio write each chart page.
Bloque Marco_Grafico(const QString& id, const QString& titulo, bool con_pagina) {
    Bloque b;
    b.alto = kAltoGrafico;
    if (con_pagina)
        b.html = QStringLiteral("<iframe class=\"grafico\" loading=\"eager\" scrolling=\"no\" src=\"grafico-%1.html\" "
                                "title=\"%2\"></iframe>")
                     .arg(id, H(titulo));
    else
        b.html = QStringLiteral("<div class=\"sin-grafico\">") +
                 H(QStringLiteral("%1: la base de casos no trae la plantilla de este gráfico (%2).").arg(titulo, id)) +
                 QStringLiteral("</div>");
    return b;
}

// The page finds its files by id in its own folder. For example, id "fondos0" reads
// fondos0.settings.xml and fondos0.xml next to grafico-fondos0.html, with the scripts at the paths
// copied by Armar_Informe.
QString Pagina_Grafico(const QString& id) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>Cereza</title>\n"
               "<script src=\"vendor/chart.umd.min.js\"></script>\n<script src=\"cereza-graficos.js\"></script>\n"
               "</head>\n<body>\n<header class=\"cabecera\">\n<h1 id=\"titulo\"></h1>\n</header>\n"
               "<main id=\"grafico\">No se pudo cargar el gráfico.</main>\n"
               "<script>cerezaGrafico({resultado: \"%1\", ajustes: \"%1.settings.xml\", datos: \"%1.xml\", "
               "informe: true});</script>\n</body>\n</html>\n")
        .arg(id);
}

// Same as the chart exporter's writer, but it raises ErrorInforme and adds no CR LF.
void Escribir(const QString& ruta, const QString& texto) {
    try {
        Escribir_Archivo(ruta, texto.toUtf8());
    } catch (const ErrorEscritura& e) {
        throw ErrorInforme(QStringLiteral("No se pudo escribir %1: %2.").arg(QDir::toNativeSeparators(ruta), Motivo(e)));
    }
}

// Reads the whole source into memory, then writes it. A source that cannot be opened is reported
// by its own path, before anything is written.
void Copiar(const QString& desde, const QString& hasta) {
    QFile origen(desde);
    if (!origen.open(QIODevice::ReadOnly))
        throw ErrorInforme(QStringLiteral("No se pudo copiar %1 para los gráficos del informe.")
                               .arg(QDir::toNativeSeparators(desde)));
    try {
        Escribir_Archivo(hasta, origen.readAll());
    } catch (const ErrorEscritura& e) {
        throw ErrorInforme(QStringLiteral("No se pudo copiar %1 para los gráficos del informe: %2.")
                               .arg(QDir::toNativeSeparators(desde), Motivo(e)));
    }
}

// La página de un gráfico de un estudio (tornado, riesgo): sus ajustes son
// los de la ventana del estudio, en `subcarpeta` de la de los gráficos.
void Escribir_Grafico_Estudio(const QDir& graficos, const QDir& destino, const QString& subcarpeta, const QString& id,
                              const QString& datos) {
    // For example, subcarpeta "analisis" and id "tornado" copy analisis/tornado.settings.xml from
    // the charts folder to tornado.settings.xml in the report folder.
    Copiar(graficos.filePath(subcarpeta + QLatin1Char('/') + id + QStringLiteral(".settings.xml")),
           destino.filePath(id + QStringLiteral(".settings.xml")));
    Escribir(destino.filePath(id + QStringLiteral(".xml")), datos);
    Escribir(destino.filePath(QStringLiteral("grafico-") + id + QStringLiteral(".html")), Pagina_Grafico(id));
}

// El flujo de fondos, un renglón por periodo, con los rótulos de la hoja.
Bloque Flujo_De_Fondos(Libro& modelo) {
    struct Columna {
        const char* titulo;
        int fila;
    };
    // Each number is a row of the "cash flow" sheet. Row 2 holds the period labels read below.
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
    // The loop runs from 0 to kDuracionModelo inclusive, so the table has one row more than the
    // duration.
    for (int anio = 0; anio <= kDuracionModelo; ++anio) {
        const int columna = 3 + anio;  // C es el periodo 0
        const Valor rotulo = modelo.Valor_Celda(hoja, {2, columna});
        std::vector<std::string> fila{modelo.Texto_Valor(rotulo)};
        for (const Columna& c : kColumnas) {
            const Valor v = modelo.Valor_Celda(hoja, {c.fila, columna});
            // An error cell shows the model's own error text; a number is rounded by the mask to
            // whole units.
            fila.push_back(v.es_error() ? modelo.Texto_Valor(v) : Formatear(v.numero, "###,###,##0"));
        }
        t.filas.push_back(std::move(fila));
    }
    // Los encabezados en dos renglones: así las columnas son las de los importes.
    return Seccion(QStringLiteral("Flujo de fondos"),
                   Con_Nota(Con_Nota(Tabla(t, Clase_Que_Entra(t, true), {-1, -1}, 0, true),
                                     QStringLiteral("Importes en $, sin decimales. Las inversiones y los costos restan.")),
                            QStringLiteral("Los ingresos del año 20 incluyen el valor residual de las inversiones.")),
                   true);  // como cada sección, en su propia hoja
}

std::string Triangular_Texto(const Incierta& i) {
    // An inactive variable shows "No se sortea". An active one shows minimum, mode and maximum as
    // change texts, marked when it is drawn once per year.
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
    // Each header pairs year y with year y + 10, so two rows of ten columns cover years 0 to 19. A
    // year past the end of recupero_hasta is left blank.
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
// con sus máscaras; en renglones que llenan dos columnas por hoja.
struct Renglon {
    QString clase, rotulo, valor;
};

// ¿Usa el caso este campo? Uno que la ventana deshabilita con las elecciones
// del caso (el otro método de preplantación, las horas de maquinaria propia
// sin ella) no entra en el modelo. Sin las elecciones, todos cuentan.
bool Usado(const DefCampo& c, const std::optional<Caso>& caso) {
    // A field with no enabling rule, or a report with no case, always counts. Otherwise
    // maquinaria_propia maps to 1 or 0, or the rule uses metodo, and the result is compared with
    // h->valor.
    const Habilitacion* h = Habilitacion_De(c);
    if (!h || !caso) return true;
    const int eleccion = h->eleccion == Eleccion::Maquinaria_Propia ? (caso->maquinaria_propia ? 1 : 0) : caso->metodo;
    return eleccion == h->valor;
}

// Debajo de "Plantas / ha", lo que da el marco de plantación cuando no
// coincide (como junto al campo en la ventana).
void Agregar_Pista_Marco(Libro& modelo, std::vector<Renglon>& renglones) {
    const int entrada = modelo.Buscar_Hoja("Entrada");
    // A field whose cell is not a number, or whose reference does not parse, counts as 0 for the
    // hint.
    const auto valor = [&](ClaveCampo clave) {
        const auto posicion = Leer_Posicion(Buscar_Campo(clave)->celda);
        const Valor v = posicion ? modelo.Valor_Celda(entrada, *posicion) : Valor{};
        return v.tipo == TipoValor::Numero ? v.numero : 0.0;
    };
    const QString pista =
        QString::fromStdString(Pista_Marco(valor(kPlantasHectarea), valor(kMetrosSurco), valor(kMetrosEntrePlantas)));
    // An empty hint adds nothing. Otherwise the hint goes right after the first row labelled with
    // the full plants-per-hectare title. If that row was left out, for example because its value
    // was 0, the hint is not added.
    if (pista.isEmpty()) return;
    const QString plantas = QString::fromStdString(Titulo_Completo(*Buscar_Campo(kPlantasHectarea)));
    const auto fila = std::ranges::find_if(renglones, [&](const Renglon& r) { return r.rotulo == plantas; });
    if (fila != renglones.end()) renglones.insert(fila + 1, {QString(), pista, QString()});
}

// Only numeric, nonzero values of fields the case uses are listed. A group title is shown only if
// it is non-empty and differs from its page title. A page with no rows is left out entirely, title
// included. The "Elecciones" rows appear only when a case is given.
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
                grupo.push_back({QString(), QString::fromStdString(Titulo_Completo(c)),
                                 QString::fromStdString(Texto_Pantalla(c, v.numero))});
            }
            if (grupo.empty()) continue;
            const QString titulo = QString::fromUtf8(g.titulo).trimmed();
            if (!titulo.isEmpty() && titulo != QString::fromUtf8(kTitulosPaginas[p]))
                pagina.push_back({QStringLiteral("grupo"), titulo, QString()});
            pagina.insert(pagina.end(), grupo.begin(), grupo.end());
        }
        if (pagina.empty()) continue;
        renglones.push_back({QStringLiteral("pagina"), QString::fromUtf8(kTitulosPaginas[p]), QString()});
        renglones.insert(renglones.end(), pagina.begin(), pagina.end());
    }
    if (caso) {
        renglones.push_back({QStringLiteral("pagina"), QStringLiteral("Elecciones"), QString()});
        renglones.push_back({QString(), QStringLiteral("Utiliza maquinaria propia"),
                             caso->maquinaria_propia ? QStringLiteral("Sí") : QStringLiteral("No")});
        if (caso->maquinaria_propia)
            renglones.push_back({QString(), QStringLiteral("Costo maquinaria propia"),
                                 QString::fromStdString(Costo_Maquinaria_Propia(modelo))});
        // Any metodo other than 0 or 1 shows "Sin elegir".
        const QString metodo = caso->metodo == 0   ? QStringLiteral("Pre plantación Round Up")
                               : caso->metodo == 1 ? QStringLiteral("Pre plantación verdeo")
                                                   : QStringLiteral("Sin elegir");
        renglones.push_back({QString(), QStringLiteral("Método de preplantación"), metodo});
    }
    Agregar_Pista_Marco(modelo, renglones);
    return renglones;
}

QString Html_Renglon(const Renglon& r) {
    const QString clase = r.clase.isEmpty() ? QStringLiteral("renglon") : QStringLiteral("renglon ") + r.clase;
    return QStringLiteral("<div class=\"%1\"><span class=\"rotulo\">%2</span><span class=\"valor\">%3</span></div>")
        .arg(clase, H(r.rotulo), H(r.valor));
}

// Las hojas de los datos: cada columna se llena de arriba abajo; el título de
// una página o de un grupo no queda solo al pie de una columna, y una columna
// no empieza con un renglón en blanco.
std::vector<Bloque> Hojas_Datos(const std::vector<Renglon>& renglones) {
    // Each column holds up to kRenglonesColumna rows (52). A title also reserves the row that
    // follows it, and a page title below the top of a column also reserves the blank row before
    // it. For example, with 50 rows used, a page title needs 1 + 1 + 1 = 3, and 53 > 52 starts a
    // new column. It then sits at the top, with no blank row.
    std::vector<QStringList> columnas(1);
    int usados = 0;
    const auto nueva_columna = [&]() {
        columnas.emplace_back();
        usados = 0;
    };
    for (std::size_t i = 0; i < renglones.size(); ++i) {
        const Renglon& r = renglones[i];
        const bool titulo = !r.clase.isEmpty();
        const bool hueco = r.clase == QLatin1String("pagina") && usados > 0;
        const int necesita = (hueco ? 1 : 0) + 1 + (titulo ? 1 : 0);  // un título va con el renglón que le sigue
        if (usados + necesita > kRenglonesColumna) nueva_columna();
        // The blank row is added only after any column change, so a column never starts with it.
        if (r.clase == QLatin1String("pagina") && usados > 0) {
            columnas.back() << Html_Renglon({QStringLiteral("vacio"), QString(), QString()});
            ++usados;
        }
        columnas.back() << Html_Renglon(r);
        ++usados;
    }
    std::vector<Bloque> hojas;
    // Two columns per sheet. Each sheet claims the full height and hoja_nueva, so it always fills
    // a sheet alone. With an odd number of columns, the last right-hand column is empty.
    for (std::size_t c = 0; c < columnas.size(); c += 2) {
        Bloque b;
        b.hoja_nueva = true;
        b.alto = kAltoUtil;
        b.html = QStringLiteral("<h2>Datos del caso%1</h2><div class=\"columnas\"><div class=\"columna\">")
                     .arg(c == 0 ? QString() : QStringLiteral(" (continuación)")) +
                 columnas[c].join(QString()) + QStringLiteral("</div><div class=\"columna\">") +
                 (c + 1 < columnas.size() ? columnas[c + 1].join(QString()) : QString()) +
                 QStringLiteral("</div></div>");
        hojas.push_back(std::move(b));
    }
    return hojas;
}

}  // namespace

InformeArmado Armar_Informe(Libro& modelo, const PedidoInforme& pedido, const AjustesGrafico& ajustes,
                            const QString& carpeta_graficos, const QString& carpeta) {
    const QDir destino(carpeta);
    // The report folder must already exist. Only its vendor subfolder is created here.
    if (!destino.exists())
        throw ErrorInforme(QStringLiteral("La carpeta del informe no existe: %1").arg(QDir::toNativeSeparators(carpeta)));
    const QDir graficos(carpeta_graficos);
    destino.mkpath(QStringLiteral("vendor"));
    Copiar(graficos.filePath(QStringLiteral("vendor/chart.umd.min.js")),
           destino.filePath(QStringLiteral("vendor/chart.umd.min.js")));
    Copiar(graficos.filePath(QStringLiteral("cereza-graficos.js")), destino.filePath(QStringLiteral("cereza-graficos.js")));

    const Analisis analisis = Analizar(modelo, pedido.analisis);
    const Cifras& cifras = analisis.cifras;
    // Cancellation is checked after the analysis and after the simulation. The flag is only read
    // here, never reset.
    if (pedido.cancelar && pedido.cancelar->load()) throw ErrorInforme(QStringLiteral("Informe cancelado."));

    Hojas hojas;
    hojas.Agregar(Portada(pedido));
    hojas.Agregar(Indicadores(modelo, cifras));
    hojas.Agregar(Seccion(QStringLiteral("Punto de equilibrio"),
                          Con_Nota(Tabla(Texto_Equilibrios(analisis.equilibrios), {}, {-1, -1}, 44),
                                   QStringLiteral("Valor de cada variable con el que el VAN sin financiamiento es cero; "
                                                  "las demás quedan como en el caso."))));

    // Los gráficos: el flujo de fondos en la primera hoja, bajo los
    // indicadores; los demás, dos por hoja.
    std::map<QString, Bloque> marcos;
    for (const char* id_grafico : kGraficosInforme) {
        const QString id = QString::fromLatin1(id_grafico);
        const Grafico* g = Buscar_Grafico(id_grafico);
        // Without an ajustes function, or with nullopt for an id, that chart's three files are not
        // written and its frame shows the placeholder.
        const std::optional<QString> ajuste = ajustes ? ajustes(id) : std::nullopt;
        if (ajuste) {
            Escribir(destino.filePath(id + QStringLiteral(".settings.xml")), *ajuste);
            Escribir(destino.filePath(id + QStringLiteral(".xml")), Datos_Grafico(modelo, *g));
            Escribir(destino.filePath(QStringLiteral("grafico-") + id + QStringLiteral(".html")), Pagina_Grafico(id));
        }
        marcos[id] = Marco_Grafico(id, QString::fromUtf8(g->titulo), ajuste.has_value());
    }
    // Blocks appear in the report in the order they are added. The Gráficos section is 12 + 104 =
    // 116 mm and costos0 brings it to 220 mm, so ingresos0 (324 > 256) goes to the next sheet. The
    // cash-flow section then forces a new sheet of its own.
    hojas.Agregar(marcos[QStringLiteral("fondos0")]);
    hojas.Agregar(Seccion(QStringLiteral("Gráficos"), marcos[QStringLiteral("inversiones0")], true));
    hojas.Agregar(marcos[QStringLiteral("costos0")]);
    hojas.Agregar(marcos[QStringLiteral("ingresos0")]);
    hojas.Agregar(Flujo_De_Fondos(modelo));

    // Las dos grillas con la misma letra, la que deja entrar la del VAN (la de
    // los importes más largos).
    const TablaSensibilidad& tabla = analisis.tabla;
    const std::pair<int, int> base{tabla.fila_base, tabla.columna_base + 1};
    const TablaTexto grilla_van = Texto_Tabla(tabla, false);
    // Both grids use the size chosen for the NPV grid, so the TIR grid is printed at the same
    // letter size.
    const QString clase = Clase_Que_Entra(grilla_van, false);
    hojas.Agregar(Seccion(QStringLiteral("Sensibilidad"),
                          Con_Subtitulo(QStringLiteral("VAN sin financiamiento por cambios de precio y rendimiento"),
                                        Tabla(grilla_van, clase, base)),
                          true));
    hojas.Agregar(Con_Subtitulo(QStringLiteral("TIR sin financiamiento por cambios de precio y rendimiento"),
                                Tabla(Texto_Tabla(tabla, true), clase, base)));
    // El tornado como en la ventana de análisis: el gráfico y su tabla.
    Escribir_Grafico_Estudio(graficos, destino, QStringLiteral("analisis"), QStringLiteral("tornado"),
                             Datos_Tornado(analisis.tornado));
    // The frame and the tornado table are merged into one block with the heights added, so Hojas
    // keeps them on the same sheet.
    Bloque tornado = Marco_Grafico(QStringLiteral("tornado"), QStringLiteral("Tornado"), true);
    const Bloque tabla_tornado = Tabla(Texto_Tornado(analisis.tornado));
    tornado.html += tabla_tornado.html;
    tornado.alto += tabla_tornado.alto;
    hojas.Agregar(Con_Subtitulo(QStringLiteral("Tornado: el VAN con cada variable %1 y %2")
                                    .arg(QString::fromStdString(Texto_Cambio(-analisis.tornado.variacion)),
                                         QString::fromStdString(Texto_Cambio(analisis.tornado.variacion))),
                                tornado));

    // El riesgo, con las distribuciones que se usaron.
    if (cifras.sin.van.es_error()) {
        // Without an NPV the simulation is skipped, and a one-line note is the whole risk section.
        Bloque aviso;
        aviso.html = QStringLiteral("<p class=\"nota\">El caso no tiene VAN: no se simula el riesgo.</p>");
        aviso.alto = kFila;
        hojas.Agregar(Seccion(QStringLiteral("Riesgo"), aviso, true));
    } else {
        // Invalid risk options abort the whole report with the validation message. Files already
        // written to the folder stay there.
        const std::string invalido = Validar_Riesgo(pedido.riesgo);
        if (!invalido.empty()) throw ErrorInforme(QString::fromStdString(invalido));
        const Simulaciones simulaciones = Simular(modelo, pedido.riesgo, 0, nullptr, pedido.cancelar);
        if (pedido.cancelar && pedido.cancelar->load()) throw ErrorInforme(QStringLiteral("Informe cancelado."));
        // The summary is measured against the case's NPV without financing, the same value the
        // risk header reports.
        const ResumenRiesgo resumen = Resumir(simulaciones, cifras.sin.van.numero);
        hojas.Agregar(Seccion(
            QStringLiteral("Riesgo"),
            Con_Nota(Tabla(Texto_Resumen_Riesgo(resumen)),
                     QStringLiteral("%1 simulaciones con la semilla %2; distribuciones triangulares.")
                         .arg(QString::fromStdString(Formatear(pedido.riesgo.simulaciones, "#,##0")))
                         .arg(pedido.riesgo.semilla)),
            true));
        // El histograma del VAN, como en la ventana de riesgo.
        Escribir_Grafico_Estudio(graficos, destino, QStringLiteral("riesgo"), QStringLiteral("riesgo"),
                                 Datos_Riesgo(resumen));
        hojas.Agregar(Marco_Grafico(QStringLiteral("riesgo"), QStringLiteral("Distribución del VAN"), true));
        hojas.Agregar(Con_Subtitulo(QStringLiteral("Lo que se sorteó"), Tabla(Distribuciones(pedido.riesgo))));
        hojas.Agregar(Con_Subtitulo(QStringLiteral("Probabilidad de haber recuperado la inversión"),
                                    Tabla(Recupero_En_Dos_Tandas(resumen), QStringLiteral("chica"))));
    }

    // The data sheets come last, each starting on its own sheet.
    for (const Bloque& b : Hojas_Datos(Renglones_Datos(modelo, pedido.caso))) hojas.Agregar(b);

    // Closing the last sheet fixes the count N used by every footer.
    const QStringList cuerpos = hojas.Terminar();
    const QString nombre = Nombre_Del_Caso(pedido);
    const QString pie_izquierda = QStringLiteral("Cereza · %1 · %2").arg(nombre, pedido.fecha.toString(QStringLiteral("dd/MM/yyyy")));
    // kEspera starts its counter at -1 and adds the iframe count plus one on DOMContentLoaded. It
    // therefore reaches 0, and sets the ready flag, once every iframe.grafico has posted its
    // message. A report without charts is ready on DOMContentLoaded.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n<title>") +
                   H(QStringLiteral("Informe: ") + nombre) + QStringLiteral("</title>\n<style>") +
                   QString::fromUtf8(kEstilo) + QStringLiteral("</style>\n<script>") + QString::fromUtf8(kEspera) +
                   QStringLiteral("</script>\n</head>\n<body>\n");
    // Each sheet gets a footer with the case name and date (dd/MM/yyyy) on the left and "Página
    // i+1 de N" on the right.
    for (int i = 0; i < cuerpos.size(); ++i)
        html += QStringLiteral("<section class=\"hoja\">") + cuerpos[i] +
                QStringLiteral("<div class=\"pie\"><span>%1</span><span>Página %2 de %3</span></div></section>\n")
                    .arg(H(pie_izquierda))
                    .arg(i + 1)
                    .arg(cuerpos.size());
    html += QStringLiteral("</body>\n</html>\n");
    const QString pagina = destino.filePath(QStringLiteral("informe.html"));
    Escribir(pagina, html);
    // Returns the page path and the number of sheets.
    return {pagina, static_cast<int>(cuerpos.size())};
}

namespace {

// The path is shown absolute, with native separators, so a relative ruta still tells the user
// where the file was meant to go.
[[noreturn]] void Fallar_Guardado(const QString& ruta, const QString& motivo) {
    throw ErrorInforme(QStringLiteral("No se pudo guardar el informe en «%1»: %2.")
                           .arg(QDir::toNativeSeparators(QFileInfo(ruta).absoluteFilePath()), motivo));
}

}  // namespace

void Comprobar_Destino_Pdf(const QString& ruta) {
    // Se prueba de verdad con un temporal que no llega a reemplazar nada.
    try {
        // The object is destroyed when the try block ends. Only a failure to create it is
        // reported, as a save error for ruta.
        ArchivoAparte prueba(Ruta_Local(ruta));
    } catch (const ErrorEscritura& e) {
        Fallar_Guardado(ruta, Motivo(e));
    }
}

void Guardar_Pdf(const QByteArray& pdf, const QString& ruta) {
    // An empty PDF is rejected before any write, so a file already at ruta is left as it was.
    if (pdf.isEmpty()) Fallar_Guardado(ruta, QStringLiteral("el navegador no pudo imprimirlo"));
    try {
        Escribir_Archivo(ruta, pdf);
    } catch (const ErrorEscritura& e) {
        Fallar_Guardado(ruta, Motivo(e));
    }
}

}  // namespace cereza
