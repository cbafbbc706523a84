/*
 * Builds the Risk window. A grid of uncertain variables (prices, yield, wages and spring frost) is
 * bound by pointer to fields of opciones_, and Simular starts a Monte Carlo run on a worker thread
 * over a copy of the model. The worker reports progress through hechas_ and checks cancelar_. A 50
 * ms timer (Revisar_Corrida) polls both the counter and the future, and Terminar_Corrida collects
 * the result on the window's thread. Only a finished, uncancelled run replaces resumen_, origen_
 * and the tables, and the chart tab is exported and loaded on demand. Starting values come from
 * the case through Poner_Partida_Del_Caso until the antifrost box is toggled, which sets
 * partida_tocada_.
 */
#include "escritorio/resultados/ventana_riesgo.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cmath>

#include "nucleo/analisis/textos.h"
#include "nucleo/modelo/numeros.h"
#include "escritorio/resultados/exportar_grafico.h"
#include "escritorio/resultados/lugar_ventana.h"
#include "escritorio/resultados/piezas_ventana.h"
#include "escritorio/resultados/teclas_tabla.h"

namespace cereza {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Fields show values in this form at creation and rewrite themselves with it after each accepted
// entry.
QString Texto_Numero(double x) { return Q(Texto_Corto(x)); }

// Returns a plain label. The bold variant is used for the option grid's column headers.
QLabel* Rotulo(const QString& texto, bool negrita = false) {
    auto* l = new QLabel(texto);
    if (negrita) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

}  // namespace

// Builds the options, warning line, run controls, state and origin lines, then the result tabs. It
// ends with Seguir_Caso so that opciones_ and the antifrost box start from the case.
VentanaRiesgo::VentanaRiesgo(Libro& modelo, QString carpeta_riesgo, std::function<CasoVisto()> caso_visto,
                             QWidget* padre)
    : QWidget(padre, Qt::Window),
      modelo_(modelo),
      carpeta_(std::move(carpeta_riesgo)),
      caso_visto_(std::move(caso_visto)) {
    setWindowTitle(QStringLiteral("Riesgo"));
    setObjectName(QStringLiteral("VentanaRiesgo"));
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(8, 8, 8, 8);
    titulo_ = Nuevo_Titulo_Ventana(QStringLiteral("Riesgo"), QStringLiteral("titulo_riesgo"));
    columna->addWidget(titulo_);
    columna->addWidget(Pagina_Opciones());

    // Una línea fija para los avisos: que aparezca uno no mueve los botones.
    aviso_ = Nuevo_Aviso(QStringLiteral("aviso_riesgo"));
    QFont negrita = aviso_->font();
    negrita.setBold(true);
    // Fixed to two bold lines plus 2 px. A two-line warning fits, and showing or clearing one
    // leaves the rest of the layout where it was.
    aviso_->setFixedHeight(2 * QFontMetrics(negrita).lineSpacing() + 2);
    aviso_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Always shown, and empty when there is no warning. Its reserved height is what keeps the
    // controls below from moving.
    aviso_->show();
    columna->addWidget(aviso_);

    auto* corrida = new QHBoxLayout;
    corrida->addWidget(Rotulo(QStringLiteral("Simulaciones:")));
    // simulaciones_ and semilla_ are doubles so that any typed number can be read. Simular later
    // checks that they are whole and within range.
    corrida->addWidget(Nuevo_Campo(QStringLiteral("simulaciones"), &simulaciones_, 70));
    corrida->addWidget(Rotulo(QStringLiteral("Semilla:")));
    corrida->addWidget(Nuevo_Campo(QStringLiteral("semilla"), &semilla_, 70));
    simular_ = new QPushButton(QStringLiteral("Simular"));
    simular_->setObjectName(QStringLiteral("boton_simular"));
    connect(simular_, &QPushButton::clicked, this, [this] { Simular(); });
    cancelar_boton_ = new QPushButton(QStringLiteral("Cancelar"));
    cancelar_boton_->setObjectName(QStringLiteral("boton_cancelar"));
    // Disabled until a run starts. Simular and Terminar_Corrida switch it opposite to the Simular
    // button.
    cancelar_boton_->setEnabled(false);
    connect(cancelar_boton_, &QPushButton::clicked, this, &VentanaRiesgo::Cancelar);
    avance_ = new QProgressBar;
    // Shows the percentage of simulations done, from 0 to 100.
    avance_->setRange(0, 100);
    avance_->setValue(0);
    corrida->addWidget(simular_);
    corrida->addWidget(cancelar_boton_);
    corrida->addWidget(avance_, 1);
    columna->addLayout(corrida);
    estado_ = new QLabel;
    estado_->setObjectName(QStringLiteral("estado_riesgo"));
    estado_->setWordWrap(true);
    columna->addWidget(estado_);
    origen_rotulo_ = new QLabel;
    origen_rotulo_->setObjectName(QStringLiteral("origen_riesgo"));
    origen_rotulo_->setWordWrap(true);
    columna->addWidget(origen_rotulo_);

    resultados_ = new QTabWidget;
    auto* resumen = new QWidget;
    auto* l = new QHBoxLayout(resumen);
    tabla_resumen_ = Nueva_Tabla_Texto("tabla_resumen_riesgo");
    tabla_recupero_ = Nueva_Tabla_Texto("tabla_recupero_riesgo");
    tabla_resumen_->installEventFilter(this);
    tabla_recupero_->installEventFilter(this);
    // El recupero es angosto (año y probabilidad): lo demás, para las columnas del VAN y la TIR.
    tabla_recupero_->setFixedWidth(320);
    l->addWidget(tabla_resumen_, 1);
    l->addWidget(tabla_recupero_);
    resultados_->addTab(resumen, QStringLiteral("Resumen"));
    lugar_grafico_ = new QWidget;
    lugar_grafico_->setObjectName(QStringLiteral("lugar_grafico_riesgo"));
    auto* lugar = new QVBoxLayout(lugar_grafico_);
    lugar->setContentsMargins(0, 0, 0, 0);
    resultados_->addTab(lugar_grafico_, QStringLiteral("Gráficos"));
    // Opening the Gráficos tab exports and loads the chart whenever a summary exists, redrawing it
    // on each visit.
    connect(resultados_, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1 && resumen_) Dibujar();
    });
    columna->addWidget(resultados_, 1);

    auto* botones = new QHBoxLayout;
    auto* copiar = new QPushButton(QStringLiteral("Copiar resumen"));
    copiar->setObjectName(QStringLiteral("boton_copiar"));
    connect(copiar, &QPushButton::clicked, this, &VentanaRiesgo::Copiar);
    auto* cerrar = new QPushButton(QStringLiteral("Cerrar ventana"));
    connect(cerrar, &QPushButton::clicked, this, &QWidget::hide);
    botones->addWidget(copiar);
    botones->addStretch(1);
    botones->addWidget(cerrar);
    columna->addLayout(botones);

    // Polls the running simulation every 50 ms. Simular starts the timer and Terminar_Corrida
    // stops it.
    reloj_ = new QTimer(this);
    reloj_->setInterval(50);
    connect(reloj_, &QTimer::timeout, this, &VentanaRiesgo::Revisar_Corrida);
    resize(1000, 760);
    Seguir_Caso();
}

// Cancels and waits for the worker before the members go away. The worker captures `this` and
// writes hechas_ and reads cancelar_ through pointers into this object.
VentanaRiesgo::~VentanaRiesgo() {
    Cancelar();
    Esperar();
    delete navegador_;  // la página usa el perfil: se va antes que él
}

// Binds a field to a double by pointer, so the pointed-to value must live as long as the window;
// here it is always a member of this window or of opciones_. Each field is also listed in campos_
// so Leer_Campos can read them all again before a run.
QLineEdit* VentanaRiesgo::Nuevo_Campo(const QString& nombre, double* valor, int ancho) {
    auto* c = new QLineEdit(Texto_Numero(*valor));
    c->setObjectName(nombre);
    c->setFixedWidth(ancho);
    c->setAlignment(Qt::AlignRight);
    connect(c, &QLineEdit::editingFinished, this, [this, c, valor] {
        // Leer_Numero gives an empty optional when the text is not a number, and then the variable
        // keeps its previous value.
        const auto n = Leer_Numero(c->text().trimmed().toStdString());
        if (!n) {
            // Lo escrito queda a la vista, elegido, con el aviso: volver en
            // silencio al valor de antes lo haría pasar por tomado. "Simular"
            // no corre hasta que se corrija.
            const QString motivo = QStringLiteral("«%1» no es un número; se escribe con coma decimal (2,5).").arg(c->text());
            c->selectAll();
            aviso_->setText(motivo);
            if (c->isVisible()) QToolTip::showText(c->mapToGlobal(QPoint(0, c->height())), motivo, c);
            return;
        }
        *valor = *n;
        c->setText(Texto_Numero(*n));
        aviso_->clear();
    });
    campos_.push_back({c, valor});
    return c;
}

// Looks a field up by object name among the window's children. The result is null if no field has
// that name.
QLineEdit* VentanaRiesgo::Campo(const QString& nombre) const { return findChild<QLineEdit*>(nombre); }

// Lays out the options grid: headers in row 0, one row per uncertain variable, then frost, the
// antifrost equipment and the note. Column 6 is empty and stretches, so the six used columns keep
// their natural width at the left.
QWidget* VentanaRiesgo::Pagina_Opciones() {
    auto* p = new QWidget;
    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 4, 0, 4);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(3);
    const QStringList encabezados = {QStringLiteral("Variable"), QStringLiteral("Sortear"),
                                     QStringLiteral("Mínimo (%)"), QStringLiteral("Más probable (%)"),
                                     QStringLiteral("Máximo (%)"), QStringLiteral("Cómo")};
    for (int c = 0; c < encabezados.size(); ++c) g->addWidget(Rotulo(encabezados[c], true), 0, c);
    int fila = 1;
    // The check box and the three fields take the addresses of members of `i` once, here. Those
    // members of opciones_ must therefore stay in place for the window's whole life.
    auto Fila = [&](const QString& nombre, const QString& clave, Incierta& i, QWidget* como) {
        g->addWidget(Rotulo(nombre), fila, 0);
        auto* activa = new QCheckBox;
        activa->setObjectName(QStringLiteral("activa_") + clave);
        activa->setChecked(i.activa);
        connect(activa, &QCheckBox::toggled, this, [incierta = &i](bool si) { incierta->activa = si; });
        g->addWidget(activa, fila, 1, Qt::AlignCenter);
        g->addWidget(Nuevo_Campo(QStringLiteral("minimo_") + clave, &i.t.minimo), fila, 2);
        g->addWidget(Nuevo_Campo(QStringLiteral("moda_") + clave, &i.t.moda), fila, 3);
        g->addWidget(Nuevo_Campo(QStringLiteral("maximo_") + clave, &i.t.maximo), fila, 4);
        g->addWidget(como, fila, 5);
        ++fila;
    };
    const QString una_por_simulacion = QStringLiteral("Uno por simulación *");
    const char* precios[] = {"Precio mercado interno", "Precio exportación", "Precio industria"};
    const char* claves[] = {"mercado_interno", "exportacion", "industria"};
    // Uses the three prices by index 0 to 2, with matching display names and keys. The key forms
    // the object names, for example "minimo_exportacion".
    for (std::size_t k = 0; k < 3; ++k)
        Fila(QString::fromUtf8(precios[k]), QString::fromUtf8(claves[k]), opciones_.precios[k], Rotulo(una_por_simulacion));
    sorteo_rendimiento_ = new QComboBox;
    sorteo_rendimiento_->setObjectName(QStringLiteral("sorteo_rendimiento"));
    sorteo_rendimiento_->addItems({QStringLiteral("Uno por año"), QStringLiteral("Uno por simulación")});
    // Index 0 ("Uno por año") sets por_anio to true, and index 1 sets it to false.
    connect(sorteo_rendimiento_, &QComboBox::currentIndexChanged, this,
            [this](int i) { opciones_.rendimiento.por_anio = i == 0; });
    Fila(QStringLiteral("Rendimiento máximo por planta"), QStringLiteral("rendimiento"), opciones_.rendimiento,
         sorteo_rendimiento_);
    Fila(QStringLiteral("Jornal no calificado"), QStringLiteral("jornal_no_calificado"), opciones_.jornales[0],
         Rotulo(una_por_simulacion));
    Fila(QStringLiteral("Jornal calificado"), QStringLiteral("jornal_calificado"), opciones_.jornales[1],
         Rotulo(una_por_simulacion));

    // La helada: probabilidad de un año con helada y la pérdida de ese año.
    g->addWidget(Rotulo(QStringLiteral("Helada de primavera: pérdida de la cosecha del año")), fila, 0);
    auto* helada = new QCheckBox;
    helada->setObjectName(QStringLiteral("activa_helada"));
    helada->setChecked(opciones_.helada.activa);
    connect(helada, &QCheckBox::toggled, this, [this](bool si) { opciones_.helada.activa = si; });
    g->addWidget(helada, fila, 1, Qt::AlignCenter);
    g->addWidget(Nuevo_Campo(QStringLiteral("minimo_helada"), &opciones_.helada.perdida.minimo), fila, 2);
    g->addWidget(Nuevo_Campo(QStringLiteral("moda_helada"), &opciones_.helada.perdida.moda), fila, 3);
    g->addWidget(Nuevo_Campo(QStringLiteral("maximo_helada"), &opciones_.helada.perdida.maximo), fila, 4);
    auto* probabilidad = new QHBoxLayout;
    probabilidad->addWidget(Rotulo(QStringLiteral("En el")));
    probabilidad->addWidget(Nuevo_Campo(QStringLiteral("probabilidad_helada"), &opciones_.helada.probabilidad, 44));
    probabilidad->addWidget(Rotulo(QStringLiteral("% de los años")));
    probabilidad->addStretch(1);
    g->addLayout(probabilidad, fila, 5);
    ++fila;
    auto* equipo = new QHBoxLayout;
    antiheladas_ = new QCheckBox(QStringLiteral("Con equipo antiheladas: la pérdida se multiplica por"));
    antiheladas_->setObjectName(QStringLiteral("con_antiheladas"));
    // Only this toggle marks the starting values as the user's. From then on, Seguir_Caso and
    // Opciones stop taking them from the case. Seguir_Caso silences its own change with
    // QSignalBlocker so that change does not set the flag.
    connect(antiheladas_, &QCheckBox::toggled, this, [this](bool si) {
        opciones_.helada.con_antiheladas = si;
        partida_tocada_ = true;
    });
    equipo->addWidget(antiheladas_);
    equipo->addWidget(Nuevo_Campo(QStringLiteral("factor_antiheladas"), &opciones_.helada.factor_antiheladas, 44));
    equipo->addStretch(1);
    g->addLayout(equipo, fila, 0, 1, 6);
    ++fila;
    auto* nota = Rotulo(QStringLiteral("* ") + QString::fromUtf8(kSorteoPrecios) +
                        QStringLiteral(" Lo mismo con los jornales. El rendimiento y la helada actúan sobre la "
                                       "capacidad productiva de cada año (solapa «Costos operativos»)."));
    nota->setWordWrap(true);
    nota->setStyleSheet(QStringLiteral("color: #3a1016;"));
    g->addWidget(nota, fila, 0, 1, 6);
    g->setColumnStretch(6, 1);
    return p;
}

// Abrir calls this too, so each opening also refreshes the title with the case's current number
// and name.
void VentanaRiesgo::Caso_Guardado() {
    const CasoVisto caso = caso_visto_ ? caso_visto_() : CasoVisto{};
    titulo_->setText(QStringLiteral("Riesgo: %1").arg(Texto_Caso(caso)));
    // Los resultados a la vista son de este caso (otro caso los borra): un
    // guardado le pudo dar número o nombre nuevos. Una corrida en curso
    // también es de él.
    if (origen_) origen_->caso = caso;
    if (Corriendo()) caso_corrida_ = caso;
    Mostrar_Origen();
}

// Unlike the Analysis window, opening does not compute anything. Results only come from Simular.
void VentanaRiesgo::Abrir(QWidget* sobre) {
    Caso_Guardado();
    Seguir_Caso();
    if (!isVisible()) Ubicar_Ventana(this, sobre);
    show();
    raise();
    activateWindow();
}

// Returns the options a run would use. It works on a copy, applies the case's starting values
// unless partida_tocada_ is set, and leaves opciones_ unchanged.
OpcionesRiesgo VentanaRiesgo::Opciones() const {
    OpcionesRiesgo o = opciones_;
    if (!partida_tocada_) Poner_Partida_Del_Caso(o, modelo_);
    return o;
}

void VentanaRiesgo::Seguir_Caso() {
    if (partida_tocada_) return;
    // De partida, lo que dice el núcleo para el caso; el usuario puede cambiarlo.
    Poner_Partida_Del_Caso(opciones_, modelo_);
    const QSignalBlocker callada(antiheladas_);  // no es el usuario quien la marca
    antiheladas_->setChecked(opciones_.helada.con_antiheladas);
}

// A change during a run is recorded and carried into origen_ when that run ends, so its results
// arrive already marked out of date. Results already shown are marked out of date only once; later
// calls return early.
void VentanaRiesgo::Caso_Cambiado() {
    Seguir_Caso();
    if (Corriendo()) cambio_en_corrida_ = true;  // corre con los datos de antes
    if (!origen_ || origen_->desactualizado) return;
    origen_->desactualizado = true;
    Mostrar_Origen();
}

// Cancels and waits first, so a run of the previous case cannot finish later and show its results
// here. The tables are shrunk to 0×0 and the chart view is blanked instead of deleted.
void VentanaRiesgo::Olvidar_Caso() {
    Cancelar();
    Esperar();
    resumen_.reset();
    origen_.reset();
    estado_resultados_.clear();
    estado_->clear();
    aviso_->clear();
    avance_->setValue(0);
    tabla_resumen_->clear();
    tabla_resumen_->setRowCount(0);
    tabla_resumen_->setColumnCount(0);
    tabla_recupero_->clear();
    tabla_recupero_->setRowCount(0);
    tabla_recupero_->setColumnCount(0);
    if (navegador_) navegador_->setHtml(QString());
    // Lo que sale del caso vuelve a ser lo del caso que se abra.
    partida_tocada_ = false;
    Mostrar_Origen();
}

// Stale results are shown in bold dark red. The style is cleared for current results.
void VentanaRiesgo::Mostrar_Origen() {
    if (!origen_) {
        origen_rotulo_->clear();
        return;
    }
    origen_rotulo_->setText(QStringLiteral("Resultados: ") +
                            Texto_Origen(*origen_, QString::fromUtf8(kQueHacerRiesgo)));
    origen_rotulo_->setStyleSheet(origen_->desactualizado ? QStringLiteral("color: #a00000; font-weight: bold;")
                                                          : QString());
}

// Puts the state line back to the description of the results on screen, which is empty if there
// are none.
void VentanaRiesgo::Rechazar(const QString& aviso) {
    aviso_->setText(aviso);
    estado_->setText(estado_resultados_);
}

// Stops at the first unreadable field, giving it focus and selecting its text. Fields before it
// are already stored by then. This pass is needed because a field still being edited may not have
// fired editingFinished yet.
bool VentanaRiesgo::Leer_Campos() {
    for (const CampoNumero& c : campos_) {
        const auto n = Leer_Numero(c.caja->text().trimmed().toStdString());
        if (!n) {
            Rechazar(QStringLiteral("«%1» no es un número; se escribe con coma decimal (2,5).").arg(c.caja->text()));
            c.caja->setFocus();
            c.caja->selectAll();
            return false;
        }
        *c.valor = *n;
    }
    return true;
}

// Returns false when a run is already going, a field is unreadable or an option is invalid.
// Returns true once the worker has started.
bool VentanaRiesgo::Simular() {
    if (Corriendo()) return false;
    if (!Leer_Campos()) return false;
    std::string aviso;
    // The count must be whole and between kMinimoSimulaciones and kMaximoSimulaciones. For
    // example, 2500 passes, but 2500,5 fails the floor test.
    if (simulaciones_ != std::floor(simulaciones_) || simulaciones_ < kMinimoSimulaciones ||
        simulaciones_ > kMaximoSimulaciones)
        aviso = "La cantidad de simulaciones tiene que ser un número entero entre 100 y 1.000.000.";
    else if (semilla_ != std::floor(semilla_) || semilla_ < 0 || semilla_ > 9.007199254740992e15)
        aviso = "La semilla es un número entero desde 0.";
    Seguir_Caso();
    // Clamped before the casts, so the casts stay in range even when the checks above failed. In
    // that case the message is shown below and nothing runs.
    opciones_.simulaciones = static_cast<int>(std::clamp(simulaciones_, 0.0, 2e9));
    opciones_.semilla = static_cast<std::uint64_t>(std::max(0.0, semilla_));
    // Validar_Riesgo runs only when the two numbers passed, so its message never hides theirs.
    if (aviso.empty()) aviso = Validar_Riesgo(opciones_);
    if (!aviso.empty()) {
        Rechazar(Q(aviso));
        QApplication::beep();
        return false;
    }
    aviso_->clear();
    // The case is recorded at the start, so the results are labelled with the case they were
    // computed from, even if another one is on screen when they arrive.
    caso_corrida_ = caso_visto_ ? caso_visto_() : CasoVisto{};
    cambio_en_corrida_ = false;
    // La copia se toma aquí, en el hilo de la ventana: la corrida no ve los
    // cambios que el usuario haga mientras tanto.
    auto copia = std::make_shared<const Libro>(modelo_);
    // Reads one cell of the copy's "cash flow" sheet. A non-numeric value becomes NaN, and either
    // way the value is passed to Resumir when the run ends.
    const Valor van = copia->Valor_Celda(copia->Buscar_Hoja("cash flow"), {18, 3});
    van_caso_ = van.tipo == TipoValor::Numero ? van.numero : std::nan("");
    // Keeps the copy referenced from the window while the worker's lambda also holds it.
    copia_ = copia;
    // Progress and cancel flags are reset before the worker starts, because it reads them from its
    // first step.
    hechas_ = 0;
    cancelar_ = false;
    // The options are copied by value for the worker, so later changes to opciones_ from the grid
    // do not reach the running simulation.
    const OpcionesRiesgo opciones = opciones_;
    // Runs on its own thread. The future stays in trabajo_, and its result is read only in
    // Terminar_Corrida, on the window's thread.
    trabajo_ = std::async(std::launch::async, [this, copia, opciones] {
        return cereza::Simular(*copia, opciones, 0, &hechas_, &cancelar_);
    });
    simular_->setEnabled(false);
    cancelar_boton_->setEnabled(true);
    avance_->setValue(0);
    estado_->setText(QStringLiteral("Simulando…"));
    reloj_->start();
    return true;
}

// Only makes a request. The worker sees cancelar_ and returns, and then Revisar_Corrida or Esperar
// completes the run.
void VentanaRiesgo::Cancelar() {
    if (Corriendo()) cancelar_ = true;
}

// Blocks the window's thread until the worker returns, then completes the run as usual.
void VentanaRiesgo::Esperar() {
    if (!Corriendo()) return;
    trabajo_.wait();
    Terminar_Corrida();
}

void VentanaRiesgo::Revisar_Corrida() {
    if (!Corriendo()) return;
    // Percentage from the counter. For example, 2500 of 10000 done gives 25. The max(1, …) keeps
    // the division off zero.
    avance_->setValue(static_cast<int>(100.0 * hechas_.load() / std::max(1, opciones_.simulaciones)));
    // wait_for with zero seconds checks the future without blocking the interface.
    if (trabajo_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) Terminar_Corrida();
}

// The buttons and timer are restored first, whatever the outcome. get() rethrows any exception
// raised by the worker; it is caught here and shown in the state line, and earlier results stay on
// screen.
void VentanaRiesgo::Terminar_Corrida() {
    reloj_->stop();
    simular_->setEnabled(true);
    cancelar_boton_->setEnabled(false);
    Simulaciones s;
    try {
        s = trabajo_.get();
    } catch (const std::exception& e) {
        copia_.reset();
        avance_->setValue(0);
        estado_->setText(QStringLiteral("La simulación no se pudo hacer: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    copia_.reset();
    if (cancelar_) {
        // Nada a medias: lo que se mostraba antes queda como estaba.
        avance_->setValue(0);
        estado_->setText(QStringLiteral("Simulación cancelada: no se muestra nada de ella."));
        return;
    }
    avance_->setValue(100);
    // Summarises against the value read at the start. The origin takes the case recorded at the
    // start and whether the case changed during the run.
    resumen_ = Resumir(s, van_caso_);
    origen_ = OrigenResultados{caso_corrida_, QDateTime::currentDateTime(), cambio_en_corrida_};
    estado_resultados_ = QStringLiteral("%1 simulaciones con la semilla %2.")
                             .arg(Q(Formatear(static_cast<double>(opciones_.simulaciones), "#,##0")))
                             .arg(opciones_.semilla);
    estado_->setText(estado_resultados_);
    Mostrar_Origen();
    Mostrar_Resumen();
}

// The chart is redrawn only if its tab is showing. Otherwise the tab-change handler draws it when
// that tab opens.
void VentanaRiesgo::Mostrar_Resumen() {
    Llenar_Tabla_Texto(tabla_resumen_, Texto_Resumen_Riesgo(*resumen_));
    Llenar_Tabla_Texto(tabla_recupero_, Texto_Recupero_Riesgo(*resumen_));
    if (resultados_->currentIndex() == 1) Dibujar();
}

// Export errors go to the warning line and nothing is loaded. The view is created once, and
// riesgo.html is loaded from the same folder passed to Exportar_Riesgo.
void VentanaRiesgo::Dibujar() {
    try {
        Exportar_Riesgo(*resumen_, carpeta_);
    } catch (const ErrorGrafico& e) {
        aviso_->setText(QString::fromStdString(e.mensaje()));
        return;
    }
    if (!navegador_) navegador_ = Nueva_Vista_Grafico(lugar_grafico_, perfil_, this, QStringLiteral("navegador_riesgo"));
    navegador_->load(QUrl::fromLocalFile(QDir(carpeta_).absoluteFilePath(QStringLiteral("riesgo.html"))));
}

// Needs both a summary and an origin. The text holds the origin and the run line, then the summary
// table and the payback table, each with tabs between columns.
QString VentanaRiesgo::Texto_Copia() const {
    if (!resumen_ || !origen_) return {};
    // Pegado en otro lado, el resumen dice de qué caso es y si sigue al día.
    return QStringLiteral("Riesgo. ") + Texto_Origen(*origen_, QString::fromUtf8(kQueHacerRiesgo)) + "\n" +
           estado_resultados_ + "\n\n" + Q(Con_Tabuladores(Texto_Resumen_Riesgo(*resumen_))) + "\n" +
           Q(Con_Tabuladores(Texto_Recupero_Riesgo(*resumen_)));
}

// Without a summary nothing is copied, and the clipboard keeps what it had.
void VentanaRiesgo::Copiar() {
    if (!resumen_) return;
    QApplication::clipboard()->setText(Texto_Copia());
}

// Installed on both result tables. Ctrl+C there copies the whole summary instead of one cell, and
// Esc hides the window.
bool VentanaRiesgo::eventFilter(QObject* objeto, QEvent* e) {
    if (Atender_Teclas_Tabla(this, e, [this] { Copiar(); })) return true;
    return QWidget::eventFilter(objeto, e);
}

// Keys that Atender_Teclas_Tabla does not take go to QWidget's default handling.
void VentanaRiesgo::keyPressEvent(QKeyEvent* e) {
    if (!Atender_Teclas_Tabla(this, e, [this] { Copiar(); })) QWidget::keyPressEvent(e);
}

}  // namespace cereza
