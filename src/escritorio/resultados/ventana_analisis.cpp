/*
 * Builds the Analysis window: four tabs (indicators, break-even points, price-by-yield table and
 * tornado), all filled from one Analisis result that Recalcular gets by calling Analizar on the
 * model with the current options. Each successful calculation records an OrigenResultados (the
 * case seen and the time) and refills every table. A failed calculation keeps the old tables and
 * marks their origin as out of date. The tornado chart is drawn lazily: tornado_viejo_ marks it
 * stale, and Dibujar_Tornado writes its files and loads the page only while the fourth tab is
 * current. Option fields go through Tomar_Opcion, and Ctrl+C and Esc reach the window both
 * directly and through the filter installed on each table.
 */
#include "escritorio/resultados/ventana_analisis.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "nucleo/analisis/textos.h"
#include "nucleo/modelo/numeros.h"
#include "escritorio/resultados/lugar_ventana.h"
#include "escritorio/resultados/piezas_ventana.h"
#include "escritorio/resultados/teclas_tabla.h"
#include "escritorio/resultados/exportar_grafico.h"

namespace cereza {
namespace {

// Turns a core std::string into a QString through QString::fromStdString, which reads it as UTF-8.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Sensitivity cell backgrounds. Each pair has a light shade for ordinary cells and a "Base" shade
// for the case cell, so the case stands out in both green and red areas.
const QColor kPositivo(0xd9, 0xef, 0xd9), kPositivoBase(0xa8, 0xd8, 0xa8);
const QColor kNegativo(0xf6, 0xd5, 0xd5), kNegativoBase(0xe6, 0xa4, 0xa4);
// Background for cells whose Valor is not of type Numero, whatever the sign would be.
const QColor kSinValor(0xe8, 0xe8, 0xe8);

// Option fields show their values in Texto_Corto form, both at creation and when a rejected entry
// puts the old value back.
QString Texto_Opcion(double valor) { return Q(Texto_Corto(valor)); }

}  // namespace

// Builds every tab, table and option field up front. The table, combo and label pointers set here
// are used by the other methods without null checks. The tables stay empty until Abrir or
// Recalcular runs.
VentanaAnalisis::VentanaAnalisis(Libro& modelo, QString carpeta_analisis, std::function<CasoVisto()> caso_visto,
                                 QWidget* padre)
    : QWidget(padre, Qt::Window),
      modelo_(modelo),
      carpeta_analisis_(std::move(carpeta_analisis)),
      caso_visto_(std::move(caso_visto)) {
    setWindowTitle(QStringLiteral("Análisis"));
    setObjectName(QStringLiteral("VentanaAnalisis"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(8, 8, 8, 8);
    titulo_ = Nuevo_Titulo_Ventana(QStringLiteral("Análisis"), QStringLiteral("titulo_analisis"));
    columna->addWidget(titulo_);
    origen_rotulo_ = new QLabel;
    origen_rotulo_->setObjectName(QStringLiteral("origen_analisis"));
    origen_rotulo_->setWordWrap(true);
    columna->addWidget(origen_rotulo_);

    solapas_ = new QTabWidget;
    solapas_->setObjectName(QStringLiteral("solapas_analisis"));
    solapas_->addTab(Pagina_Cifras(), QStringLiteral("Indicadores"));
    solapas_->addTab(Pagina_Equilibrio(), QStringLiteral("Punto de equilibrio"));
    solapas_->addTab(Pagina_Sensibilidad(), QStringLiteral("Precio × rendimiento"));
    solapas_->addTab(Pagina_Tornado(), QStringLiteral("Tornado"));
    // Tab 3 is the fourth one added, the tornado. Showing it redraws only when the chart is stale,
    // so going back and forth between tabs does not reload the page each time.
    connect(solapas_, &QTabWidget::currentChanged, this, [this] {
        if (tornado_viejo_ && solapas_->currentIndex() == 3) Dibujar_Tornado();
    });
    columna->addWidget(solapas_, 1);

    aviso_ = Nuevo_Aviso(QStringLiteral("aviso_analisis"));
    columna->addWidget(aviso_);

    auto* botones = new QHBoxLayout;
    auto* copiar = new QPushButton(QStringLiteral("Copiar tabla"));
    copiar->setObjectName(QStringLiteral("boton_copiar"));
    copiar->setToolTip(QStringLiteral("Copia la tabla de la solapa a la vista, para pegarla en una planilla (Ctrl+C)"));
    connect(copiar, &QPushButton::clicked, this, &VentanaAnalisis::Copiar);
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar ventana"));
    cerrar->setObjectName(QStringLiteral("boton_cerrar"));
    // Closing only hides the window: the window and its results stay for the next Abrir.
    connect(cerrar, &QPushButton::clicked, this, &QWidget::hide);
    botones->addWidget(copiar);
    botones->addStretch(1);
    botones->addWidget(cerrar);
    columna->addLayout(botones);
    resize(860, 660);
}

VentanaAnalisis::~VentanaAnalisis() {
    // La página usa el perfil: se va antes que él.
    delete navegador_;
}

// Takes the table pointer by reference so the caller's member (cifras_, equilibrios_) is set while
// the page is built. The event filter makes Ctrl+C and Esc inside the table act on the whole
// window.
QWidget* VentanaAnalisis::Pagina_Tabla(const char* explicacion, const char* nombre, QTableWidget*& tabla) {
    auto* p = new QWidget;
    auto* l = new QVBoxLayout(p);
    l->addWidget(Nueva_Explicacion(explicacion));
    tabla = Nueva_Tabla_Texto(nombre);
    tabla->installEventFilter(this);
    l->addWidget(tabla, 1);
    return p;
}

QWidget* VentanaAnalisis::Pagina_Cifras() {
    return Pagina_Tabla(
        "Los indicadores del caso, sin y con financiamiento. El monto de la máxima exposición es el beneficio "
        "acumulado más bajo (lo más que llega a deber el proyecto); la renta anual equivalente es el VAN repartido "
        "en partes iguales en los 20 años, a la tasa de descuento.",
        "tabla_cifras", cifras_);
}

QWidget* VentanaAnalisis::Pagina_Equilibrio() {
    return Pagina_Tabla(
        "El valor de cada variable con el que el VAN sin financiamiento es 0 (la TIR igual a la tasa de "
        "descuento), con todo lo demás como está en el caso. El margen dice cuánto puede bajar la variable desde "
        "el valor del caso antes de llegar a ese punto; negativo si el caso ya está por debajo.",
        "tabla_equilibrios", equilibrios_);
}

// The field's slot in campos_ is the enum value of `cual`, the same slot Campo_Opcion reads. Each
// enum value must therefore stay below 5, the size of the array. The field starts with the current
// option value and commits on editingFinished, which fires on Enter or when focus leaves the
// field.
QLineEdit* VentanaAnalisis::Nuevo_Campo(OpcionAnalisis cual) {
    auto* c = new QLineEdit(Texto_Opcion(Valor_Opcion(opciones_, cual)));
    c->setObjectName(QStringLiteral("opcion_%1").arg(static_cast<int>(cual)));
    c->setFixedWidth(48);
    c->setAlignment(Qt::AlignRight);
    connect(c, &QLineEdit::editingFinished, this, [this, cual] { Tomar_Opcion(cual); });
    campos_[static_cast<int>(cual)] = c;
    return c;
}

QWidget* VentanaAnalisis::Pagina_Sensibilidad() {
    auto* p = new QWidget;
    auto* l = new QVBoxLayout(p);
    l->addWidget(Nueva_Explicacion(
        "El VAN (o la TIR) sin financiamiento cuando todos los precios de la fruta cambian en el mismo porcentaje "
        "(columnas) y el rendimiento máximo por planta cambia (filas). En verde, VAN positivo o TIR mayor que la "
        "tasa de descuento; en rojo, lo contrario. La celda resaltada es el caso."));
    // Labels and fields alternate so the row reads as a sentence: "Precios: ± [field] % de a
    // [field] %", then the same for yield.
    auto* opciones = new QHBoxLayout;
    auto Rotulo = [&](const char* t) { opciones->addWidget(new QLabel(QString::fromUtf8(t))); };
    Rotulo("Precios: ±");
    opciones->addWidget(Nuevo_Campo(OpcionAnalisis::Amplitud_Precio));
    Rotulo("% de a");
    opciones->addWidget(Nuevo_Campo(OpcionAnalisis::Paso_Precio));
    Rotulo("%     Rendimiento: ±");
    opciones->addWidget(Nuevo_Campo(OpcionAnalisis::Amplitud_Rendimiento));
    Rotulo("% de a");
    opciones->addWidget(Nuevo_Campo(OpcionAnalisis::Paso_Rendimiento));
    Rotulo("%");
    opciones->addStretch(1);
    indicador_ = new QComboBox;
    indicador_->setObjectName(QStringLiteral("indicador_tabla"));
    indicador_->addItems({QStringLiteral("VAN sin financiamiento"), QStringLiteral("TIR sin financiamiento")});
    // Switching between VAN and TIR only redraws the table from the stored analisis_; nothing is
    // recalculated.
    connect(indicador_, &QComboBox::currentIndexChanged, this, [this] { Mostrar_Sensibilidad(); });
    opciones->addWidget(indicador_);
    l->addLayout(opciones);
    sensibilidad_ = Nueva_Tabla_Texto("tabla_sensibilidad");
    sensibilidad_->installEventFilter(this);
    l->addWidget(sensibilidad_, 1);
    return p;
}

QWidget* VentanaAnalisis::Pagina_Tornado() {
    auto* p = new QWidget;
    auto* l = new QVBoxLayout(p);
    auto* opciones = new QHBoxLayout;
    auto* explicacion = Nueva_Explicacion(
        "El VAN sin financiamiento con cada variable más baja y más alta en el mismo porcentaje, una por vez. Las "
        "barras más largas son las variables que más pesan en el resultado. Variación:");
    opciones->addWidget(explicacion, 1);
    opciones->addWidget(new QLabel(QStringLiteral("±")));
    opciones->addWidget(Nuevo_Campo(OpcionAnalisis::Variacion));
    opciones->addWidget(new QLabel(QStringLiteral("%")));
    l->addLayout(opciones);
    // Puts the chart above its table, with a 3:2 stretch. The chart area keeps at least 320 px so
    // the web view has room.
    auto* partes = new QSplitter(Qt::Vertical);
    // Starts empty. The web view is added to it on the first Dibujar_Tornado.
    lugar_grafico_ = new QWidget;
    lugar_grafico_->setObjectName(QStringLiteral("lugar_tornado"));
    auto* lugar = new QVBoxLayout(lugar_grafico_);
    lugar->setContentsMargins(0, 0, 0, 0);
    lugar_grafico_->setMinimumHeight(320);
    partes->addWidget(lugar_grafico_);
    tornado_ = Nueva_Tabla_Texto("tabla_tornado");
    tornado_->installEventFilter(this);
    partes->addWidget(tornado_);
    partes->setStretchFactor(0, 3);
    partes->setStretchFactor(1, 2);
    l->addWidget(partes, 1);
    return p;
}

// Recalculates on every opening, so the tables match the model at that moment. The window is
// placed only when it is not already visible, so an open window is not moved. On a first opening
// Recalcular skips the drawing because the window is still hidden, which is why the tornado is
// drawn here after show().
void VentanaAnalisis::Abrir(QWidget* sobre) {
    Recalcular();
    if (!isVisible()) Ubicar_Ventana(this, sobre);
    show();
    raise();
    activateWindow();
    if (solapas_->currentIndex() == 3) Dibujar_Tornado();
}

void VentanaAnalisis::Recalcular() {
    // Without a caso_visto_ callback, a default CasoVisto names the case. The title is set before
    // the calculation, so it follows the case even when Analizar fails.
    const CasoVisto caso = caso_visto_ ? caso_visto_() : CasoVisto{};
    titulo_->setText(QStringLiteral("Análisis: %1").arg(Texto_Caso(caso)));
    try {
        analisis_ = Analizar(modelo_, opciones_);
    } catch (const ErrorLibro& e) {
        aviso_->setText(QString::fromUtf8(e.what()));
        aviso_->show();
        // Lo que queda a la vista es de antes del cambio.
        if (origen_) {
            origen_->desactualizado = true;
            origen_rotulo_->setText(QStringLiteral("Resultados: ") +
                                    Texto_Origen(*origen_, QString::fromUtf8(kQueHacerAnalisis)));
        }
        return;
    }
    // On success the origin records the current case and the current time, and it is not out of
    // date.
    origen_ = OrigenResultados{caso, QDateTime::currentDateTime(), false};
    origen_rotulo_->setText(QStringLiteral("Resultados: ") +
                            Texto_Origen(*origen_, QString::fromUtf8(kQueHacerAnalisis)));
    Mostrar_Cifras();
    Mostrar_Equilibrios();
    Mostrar_Sensibilidad();
    Mostrar_Tornado();
    // Marked stale even when it is not drawn now. The tab-change handler, Abrir or the next line
    // draws it later.
    tornado_viejo_ = true;
    if (isVisible() && solapas_->currentIndex() == 3) Dibujar_Tornado();
}

// Keeps the results and only renames them. Unlike Olvidar_Caso, analisis_ and the tables are left
// untouched; only the case stored in the origin and the title change.
void VentanaAnalisis::Caso_Guardado() {
    const CasoVisto caso = caso_visto_ ? caso_visto_() : CasoVisto{};
    titulo_->setText(QStringLiteral("Análisis: %1").arg(Texto_Caso(caso)));
    if (!origen_) return;
    origen_->caso = caso;
    origen_rotulo_->setText(QStringLiteral("Resultados: ") + Texto_Origen(*origen_, QString::fromUtf8(kQueHacerAnalisis)));
}

// Shrinks each table to 0×0 so no cell of the previous case remains. The web view is blanked with
// empty HTML rather than deleted, so the destructor's order between view and profile still holds.
// tornado_viejo_ makes the next visit redraw.
void VentanaAnalisis::Olvidar_Caso() {
    origen_.reset();
    origen_rotulo_->clear();
    analisis_ = {};
    titulo_->setText(QStringLiteral("Análisis"));
    for (QTableWidget* t : {cifras_, equilibrios_, sensibilidad_, tornado_}) {
        t->clear();
        t->setRowCount(0);
        t->setColumnCount(0);
    }
    aviso_->clear();
    aviso_->hide();
    if (navegador_) navegador_->setHtml(QString());
    tornado_viejo_ = true;
}

// Cambiar_Opcion returns an empty string when it takes the text and a message when it rejects it.
// `antes` is read first so it can be shown again on rejection and compared on success.
void VentanaAnalisis::Tomar_Opcion(OpcionAnalisis cual) {
    QLineEdit* campo = Campo_Opcion(cual);
    const double antes = Valor_Opcion(opciones_, cual);
    const std::string aviso = Cambiar_Opcion(opciones_, cual, campo->text().trimmed().toStdString());
    if (!aviso.empty()) {
        // El valor anterior sigue: el campo vuelve a mostrarlo.
        campo->setText(Texto_Opcion(antes));
        aviso_->setText(Q(aviso));
        aviso_->show();
        QApplication::beep();
        // The tooltip goes just below the field, and only when the field is on screen.
        if (campo->isVisible()) QToolTip::showText(campo->mapToGlobal(QPoint(0, campo->height())), Q(aviso), campo);
        return;
    }
    aviso_->clear();
    aviso_->hide();
    // The field is rewritten with the stored value, so accepted text is shown in the same
    // Texto_Corto form as every other field.
    campo->setText(Texto_Opcion(Valor_Opcion(opciones_, cual)));
    // Recalculates only on a real change. editingFinished also fires when focus simply leaves an
    // unchanged field, and without this check that would trigger a full recalculation.
    if (Valor_Opcion(opciones_, cual) != antes) Recalcular();
}

void VentanaAnalisis::Mostrar_Cifras() { Llenar_Tabla_Texto(cifras_, Texto_Cifras(analisis_.cifras)); }

// Table rows match analisis_.equilibrios by index. In rows without a break-even point, column 1 is
// aligned left instead of keeping its default alignment.
void VentanaAnalisis::Mostrar_Equilibrios() {
    Llenar_Tabla_Texto(equilibrios_, Texto_Equilibrios(analisis_.equilibrios));
    for (int f = 0; f < equilibrios_->rowCount(); ++f)
        if (!analisis_.equilibrios[static_cast<std::size_t>(f)].equilibrio)
            equilibrios_->item(f, 1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Grid cell (f, c) is coloured from Tir(f, c) or Van(f, c). This relies on Llenar_Tabla_Texto
// moving the first text column into the row header, so the grid's columns line up with the values.
void VentanaAnalisis::Mostrar_Sensibilidad() {
    const TablaSensibilidad& t = analisis_.tabla;
    const bool tir = indicador_->currentIndex() == 1;
    Llenar_Tabla_Texto(sensibilidad_, Texto_Tabla(t, tir));
    for (int f = 0; f < sensibilidad_->rowCount(); ++f) {
        for (int c = 0; c < sensibilidad_->columnCount(); ++c) {
            const Valor& v = tir ? t.Tir(f, c) : t.Van(f, c);
            const bool base = f == t.fila_base && c == t.columna_base;
            // Green when TIR is at least the discount rate t.tasa, or when VAN is at least 0.
            // Equality counts as green. For example, a TIR of 0.12 with a tasa of 0.10 is green,
            // and a VAN of -1 is red.
            const bool positivo = tir ? v.numero >= t.tasa : v.numero >= 0;
            QTableWidgetItem* item = sensibilidad_->item(f, c);
            item->setBackground(v.tipo != TipoValor::Numero ? kSinValor
                                : positivo                  ? (base ? kPositivoBase : kPositivo)
                                                            : (base ? kNegativoBase : kNegativo));
            if (base) {
                QFont negrita = item->font();
                negrita.setBold(true);
                item->setFont(negrita);
                // Junto a la ayuda de la celda, si la tiene ("Sin TIR").
                const QString ayuda = item->toolTip();
                item->setToolTip(QStringLiteral("El caso, sin cambios") +
                                 (ayuda.isEmpty() ? QString() : QStringLiteral(". ") + ayuda));
            }
        }
    }
    Ajustar_Columnas(sensibilidad_);  // la celda del caso va en negrita
}

void VentanaAnalisis::Mostrar_Tornado() { Llenar_Tabla_Texto(tornado_, Texto_Tornado(analisis_.tornado)); }

// The stale flag is cleared before the export. A failed export therefore is not retried on every
// tab switch, and its message stays in the warning line.
void VentanaAnalisis::Dibujar_Tornado() {
    tornado_viejo_ = false;
    try {
        Exportar_Tornado(analisis_.tornado, carpeta_analisis_);
    } catch (const ErrorGrafico& e) {
        aviso_->setText(QString::fromStdString(e.mensaje()));
        aviso_->show();
        return;
    }
    // Created on the first draw. Through the reference, Nueva_Vista_Grafico also creates perfil_
    // the first time.
    if (!navegador_) navegador_ = Nueva_Vista_Grafico(lugar_grafico_, perfil_, this, QStringLiteral("navegador_tornado"));
    // Loads tornado.html from the same folder that was passed to Exportar_Tornado.
    navegador_->load(QUrl::fromLocalFile(QDir(carpeta_analisis_).absoluteFilePath(QStringLiteral("tornado.html"))));
}

// Returns empty text before any calculation. The switch cases follow the tab order, and case 2
// reads the combo box just as Mostrar_Sensibilidad does.
QString VentanaAnalisis::Texto_Copia() const {
    if (!origen_) return {};
    TablaTexto texto;
    switch (solapas_->currentIndex()) {
        case 0: texto = Texto_Cifras(analisis_.cifras); break;
        case 1: texto = Texto_Equilibrios(analisis_.equilibrios); break;
        case 2: texto = Texto_Tabla(analisis_.tabla, indicador_->currentIndex() == 1); break;
        default: texto = Texto_Tornado(analisis_.tornado); break;
    }
    // Pegada en otro lado, la tabla dice de qué caso es.
    return QStringLiteral("%1. ").arg(solapas_->tabText(solapas_->currentIndex())) +
           Texto_Origen(*origen_, QString::fromUtf8(kQueHacerAnalisis)) + "\n\n" + Q(Con_Tabuladores(texto));
}

// Before any calculation nothing is copied, and the clipboard keeps what it had.
void VentanaAnalisis::Copiar() {
    if (origen_) QApplication::clipboard()->setText(Texto_Copia());
}

// Installed on every table. Ctrl+C there copies the whole tab with its origin instead of only the
// focused cell, and Esc hides the window. Other events go on to QWidget.
bool VentanaAnalisis::eventFilter(QObject* objeto, QEvent* e) {
    if (Atender_Teclas_Tabla(this, e, [this] { Copiar(); })) return true;
    return QWidget::eventFilter(objeto, e);
}

// Keys that Atender_Teclas_Tabla does not take go to QWidget's default handling.
void VentanaAnalisis::keyPressEvent(QKeyEvent* e) {
    if (!Atender_Teclas_Tabla(this, e, [this] { Copiar(); })) QWidget::keyPressEvent(e);
}

}  // namespace cereza
