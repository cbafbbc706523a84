/*
 * Writes a Libro as an .xlsx workbook through libxlsxwriter. The workbook is written to the side
 * file of an ArchivoAparte, and that file replaces the destination only after workbook_close
 * succeeds. Sheets are added in order from 1 to Cantidad_Hojas. Each cell is written according to
 * its kind, and cells that use the same number format share one format object. Failures from the
 * library and from the write layer both reach the caller as ErrorExportacion.
 */
#include "nucleo/modelo/exportar_xlsx.h"

#include <xlsxwriter.h>

#include <map>

#include "nucleo/modelo/escritura.h"

namespace cereza {
namespace {

// `donde` is the sheet and cell (for example "Hoja1!B3"), so the message points at the cell whose
// write failed.
void Comprobar(lxw_error e, const std::string& donde) {
    if (e != LXW_NO_ERROR) throw ErrorExportacion(donde + ": " + lxw_strerror(e));
}

// Escribe el libro en `ruta` (que ya existe, vacío).
void Escribir_Planilla(const Libro& libro, const std::string& ruta) {
    lxw_workbook* wb = workbook_new(ruta.c_str());
    if (!wb) throw ErrorExportacion("No se puede crear «" + ruta + "».");
    try {
        std::map<std::string, lxw_format*> formatos;
        // One lxw_format per distinct code, kept for the whole export. An empty code or "General"
        // gives nullptr, which leaves the cell with the library's default format.
        auto formato = [&](const std::string& codigo) -> lxw_format* {
            if (codigo.empty() || codigo == "General") return nullptr;
            auto it = formatos.find(codigo);
            if (it != formatos.end()) return it->second;
            lxw_format* f = workbook_add_format(wb);
            format_set_num_format(f, codigo.c_str());
            formatos.emplace(codigo, f);
            return f;
        };
        for (int h = 1; h <= libro.Cantidad_Hojas(); ++h) {
            const std::string nombre = libro.Nombre_Hoja(h);
            lxw_worksheet* ws = workbook_add_worksheet(wb, nombre.c_str());
            if (!ws) throw ErrorExportacion("La hoja «" + nombre + "» no se puede agregar a la planilla.");
            for (const VistaCelda& c : libro.Celdas_Hoja(h)) {
                // Libro positions start at 1 and libxlsxwriter's start at 0, so B3 (fila 3,
                // columna 2) is written at row 2, column 1.
                const auto fila = static_cast<lxw_row_t>(c.pos.fila - 1);
                const auto col = static_cast<lxw_col_t>(c.pos.columna - 1);
                lxw_format* f = formato(c.formato);
                const std::string donde = nombre + "!" + Texto_Posicion(c.pos);
                if (c.es_formula) {
                    if (c.valor.tipo == TipoValor::Numero)
                        Comprobar(worksheet_write_formula_num(ws, fila, col, c.contenido.c_str(), f, c.valor.numero), donde);
                    else
                        Comprobar(worksheet_write_formula_str(ws, fila, col, c.contenido.c_str(), f, c.texto.c_str()), donde);
                } else if (c.valor.tipo == TipoValor::Numero) {
                    Comprobar(worksheet_write_number(ws, fila, col, c.valor.numero, f), donde);
                } else if (c.valor.tipo == TipoValor::Texto) {
                    Comprobar(worksheet_write_string(ws, fila, col, c.texto.c_str(), f), donde);
                } else if (f) {
                    Comprobar(worksheet_write_blank(ws, fila, col, f), donde);
                }
            }
        }
    } catch (...) {
        // Closes the workbook before rethrowing so it is freed; the close result is ignored
        // because the first exception is the one passed on.
        workbook_close(wb);
        throw;
    }
    // Closing is the step that writes the file to disk, so its failure is also an export failure.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) throw ErrorExportacion("No se puede escribir la planilla: " + std::string(lxw_strerror(e)));
}

}  // namespace

void Exportar_Xlsx(const Libro& libro, const std::string& ruta) {
    // Se escribe aparte y se pone en su lugar al final (nucleo/modelo/escritura.h).
    try {
        // If construction or Confirmar fails, ErrorEscritura becomes ErrorExportacion. An
        // ErrorExportacion from Escribir_Planilla passes through unchanged, and the unconfirmed
        // side file is removed by the destructor.
        ArchivoAparte archivo(ruta);
        Escribir_Planilla(libro, archivo.Temporal());
        archivo.Confirmar();
    } catch (const ErrorEscritura& e) {
        throw ErrorExportacion(e.what());
    }
}

}  // namespace cereza
