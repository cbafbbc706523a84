// cereza-modelo: el modelo desde la línea de órdenes, sin ventanas. Esta parte
// usa solo el modelo: las órdenes que solo lo tocan arrancan sin cargar otras
// bibliotecas. Las que usan la base de casos o la planilla (--caso, --grafico,
// --xlsx) las cumple OrdenesCompletas.
#pragma once

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "nucleo/analisis/estudio.h"
#include "nucleo/analisis/riesgo.h"
#include "nucleo/modelo/libro.h"

namespace cereza {

// Un pedido que no se puede cumplir; el texto va tal cual al usuario.
class ErrorOrden : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Lo que --informe toma de la línea: el nombre del archivo del último
// --input (vacío si el caso salió de --caso) y las opciones de los estudios.
struct PedidoInformeLinea {
    std::string nombre_entradas;
    OpcionesAnalisis analisis;
    OpcionesRiesgo riesgo;
};

// Las órdenes que leen la base de casos o escriben la planilla. `base` es la
// ruta de --db (vacía: la base del programa); `carpeta`, la de --carpeta.
class OrdenesCompletas {
public:
    virtual ~OrdenesCompletas() = default;
    virtual void Abrir_Caso(Libro& libro, const std::string& numero, const std::string& base, std::ostream& salida,
                            std::ostream& errores) = 0;
    virtual void Escribir_Grafico(Libro& libro, const std::string& id, const std::string& base,
                                  const std::string& carpeta, std::ostream& salida) = 0;
    virtual void Exportar_Planilla(Libro& libro, const std::string& archivo) = 0;
    // "1,4,7": los casos de la base comparados (indicadores y datos que
    // cambian), con tabuladores; los que no se pueden leer se avisan en `errores`.
    virtual void Comparar(const std::string& lista, const std::string& base, std::ostream& salida,
                          std::ostream& errores) = 0;
    // El informe en PDF del caso que tiene el libro (ver PedidoInformeLinea).
    virtual void Escribir_Informe(Libro& libro, const std::string& archivo, const std::string& base,
                                  const PedidoInformeLinea& pedido, std::ostream& salida) = 0;
    // El mismo informe sin imprimir: la carpeta con informe.html y los archivos
    // de sus gráficos (la crea si no existe).
    virtual void Escribir_Informe_Html(Libro& libro, const std::string& carpeta, const std::string& base,
                                       const PedidoInformeLinea& pedido, std::ostream& salida) = 0;
    // Copia los casos de `lista` ("1,3,5"; vacía: todos) de la base `desde` a
    // la base `hasta` (archivos o direcciones de servidor) con números nuevos, y
    // muestra cuál quedó con qué número.
    virtual void Copiar_Casos(const std::string& desde, const std::string& hasta, const std::string& lista,
                              std::ostream& salida) = 0;
    // La misma comparación como planilla .xlsx.
    virtual void Exportar_Comparacion(const std::string& lista, const std::string& base,
                                      const std::string& archivo) = 0;
    // Escribe los casos de `lista` ("1,3") de la base en el archivo de casos
    // `archivo` (.cereza): todos o ninguno.
    virtual void Exportar_Casos(const std::string& lista, const std::string& archivo, const std::string& base,
                                std::ostream& salida) = 0;
    // Guarda en la base los casos del archivo, con números nuevos, en una
    // sola transacción: todos o ninguno. Muestra cuál quedó con qué número.
    virtual void Importar_Casos(const std::string& archivo, const std::string& base, std::ostream& salida) = 0;
    // Escribe en el libro el primer caso del archivo de casos (--input archivo.cereza).
    virtual void Abrir_Archivo_Casos(Libro& libro, const std::string& archivo) = 0;
    // El archivo SQLite de la base `base` (una ruta de --db; vacía: la del
    // programa), exista o no; vacío si es un servidor. Para comparar las
    // salidas con la base antes de empezar: no conecta ni lanza.
    virtual std::string Ruta_Base(const std::string& base) = 0;
};

// ¿Pide alguna opción la base de casos o la planilla?
bool Pide_Ordenes_Completas(const std::vector<std::string>& argumentos);

// Ejecuta las opciones en el orden dado, pidiendo el libro a `libro` recién
// cuando una opción lo usa (la ayuda, --db, --carpeta y las opciones mal
// dadas no arman el modelo). Antes de hacer nada revisa la línea entera: una
// opción que no haría nada (dada dos veces, sin la que la usa o después de
// ella) y una salida que es un archivo que la corrida lee (la base de casos y
// su diario, --input, --riesgo-config, --importar-casos) son opciones mal
// dadas. Devuelve el código de salida: 0 bien, 1 un pedido que no se pudo
// cumplir, 2 opciones mal dadas.
int Ejecutar_Ordenes(const std::vector<std::string>& argumentos, const std::function<Libro&()>& libro,
                     std::ostream& salida, std::ostream& errores, OrdenesCompletas* completas);

}  // namespace cereza
