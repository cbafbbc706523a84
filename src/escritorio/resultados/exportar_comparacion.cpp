/*
 * Writes a comparison, or any shown table, to an XLSX or CSV file, and writes the comparison's
 * chart data files into a folder. Planilla owns one libxlsxwriter workbook and caches its cell
 * formats. Escribir_Planilla_Aparte builds that workbook in a separate file in the same folder and
 * puts it in place only after the workbook closes without error. Write failures of type
 * ErrorEscritura become ErrorExportacion, carrying the path with native separators and the reason.
 * Both CSV writers put a UTF-8 byte order mark before the text.
 */
#include "escritorio/resultados/exportar_comparacion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>
#include <xlsxwriter.h>

#include "nucleo/analisis/textos.h"
#include "nucleo/modelo/exportar_xlsx.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/citar.h"
#include "nucleo/resultados/datos_comparacion.h"
#include "escritorio/resultados/escritura_qt.h"

namespace cereza {
namespace {

// Quotes the path with Citar_Ruta after converting it to native separators, so the message names
// the file the way the platform shows it.
[[noreturn]] void Fallar(const QString& ruta, const ErrorEscritura& e) {
    throw ErrorExportacion("No se puede escribir " + Citar_Ruta(QDir::toNativeSeparators(ruta).toStdString()) + ": " +
                           Motivo(e).toStdString() + ".");
}

// Writes the whole file in one call and turns any ErrorEscritura into an ErrorExportacion through
// Fallar.
void Escribir(const QString& ruta, const QByteArray& bytes) {
    try {
        Escribir_Archivo(ruta, bytes);
    } catch (const ErrorEscritura& e) {
        Fallar(ruta, e);
    }
}

// The destructor closes the workbook only if Cerrar has not already taken it, so an exception
// thrown while the sheets are being filled still releases the workbook.
class Planilla {
public:
    explicit Planilla(const std::string& ruta) : libro_(workbook_new(ruta.c_str())) {
        if (!libro_) throw ErrorExportacion("No se puede crear la planilla.");
    }
    ~Planilla() {
        if (libro_) workbook_close(libro_);
    }
    lxw_workbook* Libro() { return libro_; }
    // The cache key is the number format code plus "|n" when bold, so "0.00%" and "0.00%|n" are
    // two separate formats, each created once per workbook. An empty code leaves the default
    // number format, so Formato("", true) only sets bold.
    lxw_format* Formato(const std::string& codigo, bool negrita = false) {
        const std::string clave = codigo + (negrita ? "|n" : "");
        auto& f = formatos_[clave];
        if (!f) {
            f = workbook_add_format(libro_);
            if (!codigo.empty()) format_set_num_format(f, codigo.c_str());
            if (negrita) format_set_bold(f);
        }
        return f;
    }
    // libro_ is cleared before closing, so the destructor never closes the workbook a second time,
    // even when this call throws.
    void Cerrar() {
        lxw_workbook* libro = libro_;
        libro_ = nullptr;
        const lxw_error e = workbook_close(libro);
        if (e != LXW_NO_ERROR) throw ErrorExportacion(std::string("No se pudo escribir la planilla: ") + lxw_strerror(e));
    }

private:
    lxw_workbook* libro_;
    std::map<std::string, lxw_format*> formatos_;
};

// These are Excel number codes. Anio shows the number 3 as "Año 3".
const char* Formato_Indicador(IndicadorComparado::Clase clase) {
    switch (clase) {
        case IndicadorComparado::Clase::Importe: return "$ #,##0.00";
        case IndicadorComparado::Clase::Tasa: return "0.00%";
        case IndicadorComparado::Clase::Anio: return "\"Año \"0";
    }
    return "";
}

void Escribir_Hojas(Planilla& p, const Comparacion& c, bool todos) {
    lxw_worksheet* hoja = workbook_add_worksheet(p.Libro(), "Comparación");
    lxw_format* negrita = p.Formato("", true);
    // Los rótulos, la unidad de cada dato y una columna por caso.
    constexpr lxw_col_t kPrimerCaso = 2;
    worksheet_set_column(hoja, 0, 0, 48, nullptr);
    worksheet_set_column(hoja, 1, 1, 10, nullptr);
    worksheet_set_column(hoja, kPrimerCaso, static_cast<lxw_col_t>(kPrimerCaso + c.casos.size() - 1), 20, nullptr);
    // El aviso de las tasas distintas va arriba de la tabla, con una fila en blanco.
    const std::string aviso = Aviso_Comparacion(c);
    // When there is a warning, it sits in row 0, row 1 stays blank and the headers go in row 2.
    // Without a warning the headers start in row 0.
    const lxw_row_t arriba = aviso.empty() ? 0 : 2;
    if (!aviso.empty()) worksheet_write_string(hoja, 0, 0, aviso.c_str(), negrita);
    worksheet_write_string(hoja, arriba, 0, "Indicador", negrita);
    worksheet_write_string(hoja, arriba, 1, "Unidad", negrita);
    for (std::size_t k = 0; k < c.casos.size(); ++k)
        worksheet_write_string(hoja, arriba, static_cast<lxw_col_t>(kPrimerCaso + k), c.casos[k].nombre.c_str(),
                               negrita);
    lxw_row_t fila = arriba + 1;
    for (const IndicadorComparado& i : c.indicadores) {
        worksheet_write_string(hoja, fila, 0, i.rotulo.c_str(), nullptr);
        for (std::size_t k = 0; k < i.valores.size(); ++k) {
            const Valor& v = i.valores[k];
            const auto col = static_cast<lxw_col_t>(kPrimerCaso + k);
            // The best value of each indicator gets the bold variant of that indicator's number
            // format.
            lxw_format* f = p.Formato(Formato_Indicador(i.clase), i.mejores[k]);
            // A number is written as a number. Otherwise the indicator's text is written, and if
            // there is no text the cell is left empty.
            if (v.tipo == TipoValor::Numero) worksheet_write_number(hoja, fila, col, v.numero, f);
            else if (!i.textos[k].empty())
                worksheet_write_string(hoja, fila, col, i.textos[k].c_str(), f);
            else if (i.mejores[k])  // sin exposición: vacía, pero marcada como en la ventana
                worksheet_write_blank(hoja, fila, col, f);
        }
        ++fila;
    }
    // One blank row separates the indicators from the compared data.
    ++fila;
    worksheet_write_string(hoja, fila++, 0, kTituloDatosComparados, negrita);
    for (const DatoComparado& d : c.datos) {
        if (!todos && !d.distinto) continue;
        worksheet_write_string(hoja, fila, 0, (d.pagina + ": " + d.titulo).c_str(), nullptr);
        if (!d.unidad.empty()) worksheet_write_string(hoja, fila, 1, d.unidad.c_str(), nullptr);
        for (std::size_t k = 0; k < d.valores.size(); ++k) {
            const auto col = static_cast<lxw_col_t>(kPrimerCaso + k);
            if (d.numerico)
                worksheet_write_number(hoja, fila, col, d.valores[k], p.Formato(d.porcentaje ? "0.00%" : "#,##0.00"));
            else
                worksheet_write_string(hoja, fila, col, d.textos[k].c_str(), nullptr);
        }
        ++fila;
    }

    // The second sheet uses two columns per case, without and with financing. Case k uses columns
    // 2k+1 and 2k+2, so case 1 goes in columns 3 and 4.
    lxw_worksheet* flujo = workbook_add_worksheet(p.Libro(), "Beneficio acumulado");
    worksheet_set_column(flujo, 0, 0, 10, nullptr);
    worksheet_set_column(flujo, 1, static_cast<lxw_col_t>(2 * c.casos.size()), 22, nullptr);
    worksheet_write_string(flujo, 0, 0, "Año", negrita);
    lxw_format* importe = p.Formato("$ #,##0.00");
    for (std::size_t k = 0; k < c.casos.size(); ++k) {
        const CasoComparado& caso = c.casos[k];
        const auto col = static_cast<lxw_col_t>(2 * k + 1);
        worksheet_write_string(flujo, 0, col, (caso.nombre + " (sin financiamiento)").c_str(), negrita);
        worksheet_write_string(flujo, 0, col + 1, (caso.nombre + " (con financiamiento)").c_str(), negrita);
        for (std::size_t y = 0; y < caso.acumulado_sin.size(); ++y) {
            const auto r = static_cast<lxw_row_t>(y + 1);
            // The year column is filled from the first case's rows alone, with row y+1 holding
            // year y starting at 0.
            if (k == 0) worksheet_write_number(flujo, r, 0, static_cast<double>(y), nullptr);
            worksheet_write_number(flujo, r, col, caso.acumulado_sin[y], importe);
            worksheet_write_number(flujo, r, col + 1, caso.acumulado_con[y], importe);
        }
    }
}

// Escribe la planilla con `escribir` aparte, en la misma carpeta, y la pone en su lugar al final.
void Escribir_Planilla_Aparte(const QString& ruta, const std::function<void(Planilla&)>& escribir) {
    // The inner scope destroys Planilla before Confirmar runs. If Cerrar throws, Confirmar is
    // skipped and the destination is not replaced.
    try {
        ArchivoAparte archivo(Ruta_Local(ruta));
        {
            Planilla p(archivo.Temporal());
            escribir(p);
            p.Cerrar();
        }
        archivo.Confirmar();
    } catch (const ErrorEscritura& e) {
        Fallar(ruta, e);
    }
}

}  // namespace

void Exportar_Comparacion_Xlsx(const Comparacion& c, bool todos, const QString& ruta) {
    Escribir_Planilla_Aparte(ruta, [&](Planilla& p) { Escribir_Hojas(p, c, todos); });
}

void Exportar_Comparacion_Csv(const Comparacion& c, bool todos, const QString& ruta) {
    std::string texto;
    // The warning, quoted as a single CSV cell, becomes the first line and ends in CRLF. The table
    // follows it.
    if (const std::string aviso = Aviso_Comparacion(c); !aviso.empty()) texto = Celda_Csv(aviso) + "\r\n";
    texto += Texto_Csv(Tabla_Comparacion(c, todos));
    Escribir(ruta, QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(texto));
}

void Exportar_Tabla(const QString& titulo, const QStringList& encabezados, const QVector<QStringList>& filas,
                    const QString& ruta) {
    // The file format is chosen by the path alone: an ending of ".csv" in any letter case gives
    // CSV, and anything else gives an XLSX workbook.
    if (ruta.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        TablaTexto tabla;
        for (const QString& e : encabezados) tabla.encabezados.push_back(e.toStdString());
        for (const QStringList& fila : filas) {
            tabla.filas.emplace_back();
            for (const QString& celda : fila) tabla.filas.back().push_back(celda.toStdString());
        }
        Escribir(ruta, QByteArray("\xEF\xBB\xBF") + QByteArray::fromStdString(Texto_Csv(tabla)));
        return;
    }
    Escribir_Planilla_Aparte(ruta, [&](Planilla& p) {
        // El nombre de la hoja: el título sin lo que una hoja no admite, hasta 31 letras.
        QString nombre = titulo;
        for (QChar& ch : nombre)
            if (QStringLiteral("[]:*?/\\").contains(ch)) ch = QLatin1Char('-');
        nombre = nombre.trimmed().left(31);
        // An empty name passes nullptr, so libxlsxwriter chooses the sheet name.
        lxw_worksheet* hoja = workbook_add_worksheet(p.Libro(), nombre.isEmpty() ? nullptr : nombre.toUtf8().constData());
        lxw_format* negrita = p.Formato("", true);
        // With no headers, the max keeps the range at column 0 instead of going below it.
        worksheet_set_column(hoja, 0, static_cast<lxw_col_t>(std::max<qsizetype>(1, encabezados.size()) - 1), 18, nullptr);
        for (qsizetype c = 0; c < encabezados.size(); ++c)
            worksheet_write_string(hoja, 0, static_cast<lxw_col_t>(c), encabezados[c].toUtf8().constData(), negrita);
        for (qsizetype f = 0; f < filas.size(); ++f) {
            for (qsizetype c = 0; c < filas[f].size(); ++c) {
                const QString& texto = filas[f][c];
                const auto r = static_cast<lxw_row_t>(f + 1);
                const auto col = static_cast<lxw_col_t>(c);
                // Lo que se lee como número va como número, con dos decimales si los tiene.
                if (const auto n = Leer_Numero(texto.toStdString()))
                    worksheet_write_number(hoja, r, col, *n, p.Formato(texto.contains(QLatin1Char(',')) ? "#,##0.00" : "0"));
                else
                    worksheet_write_string(hoja, r, col, texto.toUtf8().constData(), nullptr);
            }
        }
    });
}

// An empty folder path is reported as the program's working folder not being created. mkpath also
// creates any missing parent folders. Each name and text pair becomes one file inside that folder.
void Exportar_Graficos_Comparacion(const Comparacion& c, const QString& carpeta) {
    if (carpeta.isEmpty())
        throw ErrorExportacion("No se pudo crear la carpeta de trabajo del programa, donde se escriben los gráficos.");
    if (!QDir().mkpath(carpeta))
        throw ErrorExportacion(
            QStringLiteral("No se pudo crear la carpeta %1.").arg(QDir::toNativeSeparators(carpeta)).toStdString());
    const QDir dir(carpeta);
    for (const auto& [nombre, texto] : Datos_Graficos_Comparacion(c))
        Escribir(dir.filePath(QString::fromStdString(nombre)), QByteArray::fromStdString(texto));
}

}  // namespace cereza
