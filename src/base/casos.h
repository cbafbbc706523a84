// Guardar y abrir casos: un Caso va a la base en una transacción y vuelve de
// ella. Nada de esto pregunta ni muestra: los errores vuelven como texto y
// quien llama decide qué decir (y qué preguntar antes de guardar).
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "nucleo/caso/caso.h"
#include "base/sentencias.h"  // kMaxNumeroCaso

namespace cereza {

// Cómo se guarda: con un número nuevo (uno más que el más alto) o encima del
// caso de `caso.numero`.
enum class ModoGuardado { Nuevo, Sobrescribir };

// Por qué no se sobrescribió un caso: otra persona lo borró, o lo guardó
// después de que se abrió (la base lleva la cuenta de sus guardados).
enum class Conflicto { Ninguno, Borrado, Cambiado };

struct Guardado {
    qlonglong numero = 0;  // el número con el que quedó guardado
    QString error;         // vacío si se guardó
    Conflicto conflicto = Conflicto::Ninguno;
    std::optional<qlonglong> version;  // la del caso guardado; nullopt si la base no la lleva
    bool Ok() const { return error.isEmpty(); }
};

// Guarda el caso en la base abierta: todo o nada. El nombre es `caso.nombre`;
// uno nuevo con un carácter de control en el nombre (Falla_Nombre_Caso) no
// se guarda, y `error` dice cuál y dónde.
// Al sobrescribir, un caso que ya no existe no se vuelve a crear (Borrado), y
// uno cuya versión ya no es `version_leida` (la que tenía al abrirlo o al
// guardarlo la última vez) no se pisa salvo con `pisar` (Cambiado). Con la
// versión desconocida de un lado o del otro no se compara.
Guardado Guardar_Caso(const Caso& caso, ModoGuardado modo, std::optional<qlonglong> version_leida = std::nullopt,
                      bool pisar = false);

// Varios casos nuevos en una sola transacción, numerados uno más que el más
// alto en el orden dado: todos o ninguno. Devuelve sus números; `error` dice
// por qué no se guardó ninguno (también un nombre con un carácter de
// control: el caso, por su número de origen, el carácter y dónde).
struct GuardadoVarios {
    std::vector<qlonglong> numeros;
    QString error;
};
GuardadoVarios Guardar_Casos_Nuevos(const std::vector<Caso>& casos);

// Un campo cuyo valor guardado no se pudo leer como número.
struct ValorIlegible {
    int pagina;
    int indice;
    QString guardado;  // el texto guardado; vacío si no era texto (NULL, binario, infinito)
};

struct Lectura {
    std::optional<Caso> caso;  // nullopt si no se pudo leer; `error` dice por qué
    QString error;
    std::optional<qlonglong> version;  // la de lo leído; nullopt si la base no la lleva
    // Un valor guardado que no se puede leer como número no se toma en
    // silencio: el caso se lee igual con ese campo en "0" (así el usuario lo
    // corrige y guarda) y el campo queda aquí.
    std::vector<ValorIlegible> ilegibles;
};

// Lee el caso de ese número de la base abierta. Un caso incompleto no se lee
// a medias: sin alguna de sus filas vuelve con el error.
Lectura Leer_Caso_Guardado(qlonglong numero);

// Varios casos para mirarlos juntos, sin escribir nada: los que no se pueden
// leer enteros (borrados, incompletos, con valores ilegibles) quedan fuera y
// cada uno deja su aviso, que nombra el caso y dice por qué.
struct LecturaVarios {
    std::vector<Caso> casos;  // en el orden pedido
    QStringList avisos;
};
LecturaVarios Leer_Casos_Guardados(const std::vector<qlonglong>& numeros);

// Varios casos para llevarlos enteros a otra parte (un archivo de casos):
// todos o ninguno. `error` nombra el primero que no se pudo leer entero
// (borrado, incompleto, con valores ilegibles) y dice por qué.
struct LecturaEnteros {
    std::vector<Caso> casos;  // en el orden pedido
    QString error;
};
LecturaEnteros Leer_Casos_Enteros(const std::vector<qlonglong>& numeros);

// El aviso de los valores ilegibles: nombra el caso y cada campo, por su
// página y su título.
QString Describir_Ilegibles(const Caso& caso, const std::vector<ValorIlegible>& ilegibles);

}  // namespace cereza
