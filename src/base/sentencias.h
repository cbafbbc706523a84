// Todas las sentencias SQL del programa, en un solo lugar. Los valores van
// siempre como parámetros y nunca pegados al texto; los nombres de columna que
// son números van entre comillas del controlador ("0"). Una sentencia por
// exec. Un error lanza ErrorBase con el texto del controlador.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include "base/errores.h"

namespace cereza {

// Una de las tablas TAB0 … TAB6, la de la página del mismo número: sus
// columnas numeradas son los índices de los campos de la página, de `primera`
// a `ultima` (TAB5 no tiene la 0), y algunas llevan una columna más, entera.
struct TablaCaso {
    const char* nombre;
    int primera;
    int ultima;
    const char* extra;  // nullptr si no tiene
};

// Las siete tablas, sacadas del catálogo de campos (la página "Resultados"
// guarda su único campo en la fila de `caso`).
const std::array<TablaCaso, 7>& Tablas_Caso();

// El número más alto que admite un caso: los números son de 16 bits.
inline constexpr int kMaxNumeroCaso = 32767;

// Los números de caso se leen de 64 bits: otro programa puede haber guardado
// uno fuera del rango y no debe leerse como otro número.
struct CasoListado {
    qlonglong id;
    QString nombre;
};

// `van` es el texto guardado de la tasa del VAN; si lo guardado no es un texto
// ni un número (NULL, datos binarios, infinito), `van` queda vacío y
// `van_ilegible` en true.
struct DatosCaso {
    QString nombre;
    QString van;
    bool van_ilegible = false;
    std::optional<qlonglong> version;  // nullopt: la base no la guarda o el caso no la tiene
};

// Una fila de TABn: `textos[i]` es la columna numerada i (tamaño ultima + 1;
// en TAB5 el elemento 0 queda vacío y no se usa). Un número que otro programa
// guardó como número (entero o real finito) llega como texto con coma decimal;
// lo que no es texto ni número (NULL, datos binarios, infinito) llega vacío y
// su índice va en `ilegibles`. `extra` es el valor de la columna extra, o 0 si
// la tabla no la tiene.
struct FilaTab {
    QStringList textos;
    QList<int> ilegibles;
    int extra = 0;
};

struct Resultado {
    QString setting;
    QString html;
};

// Los casos guardados, por número ascendente.
std::vector<CasoListado> Listar_Casos();

// Borra el caso; sus filas de TAB0 … TAB6 se van con él (borrado en cascada).
void Borrar_Caso(qlonglong id);

// La fila de `caso`, si existe.
std::optional<DatosCaso> Leer_Caso(qlonglong id);
// `version` se escribe solo si la base la guarda (Base_Con_Versiones).
void Insertar_Caso(qlonglong id, const QString& nombre, const QString& van, qlonglong version = 1);

// Lee o inserta la fila del caso `id` en TAB`tabla` (0 a 6). Insertar pide
// exactamente ultima + 1 textos; con otra cantidad, o una tabla fuera de
// rango, lanza std::invalid_argument (es un error del que llama).
std::optional<FilaTab> Leer_Fila_Tab(int tabla, qlonglong id);
void Insertar_Fila_Tab(int tabla, qlonglong id, const QStringList& textos, int extra = 0);

// Filas de TAB0 … TAB6 sin su fila en `caso`: quedan si otro programa borró
// un caso con las claves foráneas apagadas. Nadie las ve ni las abre, pero
// ocupan el número. Los números que tienen alguna, ascendentes y sin repetir.
std::vector<qlonglong> Listar_Numeros_Sin_Caso();
// Borra las del número `id` (si `id` tiene su caso, no borra nada). El
// guardado lo hace antes de escribir, dentro de su transacción.
void Borrar_Filas_Sin_Caso(qlonglong id);

// Guardado: todo dentro de una transacción de escritura que toma la tabla de
// los casos desde el comienzo (SQLite: BEGIN IMMEDIATE; PostgreSQL: LOCK TABLE
// caso, que deja leer pero no guardar a otro), así dos copias del programa no
// pueden tomar el mismo número ni ver un caso a medio escribir.
void Iniciar_Escritura();
void Confirmar_Escritura();
void Deshacer_Escritura();  // no lanza: se usa al recuperarse de otro error
// Lectura: varias sentencias que ven la base en un mismo momento (PostgreSQL:
// REPEATABLE READ READ ONLY; SQLite: una transacción diferida, que toma el
// archivo para leer desde la primera sentencia). Lo que otro guarda mientras
// tanto se ve entero en la lectura siguiente, nunca mezclado con lo de antes.
void Iniciar_Lectura();
void Terminar_Lectura();  // no lanza
// Uno más que el número más alto en uso; 1 si no hay casos. Si el más alto ya
// es kMaxNumeroCaso o más, da kMaxNumeroCaso + 1, que el que llama rechaza.
int Siguiente_Numero();

// La plantilla de gráfico de un resultado ("inversiones0", "costos3"…), si existe.
std::optional<Resultado> Leer_Resultado(const QString& id);

// Para la conexión: activa las claves foráneas de SQLite (apagadas de fábrica,
// y sin ellas no hay borrado en cascada) y lista las tablas de la base.
void Activar_Claves_Foraneas(const QSqlDatabase& db);
QStringList Listar_Tablas(const QSqlDatabase& db);
// Los nombres de las columnas de `tabla`, en orden.
QStringList Listar_Columnas(const QSqlDatabase& db, const QString& tabla);

}  // namespace cereza
