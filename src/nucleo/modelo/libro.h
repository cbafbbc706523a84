// El libro de cálculo del modelo: hojas con números, rótulos y fórmulas, y el
// motor que lo mantiene calculado. Las fórmulas se compilan una vez al
// preparar el libro; después de cada entrada se recalculan solo las que
// dependen de la celda cambiada, en orden de dependencias, antes de volver.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nucleo/modelo/arreglo.h"
#include "nucleo/modelo/formula.h"
#include "nucleo/modelo/referencia.h"
#include "nucleo/modelo/valor.h"

namespace cereza {

// Un libro que no se puede armar (fórmula mal escrita, referencia circular,
// hoja repetida) o una operación que pide lo que no existe.
class ErrorLibro : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lo que el visor y la exportación ven de una celda.
struct VistaCelda {
    Posicion pos;
    std::string contenido;  // "=fórmula", el número en notación del programa, o el rótulo
    bool es_formula = false;
    Valor valor;
    std::string texto;      // el valor como lo da Texto_Celda
    std::string formato;    // código de formato ("General" si no tiene)
};

class Libro;
// Ver libro_compilado.h.
std::string Compilar_Libro(const Libro& libro, std::string_view fuente);
std::unique_ptr<Libro> Abrir_Libro_Compilado(std::string_view compilado, std::string_view fuente);

class Libro : private Resolutor {
public:
    Libro();
    // Una copia es otro libro con el mismo contenido y los mismos valores, que
    // cambia por su cuenta: los estudios sobre el modelo trabajan en copias.
    // Lo que no cambia después de preparar (código, grafo) se comparte con el
    // original si venía de un libro compilado; lo demás se copia.
    Libro(const Libro&) = default;
    Libro& operator=(const Libro&) = default;
    // Mover deja en su lugar otro libro entero: quien guarda una referencia al
    // libro sigue viendo el mismo objeto, con el contenido nuevo.
    Libro(Libro&&) noexcept = default;
    Libro& operator=(Libro&&) noexcept = default;

    // --- Armado, antes de Preparar ---
    // Reserva lugar para unas `celdas` celdas y `formulas` fórmulas: solo evita
    // copiar al crecer; lo que no se usa no llega a tocarse.
    void Reservar(std::size_t celdas, std::size_t formulas);
    // Agrega una hoja al final y devuelve su número (desde 1).
    int Agregar_Hoja(const std::string& nombre);
    void Definir_Numero(int hoja, Posicion p, double numero);
    void Definir_Rotulo(int hoja, Posicion p, const std::string& texto);
    void Definir_Formula(int hoja, Posicion p, const std::string& formula);  // con "=" delante
    // Un relleno lee su fórmula una vez y la pone en cada celda desplazada:
    // Leer_Formula devuelve su número (lanza ErrorFormula si no se puede leer)
    // y Definir_Formula la pone copiada `filas` filas más abajo y `columnas` a
    // la derecha (lanza ErrorFormula si una referencia sale del libro).
    std::uint32_t Leer_Formula(std::string_view formula);
    void Definir_Formula(int hoja, Posicion p, std::uint32_t leida, int filas, int columnas);
    void Definir_Formato(int hoja, Posicion p, std::string_view codigo);
    bool Definida(int hoja, Posicion p) const;

    // Compila las fórmulas, arma el grafo de dependencias, rechaza las
    // referencias circulares (nombrando las celdas) y calcula todo una vez.
    void Preparar();
    bool Preparado() const { return preparado_; }

    // --- Las operaciones del puente de celdas ---
    int Cantidad_Hojas() const { return static_cast<int>(hojas_.size()); }
    // Nombre de la hoja `numero` (desde 1); vacío si no existe.
    std::string Nombre_Hoja(int numero) const;
    void Seleccionar_Hoja(int numero);  // lanza ErrorLibro si no existe
    int Hoja_Seleccionada() const { return seleccionada_; }
    // La entrada tal como la escribiría un usuario en la hoja seleccionada: un
    // número en notación del programa queda como número, cualquier otro texto
    // como rótulo, el texto vacío deja la celda vacía. Reemplaza lo que hubiera,
    // fórmula incluida. Un retorno de carro al final se ignora.
    void Poner_Entrada(int fila, int columna, std::string_view texto);
    // El valor de la celda como texto llano: número con coma decimal y hasta
    // 15 cifras, rótulo, texto del error, o vacío.
    std::string Texto_Celda(int fila, int columna) const;
    // Un número como entrada en la celda de la hoja `hoja`, sin pasar por
    // texto: igual que Poner_Entrada con ese número (reemplaza una fórmula,
    // recalcula lo que depende, o espera al fin del lote).
    void Poner_Numero(int hoja, Posicion p, double numero);
    // El número de la hoja con ese nombre (desde 1); 0 si no hay.
    int Buscar_Hoja(std::string_view nombre) const { return Numero_Hoja(nombre).value_or(0); }

    // Un lote de entradas (ver Lote): mientras dura, Poner_Entrada solo cambia
    // la celda; al terminar el último lote abierto se recalcula una sola vez la
    // unión de lo que depende de las celdas cambiadas, en orden de
    // dependencias. El libro queda igual que con las entradas una por una;
    // durante el lote, lo que depende de ellas todavía no está al día.
    void Empezar_Lote();
    void Terminar_Lote();
    bool En_Lote() const { return lote_ > 0; }

    // --- Lectura directa, para el visor, la exportación y las pruebas ---
    Valor Valor_Celda(int hoja, Posicion p) const;
    // La esquina de abajo a la derecha de lo usado en la hoja: la última fila y
    // la última columna con contenido o formato ({0, 0} si la hoja está vacía o
    // no existe). Como en una planilla, no se achica cuando se vacía una celda.
    Posicion Area_Usada(int hoja) const override;
    // Si la celda tiene hoy una fórmula (una entrada encima la quita).
    bool Tiene_Formula(int hoja, Posicion p) const;
    std::string Texto_Valor(const Valor& v) const;
    // Las celdas con contenido de una hoja, por filas y columnas.
    std::vector<VistaCelda> Celdas_Hoja(int hoja) const;

    // --- Diagnóstico ---
    std::size_t Cantidad_Formulas() const { return preparado_ ? destinos_.size() : formulas_.size(); }
    // Fórmulas calculadas por la última entrada (o por el último cálculo total).
    std::size_t Ultimas_Recalculadas() const { return ultimas_recalculadas_; }
    // Las celdas vacías que alguna fórmula nombra sola, fuera de un rango
    // ("hoja!B16"), en orden: para revisar el contenido del libro.
    std::vector<std::string> Vacias_Nombradas() const;
    // Recalcula todas las fórmulas vigentes, en orden de dependencias.
    void Recalcular_Todo();

private:
    friend std::string Compilar_Libro(const Libro& libro, std::string_view fuente);
    friend std::unique_ptr<Libro> Abrir_Libro_Compilado(std::string_view compilado, std::string_view fuente);

    enum class Clase : std::uint8_t { Vacia, Numero, Rotulo, Formula };

    // Muchos textos cortos en un solo bloque: guardarlos o copiarlos no pide
    // memoria por cada uno. El texto i va de fines_[i − 1] (0 el primero) a fines_[i].
    class Textos {
    public:
        std::uint32_t Agregar(std::string_view texto) {
            std::vector<char>& letras = letras_.Propio();
            letras.insert(letras.end(), texto.begin(), texto.end());
            std::vector<std::uint32_t>& fines = fines_.Propio();
            fines.push_back(static_cast<std::uint32_t>(letras.size()));
            return static_cast<std::uint32_t>(fines.size() - 1);
        }
        std::string_view operator[](std::uint32_t i) const {
            const std::uint32_t desde = i == 0 ? 0 : fines_[i - 1];
            return {letras_.data() + desde, fines_[i] - desde};
        }
        std::size_t size() const { return fines_.size(); }

    private:
        friend std::string Compilar_Libro(const Libro& libro, std::string_view fuente);
        friend std::unique_ptr<Libro> Abrir_Libro_Compilado(std::string_view compilado, std::string_view fuente);
        Arreglo<char> letras_;
        Arreglo<std::uint32_t> fines_;
    };

    // Lo que una entrada no cambia de una celda; la clase va aparte (clases_).
    struct Celda {
        Posicion pos;
        std::uint32_t formula = 0;  // su número si es una fórmula
        std::uint32_t formato = 0;  // índice en textos_; 0 = "General"
        std::uint16_t hoja = 0;
    };

    // Una fórmula mientras se arma el libro.
    struct Formula {
        std::uint32_t celda = 0;
        std::uint32_t leida = 0;  // índice en leidas_
        std::int32_t filas = 0;   // desplazamiento desde la fórmula leída
        std::int32_t columnas = 0;
        Compilado codigo;
    };

    // De qué fórmula leída sale una fórmula y cuánto se corrió: para mostrarla.
    struct Origen {
        std::uint32_t leida = 0;  // índice en textos_leidas_
        std::int32_t filas = 0;
        std::int32_t columnas = 0;
    };

    // Resolutor
    std::optional<int> Numero_Hoja(std::string_view nombre) const override;
    std::uint32_t Id_Celda(int hoja, Posicion p) override;

    // Los textos de rótulos y formatos se buscan sin armar un std::string.
    struct HashTexto {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    static std::uint64_t Clave(int hoja, Posicion p) {
        return (static_cast<std::uint64_t>(hoja) << 48) | (static_cast<std::uint64_t>(p.fila) << 16) |
               static_cast<std::uint64_t>(p.columna);
    }
    std::uint32_t Buscar(int hoja, Posicion p) const;  // UINT32_MAX si no existe
    std::size_t Lugar(std::uint64_t clave) const;      // en indice_: la celda o un lugar libre
    void Indexar(std::uint32_t id);
    std::uint32_t Texto_Id(std::string_view s);
    void Comprobar_Hoja(int hoja) const;
    std::uint32_t Celda_Nueva(int hoja, Posicion p);
    void Ampliar_Area(int hoja, Posicion p);
    std::string Nombre_Celda(std::uint32_t id) const;
    // El texto de la fórmula en su celda. Las fórmulas leídas se vuelven a leer
    // solo para esto: `leidas` guarda las ya leídas.
    std::string Texto_Formula(std::uint32_t formula, std::unordered_map<std::uint32_t, FormulaLeida>& leidas) const;
    bool Vigente(std::uint32_t formula) const { return reemplazadas_.empty() || reemplazadas_[formula] == 0; }

    void Poner_En_Orden(const std::vector<std::uint32_t>& orden, std::vector<Instr>& codigo);
    const std::vector<std::uint32_t>& Dependientes_Ordenados(std::uint32_t celda);
    // Marca con una marca nueva las fórmulas vigentes alcanzadas desde `celdas`
    // y las agrega a `lista` (sin ordenar).
    void Alcanzar(const std::uint32_t* celdas, std::size_t cantidad, std::vector<std::uint32_t>& lista);
    std::uint32_t Marca_Nueva();
    // Pone el valor ya empacado en la celda y recalcula (o lo anota en el lote).
    void Poner(int hoja, Posicion p, double empacado, Clase clase);
    std::span<const std::uint32_t> Dependientes(std::uint32_t celda) const {
        if (celda + 1 >= desde_.size()) return {};
        return {dependientes_.data() + desde_[celda], desde_[celda + 1] - desde_[celda]};
    }
    // Calcula las fórmulas de `lista` (números en orden de cálculo, de menor a
    // mayor), o con `todas` el código entero de corrido.
    template <bool todas>
    void Calcular(const std::uint32_t* lista, std::size_t cantidad);

    // Lo que no cambia después de preparar va en Arreglo: un libro abierto de
    // un compilado lo usa en su lugar y copia solo lo que las entradas cambian
    // (valores y clases), o una celda o un rótulo nuevos.
    std::vector<std::string> hojas_;
    std::vector<Posicion> areas_;  // lo usado de cada hoja, ver Area_Usada
    Arreglo<Celda> celdas_;
    std::vector<Clase> clases_;  // una por celda
    // Uno por celda, en 8 bytes: el número tal cual, o un NaN marcado para
    // vacío, rótulo y error (ver valor_empacado.h). El recálculo suma y
    // multiplica sin mirar tipos: solo un resultado que no es finito mira.
    std::vector<double> valores_;
    // Celdas por (hoja, posición) con direccionamiento abierto: solo el número
    // de celda, sin un nodo por celda como en un unordered_map (armar el modelo
    // crea unas cinco mil); la clave se mira en la celda misma.
    Arreglo<std::uint32_t> indice_;  // UINT32_MAX = libre
    int desplazamiento_ = 64;        // 64 − log2(indice_.size())
    Textos textos_;                  // de rótulos y formatos; el 0 es "General"
    std::uint32_t ultimo_texto_ = 0;  // el último buscado, ver Texto_Id
    // Se arma recién cuando hace falta buscar un texto: un libro compilado no
    // lo necesita hasta que alguien escribe un rótulo.
    std::unordered_map<std::string, std::uint32_t, HashTexto, std::equal_to<>> indice_textos_;
    std::uint32_t textos_indexados_ = 0;

    // Hasta Preparar.
    std::vector<FormulaLeida> leidas_;
    std::vector<Formula> formulas_;

    // Desde Preparar, en orden de dependencias: el número de una fórmula es su
    // lugar en el orden de cálculo.
    Textos textos_leidas_;     // solo para mostrar las fórmulas
    Arreglo<Origen> origenes_;
    Arreglo<std::uint32_t> destinos_;  // la celda de cada fórmula
    Arreglo<Instr> codigo_;
    // Dónde empieza el código de cada fórmula, y al final el largo del código:
    // el de la fórmula f va de inicios_[f] a inicios_[f + 1].
    Arreglo<std::uint32_t> inicios_;
    Arreglo<std::uint32_t> rangos_;
    // Para cada celda, las fórmulas que la nombran (aristas del grafo al revés),
    // todas seguidas: las de la celda c van de dependientes_[desde_[c]] a
    // dependientes_[desde_[c + 1]]. Una celda creada después de preparar no
    // tiene: ninguna fórmula la nombra.
    Arreglo<std::uint32_t> desde_;
    Arreglo<std::uint32_t> dependientes_;
    // Las fórmulas reemplazadas por una entrada (1): vacío mientras no hay.
    std::vector<std::uint8_t> reemplazadas_;
    std::size_t invalidadas_ = 0;
    // Memoria de las fórmulas alcanzadas por cada celda ya escrita, en orden;
    // se invalida cuando una entrada reemplaza una fórmula.
    struct Alcanzadas {
        std::uint32_t generacion = 0;
        std::vector<std::uint32_t> formulas;
    };
    std::unordered_map<std::uint32_t, Alcanzadas> alcanzadas_;
    // Lo mismo para los lotes: un estudio escribe las mismas celdas en cada
    // prueba, y ordenar lo que depende de ellas costaba tanto como calcularlo.
    // Pocas entradas, por el conjunto de celdas escritas (ordenado, sin
    // repetidas); cada copia del libro tiene la suya.
    struct AlcanzadasLote {
        std::uint32_t generacion = 0;
        std::vector<std::uint32_t> celdas;
        std::vector<std::uint32_t> formulas;
    };
    std::vector<AlcanzadasLote> alcanzadas_lote_;
    std::size_t proxima_lote_ = 0;  // la entrada a reemplazar cuando no hay lugar
    std::uint32_t generacion_ = 1;
    std::vector<std::uint32_t> marcas_;  // una por fórmula, desde la primera entrada
    std::uint32_t marca_ = 0;
    std::vector<double> pila_;
    std::vector<double> flujos_;                // espacio de trabajo de IRR
    std::vector<std::uint32_t> vigentes_;       // espacio de trabajo de Recalcular_Todo

    int lote_ = 0;                       // lotes abiertos
    std::vector<std::uint32_t> cambiadas_;  // celdas escritas durante el lote
    std::vector<std::uint32_t> lista_lote_;  // espacio de trabajo de Terminar_Lote
    std::vector<std::uint32_t> pendientes_;  // espacio de trabajo de Alcanzar

    bool preparado_ = false;
    int seleccionada_ = 1;
    std::size_t ultimas_recalculadas_ = 0;
};

// Abre un lote de entradas en el libro mientras vive (ver Libro::Empezar_Lote):
//     { Lote lote(libro); for (...) Asignar_Celda(libro, linea); }
// recalcula una sola vez, al salir del bloque, aunque salga por una excepción.
class Lote {
public:
    explicit Lote(Libro& libro) : libro_(&libro) { libro_->Empezar_Lote(); }
    ~Lote() { Terminar(); }
    Lote(const Lote&) = delete;
    Lote& operator=(const Lote&) = delete;
    // Cierra el lote antes de salir del bloque, para leer resultados.
    void Terminar() {
        if (libro_) libro_->Terminar_Lote();
        libro_ = nullptr;
    }

private:
    Libro* libro_;
};

}  // namespace cereza
