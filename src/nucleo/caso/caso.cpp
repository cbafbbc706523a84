/*
 * Turns a Caso into model input and back. Field texts are read by the catalog's type rules, where
 * percent fields are either fractions or points, and written to their Entrada cells inside one
 * Lote. After that, the derived inputs (machine-hour cost and preplantation cost) are copied from
 * cells the model computes. Caso_De_Entradas goes the other way: it rebuilds saved texts from
 * Hoja!Ref=número lines and, when D9 is given, runs the model to find which method yields that
 * cost. Falla_Nombre_Caso checks names, and the Caso accessors give bounds-checked access to the
 * text pages.
 */
#include "nucleo/caso/caso.h"

#include <cmath>
#include <string>

#include "nucleo/caso/cadenas.h"
#include "nucleo/modelo/citar.h"
#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/puente.h"

namespace cereza {
namespace {

// Sheet numbers for Escribir_Celda; the reads in this file pass sheet names to Leer_Celda instead.
constexpr std::int16_t kHojaEntrada = 13;
constexpr std::int16_t kHojaPlantacion = 4;

std::string F(double valor, const char* mascara) { return Formatear(valor, mascara); }
std::string Texto(double valor) { return Numero_A_Texto(valor); }
// Unreadable text counts as 0. It goes through Leer_Texto_Campo, so a trailing % divides by 100.
double Numero_O_Cero(std::string_view texto) { return Leer_Texto_Campo(texto).value_or(0.0); }

// The mask defaults to empty; the two false flags are passed unchanged to Leer_Celda.
std::string Leer(Libro& libro, const char* celda, const char* hoja, const char* mascara = "") {
    return Leer_Celda(libro, celda, hoja, false, false, mascara);
}

// The value reaches the cell as the text Numero_A_Texto makes of it.
void Escribir(Libro& libro, double valor, const char* celda, std::int16_t hoja) {
    std::string texto = Numero_A_Texto(valor);
    Escribir_Celda(libro, texto, celda, hoja, false);
}

// Cómo se llama un carácter de control, los que tienen nombre corriente.
std::string Nombre_Control(unsigned codigo) {
    // Each name starts with ", " so the caller can append it right after the quoted character; any
    // other code adds nothing, and the message then shows only the character.
    switch (codigo) {
        case 0x00: return ", nulo";
        case 0x09: return ", tabulador";
        case 0x0A: return ", salto de línea";
        case 0x0D: return ", retorno de carro";
        case 0x1B: return ", escape";
        default: return "";
    }
}

}  // namespace

std::string Falla_Nombre_Caso(std::string_view nombre) {
    // posicion counts only lead bytes, so it is the character number from 1: in "Lote\x1b[2J" the
    // four letters are 1 to 4 and the escape is 5.
    std::size_t posicion = 0;
    for (std::size_t i = 0; i < nombre.size(); ++i) {
        const auto c = static_cast<unsigned char>(nombre[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuación de un carácter UTF-8
        ++posicion;
        std::string_view caracter;
        unsigned codigo = 0;
        // C0 codes and DEL take one byte, which is quoted alone.
        if (c < 0x20 || c == 0x7F) {
            caracter = nombre.substr(i, 1);
            codigo = c;
        } else if (c == 0xC2 && i + 1 < nombre.size() && static_cast<unsigned char>(nombre[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(nombre[i + 1]) < 0xA0) {
            caracter = nombre.substr(i, 2);  // C1: U+0080 a U+009F
            // For C1 the second byte equals the code point. None of 0x80 to 0x9F has a name in
            // Nombre_Control, so only the character is shown.
            codigo = static_cast<unsigned char>(nombre[i + 1]);
        } else {
            continue;
        }
        // Only the first control character is reported; the whole name is quoted with Citar.
        return "el nombre " + Citar(nombre) + " tiene un carácter de control (" + Limpiar_Cita(caracter) +
               Nombre_Control(codigo) + ") en la posición " + std::to_string(posicion) +
               "; un nombre de caso no puede tenerlos.";
    }
    // An empty result means the name is acceptable, including an empty name.
    return {};
}

const std::string& Caso::Texto(int pagina, int indice) const {
    // The result is a reference, so an out-of-range request needs an object that outlives the
    // call; one static empty string serves all of them.
    static const std::string vacio;
    if (pagina < 0 || pagina >= kPaginasCaso || indice < 0) return vacio;
    const std::vector<std::string>& pagina_textos = textos[static_cast<std::size_t>(pagina)];
    // An index past the stored page size also reads as empty, so pages saved with fewer fields
    // still read.
    return static_cast<std::size_t>(indice) < pagina_textos.size() ? pagina_textos[static_cast<std::size_t>(indice)]
                                                                   : vacio;
}

void Caso::Definir_Texto(int pagina, int indice, std::string texto) {
    // Invalid places are ignored without error.
    if (pagina < 0 || pagina >= kPaginasCaso || indice < 0) return;
    std::vector<std::string>& pagina_textos = textos[static_cast<std::size_t>(pagina)];
    // Grows the page with empty strings: setting index 5 on an empty page gives six slots, with 0
    // to 4 empty.
    if (pagina_textos.size() <= static_cast<std::size_t>(indice)) pagina_textos.resize(static_cast<std::size_t>(indice) + 1);
    pagina_textos[static_cast<std::size_t>(indice)] = std::move(texto);
}

std::optional<double> Leer_Texto_Campo(std::string_view texto) {
    std::string_view t = Recortar_Blancos(texto);
    double escala = 1.0;
    if (t.ends_with('%')) {  // forma de pantalla: "20 %" es 0,2
        t.remove_suffix(1);
        // Trimmed again so that "20 %" and "20%" both lose the space before the number is parsed.
        t = Recortar_Blancos(t);
        escala = 100.0;
    }
    const auto n = Leer_Numero(t);
    if (!n) return std::nullopt;
    // Example: "20 %" gives 20 / 100 = 0.2, while "20" stays 20.
    return *n / escala;
}

bool Forma_Pantalla(std::string_view texto) { return Recortar_Blancos(texto).ends_with('%'); }

std::optional<double> Valor_Para_Modelo(const DefCampo& def, std::string_view texto) {
    const auto v = Leer_Texto_Campo(texto);
    // Non-percent types, failures and texts already in screen form pass through; only a bare
    // number in a percent field counts as points.
    if (!v || !Es_Porcentaje(def.tipo) || Forma_Pantalla(texto)) return v;
    // Example: "20" in a Porcentaje field gives 0.2, the same as "20 %".
    return *v / 100;
}

std::string Texto_Pantalla(const DefCampo& def, double valor) {
    switch (def.tipo) {
        case TipoCampo::Llano: return F(valor, "###,##0.00");
        case TipoCampo::Porcentaje: return F(valor, "##0 %");
        case TipoCampo::PorcentajeDecimal: return F(valor, "##0.## %");
    }
    // Reached only for a tipo outside the three handled values.
    return {};
}

std::string Texto_Para_Guardar(const DefCampo& def, std::string_view texto) {
    // An empty text is saved as "0.00" whatever the field type.
    if (texto.empty()) return "0.00";
    switch (def.tipo) {
        case TipoCampo::Llano: return F(Numero_O_Cero(texto), "###,##0.00");
        case TipoCampo::Porcentaje:
        case TipoCampo::PorcentajeDecimal:
            // Forma de pantalla: la fracción redondeada como "##0.##" ("##0.###"),
            // en puntos; forma de edición: los puntos escritos.
            if (Forma_Pantalla(texto))
                return Texto(Redondear(Numero_O_Cero(texto), def.tipo == TipoCampo::Porcentaje ? 2 : 3) * 100);
            // The edit form keeps its points: "20" is saved as the text of 20, not divided.
            if (const auto v = Leer_Texto_Campo(texto)) return Texto(*v);
            return std::string(texto);
    }
    return std::string(texto);
}

// Page and index are not used; only def.celda places the value.
void Escribir_Campo(Libro& libro, const DefCampo& def, double valor) { Escribir(libro, valor, def.celda, kHojaEntrada); }

void Copiar_Costo_Preplantacion(Libro& libro, int metodo) {
    std::string costo = "0";
    // Method 0 takes E7 and method 1 takes E22; any other value, -1 included, leaves "0". The cell
    // text is copied as read, with no parsing.
    if (metodo == 0 || metodo == 1) costo = Leer(libro, metodo == 0 ? "E7" : "E22", "costo de fertilizacion");
    Escribir_Celda(libro, costo, "D9", kHojaPlantacion, false);
}

std::string Costo_Maquinaria_Propia(Libro& libro) { return Leer(libro, "B3", "c tractor", "#,###,##0.00"); }

void Escribir_Costo_Maquinaria_Propia(Libro& libro) {
    // Un rótulo vacío o sin número vale 0.
    Escribir(libro, Leer_Numero(Costo_Maquinaria_Propia(libro)).value_or(0.0), "C23", kHojaEntrada);
}

bool Seguir_Derivadas(Libro& libro, bool maquinaria_propia, int metodo) {
    bool escribio = false;
    if (maquinaria_propia) {
        // El costo propio entra al modelo como lo muestra su rótulo (dos decimales).
        std::string costo = Leer(libro, "B3", "c tractor", "#,###,##0.00");
        const auto nuevo = Leer_Numero(costo);
        const auto actual = Leer_Numero(Leer(libro, "C23", "Entrada"));
        // Numbers are compared, not texts, so the same cost written differently causes no write.
        // An unreadable label writes nothing, while an unreadable C23 counts as different.
        if (nuevo && nuevo != actual) {
            Escribir_Celda(libro, costo, "C23", kHojaEntrada, false);
            escribio = true;
        }
    }
    if (metodo == 0 || metodo == 1) {
        std::string costo = Leer(libro, metodo == 0 ? "E7" : "E22", "costo de fertilizacion");
        // Here the comparison is on text, against D9 as read back.
        if (costo != Leer(libro, "D9", "Plantación")) {
            Escribir_Celda(libro, costo, "D9", kHojaPlantacion, false);
            escribio = true;
        }
    }
    // True when at least one of the two cells was written.
    return escribio;
}

void Escribir_Caso(Libro& libro, const Caso& caso) {
    {
        Lote lote(libro);
        for (const DefCampo& def : Catalogo()) {
            const std::string& texto = caso.Texto(def.pagina, def.indice);
            // Blank texts are written as "0", so a cleared field resets its cell; a non-numeric
            // text is skipped and its cell keeps whatever it held.
            const auto valor = Valor_Para_Modelo(def, Recortar_Blancos(texto).empty() ? std::string_view("0") : texto);
            if (valor) Escribir_Campo(libro, def, *valor);
        }
    }
    // Las derivadas leen lo que el lote acaba de calcular.
    if (caso.maquinaria_propia) Escribir_Costo_Maquinaria_Propia(libro);
    // With neither machinery nor a method this writes nothing.
    Seguir_Derivadas(libro, caso.maquinaria_propia, caso.metodo);
}

Caso Caso_De_Entradas(std::string_view contenido, std::string_view origen) {
    Caso caso;
    // Starts from every field's initial text, so cells absent from the input keep their defaults.
    for (const DefCampo& def : Catalogo()) caso.Definir_Texto(def.pagina, def.indice, Texto_Para_Guardar(def, def.inicial));
    std::optional<double> d9;
    if (contenido.starts_with("\xEF\xBB\xBF")) contenido.remove_prefix(3);
    int numero_linea = 0;
    while (!contenido.empty()) {
        const std::size_t fin = contenido.find('\n');
        // Trimming removes a trailing CR, since 0x0D counts as blank; that is how CR LF lines are
        // accepted.
        const std::string_view linea = Recortar_Blancos(contenido.substr(0, fin));
        contenido.remove_prefix(fin == std::string_view::npos ? contenido.size() : fin + 1);
        // Counted before blank and comment lines are skipped, so messages give the real line
        // number.
        ++numero_linea;
        if (linea.empty() || linea.starts_with('#')) continue;
        const auto fallar = [&](const std::string& que) {
            throw ErrorCaso(Sustituir("%1, línea %2: %3", {origen, std::to_string(numero_linea), que}));
        };
        const std::size_t igual = linea.find('=');
        const std::string ref(linea.substr(0, igual));
        const std::string_view valor_texto = igual == std::string_view::npos ? linea : linea.substr(igual + 1);
        const auto valor = Leer_Numero(valor_texto);
        // A missing '=' and an unreadable number give the same message; fallar throws, so no later
        // step sees a bad valor.
        if (igual == std::string_view::npos || !valor) fallar("se esperaba Hoja!Ref=número");
        // D9 is kept aside; if D9 repeats, the last value counts.
        if (ref == "Plantación!D9") {
            d9 = *valor;
            continue;
        }
        // Cells of other sheets are rejected. A cell repeated on a later line overwrites the
        // earlier text.
        if (!ref.starts_with("Entrada!")) fallar(ref + " no es una celda de Entrada");
        // substr(8) drops the eight bytes of "Entrada!".
        const DefCampo* def = Buscar_Campo_De_Celda(std::string_view(ref).substr(8));
        if (!def) fallar(ref + " no la escribe ningún campo");
        if (*valor < 0) fallar(ref + ": los campos no admiten números negativos");
        // Values are model fractions, so 1 is 100% and 1.2 fails.
        if (Es_Porcentaje(def->tipo) && *valor > 1) fallar(ref + ": un porcentaje no puede superar el 100%");
        // El texto que quedaría guardado si alguien escribiera el valor en el campo.
        caso.Definir_Texto(def->pagina, def->indice, Texto_Para_Guardar(*def, Texto_Pantalla(*def, *valor)));
    }
    // The case goes to a fresh model with metodo still -1, so Seguir_Derivadas leaves D9 alone and
    // E7 and E22 reflect only the other inputs. maquinaria_propia is never set here and stays
    // false.
    if (d9) {
        // El método es el que da ese costo con las demás entradas del caso.
        auto libro = Crear_Modelo();
        Escribir_Caso(*libro, caso);
        const auto costo = [&](const char* celda) {
            // An unreadable cost becomes NaN, whose difference never passes the tolerance test.
            return Leer_Numero(Leer(*libro, celda, "costo de fertilizacion")).value_or(NAN);
        };
        // Half a cent plus a relative part: for D9 = 1000 the tolerance is 0.005 + 0.000001.
        const double tolerancia = 0.005 + 1e-9 * std::fabs(*d9);
        // E7 is tried first, so if both costs match, method 0 is chosen.
        if (std::fabs(costo("E7") - *d9) <= tolerancia) caso.metodo = 0;
        else if (std::fabs(costo("E22") - *d9) <= tolerancia) caso.metodo = 1;
        else throw ErrorCaso(std::string(origen) + ": Plantación!D9 no coincide con el costo de ningún método.");
    }
    return caso;
}

}  // namespace cereza
