/*
 * Builds and fills the comparison window: a vertical splitter with the comparison table above and
 * two web views of charts below, plus copy and export buttons. Mostrar stores the comparison,
 * fills the table and then redraws the charts from it. The checkbox, the copy and both exports all
 * read comparacion_ together with the checkbox state, so each one covers the same rows the table
 * shows. The chart views are built once, on the first successful chart export, and only reloaded
 * after that. Keys pressed in the table or in the window go through one shared handler, with
 * Copiar as its copy action.
 */
#include "escritorio/ventanas/ventana_comparacion.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "nucleo/modelo/exportar_xlsx.h"
#include "escritorio/resultados/exportar_comparacion.h"
#include "escritorio/resultados/lugar_ventana.h"
#include "escritorio/resultados/piezas_ventana.h"
#include "escritorio/resultados/teclas_tabla.h"
#include "escritorio/ventanas/archivo_guardado.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/textos.h"

namespace cereza {
namespace {

// Converts a UTF-8 std::string from the core into a QString.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Background of a cell that is the best in its indicator row; kSeccion paints the row that opens
// the data section.
const QColor kMejor(0xd9, 0xef, 0xd9);
const QColor kSeccion(0xf3, 0xe3, 0xe5);

// Builds a button from UTF-8 literals, so accented labels and tooltips come through intact, with
// an object name to find it by.
QPushButton* Boton(const char* texto, const char* nombre, const char* ayuda) {
    auto* b = new QPushButton(QString::fromUtf8(texto));
    b->setObjectName(QString::fromUtf8(nombre));
    b->setToolTip(QString::fromUtf8(ayuda));
    return b;
}

}  // namespace

VentanaComparacion::VentanaComparacion(QString carpeta, QWidget* padre)
    : QWidget(padre, Qt::Window), carpeta_(std::move(carpeta)) {
    setWindowTitle(QStringLiteral("Comparación de casos"));
    setObjectName(QStringLiteral("VentanaComparacion"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(8, 8, 8, 8);
    titulo_ = Nuevo_Titulo_Ventana({}, QStringLiteral("titulo_comparacion"));
    columna->addWidget(titulo_);

    auto* partes = new QSplitter(Qt::Vertical);
    auto* arriba = new QWidget;
    auto* l = new QVBoxLayout(arriba);
    l->setContentsMargins(0, 0, 0, 0);
    todos_ = new QCheckBox(QStringLiteral("Mostrar también los datos que no cambian"));
    todos_->setObjectName(QStringLiteral("casilla_todos"));
    // Toggling the checkbox refills the table at once, adding or removing the rows of data that
    // are equal in every case.
    connect(todos_, &QCheckBox::toggled, this, [this] { Llenar_Tabla(); });
    l->addWidget(todos_);
    aviso_ = Nuevo_Aviso(QStringLiteral("aviso_comparacion"));
    l->addWidget(aviso_);
    tabla_ = new QTableWidget;
    tabla_->setObjectName(QStringLiteral("tabla_comparacion"));
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    tabla_->verticalHeader()->setDefaultSectionSize(22);
    tabla_->verticalHeader()->hide();
    // The filter sees the table's keys before the table does, so they reach the same handler as
    // keyPressEvent.
    tabla_->installEventFilter(this);
    l->addWidget(tabla_, 1);
    partes->addWidget(arriba);
    lugar_graficos_ = new QWidget;
    lugar_graficos_->setObjectName(QStringLiteral("lugar_graficos_comparacion"));
    lugar_graficos_->setMinimumHeight(240);
    auto* graficos = new QHBoxLayout(lugar_graficos_);
    graficos->setContentsMargins(0, 0, 0, 0);
    partes->addWidget(lugar_graficos_);
    // Extra height is shared 3 to 2 between the table and the charts, and the charts never go
    // below 240 pixels.
    partes->setStretchFactor(0, 3);
    partes->setStretchFactor(1, 2);
    columna->addWidget(partes, 1);

    auto* botones = new QHBoxLayout;
    QPushButton* copiar = Boton("Copiar tabla", "boton_copiar",
                                "Copia la tabla para pegarla en una planilla (Ctrl+C)");
    QPushButton* planilla = Boton("Exportar planilla…", "boton_planilla", "Guarda la comparación como planilla .xlsx");
    QPushButton* csv = Boton("Exportar CSV…", "boton_csv", "Guarda la tabla como texto separado por punto y coma");
    QPushButton* cerrar = Boton("Cerrar ventana", "boton_cerrar", "Cierra la comparación (Esc)");
    connect(copiar, &QPushButton::clicked, this, &VentanaComparacion::Copiar);
    connect(planilla, &QPushButton::clicked, this, &VentanaComparacion::Exportar_Planilla);
    connect(csv, &QPushButton::clicked, this, &VentanaComparacion::Exportar_Csv);
    // Hides rather than closes, so the window and its chart views stay alive for the next Mostrar.
    connect(cerrar, &QPushButton::clicked, this, &QWidget::hide);
    botones->addWidget(copiar);
    botones->addWidget(planilla);
    botones->addWidget(csv);
    botones->addStretch(1);
    botones->addWidget(cerrar);
    columna->addLayout(botones);
    resize(980, 700);
}

// These deletes run in the destructor body, before the QWidget base destructor takes down any
// remaining children.
VentanaComparacion::~VentanaComparacion() {
    // Las páginas usan el perfil: se van antes que él.
    delete acumulado_;
    delete van_;
}

void VentanaComparacion::Mostrar(Comparacion comparacion, QWidget* sobre) {
    comparacion_ = std::move(comparacion);
    QStringList nombres;
    for (const CasoComparado& c : comparacion_.casos) nombres << Q(c.nombre);
    // Los casos se leyeron de la base ahora: un cambio guardado después no está en la tabla.
    const QDateTime ahora = QDateTime::currentDateTime();
    // For three cases this reads "Comparación de 3 casos, leídos de la base el …", with the
    // current date as dd/MM/yyyy and the time as HH:mm.
    titulo_->setText(QStringLiteral("Comparación de %1 casos, leídos de la base el %2 a las %3")
                         .arg(comparacion_.casos.size())
                         .arg(ahora.toString(QStringLiteral("dd/MM/yyyy")), ahora.toString(QStringLiteral("HH:mm"))));
    aviso_->setText(QString::fromStdString(Aviso_Comparacion(comparacion_)));
    // The warning label takes up space only when Aviso_Comparacion returned text.
    aviso_->setVisible(!aviso_->text().isEmpty());
    setWindowTitle(QStringLiteral("Comparación de casos: ") + nombres.join(QStringLiteral(", ")));
    Llenar_Tabla();
    // The window is placed over `sobre` only while it is hidden, so an open window stays where the
    // user moved it.
    if (!isVisible()) Ubicar_Ventana(this, sobre);
    show();
    raise();
    activateWindow();
    // Charts are drawn after show; an export error leaves the table on screen and any previous
    // charts in place.
    Dibujar_Graficos();
}

TablaTexto VentanaComparacion::Tabla_Vista() const { return Tabla_Comparacion(comparacion_, todos_->isChecked()); }

void VentanaComparacion::Llenar_Tabla() {
    const int casos = static_cast<int>(comparacion_.casos.size());
    // Los rótulos, la unidad de cada dato y una columna por caso.
    constexpr int kPrimerCaso = 2;
    tabla_->clear();
    tabla_->setColumnCount(casos + kPrimerCaso);
    QStringList encabezados{QStringLiteral("Indicador"), QStringLiteral("Unidad")};
    for (const CasoComparado& c : comparacion_.casos) encabezados << Q(c.nombre);
    tabla_->setHorizontalHeaderLabels(encabezados);
    for (int k = 0; k < casos; ++k)
        tabla_->horizontalHeaderItem(k + kPrimerCaso)->setToolTip(
            QStringLiteral("Caso %1").arg(comparacion_.casos[static_cast<std::size_t>(k)].numero));
    const bool todos = todos_->isChecked();
    // One row per indicator, one section title and one per included datum, plus one message row
    // when nothing differs and only differences are asked for. For example, 9 indicators and 20
    // data of which 4 differ, with the box unchecked, give 9+1+4 = 14 rows.
    int filas = static_cast<int>(comparacion_.indicadores.size()) + 1;
    for (const DatoComparado& d : comparacion_.datos) filas += todos || d.distinto ? 1 : 0;
    const bool sin_diferencias = comparacion_.Distintos() == 0 && !todos;
    tabla_->setRowCount(filas + (sin_diferencias ? 1 : 0));

    int fila = 0;
    auto Texto = [&](int f, int c, const QString& texto, bool derecha) {
        auto* item = new QTableWidgetItem(texto);
        item->setTextAlignment((derecha ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        tabla_->setItem(f, c, item);
        return item;
    };
    // Indicator rows leave the unit column empty. textos, ayudas and mejores are read by case
    // position, so each must hold one entry per case, in the order of comparacion_.casos.
    for (const IndicadorComparado& i : comparacion_.indicadores) {
        Texto(fila, 0, Q(i.rotulo), false);
        for (int k = 0; k < casos; ++k) {
            QTableWidgetItem* item = Texto(fila, k + kPrimerCaso, Q(i.textos[static_cast<std::size_t>(k)]), true);
            item->setToolTip(Q(i.ayudas[static_cast<std::size_t>(k)]));  // por qué no hay valor ("Sin TIR")
            if (i.mejores[static_cast<std::size_t>(k)]) {
                QFont negrita = item->font();
                negrita.setBold(true);
                item->setFont(negrita);
                item->setBackground(kMejor);
                // For a best cell this replaces the help tooltip set just above.
                item->setToolTip(QStringLiteral("El mejor de la fila"));
            }
        }
        ++fila;
    }
    QTableWidgetItem* seccion = Texto(fila, 0, QString::fromUtf8(kTituloDatosComparados), false);
    QFont negrita = seccion->font();
    negrita.setBold(true);
    seccion->setFont(negrita);
    seccion->setBackground(kSeccion);
    // The section title spans every column of the row.
    tabla_->setSpan(fila, 0, 1, casos + kPrimerCaso);
    ++fila;
    // The message fills the extra row reserved in setRowCount, and fila is not advanced past it.
    if (sin_diferencias) {
        Texto(fila, 0, QStringLiteral("Ningún dato cambia entre los casos."), false);
        tabla_->setSpan(fila, 0, 1, casos + kPrimerCaso);
    }
    for (const DatoComparado& d : comparacion_.datos) {
        if (!todos && !d.distinto) continue;
        // Each datum is labelled with its page and title joined by ": ", and its unit goes in
        // column 1.
        Texto(fila, 0, Q(d.pagina + ": " + d.titulo), false);
        Texto(fila, 1, Q(d.unidad), false);
        for (int k = 0; k < casos; ++k) Texto(fila, k + kPrimerCaso, Q(d.textos[static_cast<std::size_t>(k)]), true);
        ++fila;
    }
    tabla_->resizeColumnsToContents();
    // Adds 12 pixels of padding to the content width of every column, the case columns included.
    for (int c = 0; c < tabla_->columnCount(); ++c) tabla_->setColumnWidth(c, tabla_->columnWidth(c) + 12);
}

void VentanaComparacion::Dibujar_Graficos() {
    try {
        // Writes the chart pages into carpeta_. On ErrorExportacion only a warning shows, and the
        // views keep whatever they showed before.
        Exportar_Graficos_Comparacion(comparacion_, carpeta_);
    } catch (const ErrorExportacion& e) {
        Dialogos::Mensaje(this, Icono::Advertencia, Titulo_Aplicacion(), QString::fromUtf8(e.what()));
        return;
    }
    // Both views are made together the first time and only reloaded afterwards.
    if (!acumulado_) {
        acumulado_ = Nueva_Vista_Grafico(lugar_graficos_, perfil_, this, QStringLiteral("grafico_acumulado"));
        van_ = Nueva_Vista_Grafico(lugar_graficos_, perfil_, this, QStringLiteral("grafico_van"));
    }
    const QDir dir(carpeta_);
    // Loads acumulado.html and van.html by those fixed names from carpeta_, so the export must
    // have written them there.
    acumulado_->load(QUrl::fromLocalFile(dir.absoluteFilePath(QStringLiteral("acumulado.html"))));
    van_->load(QUrl::fromLocalFile(dir.absoluteFilePath(QStringLiteral("van.html"))));
}

void VentanaComparacion::Copiar() {
    // Uses the checkbox state, so the clipboard holds the same rows the table shows.
    QApplication::clipboard()->setText(QString::fromStdString(Texto_Comparacion(comparacion_, todos_->isChecked())));
}

QString VentanaComparacion::Nombre_Sugerido(const QString& extension) const {
    // Suggests a file in the user's Documents folder, named comparacion-de-casos.csv for the CSV
    // export.
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(carpeta).filePath(QStringLiteral("comparacion-de-casos.") + extension);
}

void VentanaComparacion::Exportar(const QString& titulo, const QString& extension, const QString& filtro,
                                  void (*escribir)(const Comparacion&, bool, const QString&), const QString& que) {
    const auto ruta = Dialogos::Pedir_Archivo_Guardar(this, titulo, Nombre_Sugerido(extension), filtro);
    // Cancelling the file dialog writes nothing and shows no message.
    if (!ruta) return;
    try {
        // escribir gets the current checkbox state, so the file holds the same rows as the table.
        escribir(comparacion_, todos_->isChecked(), *ruta);
    } catch (const ErrorExportacion& e) {
        Dialogos::Mensaje(this, Icono::Critico, Titulo_Aplicacion(), QString::fromUtf8(e.what()));
        return;
    }
    // Reached only when escribir returned without throwing.
    Avisar_Archivo_Guardado(this, que, *ruta);
}

void VentanaComparacion::Exportar_Planilla() {
    Exportar(QStringLiteral("Exportar planilla"), QStringLiteral("xlsx"), QStringLiteral("Planilla (*.xlsx)"),
             &Exportar_Comparacion_Xlsx, QStringLiteral("La planilla"));
}

void VentanaComparacion::Exportar_Csv() {
    Exportar(QStringLiteral("Exportar CSV"), QStringLiteral("csv"),
             QStringLiteral("Texto separado por punto y coma (*.csv)"), &Exportar_Comparacion_Csv,
             QStringLiteral("El archivo CSV"));
}

bool VentanaComparacion::eventFilter(QObject* objeto, QEvent* e) {
    // Returns true when the handler took the event, so the table never sees it; otherwise normal
    // filtering goes on.
    if (Atender_Teclas_Tabla(this, e, [this] { Copiar(); })) return true;
    return QWidget::eventFilter(objeto, e);
}

void VentanaComparacion::keyPressEvent(QKeyEvent* e) {
    // Keys the handler doesn't take go on to the base class as usual.
    if (!Atender_Teclas_Tabla(this, e, [this] { Copiar(); })) QWidget::keyPressEvent(e);
}

}  // namespace cereza
