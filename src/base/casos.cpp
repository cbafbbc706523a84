#include "base/casos.h"

#include <array>

#include "nucleo/caso/catalogo.h"
#include "nucleo/modelo/citar.h"
#include "base/conexion.h"
#include "base/sentencias.h"

namespace cereza {
namespace {

// Los textos guardados de una página: columna k = campo k.
QStringList Textos_Pagina(const Caso& caso, int tabla) {
    const TablaCaso& t = Tablas_Caso()[static_cast<std::size_t>(tabla)];
    QStringList textos;
    for (int k = 0; k <= t.ultima; ++k)
        textos << (k >= t.primera ? QString::fromStdString(caso.Texto(tabla, k)) : QString());
    return textos;
}

// Escribe las ocho filas del caso. Quien llama abre y cierra la transacción.
void Escribir_Filas(const Caso& caso, qlonglong numero, qlonglong version) {
    // Filas que un caso borrado a medias dejó con este número: sin esto el
    // número quedaría tomado para siempre ("UNIQUE constraint failed").
    Borrar_Filas_Sin_Caso(numero);
    Insertar_Caso(numero, QString::fromStdString(caso.nombre),
                  QString::fromStdString(caso.Texto(kTasaDescuento.pagina, kTasaDescuento.indice)), version);
    for (int tabla = 0; tabla < static_cast<int>(Tablas_Caso().size()); ++tabla) {
        // ch_maquinaria es 1 con la casilla "Utiliza maquinaria propia" marcada;
        // metodo es 0 con "Round Up" y 1 si no.
        int extra = 0;
        if (tabla == kPaginaMaquinariaPropia) extra = caso.maquinaria_propia ? 1 : 0;
        if (tabla == kPaginaMetodo) extra = caso.metodo == 0 ? 0 : 1;
        Insertar_Fila_Tab(tabla, numero, Textos_Pagina(caso, tabla), extra);
    }
}

// El texto que se pone en el campo, o nullopt si lo guardado no se puede leer
// como número. "0.00" es lo que el programa guarda de un campo vacío (y ya no
// se lee como número: el punto separa miles de a tres cifras). Un texto vacío
// es un campo vacío, que vale 0 como en la ventana.
std::optional<QString> Texto_Legible(const QString& guardado) {
    if (guardado == QLatin1String("0.00")) return QStringLiteral("0");
    if (guardado.trimmed().isEmpty() || Leer_Texto_Campo(guardado.toStdString())) return guardado;
    return std::nullopt;
}

// "Inversiones: Otras mejoras (%), guardado «abc»", para el aviso.
QString Describir(const ValorIlegible& v) {
    const DefCampo* def = Buscar_Campo(v.pagina, v.indice);
    QString texto = QString::fromUtf8(kTitulosPaginas[v.pagina]) + ": " +
                    (def ? QString::fromUtf8(def->titulo).trimmed() : QString::number(v.indice));
    if (def && Es_Porcentaje(def->tipo) && !texto.endsWith(QLatin1String("(%)"))) texto += QStringLiteral(" (%)");
    if (v.guardado.isEmpty()) return texto + QStringLiteral(", sin un valor que se pueda leer");
    const QString cita = v.guardado.size() > 40 ? v.guardado.left(40) + QStringLiteral("…") : v.guardado;
    return texto + QStringLiteral(", guardado «") + cita + QStringLiteral("»");
}

QString Con_Mayuscula(const std::string& texto) {
    QString t = QString::fromStdString(texto);
    if (!t.isEmpty()) t[0] = t[0].toUpper();
    return t;
}

qlonglong Numero_Nuevo() {
    const qlonglong numero = Siguiente_Numero();
    if (numero > kMaxNumeroCaso)
        throw ErrorBase(QStringLiteral("La base ya tiene el caso número %1: no se pueden guardar casos con "
                                       "un número mayor. Borre casos que ya no use.")
                            .arg(kMaxNumeroCaso));
    return numero;
}

}  // namespace

Guardado Guardar_Caso(const Caso& caso, ModoGuardado modo, std::optional<qlonglong> version_leida, bool pisar) {
    // Un caso nuevo no nace con un nombre que la lista, un archivo o un
    // servidor no pueden llevar. Al sobrescribir, el nombre es el que ya
    // tenía (uno viejo se sigue guardando).
    if (modo == ModoGuardado::Nuevo)
        if (const std::string falla = Falla_Nombre_Caso(caso.nombre); !falla.empty())
            return {0, QStringLiteral("El caso no se guardó.\r\n") + Con_Mayuscula(falla), Conflicto::Ninguno, std::nullopt};
    try {
        Iniciar_Escritura();
        qlonglong numero = 0;
        qlonglong version = 1;
        if (modo == ModoGuardado::Sobrescribir) {
            numero = caso.numero;
            if (numero < 1 || numero > kMaxNumeroCaso)
                throw ErrorBase(QStringLiteral("El número de caso «%1» no es válido.").arg(caso.numero));
            // Lo que hay guardado ahora, con la tabla ya tomada: nadie lo cambia hasta el final.
            const std::optional<DatosCaso> actual = Leer_Caso(numero);
            if (!actual) {
                Deshacer_Escritura();
                return {0,
                        QStringLiteral("El caso no se guardó.\r\nEl caso %1 ya no existe en la base de casos: otra "
                                       "persona lo borró.")
                            .arg(numero),
                        Conflicto::Borrado, std::nullopt};
            }
            if (!pisar && version_leida && actual->version && *actual->version != *version_leida) {
                Deshacer_Escritura();
                return {0,
                        QStringLiteral("El caso no se guardó.\r\nOtra persona guardó el caso %1 después de que "
                                       "usted lo abrió.")
                            .arg(numero),
                        Conflicto::Cambiado, actual->version};
            }
            version = actual->version.value_or(0) + 1;
            // Borrar y volver a escribir dentro de la misma transacción: si algo
            // falla, el caso guardado queda como estaba.
            Borrar_Caso(numero);
        } else {
            numero = Numero_Nuevo();
        }
        Escribir_Filas(caso, numero, version);
        Confirmar_Escritura();
        return {numero, {}, Conflicto::Ninguno,
                Base_Con_Versiones() ? std::optional<qlonglong>(version) : std::nullopt};
    } catch (const ErrorBase& e) {
        Deshacer_Escritura();
        return {0, QStringLiteral("El caso no se guardó.\r\n") + e.mensaje, Conflicto::Ninguno, std::nullopt};
    }
}

GuardadoVarios Guardar_Casos_Nuevos(const std::vector<Caso>& casos) {
    GuardadoVarios r;
    for (const Caso& caso : casos)
        if (const std::string falla = Falla_Nombre_Caso(caso.nombre); !falla.empty()) {
            r.error = QStringLiteral("No se guardó ningún caso.\r\nEl caso %1: ").arg(caso.numero) +
                      QString::fromStdString(falla);
            return r;
        }
    try {
        Iniciar_Escritura();
        for (const Caso& caso : casos) {
            const qlonglong numero = Numero_Nuevo();
            Escribir_Filas(caso, numero, 1);
            r.numeros.push_back(numero);
        }
        Confirmar_Escritura();
    } catch (const ErrorBase& e) {
        Deshacer_Escritura();
        r.numeros.clear();
        r.error = QStringLiteral("No se guardó ningún caso.\r\n") + e.mensaje;
    }
    return r;
}

Lectura Leer_Caso_Guardado(qlonglong numero) {
    Lectura lectura;
    std::optional<DatosCaso> datos;
    std::array<std::optional<FilaTab>, 7> filas;
    try {
        // Una sola foto de la base: un guardado de otro a mitad de la lectura
        // se ve entero o no se ve, nunca unas tablas de antes y otras de después.
        Iniciar_Lectura();
        datos = Leer_Caso(numero);
        if (!datos) {
            Terminar_Lectura();
            lectura.error =
                QStringLiteral("No existe el caso %1 en la base de casos; puede haberse borrado.").arg(numero);
            return lectura;
        }
        // Se lee todo antes de armar el caso: uno incompleto no se abre a medias.
        for (int t = 0; t < 7; ++t) {
            filas[static_cast<std::size_t>(t)] = Leer_Fila_Tab(t, numero);
            if (!filas[static_cast<std::size_t>(t)])
                throw ErrorBase(QStringLiteral("Al caso %1 le falta la tabla %2.")
                                    .arg(numero)
                                    .arg(QLatin1String(Tablas_Caso()[static_cast<std::size_t>(t)].nombre)));
        }
        Terminar_Lectura();
    } catch (const ErrorBase& e) {
        Terminar_Lectura();
        lectura.error = QStringLiteral("No se pudo abrir el caso.\r\n") + e.mensaje;
        return lectura;
    }

    Caso caso;
    caso.numero = numero;
    caso.nombre = datos->nombre.toStdString();
    lectura.version = datos->version;
    const auto poner = [&](int pagina, int indice, const QString& guardado, bool ilegible) {
        const std::optional<QString> texto = ilegible ? std::nullopt : Texto_Legible(guardado);
        if (!texto) lectura.ilegibles.push_back({pagina, indice, ilegible ? QString() : guardado});
        caso.Definir_Texto(pagina, indice, texto ? texto->toStdString() : std::string("0"));
    };
    poner(kTasaDescuento.pagina, kTasaDescuento.indice, datos->van, datos->van_ilegible);
    for (int t = 0; t < 7; ++t) {
        const TablaCaso& tabla = Tablas_Caso()[static_cast<std::size_t>(t)];
        const FilaTab& fila = *filas[static_cast<std::size_t>(t)];
        for (int k = tabla.primera; k <= tabla.ultima; ++k) poner(t, k, fila.textos.value(k), fila.ilegibles.contains(k));
    }
    // Otro valor en la columna del método no elige ninguno.
    const int metodo = filas[kPaginaMetodo]->extra;
    caso.metodo = metodo == 0 || metodo == 1 ? metodo : -1;
    caso.maquinaria_propia = filas[kPaginaMaquinariaPropia]->extra == 1;
    lectura.caso = std::move(caso);
    return lectura;
}

LecturaVarios Leer_Casos_Guardados(const std::vector<qlonglong>& numeros) {
    LecturaVarios r;
    for (const qlonglong n : numeros) {
        Lectura lectura = Leer_Caso_Guardado(n);
        if (!lectura.caso) {
            r.avisos << QStringLiteral("El caso %1 queda fuera: %2").arg(n).arg(lectura.error.trimmed());
        } else if (!lectura.ilegibles.empty()) {
            // Con esos campos en 0 sus resultados serían falsos.
            r.avisos << QStringLiteral("El caso %1 queda fuera: ").arg(n) +
                            Describir_Ilegibles(*lectura.caso, lectura.ilegibles);
        } else {
            r.casos.push_back(std::move(*lectura.caso));
        }
    }
    return r;
}

LecturaEnteros Leer_Casos_Enteros(const std::vector<qlonglong>& numeros) {
    LecturaEnteros r;
    for (const qlonglong n : numeros) {
        Lectura lectura = Leer_Caso_Guardado(n);
        // Un archivo con valores en 0 en lugar de los guardados no llevaría el caso.
        if (!lectura.caso) r.error = lectura.error;
        else if (!lectura.ilegibles.empty()) r.error = Describir_Ilegibles(*lectura.caso, lectura.ilegibles);
        if (!r.error.isEmpty()) {
            r.casos.clear();
            return r;
        }
        r.casos.push_back(std::move(*lectura.caso));
    }
    return r;
}

QString Describir_Ilegibles(const Caso& caso, const std::vector<ValorIlegible>& ilegibles) {
    QStringList lineas;
    for (const ValorIlegible& v : ilegibles) lineas << Describir(v);
    return QStringLiteral("El caso %1 «%2» tiene valores guardados que no se pueden leer como "
                          "números. Estos campos quedaron en 0; corríjalos y guarde el caso:\r\n")
               .arg(QString::number(caso.numero), QString::fromStdString(Limpiar_Cita(caso.nombre))) +
           lineas.join(QStringLiteral("\r\n"));
}

}  // namespace cereza
