/*
 * Exposes the model, the case and the form rules as verbs that take and return JSON text. A Nucleo
 * holds a Libro copied from an empty model that is built once, the case on view in caso_, and a
 * Formulario with a VistaWeb that is created only when needed. Some verbs change the book and
 * caso_ directly, as the command line does; these drop the form, and the next form event rebuilds
 * it from caso_. Form events go through Evento, which builds the form if needed, runs the action
 * and returns what the rules changed. Every verb answers through Responder, so each failure comes
 * back as {"error": ...}.
 */
#include "nucleo.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <stdexcept>

#include "nucleo/analisis/comparacion.h"
#include "nucleo/analisis/estudio.h"
#include "nucleo/analisis/riesgo.h"
#include "nucleo/analisis/textos.h"
#include "nucleo/caso/archivo_casos.h"
#include "nucleo/caso/cadenas.h"
#include "nucleo/caso/catalogo.h"
#include "nucleo/caso/validador.h"
#include "nucleo/reglas/formulario.h"
#include "nucleo/modelo/lineas.h"
#include "nucleo/modelo/modelo.h"
#include "nucleo/modelo/numeros.h"
#include "nucleo/modelo/puente.h"
#include "nucleo/modelo/referencia.h"
#include "nucleo/resultados/catalogo_resultados.h"
#include "nucleo/resultados/datos_comparacion.h"
#include "nucleo/resultados/datos_graficos.h"
#include "nucleo/resultados/paginas_informe.h"
#include "nucleo/resultados/indicadores.h"

namespace cereza {
namespace {

using json = nlohmann::json;

// El libro recién abierto, armado una sola vez: abrir otro caso lo copia.
const Libro& Modelo_Vacio() {
    // A function-local static is built on the first call, and the language makes that start-up
    // happen once. Each Nucleo copies this book instead of calling Crear_Modelo again.
    static const std::unique_ptr<Libro> libro = Crear_Modelo();
    return *libro;
}

// Lo que devuelve un verbo: el JSON, o el error que lo detuvo.
template <typename F>
std::string Responder(F&& f) {
    // Un texto que no es UTF-8 válido (un rótulo escrito a mano) no corta la respuesta.
    const auto texto = [](const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); };
    // The order of the handlers matters: nlohmann's json::exception derives from std::exception.
    // It must be caught first so that a malformed request, such as a missing key or a wrong type,
    // gets the explanatory prefix.
    try {
        return texto(json(f()));
    } catch (const json::exception& e) {
        return texto(json{{"error", std::string("El pedido no tiene la forma esperada: ") + e.what()}});
    } catch (const std::exception& e) {
        return texto(json{{"error", e.what()}});
    }
}

// Un número que JSON no tiene (NaN, infinito) va como null.
json Numero(double x) { return std::isfinite(x) ? json(x) : json(nullptr); }
// Reverses Numero: null, or anything that is not a number, reads as NaN. A value sent out as null
// therefore comes back as NaN.
double Numero_De(const json& j) {
    return j.is_number() ? j.get<double>() : std::numeric_limits<double>::quiet_NaN();
}

json Texto_Tabla(const TablaTexto& t) {
    json ayudas = json::array();
    for (const TablaTexto::Ayuda& a : t.ayudas)
        ayudas.push_back({{"fila", a.fila}, {"columna", a.columna}, {"texto", a.texto}});
    // "csv": la misma tabla para una planilla, como la exporta el programa.
    return {{"encabezados", t.encabezados}, {"filas", t.filas}, {"ayudas", ayudas}, {"texto", Con_Tabuladores(t)},
            {"csv", Texto_Csv(t)}};
}

// Las opciones de riesgo de un pedido: las de partida del caso, con las
// líneas de "config" encima y después "simulaciones" y "semilla".
OpcionesRiesgo Opciones_Riesgo(const Libro& libro, const json& j) {
    // The case's own options come first, then the "config" lines; a missing "simulaciones" keeps
    // the count already set.
    OpcionesRiesgo o = Opciones_Riesgo_Caso(libro);
    if (j.contains("config")) Leer_Config_Riesgo(j.at("config").get<std::string>(), o);
    o.simulaciones = j.value("simulaciones", o.simulaciones);
    // La semilla llega como número de JavaScript: entera y hasta 2^53, que guarda exacto.
    if (j.contains("semilla")) {
        const double s = j.at("semilla").get<double>();
        // The negated form also rejects NaN, because every comparison with NaN is false. For
        // example, -1, 3.5 and any value above kMaximaSemilla all throw.
        if (!(s >= 0 && s <= static_cast<double>(kMaximaSemilla) && s == std::floor(s)))
            throw std::invalid_argument("La semilla es un número entero de 0 a 9.007.199.254.740.992.");
        o.semilla = static_cast<std::uint64_t>(s);
    }
    return o;
}

// Un valor de celda: número, rótulo, error o vacío.
json Valor_Json(const Libro& libro, const Valor& v) {
    // Text values are reported as "rotulo" and errors as "error_modelo", both worded by the book.
    // Every other type is reported as "vacio".
    switch (v.tipo) {
        case TipoValor::Numero: return {{"tipo", "numero"}, {"numero", Numero(v.numero)}};
        case TipoValor::Texto: return {{"tipo", "rotulo"}, {"rotulo", libro.Texto_Valor(v)}};
        case TipoValor::Error: return {{"tipo", "error"}, {"error_modelo", libro.Texto_Valor(v)}};
        default: return {{"tipo", "vacio"}};
    }
}

// Throws invalid_argument for an unknown field, so the verb that calls it answers with that
// message through Responder.
const DefCampo& Def_Campo(int pagina, int indice) {
    const DefCampo* def = Buscar_Campo(pagina, indice);
    if (!def)
        throw std::invalid_argument("No hay campo " + std::to_string(indice) + " en la página " +
                                    std::to_string(pagina) + ".");
    return *def;
}

// A two-element array [pagina, indice]. Clave_Campo gives an object instead, or null.
json Clave(ClaveCampo c) { return {c.pagina, c.indice}; }

// Leer_Momento casts the position to Momento, and Catalogo indexes this array by a Momento. The
// order must therefore follow that enumeration.
constexpr const char* kMomentos[] = {"al_escribir", "al_dejar", "al_perder_foco", "por_tecla"};

// Tries each of the four names in order; an unknown name throws.
Momento Leer_Momento(const std::string& nombre) {
    for (int m = 0; m < 4; ++m)
        if (nombre == kMomentos[m]) return static_cast<Momento>(m);
    throw std::invalid_argument("Momento desconocido: «" + nombre + "».");
}

// Every Eleccion other than Maquinaria_Propia is named "metodo".
const char* Nombre_Eleccion(Eleccion e) {
    return e == Eleccion::Maquinaria_Propia ? "maquinaria_propia" : "metodo";
}

// La forma de un caso de la línea de órdenes ("textos" por página).
json Caso_Json(const Caso& caso) {
    json textos = json::array();
    for (const auto& pagina : caso.textos) textos.push_back(pagina);
    return {{"nombre", caso.nombre},
            {"textos", textos},
            {"maquinaria_propia", caso.maquinaria_propia},
            {"metodo", caso.metodo}};
}

// A missing "nombre", "maquinaria_propia" or "metodo" takes "", false or -1. A missing "textos"
// makes at() throw, which Responder reports as a malformed request. With fewer than kPaginasCaso
// pages, the rest stay empty. A text that is neither a string nor null throws a type error.
Caso Caso_De_Json(const json& j) {
    // Un caso en la forma de los archivos .cereza.
    if (j.contains("paginas")) return Leer_Texto_Caso(j.dump(), "caso");
    Caso caso;
    caso.nombre = j.value("nombre", "");
    caso.maquinaria_propia = j.value("maquinaria_propia", false);
    caso.metodo = j.value("metodo", -1);
    if (caso.metodo < -1 || caso.metodo > 1) throw std::invalid_argument("El método de preplantación es -1, 0 o 1.");
    const json& textos = j.at("textos");
    if (!textos.is_array() || textos.size() > kPaginasCaso)
        throw std::invalid_argument("«textos» son las páginas del caso: a lo sumo 8 listas de textos.");
    // Un lugar sin texto (null, el hueco de un arreglo de JavaScript) es un campo vacío.
    for (std::size_t p = 0; p < textos.size(); ++p)
        for (const json& t : textos[p]) caso.textos[p].push_back(t.is_null() ? std::string() : t.get<std::string>());
    return caso;
}

// null when there is no field, for example no focus or no selection in this event.
json Clave_Campo(const Campo* c) { return c ? json{{"pagina", c->Pagina()}, {"indice", c->Indice()}} : json(nullptr); }

}  // namespace

// Lo que necesitan las reglas de la pantalla, sin pantalla: anota lo que el
// formulario pide (foco, mensajes, avisos, la solapa de las inversiones) y qué
// campos cambiaron, para devolverlo en los Cambios de cada verbo. La página
// hace lo que dicen; el foco lo mueve ella y sus eventos vuelven como
// Tomar_Foco y Dejar_Campo, como los de la caja de la ventana.
class VistaWeb : public Vista {
public:
    // Successive messages in one event are joined with CRLF.
    void Mensaje_Critico(const std::string& texto) override {
        mensajes_ += (mensajes_.empty() ? "" : "\r\n") + texto;
        // El mensaje es del campo que lo causó: el que vuelve a tomar el foco,
        // o el primero que cambia después (vuelve a su valor); las reglas
        // avisan antes de que la vista se entere del cambio que lo causó.
        campo_mensaje_ = tocado_;
        // Both flags stay set until a later focus or field change claims the message. After that,
        // marcar and Dar_Foco no longer reassign it.
        mensaje_sin_campo_ = mensaje_sin_foco_ = true;
    }
    // Focus requests made while the view is hidden leave foco_ and the pending-message flags
    // untouched.
    void Dar_Foco(Campo& campo) override {
        // Sin ventana a la vista (abriendo un caso) el foco no se mueve.
        if (!visible_) return;
        foco_ = &campo;
        // El mensaje es del campo que vuelve a tomar el foco para corregirlo.
        if (mensaje_sin_foco_) campo_mensaje_ = &campo;
        mensaje_sin_foco_ = mensaje_sin_campo_ = false;
    }
    bool Visible() const override { return visible_; }
    // If the rules ask more than once, the last page asked for is the one reported.
    void Mostrar_Subpagina_Inversiones(int pagina) override { subpagina_ = pagina; }
    void Avisar_Campo(Campo& campo, const std::string& texto) override {
        // Only the latest warning of the event is kept.
        aviso_ = json{{"pagina", campo.Pagina()}, {"indice", campo.Indice()}, {"texto", texto}};
    }

    // Sigue los cambios de cada campo y del formulario.
    void Seguir(Formulario& formulario) {
        // Drops the connections held for a previous form, then sizes the change flags to this
        // form's fields. Indices follow Campos() order.
        conexiones_.clear();
        cambiados_.assign(formulario.Campos().size(), false);
        for (std::size_t k = 0; k < formulario.Campos().size(); ++k) {
            Campo* c = formulario.Campos()[k].get();
            // Marks field k as changed and records it as the last touched field. It also gives it
            // any message that is still waiting for a field.
            const auto marcar = [this, c, k] {
                cambiados_[k] = true;
                tocado_ = c;
                if (mensaje_sin_campo_) campo_mensaje_ = c;
                mensaje_sin_campo_ = false;
            };
            conexiones_.push_back(c->Texto_Cambiado.Conectar([marcar](const std::string&) { marcar(); }));
            conexiones_.push_back(c->Estado_Cambiado.Conectar(marcar));
            conexiones_.push_back(c->Seleccion_Pedida.Conectar([this, c] { seleccionar_ = c; }));
        }
        conexiones_.push_back(formulario.Modelo_Cambiado.Conectar([this] { modelo_cambiado_ = true; }));
        // Replaces the form's callback and captures the form by reference. It is only valid while
        // this form exists, and Formulario_Al_Dia calls Seguir for each new form.
        formulario.Mostrar_Indicadores = [this, &formulario] {
            // Como la página "Resultados" de la ventana: sin la ayuda.
            formulario.Ocultar_Ayuda();
            mostrar_indicadores_ = true;
        };
    }

    // Empieza un evento sobre `campo` (o ninguno): nada anotado todavía.
    void Empezar(const Formulario& formulario, Campo* campo) {
        // Snapshots each field's editing state at the start, so Cambios can report a field whose
        // editing state flipped even though its text did not change.
        std::fill(cambiados_.begin(), cambiados_.end(), false);
        en_edicion_.clear();
        for (const auto& c : formulario.Campos()) en_edicion_.push_back(c->En_Edicion());
        foco_ = seleccionar_ = campo_mensaje_ = nullptr;
        tocado_ = campo;
        mensaje_sin_foco_ = mensaje_sin_campo_ = modelo_cambiado_ = mostrar_indicadores_ = false;
        mensajes_.clear();
        aviso_ = nullptr;
        subpagina_.reset();
    }

    // La caja ya muestra otro texto que el del campo: se devuelve aunque el
    // campo termine con el mismo de antes.
    void Marcar(const Campo& campo) {
        // The field's position in the catalog is used as its index in cambiados_. This relies on
        // Campos() being in catalog order.
        cambiados_[static_cast<std::size_t>(&campo.Def() - cereza::Catalogo().data())] = true;
    }

    json Cambios(const Formulario& f, bool todos) const {
        json campos = json::array();
        for (std::size_t k = 0; k < f.Campos().size(); ++k) {
            const Campo& c = *f.Campos()[k];
            // A field is left out unless all fields were asked for, it changed, or its editing
            // state differs from the snapshot taken by Empezar.
            if (!todos && !cambiados_[k] && en_edicion_[k] == c.En_Edicion()) continue;
            campos.push_back({{"pagina", c.Pagina()},
                              {"indice", c.Indice()},
                              {"texto", c.Texto()},
                              {"habilitado", c.Habilitado()},
                              {"resaltado", c.Resaltado()},
                              {"en_edicion", c.En_Edicion()}});
        }
        return json{{"campos", campos},
                    {"foco", Clave_Campo(foco_)},
                    {"seleccionar", Clave_Campo(seleccionar_)},
                    {"aviso", aviso_},
                    {"mensaje", mensajes_.empty() ? json(nullptr) : json(mensajes_)},
                    {"mensaje_campo", mensajes_.empty() ? json(nullptr) : Clave_Campo(campo_mensaje_)},
                    {"subpagina_inversiones", subpagina_ ? json(*subpagina_) : json(nullptr)},
                    {"pagina", f.Pagina()},
                    {"ayuda", f.Texto_Ayuda()},
                    {"ayuda_visible", f.Ayuda_Visible()},
                    {"pista_marco", f.Pista_Marco()},
                    {"costo_maquinaria", f.Costo_Maquinaria_Propia()},
                    {"maquinaria_propia", f.Maquinaria_Propia()},
                    {"metodo", f.Metodo_Preplantacion()},
                    {"marco_metodo", {f.Marco_Metodo(0), f.Marco_Metodo(1)}},
                    {"modelo_cambiado", modelo_cambiado_},
                    {"mostrar_indicadores", mostrar_indicadores_}};
    }

    // Public so that Formulario_Al_Dia can hide the view while it opens a stored case.
    bool visible_ = true;

private:
    std::vector<Conexion> conexiones_;
    std::vector<bool> cambiados_, en_edicion_;
    Campo* foco_ = nullptr;
    Campo* seleccionar_ = nullptr;
    Campo* campo_mensaje_ = nullptr;
    Campo* tocado_ = nullptr;  // el último campo que cambió (o el del evento)
    bool mensaje_sin_foco_ = false;
    bool mensaje_sin_campo_ = false;
    bool modelo_cambiado_ = false;
    bool mostrar_indicadores_ = false;
    std::string mensajes_;
    json aviso_;
    std::optional<int> subpagina_;
};

// Saved texts are derived from each definition's initial value, as the form would store them.
Nucleo::Nucleo() : libro_(std::make_unique<Libro>(Modelo_Vacio())), vista_(std::make_unique<VistaWeb>()) {
    // Como un caso nuevo de la ventana: cada campo con su texto inicial.
    for (const DefCampo& def : cereza::Catalogo())
        caso_.Definir_Texto(def.pagina, def.indice, Texto_Para_Guardar(def, def.inicial));
}

Nucleo::~Nucleo() = default;
Nucleo::Nucleo(Nucleo&&) noexcept = default;

// caso_nuevo_ is a plain flag and is copied. The other members move in the order the existing
// comment explains.
Nucleo& Nucleo::operator=(Nucleo&& otro) noexcept {
    // El formulario mira el libro y la vista: se va antes que ellos.
    formulario_ = std::move(otro.formulario_);
    vista_ = std::move(otro.vista_);
    libro_ = std::move(otro.libro_);
    caso_ = std::move(otro.caso_);
    caso_nuevo_ = otro.caso_nuevo_;
    return *this;
}

// Assigning a freshly built Nucleo gives a new copy of the empty model and initial texts with no
// form. The answer reports the book's sheet count.
std::string Nucleo::Abrir_Modelo() {
    return Responder([&] {
        *this = Nucleo();
        return json{{"hojas", libro_->Cantidad_Hojas()}};
    });
}

// The next form event rebuilds the form and opens caso_ as a stored case instead of sending it as
// a new one.
void Nucleo::Olvidar_Formulario() {
    formulario_.reset();
    caso_nuevo_ = false;
}

// The book is reset before the form is built. Values written directly by Escribir_Campo and
// similar verbs are then replayed through the form from caso_, not kept.
Formulario& Nucleo::Formulario_Al_Dia() {
    if (formulario_) return *formulario_;
    // Sobre el modelo recién abierto, como una ventana nueva: un caso nuevo
    // manda cada campo al modelo; uno escrito por la línea de órdenes se abre.
    *libro_ = Modelo_Vacio();
    formulario_ = std::make_unique<Formulario>(*libro_, *vista_);
    vista_->Seguir(*formulario_);
    // Empezar runs before the case is filled or sent, so what that produces counts toward the
    // first Cambios. Evento skips its own Empezar for a freshly built form.
    vista_->Empezar(*formulario_, nullptr);
    if (caso_nuevo_) {
        formulario_->Enviar_Todos();
    } else {
        vista_->visible_ = false;
        formulario_->Llenar_Con_Caso(caso_);
        vista_->visible_ = true;
    }
    return *formulario_;
}

template <typename F>
std::string Nucleo::Evento(int pagina, int indice, F&& f) {
    return Responder([&] {
        // Checks the field before any form is built, so a bad address fails without side effects.
        // A negative pagina means the event is not about a field.
        if (pagina >= 0) Def_Campo(pagina, indice);  // que exista: si no, el error
        // Recién armado, lo que pasó al armarlo (los avisos de un caso
        // abierto) es parte de los Cambios, y todos los campos también.
        const bool armado = !formulario_;
        Formulario& formulario = Formulario_Al_Dia();
        Campo* campo = pagina >= 0 ? formulario.Campo_En(pagina, indice) : nullptr;
        if (!armado) vista_->Empezar(formulario, campo);
        json extra = json::object();
        // The action's return value asks for every field. A form built during this call always
        // reports all fields.
        const bool todos = f(formulario, campo, extra) || armado;
        json r = vista_->Cambios(formulario, todos);
        // Verb-specific keys (tecla, texto, corregido) are added at the top level; update
        // overwrites any key of the same name.
        r.update(extra);
        // El caso a la vista, para los verbos de la línea de órdenes.
        Caso caso = formulario.Caso_Actual();
        caso.numero = caso_.numero;
        caso.nombre = caso_.nombre;
        caso_ = std::move(caso);
        return r;
    });
}

std::string Nucleo::Estado_Formulario() {
    // Does nothing on the form and asks for every field, giving the whole state.
    return Evento(-1, 0, [](Formulario&, Campo*, json&) { return true; });
}

std::string Nucleo::Tomar_Foco(int pagina, int indice) {
    return Evento(pagina, indice, [](Formulario& f, Campo* c, json&) {
        f.Al_Tomar_Foco(*c);
        return false;
    });
}

std::string Nucleo::Dejar_Campo(int pagina, int indice) {
    return Evento(pagina, indice, [](Formulario& f, Campo* c, json&) {
        f.Al_Perder_Foco(*c);
        return false;
    });
}

std::string Nucleo::Tecla(int pagina, int indice, int codigo) {
    return Evento(pagina, indice, [codigo](Formulario& f, Campo* c, json& extra) {
        // The form's result for the key is returned under "tecla".
        extra["tecla"] = f.Tecla(*c, codigo);
        return false;
    });
}

std::string Nucleo::Texto_Escrito(int pagina, int indice, const std::string& texto) {
    return Evento(pagina, indice, [&](Formulario&, Campo* c, json&) {
        // Marked before the text is set, so the field is reported even if its rules put back the
        // old text.
        vista_->Marcar(*c);
        c->Definir_Texto(texto);
        return false;
    });
}

std::string Nucleo::Pegar(int pagina, int indice, const std::string& texto) {
    return Evento(pagina, indice, [&](Formulario& f, Campo* c, json& extra) {
        // An empty result means the paste is refused: "texto" is null and the form is told, with
        // the original text, instead of the field changing.
        const auto limpio = Texto_Pegado(texto, c->Tipo());
        extra["texto"] = limpio ? json(*limpio) : json(nullptr);
        if (!limpio) {
            f.Pegado_Rechazado(*c, texto);
            return false;
        }
        // Lo que entra es como lo escrito (Texto_Escrito): lo controlan las
        // reglas del campo y llega al modelo al dejarlo.
        vista_->Marcar(*c);
        c->Definir_Texto(*limpio);
        return false;
    });
}

std::string Nucleo::Tabular(int pagina, int indice, bool atras) {
    return Evento(pagina, indice, [atras](Formulario& f, Campo* c, json&) {
        f.Tabular(*c, atras);
        return false;
    });
}

std::string Nucleo::Elegir_Maquinaria_Propia(bool marcada) {
    return Evento(-1, 0, [marcada](Formulario& f, Campo*, json&) {
        f.Elegir_Maquinaria_Propia(marcada);
        return false;
    });
}

std::string Nucleo::Elegir_Metodo(int metodo) {
    return Evento(-1, 0, [metodo](Formulario& f, Campo*, json&) {
        // Only 0 or 1 is allowed here, while Definir_Elecciones and case input also allow -1.
        if (metodo != 0 && metodo != 1) throw std::invalid_argument("El método de preplantación es 0 o 1.");
        f.Elegir_Metodo(metodo);
        return false;
    });
}

std::string Nucleo::Usar_Marco() {
    return Evento(-1, 0, [](Formulario& f, Campo*, json&) {
        f.Usar_Marco();
        return false;
    });
}

std::string Nucleo::Cambiar_Pagina(int pagina) {
    return Evento(-1, 0, [pagina](Formulario& f, Campo*, json&) {
        // Range checked here so that only valid pages reach the form.
        if (pagina < 0 || pagina >= kPaginasCaso)
            throw std::invalid_argument("No hay página " + std::to_string(pagina) + ".");
        f.Cambiar_Pagina(pagina);
        return false;
    });
}

std::string Nucleo::Llenar_Con_Caso(const std::string& texto) {
    // A case that does not parse is answered as an error before anything is dropped, so the form
    // and caso_ stay as they were.
    Caso caso;
    try {
        caso = Leer_Texto_Caso(texto, "caso");
    } catch (const std::exception& e) {
        return Responder([&] { return json{{"error", std::string(e.what())}}; });
    }
    // Se arma de nuevo con este caso: el primer evento lo abre.
    formulario_.reset();
    caso_ = std::move(caso);
    caso_nuevo_ = false;
    // Un caso guardado fuera de las reglas de los campos se abre corregido:
    // la página lo cuenta como cambiado.
    return Evento(-1, 0, [](Formulario& f, Campo*, json& extra) {
        extra["corregido"] = f.Corregido_Al_Abrir();
        return true;
    });
}

// Builds the form if needed, then passes the case through Texto_Caso and parses it back. The
// answer is the same JSON object a case file holds.
std::string Nucleo::Caso_Actual() {
    return Responder([&] {
        Caso caso = Formulario_Al_Dia().Caso_Actual();
        caso.numero = caso_.numero;
        caso.nombre = caso_.nombre;
        return json::parse(Texto_Caso(caso));
    });
}

std::string Nucleo::Huella() {
    return Responder([&] { return json(Formulario_Al_Dia().Huella()); });
}

// Each case is written out and parsed back, giving the file shape. A case that fails to read makes
// the whole answer an error.
std::string Nucleo::Leer_Archivo_Casos(const std::string& texto, const std::string& origen) const {
    return Responder([&] {
        json casos = json::array();
        for (const Caso& c : Leer_Texto_Casos(texto, origen)) casos.push_back(json::parse(Texto_Caso(c)));
        return json{{"casos", casos}};
    });
}

std::string Nucleo::Falla_Nombre(const std::string& nombre) const {
    return Responder([&] { return json{{"falla", Falla_Nombre_Caso(nombre)}}; });
}

std::string Nucleo::Texto_Archivo_Casos(const std::string& pedido) const {
    return Responder([&] {
        const json j = json::parse(pedido);
        // Se leen como un archivo, con sus reglas y sus mensajes: lo que se
        // escribe se vuelve a leer. Los casos guardados salen como están, aunque
        // no cumplan las reglas entre campos (un respaldo no deja ninguno
        // afuera); importarlos lo dirá.
        const json archivo = {{"formato", kFormatoCasos}, {"casos", j.at("casos")}};
        // Writing what was read means the output text is exactly what the reader accepts again.
        return json{{"texto", Texto_Casos(Leer_Texto_Casos(archivo.dump(), "casos", ReglasEntreCampos::Dejar_Pasar))}};
    });
}

// Ties the derived cells to the choices stored in caso_; call it after anything that changes those
// choices or the fields they depend on.
void Nucleo::Seguir_Derivadas() { cereza::Seguir_Derivadas(*libro_, caso_.maquinaria_propia, caso_.metodo); }

std::string Nucleo::Escribir_Campo(int pagina, int indice, const std::string& texto) {
    return Responder([&] {
        const DefCampo& def = Def_Campo(pagina, indice);
        // A blank text reaches the model as 0, while caso_ keeps the blank as typed. For example,
        // "  " writes 0 and saves Texto_Para_Guardar(def, "  "). A text that is not a number
        // changes nothing: "motivo" says why and "pantalla" echoes the input.
        const auto valor = Valor_Para_Modelo(def, Recortar_Blancos(texto).empty() ? std::string_view("0") : texto);
        if (valor) {
            caso_.Definir_Texto(pagina, indice, Texto_Para_Guardar(def, texto));
            cereza::Escribir_Campo(*libro_, def, *valor);
            Seguir_Derivadas();
            // The book was changed directly, so the form is dropped and rebuilt from caso_ when it
            // is next needed.
            Olvidar_Formulario();
        }
        return json{{"escrito", valor.has_value()},
                    {"guardado", caso_.Texto(pagina, indice)},
                    {"pantalla", valor ? Texto_Pantalla(def, *valor) : texto},
                    {"motivo", valor ? std::string() : Motivo_No_Numero(Recortar_Blancos(texto))}};
    });
}

std::string Nucleo::Definir_Elecciones(bool maquinaria_propia, int metodo) {
    return Responder([&] {
        if (metodo < -1 || metodo > 1) throw std::invalid_argument("El método de preplantación es -1, 0 o 1.");
        // Only a change of state acts: marking writes the own-machinery cost, and unmarking
        // restores the contracted hour from its saved text. Sending the same value again writes
        // neither.
        const bool marcada = maquinaria_propia && !caso_.maquinaria_propia;
        const bool desmarcada = !maquinaria_propia && caso_.maquinaria_propia;
        caso_.maquinaria_propia = maquinaria_propia;
        caso_.metodo = metodo;
        Olvidar_Formulario();
        if (marcada) Escribir_Costo_Maquinaria_Propia(*libro_);
        if (desmarcada) {
            // La hora de máquina vuelve a ser la del campo.
            const DefCampo& def = Def_Campo(kHoraMaquinaContratada.pagina, kHoraMaquinaContratada.indice);
            const std::string& t = caso_.Texto(def.pagina, def.indice);
            // Blank counts as 0, as in Escribir_Campo. If the saved text is not a number, the
            // model keeps whatever the cost left there.
            const auto v = Valor_Para_Modelo(def, Recortar_Blancos(t).empty() ? std::string_view("0") : t);
            if (v) cereza::Escribir_Campo(*libro_, def, *v);
        }
        Seguir_Derivadas();
        return json{{"maquinaria_propia", maquinaria_propia},
                    {"metodo", metodo},
                    {"costo_maquinaria_propia", Costo_Maquinaria_Propia(*libro_)}};
    });
}

std::string Nucleo::Escribir_Caso(const std::string& texto) {
    return Responder([&] {
        // The request is parsed before any state changes, so a bad request leaves the book, the
        // form and caso_ untouched. The book is reset so that nothing from the previous case
        // remains.
        Caso caso = Caso_De_Json(json::parse(texto));
        Olvidar_Formulario();
        *libro_ = Modelo_Vacio();
        cereza::Escribir_Caso(*libro_, caso);
        caso_ = std::move(caso);
        return json{{"escrito", true}};
    });
}

std::string Nucleo::Leer_Caso() const {
    return Responder([&] { return Caso_Json(caso_); });
}

std::string Nucleo::Escribir_Entradas(const std::string& contenido) {
    return Responder([&] {
        // numero counts every line, including the ones Inicio_Linea_Util skips, so errors name the
        // line as it stands in the input. Example "a\nb": the first pass takes "a" up to 1 and
        // moves to 2; the second finds no newline, takes "b" to the end and moves past it.
        int numero = 0, escritas = 0;
        Lote lote(*libro_);
        for (std::size_t desde = 0; desde < contenido.size();) {
            const std::size_t fin = std::min(contenido.find('\n', desde), contenido.size());
            std::string linea = contenido.substr(desde, fin - desde);
            desde = fin + 1;
            const auto inicio = Inicio_Linea_Util(linea, ++numero);
            if (!inicio) continue;
            try {
                Asignar_Celda(*libro_, std::string_view(linea).substr(*inicio));
            } catch (const ErrorPuente& e) {
                // The bridge error is reported with its line number, and the remaining lines are
                // not read.
                throw std::invalid_argument("Línea " + std::to_string(numero) + ": " + e.what());
            }
            ++escritas;
        }
        return json{{"escritas", escritas}};
    });
}

std::string Nucleo::Caso_De_Entradas(const std::string& contenido, const std::string& origen) const {
    return Responder([&] { return Caso_Json(cereza::Caso_De_Entradas(contenido, origen)); });
}

std::string Nucleo::Leer_Indicadores() {
    return Responder([&] {
        CajasIndicadores cajas, ordenes;
        // Computed twice: cajas get the texts the page shows, and ordenes get the same boxes with
        // SinValor::Error_Modelo, as the command line prints them.
        const Cifras cifras = Calcular_Indicadores(*libro_, cajas);
        const CajasIndicadores ayudas = Ayudas_Indicadores(cifras);
        // La página muestra un error del modelo como $ 0,00 y lo que no hay con
        // palabras («Sin TIR»); se da también el error (error_modelo) y el
        // texto como lo escribe cereza-modelo --caso (ordenes).
        Calcular_Indicadores(*libro_, ordenes, SinValor::Error_Modelo);
        // Only the boxes listed below carry a raw value to check for a model error. The others
        // keep a default-constructed Valor.
        std::array<Valor, kCajasIndicadores> valores{};
        valores[1] = cifras.inversion;
        valores[2] = cifras.sin.tir;
        valores[3] = cifras.sin.van;
        valores[4] = cifras.con.tir;
        valores[5] = cifras.con.van;
        valores[12] = cifras.sin.renta_anual;
        valores[13] = cifras.con.renta_anual;
        json lista = json::array();
        for (const Indicador& i : kIndicadores) {
            json caja = {{"caja", i.caja},
                         {"rotulo", i.rotulo},
                         {"texto", cajas[static_cast<std::size_t>(i.caja)]},
                         {"ayuda", ayudas[static_cast<std::size_t>(i.caja)]},
                         {"ordenes", ordenes[static_cast<std::size_t>(i.caja)]}};
            const Valor& v = valores[static_cast<std::size_t>(i.caja)];
            if (v.es_error()) caja["error_modelo"] = libro_->Texto_Valor(v);
            lista.push_back(caja);
        }
        return json{{"cajas", lista}, {"nota_tasa", Nota_Tasa(cifras.tasa)}};
    });
}

std::string Nucleo::Leer_Celda(const std::string& celda) {
    return Responder([&] {
        // Called first because it validates the name. The later lookups rely on it: rfind takes
        // the last '!' and the position is dereferenced unchecked.
        const std::string valor = Texto_Celda_Nombrada(*libro_, celda);  // valida hoja, referencia y área
        const std::size_t bang = celda.rfind('!');
        const int hoja = libro_->Buscar_Hoja(celda.substr(0, bang));
        const Posicion p = *Leer_Posicion(celda.substr(bang + 1));
        json r = Valor_Json(*libro_, libro_->Valor_Celda(hoja, p));
        r["valor"] = valor;
        r["contenido"] = "";
        r["formato"] = "General";
        // With no cell view at the position, contenido stays "" and formato "General", and texto
        // falls back to the shown value.
        for (const VistaCelda& c : libro_->Celdas_Hoja(hoja))
            if (c.pos == p) {
                r["contenido"] = c.contenido;
                r["formato"] = c.formato;
                r["texto"] = c.texto;
            }
        if (!r.contains("texto")) r["texto"] = valor;
        return r;
    });
}

// Sheets are numbered from 1. Each line is Hoja!Posición, a tab, the content, a tab and the shown
// text; cells with no content are left out.
std::string Nucleo::Volcar() const {
    return Responder([&] {
        std::string salida;
        for (int h = 1; h <= libro_->Cantidad_Hojas(); ++h) {
            const std::string nombre = libro_->Nombre_Hoja(h);
            for (const VistaCelda& c : libro_->Celdas_Hoja(h)) {
                if (c.contenido.empty()) continue;  // solo formato
                salida += nombre + '!' + Texto_Posicion(c.pos) + '\t' + c.contenido + '\t' + c.texto + '\n';
            }
        }
        return json{{"texto", salida}};
    });
}

std::string Nucleo::Datos_Grafico(const std::string& id) {
    return Responder([&] {
        const Grafico* g = Buscar_Grafico(id);
        if (!g) throw std::invalid_argument("No hay gráfico «" + id + "».");
        json r = {{"id", g->id}, {"titulo", g->titulo}, {"torta", g->torta}, {"datos", cereza::Datos_Grafico(*libro_, *g)}};
        // The total is sent only for pie charts.
        if (g->torta) r["total"] = Total_Grafico(*libro_, *g);
        return r;
    });
}

std::string Nucleo::Tabla_Resultado(const std::string& id) {
    return Responder([&] {
        const TablaResultado* t = Buscar_Tabla(id);
        if (!t) throw std::invalid_argument("No hay tabla «" + id + "».");
        const Grilla g = Armar_Tabla(*libro_, *t);
        // The CSV holds only the headers and rows; the title and widths go as separate keys.
        TablaTexto csv;
        csv.encabezados = g.encabezados;
        csv.filas = g.filas;
        return json{{"titulo", g.titulo},   {"encabezados", g.encabezados}, {"filas", g.filas},
                    {"anchos", g.anchos},   {"csv", Texto_Csv(csv)}};
    });
}

// For each page it lists subpages, groups and first fields. A group's "desde" is the index of its
// first field. Optional keys (habilitacion, encabezado, suma, plazo) appear only for fields that
// have them.
std::string Nucleo::Catalogo() const {
    return Responder([&] {
        json paginas = json::array();
        for (int p = 0; p < kPaginasCaso; ++p) {
            json sub = json::array();
            for (const DefSubpagina& s : Subpaginas(p)) sub.push_back({{"desde", s.desde}, {"titulo", s.titulo}});
            json primeros = json::array();
            for (ClaveCampo c : Primeros_Campos(p)) primeros.push_back(c.indice);
            json grupos = json::array();
            for (const GrupoCampos& g : Grupos_Pagina(p))
                grupos.push_back({{"titulo", g.titulo}, {"desde", g.campos.front().indice}, {"campos", g.campos.size()}});
            paginas.push_back({{"titulo", kTitulosPaginas[p]}, {"subpaginas", sub}, {"grupos", grupos},
                               {"primeros", primeros}});
        }
        json campos = json::array();
        for (const DefCampo& d : cereza::Catalogo()) {
            json c = {{"pagina", d.pagina},
                      {"indice", d.indice},
                      {"titulo", d.titulo},
                      {"titulo_completo", Titulo_Completo(d)},
                      {"grupo", d.grupo},
                      {"tipo", Texto_Tipo(d.tipo)},
                      {"inicial", d.inicial},
                      {"habilitado", d.habilitado},
                      {"celda", d.celda},
                      {"unidad", d.unidad},
                      {"ayuda", d.ayuda},
                      {"maximo", Numero(d.Maximo())},
                      {"subpagina", Subpagina(d)}};
            if (const Habilitacion* h = Habilitacion_De(d))
                c["habilitacion"] = {{"eleccion", Nombre_Eleccion(h->eleccion)}, {"valor", h->valor}};
            if (const EncabezadoCajas* e = Encabezado_Antes_De(d))
                c["encabezado"] = {{"chico", e->chico}, {"monto", e->monto}};
            if (const SumaGrupo* s = Suma_De(d))
                c["suma"] = {{"maximo", s->maximo}, {"momento", kMomentos[static_cast<int>(s->momento)]},
                             {"aviso", s->aviso}, {"restante", s->restante}};
            if (const PlazoPrestamo* pl = Plazo_De(d))
                c["plazo"] = {{"anio", pl->anio}, {"cuotas", Clave(pl->cuotas)}, {"gracia", Clave(pl->gracia)}};
            json topes = json::object();
            for (int m = 0; m < 4; ++m)
                if (const char* aviso = Aviso_Tope(d.tipo, static_cast<Momento>(m))) topes[kMomentos[m]] = aviso;
            c["avisos_tope"] = topes;
            campos.push_back(c);
        }
        json indicadores = json::array();
        for (const Indicador& i : kIndicadores) indicadores.push_back({{"caja", i.caja}, {"rotulo", i.rotulo}});
        json graficos = json::array();
        for (const Grafico& g : Graficos())
            graficos.push_back({{"id", g.id}, {"titulo", g.titulo}, {"torta", g.torta}});
        json tornado = json::array();
        for (const VariableEstudio& v : Variables_Tornado()) {
            json claves = json::array();
            for (ClaveCampo c : v.campos) claves.push_back(Clave(c));
            tornado.push_back({{"nombre", v.nombre}, {"campos", claves}});
        }
        return json{{"paginas", paginas},
                    {"campos", campos},
                    {"momentos", kMomentos},
                    {"aviso_plazos", kAvisoPlazos},
                    {"plazo_con_cada_tecla", Clave(kPlazoConCadaTecla)},
                    {"columnas_prestamo", kColumnasPrestamo},
                    {"hora_maquina_contratada", Clave(kHoraMaquinaContratada)},
                    {"pagina_metodo", kPaginaMetodo},
                    {"tasa_descuento", Clave(kTasaDescuento)},
                    {"indicadores", indicadores},
                    {"graficos", graficos},
                    {"variables_tornado", tornado},
                    {"sorteo_precios", kSorteoPrecios},
                    {"desactualizado",
                     {{"riesgo", Texto_Desactualizado(kQueHacerRiesgo)},
                      {"analisis", Texto_Desactualizado(kQueHacerAnalisis)}}}};
    });
}

// The other fields are read from the texts saved in caso_, not from the form, and a text that does
// not read as a number counts as 0.
std::string Nucleo::Validar(int pagina, int indice, const std::string& texto, const std::string& momento) const {
    return Responder([&] {
        const DefCampo& def = Def_Campo(pagina, indice);
        const Momento m = Leer_Momento(momento);
        // En unidades de pantalla (puntos en los porcentajes), como los controla el validador.
        const auto en_pantalla = [](const DefCampo& d, double modelo) { return Es_Porcentaje(d.tipo) ? modelo * 100 : modelo; };
        // A blank text is checked as 0, and so is a text that is not a number, through value_or.
        const auto propio = Valor_Para_Modelo(def, Recortar_Blancos(texto).empty() ? std::string_view("0") : texto);
        const double valor = en_pantalla(def, propio.value_or(0.0));
        const auto violacion = Validar_Valor(def, m, [&](const DefCampo& d) {
            if (d.pagina == def.pagina && d.indice == def.indice) return valor;
            return Leer_Texto_Campo(caso_.Texto(d.pagina, d.indice)).value_or(0.0);
        });
        if (!violacion) return json{{"violacion", nullptr}};
        // Indexed by the rule's enumeration value, so this order must follow that enumeration.
        constexpr const char* kReglas[] = {"tope", "suma_grupo", "plazo_prestamo"};
        return json{{"violacion",
                     {{"regla", kReglas[static_cast<int>(violacion->regla)]},
                      {"aviso", violacion->aviso},
                      {"admitido", Numero(violacion->admitido)}}}};
    });
}

std::string Nucleo::Calcular_Equilibrios() const {
    return Responder([&] {
        // The study works on the current book, including values written directly without the form.
        Estudio estudio(*libro_);
        const auto puntos = cereza::Calcular_Equilibrios(estudio);
        json lista = json::array();
        for (const PuntoEquilibrio& p : puntos)
            lista.push_back({{"variable", p.variable},
                             {"unidad", p.unidad},
                             {"valor_caso", Numero(p.valor_caso)},
                             {"equilibrio", p.equilibrio ? Numero(*p.equilibrio) : json(nullptr)},
                             {"desde", Numero(p.desde)},
                             {"hasta", Numero(p.hasta)},
                             {"margen", p.margen ? Numero(*p.margen) : json(nullptr)},
                             {"hay_van", p.hay_van}});
        return json{{"puntos", lista}, {"tabla", Texto_Tabla(Texto_Equilibrios(puntos))}};
    });
}

std::string Nucleo::Calcular_Sensibilidad(const std::string& opciones) const {
    return Responder([&] {
        // An empty options string is taken as {}, leaving Recorrido's default amplitude and step.
        // Validar_Recorrido's warning becomes the error.
        const json j = json::parse(opciones.empty() ? "{}" : opciones);
        Recorrido r;
        r.amplitud = j.value("amplitud", r.amplitud);
        r.paso = j.value("paso", r.paso);
        if (const std::string aviso = Validar_Recorrido(r); !aviso.empty()) throw std::invalid_argument(aviso);
        Estudio estudio(*libro_);
        // The same range is used for both axes, prices and yields.
        const TablaSensibilidad t = Calcular_Tabla(estudio, r, r);
        return json{{"precios", t.precios},
                    {"rendimientos", t.rendimientos},
                    {"fila_base", t.fila_base},
                    {"columna_base", t.columna_base},
                    {"van", Texto_Tabla(Texto_Tabla(t, false))},
                    {"tir", Texto_Tabla(Texto_Tabla(t, true))}};
    });
}

std::string Nucleo::Calcular_Tornado(double variacion) const {
    return Responder([&] {
        if (const std::string aviso = Validar_Variacion(variacion); !aviso.empty()) throw std::invalid_argument(aviso);
        Estudio estudio(*libro_);
        const Tornado t = cereza::Calcular_Tornado(estudio, variacion);
        return json{{"tabla", Texto_Tabla(Texto_Tornado(t))}, {"datos", Datos_Tornado(t)}};
    });
}

std::string Nucleo::Simular(const std::string& pedido) const {
    return Responder([&] {
        const json j = json::parse(pedido);
        const OpcionesRiesgo o = Opciones_Riesgo(*libro_, j);
        // Without "desde" and "hasta" the whole run is simulated. The answer carries desde and the
        // seed, so a request can ask for just one part of the run.
        const int desde = j.value("desde", 0), hasta = j.value("hasta", o.simulaciones);
        const Simulaciones s = Simular_Tramo(*libro_, o, desde, hasta);
        json van = json::array(), tir = json::array();
        for (double v : s.van) van.push_back(Numero(v));
        for (double v : s.tir) tir.push_back(Numero(v));
        return json{{"desde", desde}, {"semilla", o.semilla}, {"van", van}, {"tir", tir}, {"recupero", s.recupero}};
    });
}

std::string Nucleo::Resumir_Riesgo(const std::string& simulaciones) const {
    return Responder([&] {
        const json j = json::parse(simulaciones);
        Simulaciones s;
        // null entries, which Numero uses for NaN and infinity, read back as NaN.
        for (const json& v : j.at("van")) s.van.push_back(Numero_De(v));
        for (const json& v : j.at("tir")) s.tir.push_back(Numero_De(v));
        s.recupero = j.at("recupero").get<std::vector<int>>();
        if (s.tir.size() != s.van.size() || s.recupero.size() != s.van.size())
            throw std::invalid_argument("«van», «tir» y «recupero» tienen que tener el mismo largo.");
        // The case's VAN is taken from the cell at {18, 3} of sheet "cash flow". Anything other
        // than a number passes NaN to Resumir.
        const Valor van = libro_->Valor_Celda(libro_->Buscar_Hoja("cash flow"), {18, 3});
        const ResumenRiesgo r = Resumir(s, van.tipo == TipoValor::Numero ? van.numero : std::nan(""));
        const TablaTexto resumen = Texto_Resumen_Riesgo(r), recupero = Texto_Recupero_Riesgo(r);
        return json{{"resumen", Texto_Tabla(resumen)},
                    {"recupero", Texto_Tabla(recupero)},
                    {"texto", Con_Tabuladores(resumen) + '\n' + Con_Tabuladores(recupero)},
                    {"datos", Datos_Riesgo(r)}};
    });
}

std::string Nucleo::Comparar_Casos(const std::string& pedido) const {
    return Responder([&] {
        const json j = json::parse(pedido);
        std::vector<Caso> casos;
        for (const json& c : j.at("casos")) casos.push_back(Caso_De_Json(c));
        // Outside kMinimoComparar to kMaximoComparar the request is refused before any case is
        // computed.
        if (casos.size() < static_cast<std::size_t>(kMinimoComparar) ||
            casos.size() > static_cast<std::size_t>(kMaximoComparar))
            throw std::invalid_argument("Se comparan de " + std::to_string(kMinimoComparar) + " a " +
                                        std::to_string(kMaximoComparar) + " casos.");
        const Comparacion c = cereza::Comparar_Casos(casos);
        json archivos = json::object();
        for (const auto& [nombre, texto] : Datos_Graficos_Comparacion(c)) archivos[nombre] = texto;
        return json{{"tabla", Texto_Tabla(Tabla_Comparacion(c, j.value("todos", false)))},
                    {"aviso", Aviso_Comparacion(c)},
                    {"distintos", c.Distintos()},
                    {"archivos", archivos}};
    });
}

std::string Nucleo::Armar_Informe(const std::string& pedido) {
    return Responder([&] {
        const json j = json::parse(pedido);
        PedidoInforme p;
        p.nombre = j.value("nombre", "");
        p.numero = j.value("numero", 0);
        if (j.contains("fecha")) {
            const json& f = j.at("fecha");
            // "fecha" is an array of three integers, taken in the order given.
            p.fecha = {f.at(0).get<int>(), f.at(1).get<int>(), f.at(2).get<int>()};
        }
        // The report uses caso_ as last stored, which Evento refreshes after each form event.
        p.caso = caso_;
        p.riesgo = Opciones_Riesgo(*libro_, j);
        // Los ajustes de cada gráfico los trae la página (sus settings.xml).
        const json ajustes = j.value("ajustes", json::object());
        // Charts with no entry in "ajustes" return nullopt; an entry that is not a string throws a
        // JSON type error.
        const AjustesGrafico leer = [&](const std::string& id) -> std::optional<std::string> {
            if (!ajustes.contains(id)) return std::nullopt;
            return ajustes.at(id).get<std::string>();
        };
        try {
            const PaginasInforme r = Armar_Paginas_Informe(*libro_, p, leer);
            json archivos = json::array();
            for (const ArchivoInforme& a : r.archivos)
                archivos.push_back({{"nombre", a.nombre}, {"texto", a.texto}, {"copia_de", a.copia_de}});
            return json{{"html", r.html}, {"hojas", r.hojas}, {"archivos", archivos}};
        } catch (const ErrorInforme& e) {
            return json{{"error", e.mensaje()}};
        }
    });
}

std::string Nucleo::Medir_Recalculo(int n) {
    return Responder([&] {
        // n below 1 is refused, which also keeps the division below from being by zero.
        if (n < 1) throw std::invalid_argument("n tiene que ser al menos 1");
        const auto inicio = std::chrono::steady_clock::now();
        for (int k = 0; k < n; ++k) libro_->Recalcular_Todo();
        const std::chrono::duration<double, std::micro> total = std::chrono::steady_clock::now() - inicio;
        // media_us is total microseconds divided by n. For example, 3 runs in 600 µs give 200.
        return json{{"n", n}, {"media_us", total.count() / n}, {"formulas", libro_->Ultimas_Recalculadas()}};
    });
}

}  // namespace cereza
