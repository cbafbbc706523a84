#include "store/casos.h"

#include <array>

#include "caso/catalogo.h"
#include "input/formulario.h"
#include "store/conexion.h"
#include "store/sentencias.h"

namespace cereza {
namespace {

// Los textos guardados de una página: columna k = campo k (Valor_Campo).
QStringList Textos_Pagina(const Formulario& f, int tabla) {
    const TablaCaso& t = kTablasCaso[static_cast<std::size_t>(tabla)];
    QStringList textos;
    for (int k = 0; k <= t.ultima; ++k) {
        const Campo* c = k >= t.primera ? f.Campo_En(tabla, k) : nullptr;
        textos << (c ? f.Valor_Campo(*c) : QString());
    }
    return textos;
}

// Escribe las ocho filas del caso. Quien llama abre y cierra la transacción.
void Escribir_Filas(const Formulario& f, qlonglong numero, const QString& nombre) {
    // Filas que un caso borrado a medias dejó con este número: sin esto el
    // número quedaría tomado para siempre ("UNIQUE constraint failed").
    Borrar_Filas_Sin_Caso(numero);
    Insertar_Caso(numero, nombre, f.Valor_Campo(*f.Campo_En(7, 0)));
    for (int tabla = 0; tabla < static_cast<int>(kTablasCaso.size()); ++tabla) {
        // ch_maquinaria es 1 con la casilla "Utiliza maquinaria propia" marcada;
        // metodo es 0 con "Round Up" y 1 si no.
        int extra = 0;
        if (tabla == 0) extra = f.Maquinaria_Propia() ? 1 : 0;
        if (tabla == 4) extra = f.Metodo_Preplantacion() == 0 ? 0 : 1;
        Insertar_Fila_Tab(tabla, numero, Textos_Pagina(f, tabla), extra);
    }
}

// Pone el texto guardado en el campo y lo deja como lo dejaría el usuario: el
// texto pasa al modelo y queda en su forma de pantalla.
void Llenar(Formulario& f, Campo& campo, const QString& guardado) {
    campo.Definir_Texto(guardado);
    f.Foco_Campo(QLatin1Char('L'), campo);
}

// El texto que se pone en el campo, o nullopt si lo guardado no se puede leer
// como número. "0.00" es lo que el programa guarda de un campo vacío (y ya no
// se lee como número: el punto separa miles de a tres cifras). Un texto vacío
// es un campo vacío, que vale 0 como en la ventana.
std::optional<QString> Texto_Legible(const QString& guardado) {
    if (guardado == QLatin1String("0.00")) return QStringLiteral("0");
    if (guardado.trimmed().isEmpty() || Leer_Texto_Campo(guardado)) return guardado;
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

}  // namespace

bool Guardar_Caso(Formulario& formulario, VentanaCaso& ventana) {
    try {
        Conectar_Base();
    } catch (const ErrorConexion& e) {
        ventana.Avisar_Error(QStringLiteral("No se pudo abrir la base de casos: (%1) %2").arg(e.numero).arg(e.descripcion));
        return false;
    }
    const bool nuevo = ventana.Numero().isEmpty();
    bool sobrescribir = false;
    QString nombre = ventana.Nombre();
    if (!nuevo) {
        const Respuesta r = ventana.Preguntar_Sobrescribir();
        if (r == Respuesta::Cancelar) return false;
        sobrescribir = r == Respuesta::Si;
        if (!sobrescribir) {
            // Cancelar el nombre no guarda nada y deja el nombre como estaba.
            const auto copia = ventana.Pedir_Nombre_Copia();
            if (!copia || copia->trimmed().isEmpty()) return false;
            nombre = *copia;
        }
    }
    try {
        Iniciar_Escritura();
        qlonglong numero = 0;
        if (sobrescribir) {
            bool ok = false;
            numero = ventana.Numero().toLongLong(&ok);
            if (!ok || numero < 1 || numero > kMaxNumeroCaso) throw ErrorBase(QStringLiteral("El número de caso «%1» no es válido.").arg(ventana.Numero()));
            // Borrar y volver a escribir dentro de la misma transacción: si algo
            // falla, el caso guardado queda como estaba.
            Borrar_Caso(numero);
        } else {
            numero = Siguiente_Numero();
            if (numero > kMaxNumeroCaso)
                throw ErrorBase(QStringLiteral("La base ya tiene el caso número %1: no se pueden guardar casos con "
                                               "un número mayor. Borre casos que ya no use.")
                                    .arg(kMaxNumeroCaso));
        }
        Escribir_Filas(formulario, numero, nombre);
        Confirmar_Escritura();
        // La ventana queda unida al caso recién escrito (también a una copia):
        // el próximo guardado ofrece sobrescribir ese y no el de antes.
        ventana.Definir_Numero(QString::number(numero));
        ventana.Definir_Nombre(nombre);
    } catch (const ErrorBase& e) {
        Deshacer_Escritura();
        ventana.Avisar_Error(QStringLiteral("El caso no se guardó.\r\n") + e.mensaje);
        return false;
    }
    ventana.Informar(QStringLiteral("Los datos se guardaron satisfactoriamente !!"));
    return true;
}

bool Cargar_Caso(Formulario& formulario, VentanaCaso& ventana, std::vector<ValorIlegible>* ilegibles) {
    bool ok = false;
    const qlonglong numero = ventana.Numero().toLongLong(&ok);
    std::optional<DatosCaso> caso;
    std::array<std::optional<FilaTab>, 7> filas;
    try {
        if (ok) caso = Leer_Caso(numero);
        if (!caso) {
            ventana.Avisar_Error(
                QStringLiteral("No existe el caso %1 en la base de casos; puede haberse borrado.").arg(ventana.Numero()));
            return false;
        }
        // Se lee todo antes de tocar un campo: un caso incompleto no deja la
        // ventana ni el modelo a medias.
        for (int t = 0; t < 7; ++t) {
            filas[static_cast<std::size_t>(t)] = Leer_Fila_Tab(t, numero);
            if (!filas[static_cast<std::size_t>(t)])
                throw ErrorBase(QStringLiteral("Al caso %1 le falta la tabla %2.")
                                    .arg(numero)
                                    .arg(QLatin1String(kTablasCaso[static_cast<std::size_t>(t)].nombre)));
        }
    } catch (const ErrorBase& e) {
        ventana.Avisar_Error(QStringLiteral("No se pudo abrir el caso.\r\n") + e.mensaje);
        return false;
    }

    // Lo que no se puede leer no se toma en silencio como 0: el campo queda en
    // 0 para que el caso se pueda abrir y corregir, y se avisa cuál es.
    std::vector<ValorIlegible> malos;
    const auto llenar = [&](int pagina, int indice, const QString& guardado, bool ilegible) {
        const std::optional<QString> texto = ilegible ? std::nullopt : Texto_Legible(guardado);
        if (!texto) malos.push_back({pagina, indice, ilegible ? QString() : guardado});
        Llenar(formulario, *formulario.Campo_En(pagina, indice), texto.value_or(QStringLiteral("0")));
    };

    ventana.Definir_Nombre(caso->nombre);
    llenar(7, 0, caso->van, caso->van_ilegible);
    static const int kProgreso[7] = {30, 45, 60, 75, 80, -1, 90};
    for (int t = 0; t < 7; ++t) {
        const TablaCaso& tabla = kTablasCaso[static_cast<std::size_t>(t)];
        const FilaTab& fila = *filas[static_cast<std::size_t>(t)];
        for (int k = tabla.primera; k <= tabla.ultima; ++k)
            llenar(t, k, fila.textos.value(k), fila.ilegibles.contains(k));
        if (t == 4 && (fila.extra == 0 || fila.extra == 1)) formulario.Elegir_Metodo(fila.extra);
        if (kProgreso[t] >= 0) ventana.Progreso(kProgreso[t]);
    }
    ventana.Mostrar_Primera_Pagina();
    formulario.Refrescar_Maquinaria();
    // La casilla va al final: marcada, lleva a Entrada!C23 el costo de la
    // maquinaria propia, que sale de todos los campos ya cargados.
    const bool maquinaria = filas[0]->extra == 1;
    if (maquinaria || formulario.Maquinaria_Propia()) formulario.Elegir_Maquinaria_Propia(maquinaria);
    if (!malos.empty()) {
        QStringList lineas;
        for (const ValorIlegible& v : malos) lineas << Describir(v);
        ventana.Avisar_Error(QStringLiteral("El caso %1 «%2» tiene valores guardados que no se pueden leer como "
                                            "números. Estos campos quedaron en 0; corríjalos y guarde el caso:\r\n")
                                 .arg(QString::number(numero), caso->nombre) +
                             lineas.join(QStringLiteral("\r\n")));
    }
    if (ilegibles) *ilegibles = std::move(malos);
    return true;
}

}  // namespace cereza
