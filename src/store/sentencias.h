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

#include "store/errores.h"

namespace cereza {

// Una de las tablas TAB0 … TAB6: sus columnas numeradas van de `primera` a
// `ultima` (TAB5 no tiene la 0) y algunas llevan una columna más, entera.
struct TablaCaso {
    const char* nombre;
    int primera;
    int ultima;
    const char* extra;  // nullptr si no tiene
};

inline constexpr std::array<TablaCaso, 7> kTablasCaso{{
    {"TAB0", 0, 22, "ch_maquinaria"},
    {"TAB1", 0, 50, nullptr},
    {"TAB2", 0, 29, nullptr},
    {"TAB3", 0, 12, nullptr},
    {"TAB4", 0, 17, "metodo"},
    {"TAB5", 1, 38, nullptr},
    {"TAB6", 0, 23, nullptr},
}};

struct CasoListado {
    int id;
    QString nombre;
};

struct DatosCaso {
    QString nombre;
    QString van;
};

// Una fila de TABn: `textos[i]` es la columna numerada i (tamaño ultima + 1;
// en TAB5 el elemento 0 queda vacío y no se usa). `extra` es el valor de la
// columna extra, o 0 si la tabla no la tiene.
struct FilaTab {
    QStringList textos;
    int extra = 0;
};

struct Resultado {
    QString setting;
    QString html;
};

// Los casos guardados, por número ascendente.
std::vector<CasoListado> Listar_Casos();

// Borra el caso; sus filas de TAB0 … TAB6 se van con él (borrado en cascada).
void Borrar_Caso(int id);

// La fila de `caso`, si existe.
std::optional<DatosCaso> Leer_Caso(int id);
void Insertar_Caso(int id, const QString& nombre, const QString& van);

// Lee o inserta la fila del caso `id` en TAB`tabla` (0 a 6). Insertar pide
// exactamente ultima + 1 textos; con otra cantidad, o una tabla fuera de
// rango, lanza std::invalid_argument (es un error del que llama).
std::optional<FilaTab> Leer_Fila_Tab(int tabla, int id);
void Insertar_Fila_Tab(int tabla, int id, const QStringList& textos, int extra = 0);

// Guardado: todo dentro de una transacción de escritura que toma la base desde
// el comienzo (BEGIN IMMEDIATE), así dos copias del programa no pueden tomar
// el mismo número ni ver un caso a medio escribir.
void Iniciar_Escritura();
void Confirmar_Escritura();
void Deshacer_Escritura();  // no lanza: se usa al recuperarse de otro error
// Uno más que el número más alto en uso; 1 si no hay casos.
int Siguiente_Numero();

// La plantilla de gráfico de un resultado ("inversiones0", "costos3"…), si existe.
std::optional<Resultado> Leer_Resultado(const QString& id);

// Para la conexión: activa las claves foráneas de SQLite (apagadas de fábrica,
// y sin ellas no hay borrado en cascada) y lista las tablas de la base.
void Activar_Claves_Foraneas(const QSqlDatabase& db);
QStringList Listar_Tablas(const QSqlDatabase& db);

}  // namespace cereza
