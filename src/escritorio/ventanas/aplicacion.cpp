#include "escritorio/ventanas/aplicacion.h"

#include <QApplication>
#include <QDate>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QCoreApplication>
#include <QStyleFactory>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QSettings>
#include <QSvgRenderer>
#include <QThread>
#include <QWidget>
#include <cstdlib>

#include "nucleo/caso/caso.h"
#include "base/conexion.h"
#include "base/temporales.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/textos.h"

// Los recursos de una biblioteca estática hay que registrarlos a mano, desde
// fuera de todo espacio de nombres.
static void Registrar_Arte() { Q_INIT_RESOURCE(arte); }

namespace cereza {

void Iniciar_Recursos() {
    static const bool hecho = (Registrar_Arte(), true);
    (void)hecho;
}

namespace {

// Los textos de Qt en castellano. Qt 6 pasó el tipo de las carpetas del cuadro
// de archivos ("Folder") a un contexto nuevo que su traducción castellana
// todavía no trae: se lo busca donde estaba antes.
class TraduccionQt : public QTranslator {
public:
    QString translate(const char* contexto, const char* texto, const char* desambiguacion, int n) const override {
        QString t = QTranslator::translate(contexto, texto, desambiguacion, n);
        if (t.isEmpty() && qstrcmp(contexto, "QAbstractFileIconProvider") == 0)
            t = QTranslator::translate("QFileDialog", texto, nullptr, n);
        return t;
    }
};

std::function<void(int)>& terminador() {
    static std::function<void(int)> t;
    return t;
}

}  // namespace

void Aplicar_Estilo() {
    Iniciar_Recursos();
    // Los botones de los cuadros de Qt en castellano ("Sí", "No", "Cancelar", "Aceptar").
    static TraduccionQt qt_es;
    if (qt_es.isEmpty() && qt_es.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_es);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Las medidas de las ventanas son para letras angostas como Tahoma; si no
    // está, Liberation Sans ocupa casi lo mismo (DejaVu Sans no cabe).
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont letra(QStringLiteral("Tahoma"));
    letra.setPointSizeF(8.25);
    QApplication::setFont(letra);
}

void Definir_Terminador(std::function<void(int)> t) { terminador() = std::move(t); }

void Terminar_Programa(int codigo) {
    if (terminador()) {
        terminador()(codigo);
        return;
    }
    // Con el ciclo de eventos andando, exit() corta también los ciclos anidados
    // (cuadros modales); antes de que arranque no queda más que salir ya.
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(codigo);
    else std::exit(codigo);
}

namespace {

// Las piezas fijas de las páginas de los gráficos (Chart.js, cereza-graficos.js,
// las páginas del tornado, del riesgo y de la comparación), relativas a flash/:
// las que la compilación copia allí.
QStringList Piezas_Fijas() {
    return QString::fromUtf8(CEREZA_PIEZAS_FIJAS).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Deja en `carpeta` un enlace a cada pieza fija de `flash` (una copia donde no
// se pueden hacer enlaces). Los archivos que escribe el programa no son
// enlaces: nunca se escriben a través de uno en la carpeta del programa.
void Enlazar_Piezas(const QString& flash, const QString& carpeta) {
    for (const QString& pieza : Piezas_Fijas()) {
        const QString origen = QDir(flash).filePath(pieza);
        const QString enlace = QDir(carpeta).filePath(pieza);
        const QFileInfo info(enlace);
        if (info.isSymLink() && info.symLinkTarget() == origen) continue;
        QDir().mkpath(info.absolutePath());
        QFile::remove(enlace);
        if (!QFile::link(origen, enlace)) QFile::copy(origen, enlace);
    }
}

}  // namespace

QString Carpeta_Flash() {
    const QString proceso = Carpeta_Proceso();
    if (proceso.isEmpty()) return {};
    const QString graficos = QDir(proceso).filePath(QStringLiteral("graficos"));
    // La carpeta del programa puede cambiar (las pruebas): los enlaces la siguen.
    Enlazar_Piezas(QDir(Carpeta_Programa()).filePath(QStringLiteral("flash")), graficos);
    return graficos;
}

QString Tira(const QString& nombre) {
    return QDir(Carpeta_Programa()).filePath(QStringLiteral("flash/") + nombre + QStringLiteral(".json"));
}

QLocale Idioma_Programa() { return QLocale(QLocale::Spanish, QLocale::Argentina); }

QString Nombre_Caso_Nuevo() {
    // La fecha en castellano, con el idioma del sistema que sea ("14 dic 2026").
    return QStringLiteral("Modelo ") + Idioma_Programa().toString(QDate::currentDate(), QStringLiteral("d MMM yyyy"));
}

std::optional<QString> Pedir_Nombre_Caso(QWidget* dueno, const QString& titulo, const QString& pregunta,
                                         const QString& defecto) {
    QString propuesto = defecto;
    for (;;) {
        const auto nombre = Dialogos::Pedir_Texto(dueno, titulo, pregunta, propuesto, kCaracteresNombre);
        if (!nombre) return std::nullopt;
        const std::string falla = Falla_Nombre_Caso(nombre->toStdString());
        if (falla.empty()) return nombre;
        QString aviso = QString::fromStdString(falla);
        aviso[0] = aviso[0].toUpper();
        Dialogos::Mensaje(dueno, Icono::Advertencia, titulo, aviso);
        propuesto.clear();
        for (const QChar c : *nombre)
            if (c.category() != QChar::Other_Control) propuesto += c;
    }
}

QString Clave_Inspeccion() {
    return QSettings().value(QStringLiteral("inspeccion/clave"), QStringLiteral("pomu7391rex")).toString();
}

void Pintar_Fondo(QWidget* ventana, const QString& recurso) {
    Iniciar_Recursos();
    static QHash<QString, QSvgRenderer*> dibujos;
    QSvgRenderer*& r = dibujos[recurso];
    if (!r) r = new QSvgRenderer(recurso, qApp);  // se van con la aplicación
    QPainter p(ventana);
    if (r->isValid()) r->render(&p, QRectF(ventana->rect()));
    else p.fillRect(ventana->rect(), ventana->palette().window());
}

QString Nombre_Archivo(const QString& texto) {
    QString nombre;
    for (const QChar c : texto) nombre += (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QChar('-') : c;
    nombre = nombre.trimmed();
    while (nombre.startsWith(QLatin1Char('.'))) nombre.remove(0, 1);
    return nombre.isEmpty() ? QStringLiteral("caso") : nombre;
}

}  // namespace cereza
