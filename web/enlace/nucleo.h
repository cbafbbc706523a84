// El núcleo del programa para la edición web: un objeto con unos pocos verbos
// que reciben y devuelven JSON (texto UTF-8). Lo llaman igual las pruebas en
// Node, la página y sus trabajadores (enlace.cpp lo ofrece a JavaScript). No
// sabe de emscripten: se compila también con el compilador de siempre.
//
// Un pedido que no se puede cumplir no lanza: devuelve {"error": "mensaje"}.
#pragma once

#include <memory>
#include <string>

#include "nucleo/caso/caso.h"
#include "nucleo/modelo/libro.h"

namespace cereza {

class Formulario;
class VistaWeb;

class Nucleo {
public:
    // Abre el modelo (el libro compilado que lleva el programa) con un caso vacío.
    Nucleo();
    ~Nucleo();
    Nucleo(Nucleo&&) noexcept;
    Nucleo& operator=(Nucleo&&) noexcept;

    // El modelo vuelve a estar recién abierto, con un caso vacío.
    std::string Abrir_Modelo();

    // --- La línea de órdenes: sin las reglas de la ventana ---
    // Estos verbos escriben el caso y el modelo como cereza-modelo (lo que las
    // reglas rechazarían también entra). Después, el formulario (abajo) se
    // vuelve a armar con el caso que quedó, como al abrirlo.

    // El texto que el usuario escribió en el campo (página, índice), como al
    // dejarlo: su valor al modelo y después las entradas derivadas. Un texto
    // que no es un número no llega al modelo (la celda conserva su valor).
    std::string Escribir_Campo(int pagina, int indice, const std::string& texto);
    // La casilla de maquinaria propia y el método de preplantación (-1, 0, 1).
    std::string Definir_Elecciones(bool maquinaria_propia, int metodo);
    // Un caso entero sobre el modelo recién abierto:
    // {"textos": [[textos guardados de la página 0…], … 8 páginas],
    //  "maquinaria_propia": false, "metodo": -1, "nombre": "…"},
    // o un caso en la forma de los archivos .cereza (con "paginas").
    std::string Escribir_Caso(const std::string& caso);
    // El caso que hoy tiene el modelo, en la primera de esas formas (la de
    // los archivos la da Caso_Actual).
    std::string Leer_Caso() const;
    // Líneas Hoja!Ref=valor escritas tal cual en las celdas, en un solo
    // recálculo, como `cereza-modelo --input` (# comenta). El caso y el
    // formulario no cambian: lo escrito no es de ningún campo.
    std::string Escribir_Entradas(const std::string& contenido);
    // Un caso escrito como líneas Hoja!Ref=valor (el caso de ejemplo), en esa forma.
    std::string Caso_De_Entradas(const std::string& contenido, const std::string& origen) const;

    // --- El formulario: las reglas de edición de la ventana ---
    // Cada verbo hace lo que hace la ventana con ese evento (Formulario, el
    // mismo despachador) y devuelve lo que cambió (los "Cambios"):
    // {"campos": [{"pagina","indice","texto","habilitado","resaltado","en_edicion"}…]
    //   (solo los que cambiaron), "foco": {"pagina","indice"} | null (adonde va
    //   el foco, después del evento en curso, como en la ventana),
    //  "seleccionar": campo | null, "aviso": {"pagina","indice","texto"} | null
    //   (la nota breve junto al campo), "mensaje": "…" | null (el mensaje de
    //   error; varios, uno por línea), "mensaje_campo": campo | null (a qué
    //   campo se refiere), "subpagina_inversiones": 0 | 1 | null, "pagina",
    //  "ayuda", "ayuda_visible", "pista_marco", "costo_maquinaria",
    //  "maquinaria_propia", "metodo", "marco_metodo": [bool, bool],
    //  "modelo_cambiado" (releer los indicadores), "mostrar_indicadores"
    //   (la página "Resultados" los muestra ahora)}.
    // El formulario se arma con el primero que se usa, sobre el modelo recién
    // abierto (lo que puso Escribir_Entradas no queda): un caso nuevo como el
    // de una ventana nueva (cada campo con su texto inicial, al modelo), o el
    // caso que dejaron los verbos de la línea de órdenes, abierto como en la
    // ventana. El foco lo mueve la página: "foco" se atiende al terminar el
    // evento en curso, y la caja que lo deja y la que lo toma lo dicen con
    // Dejar_Campo y Tomar_Foco (así lo hace la ventana, y así cada campo pasa
    // una vez por cada uno).

    // Los Cambios con todos los campos.
    std::string Estado_Formulario();
    // El campo toma el foco / lo deja (focus, blur de la caja).
    std::string Tomar_Foco(int pagina, int indice);
    std::string Dejar_Campo(int pagina, int indice);
    // Una tecla en el campo (el carácter, 13 Intro, 8 retroceso; la tecla
    // decimal del teclado numérico llega como coma): los Cambios y "tecla", la
    // que se escribe (0: ninguna; la caja no la escribe).
    std::string Tecla(int pagina, int indice, int codigo);
    // El texto nuevo de la caja, después de que el usuario lo cambió.
    std::string Texto_Escrito(int pagina, int indice, const std::string& texto);
    // Pegar: `texto` es el que quedaría en la caja (su texto con lo elegido
    // cambiado por lo pegado). Pasa por la regla de lo pegado (Texto_Pegado)
    // y, si entra, queda en el campo como si se lo hubiera escrito
    // (Texto_Escrito: las reglas del campo lo controlan y llega al modelo al
    // dejarlo). Los Cambios y "texto", lo que entra (sin blancos, "$" ni "%"
    // alrededor, un trozo de `texto`) o null si no entra (con su aviso; el
    // campo conserva su texto).
    std::string Pegar(int pagina, int indice, const std::string& texto);
    // Tab (Mayús+Tab con `atras`).
    std::string Tabular(int pagina, int indice, bool atras);
    std::string Elegir_Maquinaria_Propia(bool marcada);
    std::string Elegir_Metodo(int metodo);
    // "Usar" de la pista del marco de plantación.
    std::string Usar_Marco();
    std::string Cambiar_Pagina(int pagina);
    // Abre un caso (un objeto de la lista "casos" de un archivo .cereza) sobre
    // el modelo recién abierto, como la ventana; Cambios con todos los campos
    // y los avisos de lo que las reglas de varios campos no admiten. Lo que el
    // formato rechaza es un error con el mensaje del lector de archivos.
    std::string Llenar_Con_Caso(const std::string& caso);
    // El caso a la vista, en esa forma (con el nombre y el número del abierto).
    std::string Caso_Actual();
    // Lo que se guardaría del caso, para saber si cambió: una lista de textos.
    std::string Huella();

    // --- Archivos de casos (.cereza) ---
    // {"casos": [objetos de caso…]}, todos o ninguno; `origen` nombra el
    // archivo en el mensaje de error.
    std::string Leer_Archivo_Casos(const std::string& texto, const std::string& origen) const;
    // De {"casos": [objetos de caso…]}, {"texto": el archivo}.
    std::string Texto_Archivo_Casos(const std::string& casos) const;
    // {"falla": por qué no sirve el nombre de un caso (un carácter de
    // control: cuál y dónde), o ""}: lo que se controla al nombrar un caso.
    std::string Falla_Nombre(const std::string& nombre) const;

    // Las casillas de la página "Resultados" con los textos del programa:
    // {"cajas": [{"caja", "rotulo", "texto", "ayuda" (por qué no hay valor),
    // "ordenes" (como lo escribe cereza-modelo --caso), "error_modelo"}…], "nota_tasa"}.
    std::string Leer_Indicadores();
    // La celda "Hoja!Ref": su valor como lo lee el libro y su texto con formato.
    std::string Leer_Celda(const std::string& celda);
    // Todas las celdas con contenido, como `cereza-modelo --dump`.
    std::string Volcar() const;
    // El data.xml del resultado `id` (y el total de las tortas).
    std::string Datos_Grafico(const std::string& id);
    // La grilla de la ventana de tablas del resultado `id`.
    std::string Tabla_Resultado(const std::string& id);

    // Las páginas y los campos con todo lo que se dice de ellos, y sus reglas;
    // también el aviso de los resultados de Riesgo y de Análisis que quedaron
    // de antes de un cambio del caso ("desactualizado": {"riesgo", "analisis"}).
    std::string Catalogo() const;
    // El veredicto del validador para ese texto del campo en ese momento
    // ("al_escribir", "al_dejar", "al_perder_foco", "por_tecla"); los demás
    // campos valen lo que tiene el caso.
    std::string Validar(int pagina, int indice, const std::string& texto, const std::string& momento) const;

    // Los estudios, sobre una copia del modelo; cada uno con sus tablas de
    // textos y esas tablas con tabuladores ("texto"), como cereza-modelo.
    std::string Calcular_Equilibrios() const;
    // {"amplitud": 30, "paso": 10} (en %; lo que falte, lo de siempre).
    std::string Calcular_Sensibilidad(const std::string& opciones) const;
    std::string Calcular_Tornado(double variacion) const;

    // Las simulaciones `desde` … `hasta` − 1 de una corrida de riesgo:
    // {"simulaciones": N, "semilla": S, "desde": a, "hasta": b, "config": "clave=valor…"}
    // (sin desde y hasta, la corrida entera; config, opcional, como el archivo
    // de --riesgo-config) sobre las opciones de partida del caso
    // (Opciones_Riesgo_Caso). Varios tramos juntos en orden son la corrida entera.
    std::string Simular(const std::string& pedido) const;
    // El resumen de una corrida: {"van": […], "tir": […], "recupero": […]}
    // (null donde no hay número), con el VAN del caso que tiene el modelo.
    std::string Resumir_Riesgo(const std::string& simulaciones) const;

    // La comparación de 2 a 8 casos, cada uno en su propia copia del modelo:
    // {"casos": [casos en la forma de Escribir_Caso…], "todos": false} →
    // {"tabla", "aviso", "distintos", "archivos": {"acumulado.xml": …,
    //  "acumulado.settings.xml", "van.xml", "van.settings.xml"}}.
    std::string Comparar_Casos(const std::string& pedido) const;
    // El informe del caso (corre los estudios y el riesgo), como lo imprime el
    // programa: {"nombre", "numero", "fecha": [año, mes, día], "simulaciones",
    // "semilla", "config", "ajustes": {id: settings.xml de cada gráfico}} →
    // {"html", "hojas", "archivos": [{"nombre", "texto", "copia_de"}…]}
    // (copia_de: la ruta en la carpeta de los gráficos).
    std::string Armar_Informe(const std::string& pedido);

    // Una medición para make bench-web: `n` recálculos totales del libro
    // (como BM_Modelo_Recalcular_Todo en la máquina) → {"n", "media_us",
    // "formulas"}. Los valores no cambian: las entradas son las mismas.
    std::string Medir_Recalculo(int n);

private:
    void Seguir_Derivadas();
    // El formulario al día con el caso, armado si hace falta.
    Formulario& Formulario_Al_Dia();
    // Un evento del formulario sobre el campo (página, índice), si lo hay: lo
    // que hace `f` y los Cambios, con lo que `f` agrega.
    template <typename F>
    std::string Evento(int pagina, int indice, F&& f);
    // El formulario ya no muestra el caso: se vuelve a armar al usarlo.
    void Olvidar_Formulario();

    std::unique_ptr<Libro> libro_;
    // El caso a la vista; con el formulario armado, lo que él guardaría.
    Caso caso_;
    // Un caso nuevo que el formulario todavía no mostró.
    bool caso_nuevo_ = true;
    std::unique_ptr<VistaWeb> vista_;
    std::unique_ptr<Formulario> formulario_;
};

}  // namespace cereza
