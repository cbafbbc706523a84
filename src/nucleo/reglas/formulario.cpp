#include "nucleo/reglas/formulario.h"

#include <string_view>

#include "nucleo/caso/cadenas.h"
#include "nucleo/caso/caso.h"
#include "nucleo/caso/marco.h"
#include "nucleo/caso/validador.h"
#include "nucleo/modelo/libro.h"
#include "nucleo/modelo/numeros.h"

namespace cereza {
namespace {

std::string F(double valor, const char* mascara) { return Formatear(valor, mascara); }
std::string Texto(double valor) { return Numero_A_Texto(valor); }

std::optional<double> Leer_Texto(const std::string& texto) { return Leer_Texto_Campo(texto); }
double Numero_O_Cero(const std::string& texto) { return Leer_Texto(texto).value_or(0.0); }

std::optional<double> Valor_De(const Campo& campo, const std::string& texto) {
    return Valor_Para_Modelo(campo.Def(), texto);
}

// Vacío o solo blancos (también los de Unicode), como lo ve una caja de texto.
bool En_Blanco(const std::string& texto) { return Recortar_Blancos(texto).empty(); }

// El valor del modelo de un campo, en unidades de pantalla: puntos en los porcentajes.
double En_Pantalla(const Campo& campo, double valor) { return Es_Porcentaje(campo.Tipo()) ? valor * 100 : valor; }

// El campo que ya se dejó, con el valor que dio al modelo: así lo controla el tope al dejarlo.
ValorCampo Valor_Al_Dejar(const Campo& campo, double valor) {
    return [&campo, valor](const DefCampo&) { return En_Pantalla(campo, valor); };
}

// La forma de edición de un valor en unidades de pantalla: "1234,50", "20".
std::string Texto_Edicion(const Campo& campo, double valor) {
    return campo.Tipo() == TipoCampo::Llano ? F(valor, "#####0.00") : Texto(valor);
}

// El campo que sigue (paso 1) o el anterior (-1) en su página; nullptr al final (al principio).
const DefCampo* Vecino(const DefCampo& def, int paso) {
    if (paso > 0) return Campo_Siguiente(def);
    const auto pagina = Campos_Pagina(def.pagina);
    return &def > pagina.data() ? &def - 1 : nullptr;
}

// Las dos formas del signo menos: la del teclado y la de la tipografía (U+2212).
bool Empieza_Con_Menos(std::string_view t) { return t.starts_with('-') || t.starts_with("\xE2\x88\x92"); }

// Lo pegado sin lo que rodea al número en las formas que muestra el programa:
// los blancos de los lados (también los duros, U+00A0 y U+202F), el "$" de
// adelante de un número llano y el "%" de atrás de un porcentaje, con los
// blancos que los separan del número. `con_signo`: había "$" o "%".
std::string_view Sin_Envoltura(std::string_view texto, TipoCampo tipo, bool& con_signo) {
    std::string_view t = Recortar_Blancos(texto);
    con_signo = false;
    if (!Es_Porcentaje(tipo) && t.starts_with('$')) {
        t = Recortar_Blancos(t.substr(1));
        con_signo = true;
    } else if (Es_Porcentaje(tipo) && t.ends_with('%')) {
        t = Recortar_Blancos(t.substr(0, t.size() - 1));
        con_signo = true;
    }
    return t;
}

}  // namespace

const std::string kAvisoNegativo = "Este campo no admite números negativos.";
const std::string kAvisoCaracter =
    "Este campo admite solo cifras, la coma para los decimales y el punto para los miles.";

std::string Motivo_No_Numero_Campo(const std::string& texto) {
    if (Leer_Texto(texto)) return {};
    return Motivo_No_Numero(std::string(Recortar_Blancos(texto)));
}

std::string Ayuda(int pagina, int indice) {
    const DefCampo* def = Buscar_Campo(pagina, indice);
    return def ? std::string(def->ayuda) : std::string();
}

int Filtrar_Tecla(int codigo) {
    if (codigo == '.' || codigo == ',') return codigo;
    if ((codigo >= 'a' && codigo <= 'z') || (codigo >= 'A' && codigo <= 'Z')) return 0;
    if (codigo >= '0' && codigo <= '9') return codigo;
    if (codigo == 8 || codigo == 13) return codigo;
    return 0;
}

std::optional<std::string> Texto_Pegado(const std::string& texto, TipoCampo tipo) {
    bool con_signo = false;
    const std::string_view t = Sin_Envoltura(texto, tipo, con_signo);
    // Solo cifras de las de siempre: un byte fuera de ASCII es parte de otro carácter.
    for (char c : t)
        if ((c < '0' || c > '9') && c != ',' && c != '.') return std::nullopt;
    // Un "$" o un "%" sin cifras no es un número.
    if (con_signo && t.find_first_of("0123456789") == std::string_view::npos) return std::nullopt;
    return std::string(t);
}

Formulario::Formulario(Libro& modelo, Vista& vista) : modelo_(modelo), vista_(vista) {
    campos_.reserve(Catalogo().size());
    conexiones_.reserve(Catalogo().size());
    for (const DefCampo& def : Catalogo()) {
        campos_.push_back(std::make_unique<Campo>(def));
        Campo* c = campos_.back().get();
        conexiones_.push_back(c->Texto_Cambiado.Conectar([this, c](const std::string&) { Cambio(*c); }));
    }
    // La ventana empieza en "Datos", con su ayuda aunque ningún campo tenga el foco.
    texto_ayuda_ = Ayuda(0, Primeros_Campos(0).front().indice);
}

Formulario::~Formulario() = default;

Campo* Formulario::Campo_En(int pagina, int indice) const {
    const DefCampo* def = Buscar_Campo(pagina, indice);
    return def ? &Campo_De(*def) : nullptr;
}

Campo* Formulario::Campo_En(ClaveCampo clave) const { return Campo_En(clave.pagina, clave.indice); }

// Los campos están en el orden del catálogo.
Campo& Formulario::Campo_De(const DefCampo& def) const {
    return *campos_[static_cast<std::size_t>(&def - Catalogo().data())];
}

void Formulario::Definir_Ayuda(const std::string& texto) {
    if (texto == texto_ayuda_) return;
    texto_ayuda_ = texto;
    Estado_Cambiado.Emitir();
}

void Formulario::Mostrar_Ayuda(bool si) {
    if (si == pb_ayuda_visible_) return;
    pb_ayuda_visible_ = si;
    Estado_Cambiado.Emitir();
}

void Formulario::Ocultar_Ayuda() { Mostrar_Ayuda(false); }

std::optional<double> Formulario::Valor_Modelo(const Campo& campo) const {
    const std::string& t = campo.Texto();
    return Valor_De(campo, En_Blanco(t) ? std::string("0") : t);
}

void Formulario::Enviar_Campo(int pagina, int indice) {
    const DefCampo* def = Buscar_Campo(pagina, indice);
    if (!def) return;
    // Un texto que no es un número no llega al modelo: la celda conserva el
    // valor de antes y quien deja el campo avisa.
    const auto valor = Valor_Modelo(*Campo_En(pagina, indice));
    if (!valor) return;
    Escribir_Campo(modelo_, *def, *valor);
    Seguir_Derivadas();
    Refrescar_Pista_Marco();
    Modelo_Cambiado.Emitir();
}

void Formulario::Enviar_Todos() {
    {
        Lote lote(modelo_);
        for (const auto& c : campos_) {
            // Un texto que no es un número no llega al modelo (como en Enviar_Campo).
            const auto valor = Valor_Modelo(*c);
            if (valor) Escribir_Campo(modelo_, c->Def(), *valor);
        }
    }
    Seguir_Derivadas();
    Refrescar_Pista_Marco();
    Modelo_Cambiado.Emitir();
}

void Formulario::Llenar_Con_Caso(const Caso& guardado) {
    // Cada campo queda como si el usuario hubiera escrito el texto guardado y
    // lo hubiera dejado; los valores van al modelo juntos, en un solo lote, y
    // después las entradas derivadas. Un caso que no cumple las reglas de valor
    // (de una base vieja) se corrige antes: cada campo de más toma el mayor
    // valor admitido y se avisa nombrándolo, y el caso queda con cambios (lo
    // guardado sigue siendo lo de antes hasta que se guarde).
    Caso caso = guardado;
    const std::vector<Correccion> correcciones = Corregir_Reglas(caso);
    corregido_al_abrir_ = !correcciones.empty();
    llenando_ = true;
    std::vector<std::pair<const DefCampo*, double>> valores;
    valores.reserve(campos_.size());
    for (const auto& c : campos_) {
        Campo& campo = *c;
        // El aviso antes del cambio que lo explica, como al escribir: la
        // pantalla lo pone junto al campo que cambia después.
        for (const Correccion& correccion : correcciones)
            if (correccion.campo == &campo.Def()) vista_.Mensaje_Critico(Mensaje_Correccion(correccion));
        const std::string texto = caso.Texto(campo.Pagina(), campo.Indice());
        campo.Definir_Texto(En_Blanco(texto) ? std::string("0") : texto);
        auto v = Valor_De(campo, campo.Texto());
        if (!v) {
            campo.Definir_Texto("0");
            v = 0.0;
        }
        valores.emplace_back(&campo.Def(), *v);
        campo.Definir_Texto(Texto_Pantalla(campo.Def(), *v));
        campo.Definir_En_Edicion(false);
        campo.Definir_Resaltado(false);
    }
    llenando_ = false;
    {
        Lote lote(modelo_);
        for (const auto& [def, valor] : valores) Escribir_Campo(modelo_, *def, valor);
    }
    if (caso.metodo == 0 || caso.metodo == 1) {
        metodo_ = caso.metodo;
        marco_metodo_[0] = metodo_ == 0;
        marco_metodo_[1] = metodo_ == 1;
        Habilitar_Segun(Eleccion::Metodo_Preplantacion, metodo_);
    }
    maquinaria_propia_ = caso.maquinaria_propia;
    Habilitar_Segun(Eleccion::Maquinaria_Propia, maquinaria_propia_ ? 1 : 0);
    if (maquinaria_propia_) Escribir_Costo_Maquinaria_Propia(modelo_);
    cereza::Seguir_Derivadas(modelo_, maquinaria_propia_, metodo_);
    Refrescar_Maquinaria();
    Refrescar_Pista_Marco();
    Estado_Cambiado.Emitir();
    Modelo_Cambiado.Emitir();
}

Caso Formulario::Caso_Actual() const {
    Caso caso;
    for (const auto& c : campos_) caso.Definir_Texto(c->Pagina(), c->Indice(), Valor_Campo(*c));
    caso.metodo = metodo_;
    caso.maquinaria_propia = maquinaria_propia_;
    return caso;
}

void Formulario::Seguir_Derivadas() {
    // El costo de la maquinaria propia y el de la preplantación se copian al
    // modelo desde otras celdas: si cambian sus datos, la copia los sigue.
    if (cereza::Seguir_Derivadas(modelo_, maquinaria_propia_, metodo_)) Modelo_Cambiado.Emitir();
    // El rótulo del costo propio también, con la casilla marcada o no: en un
    // caso nuevo no espera a que se vuelva a la página.
    Refrescar_Maquinaria();
}

void Formulario::Confirmar_Edicion() {
    for (const auto& c : campos_) {
        if (!c->En_Edicion()) continue;
        Foco_Campo('L', *c);
        if (!c->En_Edicion()) Foco_Campo('G', *c);
    }
}

std::vector<std::string> Formulario::Huella() const {
    std::vector<std::string> h;
    h.reserve(campos_.size() + 2);
    for (const auto& c : campos_) {
        // El valor, no el texto: "20 %" y 20 son lo mismo.
        const auto v = Leer_Texto(Valor_Campo(*c));
        h.push_back(v ? Texto(*v) : c->Texto());
    }
    h.push_back(std::to_string(maquinaria_propia_ ? 1 : 0));
    h.push_back(std::to_string(metodo_));
    return h;
}

void Formulario::Pegado_Rechazado(Campo& campo, const std::string& texto) {
    // Un importe negativo del programa lleva el menos antes o después del "$".
    std::string_view t = Recortar_Blancos(texto);
    if (t.starts_with('$')) t = Recortar_Blancos(t.substr(1));
    vista_.Avisar_Campo(campo, Empieza_Con_Menos(t) ? kAvisoNegativo : kAvisoCaracter);
}

void Formulario::Foco_Campo(char modo, Campo& campo) {
    if (En_Blanco(campo.Texto())) campo.Definir_Texto("0");
    if (modo == 'G') {
        Definir_Ayuda(Ayuda(campo.Pagina(), campo.Indice()));
        // La forma de edición se arma una sola vez: entrar dos veces sin salir
        // no vuelve a multiplicar un porcentaje por 100.
        if (!campo.En_Edicion()) {
            if (const auto v = Valor_De(campo, campo.Texto())) {
                switch (campo.Tipo()) {
                    case TipoCampo::Llano: campo.Definir_Texto(F(*v, "#####0.00")); break;
                    case TipoCampo::Porcentaje:
                        campo.Definir_Texto(Texto(Redondear(*v, 2) * 100));
                        break;
                    case TipoCampo::PorcentajeDecimal:
                        campo.Definir_Texto(Texto(Redondear(*v, 3) * 100));
                        break;
                }
            }
            campo.Definir_En_Edicion(true);
            campo.Definir_Texto_Al_Entrar(campo.Texto());
        }
        campo.Definir_Resaltado(true);
        Seleccionar_Texto(campo);
    } else if (modo == 'L') {
        auto v = Valor_De(campo, campo.Texto());
        if (!v) {
            // Lo escrito no es un número: se dice y el campo vuelve a lo que tenía.
            const std::string motivo = Motivo_No_Numero_Campo(campo.Texto());
            const std::string antes = campo.Texto_Al_Entrar();
            campo.Definir_Texto(Valor_De(campo, antes) ? antes : std::string("0"));
            vista_.Mensaje_Critico(motivo + " El campo conserva el valor que tenía (" + campo.Texto() + ").");
            v = Valor_De(campo, campo.Texto());
        }
        // Un porcentaje de más no llega al modelo: se avisa, el campo vuelve al
        // valor que tenía al tomar el foco (ese es el que se escribe) y vuelve
        // a tomar el foco para corregirlo.
        std::optional<Violacion> de_mas;
        if (campo.Tipo() != TipoCampo::Llano)
            de_mas = Validar_Valor(campo.Def(), Momento::Al_Dejar, Valor_Al_Dejar(campo, *v));
        if (de_mas) {
            vista_.Mensaje_Critico(de_mas->aviso);
            Volver_A_Lo_Admitido(campo, Momento::Al_Dejar, *de_mas);
            v = Valor_De(campo, campo.Texto());
        }
        Enviar_Campo(campo.Pagina(), campo.Indice());
        campo.Definir_En_Edicion(false);
        campo.Definir_Texto(Texto_Pantalla(campo.Def(), *v));
        if (de_mas) {
            vista_.Dar_Foco(campo);
            return;
        }
        campo.Definir_Resaltado(false);
    }
}

void Formulario::Al_Tomar_Foco(Campo& campo) {
    vista_.Quitar_Secuencia_Tab();
    // Solo el campo con el foco está en edición: otro que quedó así (el foco se
    // movió con la ventana inactiva) se deja primero, como si se saliera de él.
    for (const auto& c : campos_)
        if (c.get() != &campo && c->En_Edicion()) Foco_Campo('L', *c);
    Foco_Campo('G', campo);
}

void Formulario::Al_Perder_Foco(Campo& campo) {
    Foco_Campo('L', campo);
    Controlar(campo, Momento::Al_Perder_Foco);
}

std::string Formulario::Valor_Campo(const Campo& campo) const {
    return Texto_Para_Guardar(campo.Def(), campo.Texto());
}

void Formulario::Cambio(Campo& campo) { Controlar(campo, Momento::Al_Escribir); }

ValorCampo Formulario::Lector(Momento momento, const Campo* campo, double valor) const {
    // Al escribir, cada campo vale lo que se guardaría de él; después, lo que
    // muestra su texto.
    const bool al_escribir = momento == Momento::Al_Escribir;
    return [this, al_escribir, campo, valor](const DefCampo& d) {
        const Campo& c = Campo_De(d);
        if (&c == campo) return valor;
        return Numero_O_Cero(al_escribir ? Valor_Campo(c) : c.Texto());
    };
}

bool Formulario::Controlar(Campo& campo, Momento momento) {
    // Al llenar con un caso las reglas ya se aplicaron a todo el caso junto.
    if (restaurando_ || llenando_) return false;
    const auto violacion = Validar_Valor(campo.Def(), momento, Lector(momento));
    if (!violacion) return false;
    vista_.Mensaje_Critico(violacion->aviso);
    Volver_A_Lo_Admitido(campo, momento, *violacion);
    Seleccionar_Texto(campo);
    vista_.Dar_Foco(campo);
    return true;
}

void Formulario::Volver_A_Lo_Admitido(Campo& campo, Momento momento, const Violacion& violacion) {
    const auto rechaza = [&](double valor) { return Validar_Valor(campo.Def(), momento, Lector(momento, &campo, valor)); };
    // El valor al tomar el foco, en unidades de pantalla (su forma de edición).
    // Un campo que todavía no está en edición (la conversión al entrar) no lo tiene.
    std::optional<double> admitido;
    if (campo.En_Edicion() || momento != Momento::Al_Escribir) admitido = Leer_Texto(campo.Texto_Al_Entrar());
    if (!admitido) admitido = violacion.admitido;
    if (const auto tampoco = rechaza(*admitido)) admitido = std::min(*admitido, tampoco->admitido);
    if (rechaza(*admitido)) admitido = 0.0;
    restaurando_ = true;
    if (campo.En_Edicion()) {
        campo.Definir_Texto(Texto_Edicion(campo, *admitido));
    } else {
        // Ya dejado: el valor rechazado llegó al modelo y lo reemplaza el admitido.
        campo.Definir_Texto(Texto_Pantalla(campo.Def(), Es_Porcentaje(campo.Tipo()) ? *admitido / 100 : *admitido));
        Enviar_Campo(campo.Pagina(), campo.Indice());
    }
    restaurando_ = false;
}

int Formulario::Tecla(Campo& campo, int codigo) {
    // Lo que se controla con cada tecla ve el texto de antes de ella; si no se
    // cumple, la tecla no se escribe sobre el valor que volvió.
    if (Controlar(campo, Momento::Por_Tecla)) return 0;
    const int tecla = Filtrar_Tecla(codigo);
    // Una tecla rechazada se hace notar: un signo menos perdido en silencio
    // cambiaría el número sin que nadie lo vea.
    if (tecla == 0 && codigo > 32 && codigo != 127)
        vista_.Avisar_Campo(campo, codigo == '-' ? kAvisoNegativo : kAvisoCaracter);
    if (tecla == 13) Pasar(campo, 1);
    return tecla;
}

void Formulario::Tabular(Campo& campo, bool atras) {
    if (Controlar(campo, Momento::Por_Tecla)) return;
    Pasar(campo, atras ? -1 : 1);
}

void Formulario::Pasar(Campo& campo, int paso) {
    const int p = campo.Pagina(), i = campo.Indice();
    if (p == kPaginaResultados) {
        Enviar_Campo(p, i);
        if (Mostrar_Indicadores) Mostrar_Indicadores();
        return;
    }
    // Al siguiente (o anterior) campo habilitado de la página (un campo
    // deshabilitado no puede tomar el foco: maquinaria propia, el método de
    // preplantación no elegido); en el último (el primero) no se mueve.
    const DefCampo* otro = Vecino(campo.Def(), paso);
    while (otro && !Campo_De(*otro).Habilitado()) otro = Vecino(*otro, paso);
    if (!otro) return;
    // Puede estar en otra solapa interna: se muestra antes de darle el foco.
    if (Subpagina(*otro) != Subpagina(campo.Def())) vista_.Mostrar_Subpagina_Inversiones(Subpagina(*otro));
    vista_.Dar_Foco(Campo_De(*otro));
}

void Formulario::Refrescar_Pista_Marco() {
    const auto valor = [this](ClaveCampo clave) { return Valor_Modelo(*Campo_En(clave)).value_or(0.0); };
    const std::string pista =
        cereza::Pista_Marco(valor(kPlantasHectarea), valor(kMetrosSurco), valor(kMetrosEntrePlantas));
    if (pista == pista_marco_) return;
    pista_marco_ = pista;
    Estado_Cambiado.Emitir();
}

void Formulario::Usar_Marco() {
    const auto valor = [this](ClaveCampo clave) { return Valor_Modelo(*Campo_En(clave)).value_or(0.0); };
    const auto plantas = Plantas_Del_Marco(valor(kMetrosSurco), valor(kMetrosEntrePlantas));
    if (!plantas) return;
    // Como si se lo escribiera y se dejara el campo; si tenía el foco, lo conserva.
    Campo& campo = *Campo_En(kPlantasHectarea);
    const bool con_foco = campo.En_Edicion();
    campo.Definir_Texto(Texto(*plantas));
    Foco_Campo('L', campo);
    if (con_foco) Foco_Campo('G', campo);
}

void Formulario::Refrescar_Maquinaria() {
    const std::string texto = cereza::Costo_Maquinaria_Propia(modelo_);
    if (texto == costo_maquinaria_) return;
    costo_maquinaria_ = texto;
    Estado_Cambiado.Emitir();
}

void Formulario::Habilitar_Segun(Eleccion eleccion, int valor) {
    for (const Habilitacion& h : Habilitaciones())
        if (h.eleccion == eleccion) Campo_En(h.campo)->Definir_Habilitado(h.valor == valor);
}

void Formulario::Elegir_Maquinaria_Propia(bool marcado) {
    maquinaria_propia_ = marcado;
    Habilitar_Segun(Eleccion::Maquinaria_Propia, marcado ? 1 : 0);
    // Con maquinaria propia, el rótulo del costo al día; sin ella, el campo
    // del costo contratado.
    Refrescar_Maquinaria();
    if (marcado) {
        Escribir_Costo_Maquinaria_Propia(modelo_);
    } else {
        const Campo& contratada = *Campo_En(kHoraMaquinaContratada);
        Escribir_Campo(modelo_, contratada.Def(), Valor_Modelo(contratada).value_or(0.0));
    }
    Seguir_Derivadas();
    Estado_Cambiado.Emitir();
    Modelo_Cambiado.Emitir();
}

void Formulario::Elegir_Metodo(int i) {
    if (i != 0 && i != 1) return;
    metodo_ = i;
    marco_metodo_[0] = i == 0;
    marco_metodo_[1] = i == 1;
    Habilitar_Segun(Eleccion::Metodo_Preplantacion, metodo_);
    Copiar_Costo_Preplantacion();
    Estado_Cambiado.Emitir();
}

void Formulario::Copiar_Costo_Preplantacion() {
    cereza::Copiar_Costo_Preplantacion(modelo_, metodo_);
    Modelo_Cambiado.Emitir();
}

void Formulario::Cambiar_Pagina(int pagina) {
    pagina_ = pagina;
    Mostrar_Ayuda(true);
    const bool mover = vista_.Visible();
    Campo* primero = nullptr;
    for (const ClaveCampo& c : Primeros_Campos(pagina))
        if (Campo* candidato = Campo_En(c); !primero && candidato->Habilitado()) primero = candidato;
    // La página con solapas internas se abre en la de su primer campo.
    if (primero && !Subpaginas(pagina).empty()) vista_.Mostrar_Subpagina_Inversiones(Subpagina(primero->Def()));
    // La ayuda es la de la página aunque el foco no llegue a ninguno de sus
    // campos (la ventana oculta, la fertilización sin método): la de su primer campo.
    if (const auto primeros = Primeros_Campos(pagina); !primeros.empty())
        Definir_Ayuda(primero ? Ayuda(primero->Pagina(), primero->Indice()) : Ayuda(pagina, primeros.front().indice));
    if (primero && mover) vista_.Dar_Foco(*primero);
    // El rótulo del costo de la maquinaria propia está junto a la hora contratada.
    if (pagina == kHoraMaquinaContratada.pagina) Refrescar_Maquinaria();
    if (pagina == kPaginaResultados) {
        Mostrar_Ayuda(false);
        if (Mostrar_Indicadores) Mostrar_Indicadores();
    }
    Estado_Cambiado.Emitir();
}

}  // namespace cereza
