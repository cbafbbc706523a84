/*
 * Turns model cells into the text files a result's web chart page reads, and builds the text grid
 * for the tables window. Datos_Grafico reads cells through Leer with a display mask and builds one
 * of two documents: a pie of slices, or a chart with an axis series and one graph per model row.
 * Exportar_Grafico checks the page text, creates the folder, then writes data.xml, settings.xml
 * and resultado.html in that order. The tornado and risk exporters build their data.xml from
 * results that are already computed, not from cells. Every write goes through Escribir, which
 * turns a write failure into ErrorGrafico naming the native path.
 */
#include "results/exportar_grafico.h"

#include <QDir>
#include <cmath>

#include "analysis/textos.h"
#include "model/libro.h"
#include "model/numeros.h"
#include "model/puente.h"
#include "results/escritura_qt.h"

namespace cereza {
namespace {

// Every line of every written file ends in CR LF, including the last one. That is why the setting
// and html texts get one appended when they are written.
const QString kFin = QStringLiteral("\r\n");
const QChar kComillas = QLatin1Char('"');

QString Leer(Libro& modelo, const std::string& celda, const char* hoja, bool modo_texto, const char* mascara) {
    return QString::fromStdString(Leer_Celda(modelo, celda, hoja, modo_texto, false, mascara));
}

// Builds an A1-style reference from one column letter and a row number. For example, column 'C' +
// 2 and row 14 gives "E14".
std::string Celda(char columna, int fila) { return std::string(1, columna) + std::to_string(fila); }

// Crea el archivo de nuevo con estas líneas, cada una con su CR LF. Se escribe
// aparte y se reemplaza al final: nunca queda un archivo a medias.
void Escribir(const QString& ruta, const QString& texto) {
    try {
        Escribir_Archivo(ruta, Convertir_UTF8(texto));
    } catch (const ErrorEscritura& e) {
        throw ErrorGrafico(QStringLiteral("No se pudo escribir %1: %2.").arg(QDir::toNativeSeparators(ruta), Motivo(e)));
    }
}

}  // namespace

QByteArray Convertir_UTF8(const QString& texto) { return texto.toUtf8(); }

QString Datos_Grafico(Libro& modelo, const Grafico& g) {
    QString t;
    // A pie has one slice per (value cell, title cell) pair, with the value read through an
    // integer mask. It has no axis and no graphs.
    if (g.torta) {
        t += QStringLiteral("<pie>") + kFin;
        for (const auto& [valor, titulo] : g.porciones) {
            const QString v = Leer(modelo, valor, g.hoja, true, "########0");
            const QString titulo_texto = Leer(modelo, titulo, g.hoja, true, "");
            t += QStringLiteral("    <slice title=") + kComillas + titulo_texto + kComillas + QLatin1Char('>') + v +
                 QStringLiteral("</slice>") + kFin;
        }
        t += QStringLiteral("</pie>") + kFin;
        return t;
    }
    // For line charts the axis element is named by g.eje and holds g.puntos values. Point i is
    // labelled i + etiqueta_desde, so etiqueta_desde 0 with 20 points gives labels 0 to 19.
    const QString eje = QString::fromLatin1(g.eje);
    t += QStringLiteral("<chart>") + kFin;
    t += QStringLiteral("    <") + eje + QLatin1Char('>') + kFin;
    for (int i = 0; i < g.puntos; ++i)
        t += QStringLiteral("        <value xid=") + kComillas + QString::number(i) + kComillas + QLatin1Char('>') +
             QString::number(i + g.etiqueta_desde) + QStringLiteral("</value>") + kFin;
    t += QStringLiteral("    </") + eje + QLatin1Char('>') + kFin;
    t += QStringLiteral("    <graphs>") + kFin;
    // Graph ids start at 1 (k + 1) while xid starts at 0. Point i of row k reads column
    // columna_base + i of row filas[k]. For example, columna_base 'C', filas {14} and 3 points
    // read C14, D14 and E14.
    for (std::size_t k = 0; k < g.filas.size(); ++k) {
        t += QStringLiteral("        <graph gid=") + kComillas + QString::number(k + 1) + kComillas +
             QLatin1Char('>') + kFin;
        for (int i = 0; i < g.puntos; ++i)
            t += QStringLiteral("            <value xid=") + kComillas + QString::number(i) + kComillas +
                 QLatin1Char('>') +
                 Leer(modelo, Celda(static_cast<char>(g.columna_base + i), g.filas[k]), g.hoja, true, "######") +
                 QStringLiteral("</value>") + kFin;
        t += QStringLiteral("        </graph>") + kFin;
    }
    t += QStringLiteral("    </graphs>") + kFin;
    t += QStringLiteral("</chart>") + kFin;
    return t;
}

Exportado Exportar_Grafico(Libro& modelo, const Grafico& g, const QString& setting, const QString& html,
                           const QString& carpeta) {
    // A blank page text is rejected before the disk is touched, so a result whose template is
    // empty never leaves a partial set of files.
    if (html.trimmed().isEmpty())
        throw ErrorGrafico(QStringLiteral("La base de casos no trae la página del gráfico «%1».").arg(QLatin1String(g.id)));
    // mkpath also succeeds when the folder already exists, so an existing folder is reused and its
    // three files are replaced.
    if (!QDir().mkpath(carpeta))
        throw ErrorGrafico(QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(carpeta)));
    const QDir dir(carpeta);
    // The files are written one after another. If settings.xml fails, the data.xml from this same
    // call is already on disk.
    Escribir(dir.filePath(QStringLiteral("data.xml")), Datos_Grafico(modelo, g));
    Escribir(dir.filePath(QStringLiteral("settings.xml")), setting + kFin);
    Escribir(dir.filePath(QStringLiteral("resultado.html")), html + kFin);
    Exportado e;
    e.titulo = QString::fromUtf8(g.titulo);
    // Only pies carry a total. It is read from cell g.total with a currency mask and the text mode
    // off.
    e.con_total = g.torta;
    if (g.torta)
        e.total = QStringLiteral("Costo Total:") + kFin + Leer(modelo, g.total, g.hoja, false, "$ #,###,##0.00");
    return e;
}

namespace {

// Un número como lo lee la página: punto decimal, sin miles; o el texto del error.
QString Numero_Xml(const Valor& v) {
    // A number gets two fixed decimals with a dot, e.g. 1234.5 becomes "1234.50". Any other value
    // is written as the text for its error field.
    if (v.tipo == TipoValor::Numero) return QString::number(v.numero, 'f', 2);
    return QString::fromUtf8(Texto_Error(v.error).data());
}

// Escapes the text so it can sit inside a double-quoted XML attribute.
QString Atributo(const std::string& texto) { return QString::fromStdString(texto).toHtmlEscaped(); }

}  // namespace

QString Datos_Tornado(const Tornado& t) {
    // The header holds the base-case NPV and the low and high labels. A variation v gives
    // Texto_Cambio(-v) for bajo and Texto_Cambio(v) for alto. One barra element follows for each
    // variable, in the order of t.barras.
    QString xml = QStringLiteral("<tornado base=\"%1\" bajo=\"%2\" alto=\"%3\" titulo=\"%4\">")
                      .arg(Numero_Xml(t.van_caso), Atributo(Texto_Cambio(-t.variacion)),
                           Atributo(Texto_Cambio(t.variacion)),
                           Atributo("VAN sin financiamiento con cada variable " + Texto_Cambio(-t.variacion) +
                                    " y " + Texto_Cambio(t.variacion))) +
                  kFin;
    for (const BarraTornado& b : t.barras)
        xml += QStringLiteral("<barra nombre=\"%1\" bajo=\"%2\" alto=\"%3\"/>")
                   .arg(Atributo(b.variable), Numero_Xml(b.van_bajo), Numero_Xml(b.van_alto)) +
               kFin;
    return xml + QStringLiteral("</tornado>") + kFin;
}

void Exportar_Tornado(const Tornado& t, const QString& carpeta) {
    if (!QDir().mkpath(carpeta))
        throw ErrorGrafico(QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(carpeta)));
    Escribir(QDir(carpeta).filePath(QStringLiteral("data.xml")), Datos_Tornado(t));
}

QString Datos_Riesgo(const ResumenRiesgo& r) {
    QString xml = QStringLiteral("<riesgo caso=\"%1\" titulo=\"%2\">")
                      .arg(std::isfinite(r.van_caso) ? QString::number(r.van_caso, 'f', 2) : QStringLiteral("#NUM!"),
                           QStringLiteral("Distribución del VAN sin financiamiento en %1 simulaciones")
                               .arg(QString::fromStdString(Formatear(static_cast<double>(r.simulaciones), "#,##0")))) +
                  kFin;
    // Running sum of the bar counts. The acumulada of bar b is the percentage of all simulations
    // in bars 0 to b. For example, 1000 simulations with counts 50 and 150 give 5.00, then 20.00.
    // Zero simulations give 0 instead of a division. Bar b reads limites[b] and limites[b + 1], so
    // limites has one more entry than cantidades.
    std::size_t hasta_aqui = 0;
    for (std::size_t b = 0; b < r.cantidades.size(); ++b) {
        hasta_aqui += r.cantidades[b];
        const double acumulada = r.simulaciones ? 100.0 * static_cast<double>(hasta_aqui) / static_cast<double>(r.simulaciones) : 0;
        xml += QStringLiteral("<barra desde=\"%1\" hasta=\"%2\" n=\"%3\" acumulada=\"%4\"/>")
                   .arg(QString::number(r.limites[b], 'f', 2), QString::number(r.limites[b + 1], 'f', 2))
                   .arg(r.cantidades[b])
                   .arg(QString::number(acumulada, 'f', 2)) +
               kFin;
    }
    // One recupero element per year index, with the fraction scaled to a percentage: 0.35 becomes
    // "35.00".
    for (std::size_t y = 0; y < r.recupero_hasta.size(); ++y)
        xml += QStringLiteral("<recupero anio=\"%1\" p=\"%2\"/>").arg(y).arg(QString::number(100 * r.recupero_hasta[y], 'f', 2)) +
               kFin;
    return xml + QStringLiteral("</riesgo>") + kFin;
}

void Exportar_Riesgo(const ResumenRiesgo& r, const QString& carpeta) {
    if (!QDir().mkpath(carpeta))
        throw ErrorGrafico(QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(carpeta)));
    Escribir(QDir(carpeta).filePath(QStringLiteral("data.xml")), Datos_Riesgo(r));
}

// If the table has rubros, the grid has one row per (label, amount) cell pair. Otherwise it has
// one row per year, from anio_desde for t.anios years. Year k reads column columna_base + k for
// every model row in t.filas. For example, anio_desde 0, columna_base 'C' and filas {3, 9} give
// rows "0", C3, C9; then "1", D3, D9; and so on.
Grilla Armar_Tabla(Libro& modelo, const TablaResultado& t) {
    Grilla r;
    r.titulo = QString::fromUtf8(t.titulo);
    for (const char* e : t.encabezados) r.encabezados << QString::fromUtf8(e);
    r.anchos = QVector<int>(t.anchos.begin(), t.anchos.end());
    r.ancho = t.ancho;
    r.alto = t.alto;
    // Rubros take precedence: when there are any, the yearly rows are not built at all.
    if (!t.rubros.empty()) {
        for (const auto& [rotulo, importe] : t.rubros)
            r.filas.append({Leer(modelo, rotulo, t.hoja, true, ""), Leer(modelo, importe, t.hoja, false, "###,##0.00")});
        return r;
    }
    for (int k = 0; k < t.anios; ++k) {
        QStringList fila{QString::number(t.anio_desde + k)};
        for (int f : t.filas)
            fila << Leer(modelo, Celda(static_cast<char>(t.columna_base + k), f), t.hoja, false, "###,###,##0.00");
        r.filas.append(fila);
    }
    return r;
}

}  // namespace cereza
