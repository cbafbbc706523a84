/*
 * Imports a case written as Sheet!Ref=number lines by typing each value into the matching field of
 * a fresh model's form, as a user would, and then saving it with Guardar_Caso. Importar_Caso only
 * reads the file and hands the text to Importar_Texto_Caso. The optional Plantación!D9 line is
 * held back until every field is set, because it picks the preplanting method by comparing itself
 * with costs the model computes from those fields. Any warning collected by the windowless case
 * aborts the import before anything is saved.
 */
#include "store/ejemplo.h"

#include <QFile>
#include <QTextStream>
#include <cmath>

#include "input/formulario.h"
#include "model/modelo.h"
#include "model/numeros.h"
#include "model/puente.h"
#include "store/casos.h"
#include "store/errores.h"

namespace cereza {
namespace {

// Linear search of the catalog; the first definition whose cell matches exactly wins, and nullptr
// makes the caller reject the line.
const DefCampo* Campo_De_Celda(const QString& celda) {
    for (const DefCampo& d : Catalogo())
        if (celda == QLatin1String(d.celda)) return &d;
    return nullptr;
}

}  // namespace

int Importar_Caso(const QString& archivo, const QString& nombre) {
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) throw ErrorBase("No se puede leer " + archivo + ".");
    return Importar_Texto_Caso(QString::fromUtf8(f.readAll()), archivo, nombre);
}

int Importar_Texto_Caso(const QString& contenido, const QString& origen, const QString& nombre) {
    auto libro = Crear_Modelo();
    CasoSinVentana ventana(QString(), nombre);  // ningún aviso debe aparecer: sería un error del archivo
    Formulario formulario(*libro, ventana);
    std::optional<double> d9;
    // QTextStream needs a non-const QString to read from, hence the copy.
    QString copia = contenido;
    QTextStream texto(&copia, QIODevice::ReadOnly);
    int numero_linea = 0;
    while (!texto.atEnd()) {
        const QString linea = texto.readLine().trimmed();
        ++numero_linea;
        // Blank and '#' lines are skipped but still counted, so error messages cite the real line
        // of the file.
        if (linea.isEmpty() || linea.startsWith(QLatin1Char('#'))) continue;
        const auto fallar = [&](const QString& que) {
            throw ErrorBase(QStringLiteral("%1, línea %2: %3").arg(origen).arg(numero_linea).arg(que));
        };
        // For "Entrada!C5=12", ref is "Entrada!C5" and the value is 12; with no '=' the index is
        // -1 and the check below rejects the line.
        const qsizetype igual = linea.indexOf(QLatin1Char('='));
        const QString ref = linea.left(igual), valor_texto = linea.mid(igual + 1);
        const auto valor = Leer_Numero(valor_texto.toStdString());
        if (igual < 0 || !valor) fallar(QStringLiteral("se esperaba Hoja!Ref=número"));
        // D9 is not a field; a later D9 line replaces an earlier one.
        if (ref == QStringLiteral("Plantación!D9")) {
            d9 = *valor;
            continue;
        }
        if (!ref.startsWith(QLatin1String("Entrada!"))) fallar(ref + QStringLiteral(" no es una celda de Entrada"));
        // mid(8) drops the 8 characters of "Entrada!".
        const DefCampo* def = Campo_De_Celda(ref.mid(8));
        if (!def) fallar(ref + QStringLiteral(" no la escribe ningún campo"));
        // En el archivo van los valores del modelo; el campo los muestra en
        // puntos de porcentaje.
        const double en_pantalla = Es_Porcentaje(def->tipo) ? *valor * 100 : *valor;
        Campo& campo = *formulario.Campo_En(def->pagina, def->indice);
        campo.Definir_Texto(QString::fromStdString(Numero_A_Texto(en_pantalla)));
        formulario.Foco_Campo(QLatin1Char('L'), campo);
    }
    if (d9) {
        const auto costo = [&](const char* celda) {
            return Leer_Numero(Leer_Celda(*libro, celda, "costo de fertilizacion", false, false, "")).value_or(NAN);
        };
        // Half a cent plus a tiny relative slack; E7 is tried first, so if both costs match,
        // method 0 is chosen; an unreadable cost is NAN and never matches.
        const double tolerancia = 0.005 + 1e-9 * std::fabs(*d9);
        if (std::fabs(costo("E7") - *d9) <= tolerancia) formulario.Elegir_Metodo(0);
        else if (std::fabs(costo("E22") - *d9) <= tolerancia) formulario.Elegir_Metodo(1);
        else throw ErrorBase(origen + QStringLiteral(": Plantación!D9 no coincide con el costo de ningún método."));
    }
    // Field warnings mean the file is wrong, so nothing is saved.
    if (!ventana.avisos.isEmpty()) throw ErrorBase(origen + ": " + ventana.avisos.join(QStringLiteral(" / ")));
    if (!Guardar_Caso(formulario, ventana)) throw ErrorBase(ventana.avisos.join(QStringLiteral(" / ")));
    // The number Guardar_Caso assigned and stored in the window.
    return ventana.Numero().toInt();
}

}  // namespace cereza
