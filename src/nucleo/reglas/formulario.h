// Las reglas de los campos de entrada de la ventana principal, sin ventanas:
// el filtro de teclas, el paso con Intro y Tab, el despachador de foco con sus dos
// formas de texto, las reglas de valor (que dicta el catálogo y aplica el
// validador), el envío de cada campo a su celda, las entradas derivadas
// (maquinaria propia, método de preplantación) y el cambio de página. La
// pantalla solo reenvía eventos y muestra el estado de los campos. Sin Qt:
// los textos son UTF-8 y quien trabaja con QString convierte en su borde.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nucleo/caso/caso.h"
#include "nucleo/reglas/campo.h"
#include "nucleo/reglas/senal.h"

namespace cereza {

class Libro;

struct Violacion;

// Lo que las reglas necesitan de la ventana.
class Vista {
public:
    virtual ~Vista() = default;
    // Un mensaje de error con el título de la aplicación y un botón Aceptar.
    virtual void Mensaje_Critico(const std::string& texto) = 0;
    // Mueve el foco: el campo que lo tenía pasa por "L" y el nuevo por "G".
    virtual void Dar_Foco(Campo& campo) = 0;
    // ¿Se ve la ventana? Sin ventana a la vista el foco no se mueve.
    virtual bool Visible() const = 0;
    // Muestra una página del control de las inversiones (0 o 1).
    virtual void Mostrar_Subpagina_Inversiones(int pagina) = 0;
    // Saca de la secuencia de Tab a todos los controles de entrada: Tab no
    // recorre la ventana; en un campo pasa al siguiente como Intro (lo hacen
    // las reglas). Corre al entrar a cada campo.
    virtual void Quitar_Secuencia_Tab() {}
    // Un aviso breve junto al campo, que no detiene al usuario (una tecla que
    // el campo no admite, un texto pegado que no es un número).
    virtual void Avisar_Campo(Campo& /*campo*/, const std::string& /*texto*/) {}
};

// Selecciona todo el texto del campo, para que lo que se escriba lo reemplace.
inline void Seleccionar_Texto(Campo& campo) { campo.Seleccionar_Todo(); }

// El texto de ayuda de un campo (vacío si la página no tiene ese índice).
std::string Ayuda(int pagina, int indice);

// Por qué un texto escrito en un campo no es un número, en una frase para el
// usuario (vacío si lo es).
std::string Motivo_No_Numero_Campo(const std::string& texto);

// Tecla filtrada: cifras, la coma decimal y el punto de miles pasan (la tecla
// decimal del teclado numérico llega ya como coma); letras, signos y blancos
// se anulan (0).
int Filtrar_Tecla(int codigo);
// Un texto pegado en un campo de esa clase (el texto entero que quedaría en la
// caja): lo que entra, como si se lo escribiera, o nullopt si trae cualquier
// otra cosa (letras, signo menos, blancos entre las cifras…). Entran las
// cifras, las comas y los puntos, sin los blancos de los lados (también los
// duros) y sin lo que rodea al número en las formas que muestra el programa:
// el "$" de adelante en un número llano ("$ 1.500,00" da "1.500,00") y el "%"
// de atrás en un porcentaje ("12,5 %" da "12,5").
std::optional<std::string> Texto_Pegado(const std::string& texto, TipoCampo tipo);
// Los avisos de lo que un campo no admite.
extern const std::string kAvisoNegativo;
extern const std::string kAvisoCaracter;

class Formulario {
public:
    Formulario(Libro& modelo, Vista& vista);
    ~Formulario();
    Formulario(const Formulario&) = delete;
    Formulario& operator=(const Formulario&) = delete;

    // El campo de esa página con ese índice; nullptr si no existe.
    Campo* Campo_En(int pagina, int indice) const;
    Campo* Campo_En(ClaveCampo clave) const;
    // El campo de esa definición del catálogo.
    Campo& Campo_De(const DefCampo& def) const;
    const std::vector<std::unique_ptr<Campo>>& Campos() const { return campos_; }

    // --- Eventos de los campos ---
    void Foco_Campo(char modo, Campo& campo);  // 'G' al tomar el foco, 'L' al dejarlo
    void Al_Tomar_Foco(Campo& campo);   // GotFocus
    void Al_Perder_Foco(Campo& campo);  // LostFocus
    // KeyPress: devuelve la tecla que queda (0 = anulada) y hace el paso con Intro.
    int Tecla(Campo& campo, int codigo);
    // Tab (Mayús+Tab con `atras`): pasa al campo siguiente (al anterior) como
    // Intro, con el mismo control de la tecla; nunca escribe en el campo.
    void Tabular(Campo& campo, bool atras);

    // Valor del campo en unidades de pantalla, para controles y guardado.
    std::string Valor_Campo(const Campo& campo) const;
    // El valor que el campo da al modelo (la fracción en los porcentajes);
    // nullopt si el texto no es un número.
    std::optional<double> Valor_Modelo(const Campo& campo) const;
    // Escribe en el modelo el texto de cada campo, como está (un caso nuevo).
    void Enviar_Todos();
    // Muestra un caso guardado en los campos y lo escribe en el modelo. Lo que
    // no cumple las reglas de valor se corrige y se avisa (Mensaje_Critico,
    // uno por campo, nombrándolo).
    void Llenar_Con_Caso(const Caso& caso);
    // Si el último caso abierto se corrigió al abrirlo: lo que se ve ya no es
    // lo guardado, y quien lo muestra lo cuenta como cambiado.
    bool Corregido_Al_Abrir() const { return corregido_al_abrir_; }
    // Lo que se guarda del caso a la vista (sin número ni nombre, que son de la ventana).
    Caso Caso_Actual() const;
    // El campo con la forma de edición, si lo hay, vuelve a la de pantalla y
    // pasa al modelo, como si se lo dejara; sigue con el foco en edición.
    void Confirmar_Edicion();
    // Lo que se guardaría del caso, para saber si cambió algo.
    std::vector<std::string> Huella() const;
    // Un texto pegado en el campo que no se puede admitir (Texto_Pegado): el
    // aviso del signo menos o el de los caracteres.
    void Pegado_Rechazado(Campo& campo, const std::string& texto);
    // Envía un campo a su celda de Entrada; un índice que la página no tiene no escribe nada.
    void Enviar_Campo(int pagina, int indice);

    // --- Entradas derivadas ---
    bool Maquinaria_Propia() const { return maquinaria_propia_; }
    void Elegir_Maquinaria_Propia(bool marcado);
    const std::string& Costo_Maquinaria_Propia() const { return costo_maquinaria_; }
    // -1 sin elegir, 0 "Pre plantación Round Up", 1 "Pre plantación verdeo".
    int Metodo_Preplantacion() const { return metodo_; }
    bool Marco_Metodo(int i) const { return marco_metodo_[i]; }
    void Elegir_Metodo(int i);
    void Copiar_Costo_Preplantacion();

    // --- Marco de plantación ---
    // "Con este marco corresponden N plantas / ha" si "Plantas / ha" se aparta
    // más del 1 % de lo que da el marco; vacío si no.
    const std::string& Pista_Marco() const { return pista_marco_; }
    // "Usar": las plantas del marco entran al campo como si se las escribiera
    // y se lo dejara (mismas reglas, llegan al modelo).
    void Usar_Marco();

    // --- Páginas y ayuda ---
    int Pagina() const { return pagina_; }
    void Cambiar_Pagina(int pagina);
    const std::string& Texto_Ayuda() const { return texto_ayuda_; }
    bool Ayuda_Visible() const { return pb_ayuda_visible_; }
    void Ocultar_Ayuda();
    // Lo llama la página "Resultados" (los indicadores).
    std::function<void()> Mostrar_Indicadores;
    // Relee el costo de la maquinaria propia del modelo.
    void Refrescar_Maquinaria();

    // Cambió algo que no es un campo: rótulo de maquinaria, ayuda, marcos, casilla.
    Senal<> Estado_Cambiado;
    // Se escribió en el modelo: lo que muestra resultados tiene que releerlo.
    Senal<> Modelo_Cambiado;

private:
    void Cambio(Campo& campo);  // Change de la caja de texto
    // Las reglas de valor que se controlan al escribir, al perder el foco o con
    // cada tecla: un campo que no cumple una se avisa, vuelve al valor que
    // tenía al tomar el foco (Volver_A_Lo_Admitido), con el texto
    // seleccionado, y vuelve a tomar el foco. true si no cumplía.
    bool Controlar(Campo& campo, Momento momento);
    // Cómo lee cada campo quien controla en ese momento; `campo`, si se da, vale `valor`.
    std::function<double(const DefCampo&)> Lector(Momento momento, const Campo* campo = nullptr,
                                                  double valor = 0) const;
    // El campo rechazado vuelve al valor que tenía al tomar el foco si ese
    // cumple las reglas del momento; si no (un caso guardado así), al mayor
    // que las cumple. Dejado el campo, ese valor pasa al modelo.
    void Volver_A_Lo_Admitido(Campo& campo, Momento momento, const Violacion& violacion);
    // Intro y Tab: al campo habilitado que sigue (paso 1) o al anterior (-1).
    void Pasar(Campo& campo, int paso);
    void Refrescar_Pista_Marco();
    // Habilita los campos que dependen de la elección según su valor.
    void Habilitar_Segun(Eleccion eleccion, int valor);
    void Definir_Ayuda(const std::string& texto);
    void Mostrar_Ayuda(bool si);
    // Las entradas derivadas que siguen a los campos de los que salen.
    void Seguir_Derivadas();

    Libro& modelo_;
    Vista& vista_;
    std::vector<std::unique_ptr<Campo>> campos_;
    std::vector<Conexion> conexiones_;  // al cambio de texto de cada campo
    bool maquinaria_propia_ = false;
    std::string costo_maquinaria_;
    int metodo_ = -1;
    bool marco_metodo_[2] = {false, false};
    int pagina_ = 0;
    std::string texto_ayuda_;
    bool pb_ayuda_visible_ = true;
    std::string pista_marco_;
    // Abriendo un caso guardado: lo que no se admite queda en cero, como siempre.
    bool llenando_ = false;
    bool corregido_al_abrir_ = false;
    // Poniendo el valor admitido: su propio cambio de texto no se vuelve a controlar.
    bool restaurando_ = false;
};

}  // namespace cereza
