/*
 * Reads a workbook written as text into a Libro, one line at a time. A line can be blank or a '#'
 * comment (both skipped), a bracketed sheet name that starts a new sheet, a "formato <range>
 * <code>" line, or a reference followed by a number, a quoted label or a formula starting with
 * '='. A range fills each of its cells with the same content. Every failure is rethrown as
 * ErrorLibro with the line number. Crear_Libro loads the text and then calls Preparar, so loading
 * must finish before preparation.
 */
#include "nucleo/modelo/cargador.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "nucleo/modelo/numeros.h"

namespace cereza {
namespace {

// Celdas que una línea puede rellenar: el relleno más grande del modelo tiene
// poco más de mil; uno como A1:XFD1048576 pediría miles de millones.
constexpr std::int64_t kMaxRelleno = 10000;

// Strips spaces and tabs from the front and spaces, tabs and carriage returns from the back; an
// all-blank view becomes empty.
std::string_view Recortar(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

struct Rango {
    Posicion desde, hasta;
};

// A single reference gives a one-cell range. An end before the start in either rows or columns is
// rejected rather than swapped, so "B2:A5" fails.
std::optional<Rango> Leer_Rango(std::string_view ref) {
    auto dos = ref.find(':');
    if (dos == std::string_view::npos) {
        auto p = Leer_Posicion(ref);
        if (!p) return std::nullopt;
        return Rango{*p, *p};
    }
    auto a = Leer_Posicion(ref.substr(0, dos));
    auto b = Leer_Posicion(ref.substr(dos + 1));
    if (!a || !b || b->fila < a->fila || b->columna < a->columna) return std::nullopt;
    return Rango{*a, *b};
}

// En 64 bits también donde long tiene 32 (WebAssembly): A1:XFD1048576 son 2^34.
std::int64_t Celdas(const Rango& r) {
    // Worked example: A1:C2 spans 2 rows by 3 columns, so it has 6 cells.
    return static_cast<std::int64_t>(r.hasta.fila - r.desde.fila + 1) * (r.hasta.columna - r.desde.columna + 1);
}

// Never returns. Every parse error, and every ErrorLibro or ErrorFormula caught while loading,
// leaves through here with the line number in front.
[[noreturn]] void Fallar(int linea, const std::string& que) {
    throw ErrorLibro("Contenido del libro, línea " + std::to_string(linea) + ": " + que);
}

// Runs before any cell of the range is defined, so an oversized range fails without filling part
// of the sheet.
void Comprobar_Relleno(int linea, const Rango& r) {
    if (Celdas(r) > kMaxRelleno)
        Fallar(linea, "el rango " + Texto_Posicion(r.desde) + ":" + Texto_Posicion(r.hasta) + " tiene " +
                          std::to_string(Celdas(r)) + " celdas; una línea rellena a lo sumo " +
                          std::to_string(kMaxRelleno));
}

// Parte la línea en la referencia y lo que sigue.
bool Partir(std::string_view linea, std::string_view& ref, std::string_view& resto) {
    auto blanco = linea.find_first_of(" \t");
    if (blanco == std::string_view::npos) return false;
    ref = linea.substr(0, blanco);
    resto = linea.substr(blanco + 1);
    return true;
}

}  // namespace

void Cargar_Contenido(Libro& libro, std::string_view texto) {
    // Una celda o una fórmula por cada pocos caracteres, a lo sumo: el libro
    // del modelo tiene una celda cada ocho y una fórmula cada quince.
    libro.Reservar(texto.size() / 4, texto.size() / 8);
    // Stays 0 until the first sheet header, so a cell line before any header fails.
    int hoja = 0;
    int numero_linea = 0;
    while (!texto.empty()) {
        auto salto = texto.find('\n');
        std::string_view linea = texto.substr(0, salto);
        texto = salto == std::string_view::npos ? std::string_view{} : texto.substr(salto + 1);
        // Every physical line counts, blanks and comments included, so messages point to the real
        // line in the file.
        ++numero_linea;
        if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
        std::string_view limpia = Recortar(linea);
        if (limpia.empty() || limpia.front() == '#') continue;

        if (limpia.front() == '[') {
            // The trimmed header must end in "]", so "[Hoja" fails. "[]" passes an empty name on
            // to Agregar_Hoja.
            if (limpia.back() != ']') Fallar(numero_linea, "falta \"]\" en el nombre de hoja");
            try {
                hoja = libro.Agregar_Hoja(std::string(limpia.substr(1, limpia.size() - 2)));
            } catch (const ErrorLibro& e) {
                Fallar(numero_linea, e.what());
            }
            continue;
        }
        if (hoja == 0) Fallar(numero_linea, "celda antes de la primera hoja");

        std::string_view ref, resto;
        if (!Partir(limpia, ref, resto)) Fallar(numero_linea, "falta el contenido de la celda");

        // "formato" in the reference slot marks a format line: "formato A1:B3 0.00" gives the code
        // to six cells. The code is everything after the range's blank.
        if (ref == "formato") {
            std::string_view codigo;
            if (!Partir(Recortar(resto), ref, codigo) || codigo.empty())
                Fallar(numero_linea, "formato sin código");
            auto r = Leer_Rango(ref);
            if (!r) Fallar(numero_linea, "referencia no válida «" + std::string(ref) + "»");
            Comprobar_Relleno(numero_linea, *r);
            try {
                for (int f = r->desde.fila; f <= r->hasta.fila; ++f)
                    for (int c = r->desde.columna; c <= r->hasta.columna; ++c)
                        libro.Definir_Formato(hoja, {f, c}, std::string(codigo));
            } catch (const ErrorLibro& e) {
                Fallar(numero_linea, e.what());
            }
            continue;
        }

        auto r = Leer_Rango(ref);
        if (!r) Fallar(numero_linea, "referencia no válida «" + std::string(ref) + "»");
        Comprobar_Relleno(numero_linea, *r);
        std::string_view contenido = Recortar(resto);
        if (contenido.empty()) Fallar(numero_linea, "falta el contenido de la celda");

        std::string rotulo;
        double numero = 0.0;
        enum { kFormula, kRotulo, kNumero } clase;
        if (contenido.front() == '=') {
            clase = kFormula;
        } else if (contenido.front() == '"') {
            clase = kRotulo;
            std::size_t i = 1;
            bool cerrado = false;
            // El rótulo va tal cual: se toma de la línea original, no recortada,
            // para no perder blancos de adentro de las comillas.
            std::string_view desde = resto.substr(resto.find('"') + 1);
            // A doubled quote stands for one quote: the label "di ""hola""" yields di "hola". The
            // first lone quote closes the label.
            for (i = 0; i < desde.size(); ++i) {
                if (desde[i] == '"') {
                    if (i + 1 < desde.size() && desde[i + 1] == '"') {
                        rotulo += '"';
                        ++i;
                        continue;
                    }
                    cerrado = true;
                    break;
                }
                rotulo += desde[i];
            }
            if (!cerrado) Fallar(numero_linea, "falta cerrar las comillas del rótulo");
            // Only spaces or tabs may follow the closing quote.
            if (!Recortar(desde.substr(i + 1)).empty()) Fallar(numero_linea, "sobra texto después del rótulo");
        } else {
            clase = kNumero;
            // The whole trimmed content must be read as a number; "12abc" fails because the parse
            // stops before the end.
            auto [fin, ec] = Leer_Double(contenido.data(), contenido.data() + contenido.size(), numero);
            if (ec != std::errc() || fin != contenido.data() + contenido.size())
                Fallar(numero_linea, "«" + std::string(contenido) + "» no es un número, un rótulo ni una fórmula");
        }

        // La fórmula se lee una vez para todo el relleno, al llegar a su primera celda.
        std::optional<std::uint32_t> leida;
        for (int f = r->desde.fila; f <= r->hasta.fila; ++f) {
            for (int c = r->desde.columna; c <= r->hasta.columna; ++c) {
                const Posicion p{f, c};
                // A cell can be defined only once in the whole text. Overlapping ranges fail at
                // the first shared cell, after the range's earlier cells were already defined.
                if (libro.Definida(hoja, p))
                    Fallar(numero_linea, "la celda " + Texto_Posicion(p) + " ya estaba definida");
                try {
                    switch (clase) {
                        case kNumero: libro.Definir_Numero(hoja, p, numero); break;
                        case kRotulo: libro.Definir_Rotulo(hoja, p, rotulo); break;
                        case kFormula:
                            if (!leida) leida = libro.Leer_Formula(contenido);
                            // Passes the cell's offset from the range's first cell: C4 in B2:D5
                            // gets a row offset of 2 and a column offset of 1.
                            libro.Definir_Formula(hoja, p, *leida, f - r->desde.fila, c - r->desde.columna);
                            break;
                    }
                } catch (const std::runtime_error& e) {  // ErrorLibro o ErrorFormula
                    Fallar(numero_linea, e.what());
                }
            }
        }
    }
}

// An ErrorLibro from loading propagates before Preparar runs, so no half-loaded book is returned.
std::unique_ptr<Libro> Crear_Libro(std::string_view texto) {
    auto libro = std::make_unique<Libro>();
    Cargar_Contenido(*libro, texto);
    libro->Preparar();
    return libro;
}

}  // namespace cereza
