/*
 * Builds the main window for one case: a command strip along the top, eight tabs, a results menu
 * inside the last tab, and a help panel that starts hidden. Commands from the top strip are
 * handled in Orden_Menu according to their argument. The results menu only stores the chosen
 * result in `tipo_tabla`. Ctrl+P on the tab widget or its bar, on the Resultados tab, asks for a
 * masked password and opens the inspection window. Press, move and release events together let the
 * window be dragged by its background.
 */
#include "shell/frm_main.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "shell/aplicacion.h"
#include "shell/dialogos.h"
#include "shell/form1.h"
#include "shell/frm_casos.h"
#include "shell/medidas.h"
#include "shell/textos.h"
#include "shell/tira_comandos.h"
#include "shell/ventana_ayuda.h"
#include "store/conexion.h"

namespace cereza {

namespace {

// Fusion style with the horizontal padding of each tab set to 12 px; every other metric passes
// through.
class EstiloSolapas : public QProxyStyle {
public:
    EstiloSolapas() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        if (m == PM_TabBarTabHSpace) return 12;
        return QProxyStyle::pixelMetric(m, o, w);
    }
};

// The order sets the tab indices. Index 7, Resultados, is the index that the results menu and the
// Ctrl+P check rely on.
const char* const kSolapas[] = {"Datos",
                                "Inversiones",
                                "Cálculo costo riego",
                                "Cálculo costo antiheladas",
                                "Cálculo costo fertilización",
                                "Costos operativos",
                                "Costos finacieros",
                                "Resultados"};
}  // namespace

// With CustomizeWindowHint and only a title hint there is no close button, so the window is left
// through the "cerrar" command. It is deleted when it closes.
FrmMain::FrmMain(FrmCasos* lista)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), lista_(lista) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Descripcion_Aplicacion() + QStringLiteral(" bajo el Sistema de Conducción Vastel"));
    setFixedSize(Tamano_Twips(11670, 7875));
    setObjectName(QStringLiteral("Frm_Main"));

    menu = new TiraComandos(this);
    menu->setObjectName(QStringLiteral("menu"));
    // The rectangle starts 60 twips above the window, and its top edge is then moved down by
    // Px(60), while the bottom edge stays where the twip rectangle put it.
    menu->setGeometry(Rect_Twips(0, -60, 11595, 855).adjusted(0, Px(60), 0, 0));
    menu->Cargar(Tira(QStringLiteral("menu")));
    connect(menu, &TiraComandos::Comando, this, &FrmMain::Orden_Menu);

    solapas = new QTabWidget(this);
    solapas->setObjectName(QStringLiteral("solapas"));
    solapas->setGeometry(Rect_Twips(60, 720, 11535, 7095));
    for (const char* titulo : kSolapas) {
        auto* pagina = new QWidget;
        // The count is read before each addTab, so the pages are named pagina_0 through pagina_7.
        pagina->setObjectName(QStringLiteral("pagina_%1").arg(solapas->count()));
        solapas->addTab(pagina, QString::fromUtf8(titulo));
    }
    // Las ocho solapas entran en una fila, sin flechas: menos aire a los lados.
    static EstiloSolapas estilo;
    // setStyle does not take ownership; the static style outlives every tab bar and is shared by
    // all main windows.
    solapas->tabBar()->setStyle(&estilo);
    // Both objects are filtered because the key press reaches whichever of them has focus.
    solapas->installEventFilter(this);
    solapas->tabBar()->installEventFilter(this);

    // El menú de resultados vive en la solapa "Resultados".
    ShockwaveFlash1 = new TiraComandos(solapas->widget(7));
    ShockwaveFlash1->setObjectName(QStringLiteral("ShockwaveFlash1"));
    ShockwaveFlash1->Cargar(Tira(QStringLiteral("menu_res")));
    ShockwaveFlash1->setGeometry(Rect_Twips(60, 60, 2900, 5000));
    // The command name is ignored; only the argument, the chosen result, is stored.
    connect(ShockwaveFlash1, &TiraComandos::Comando, this,
            [this](const QString&, const QString& argumento) { tipo_tabla = argumento; });

    pb_ayuda = new QFrame(this);
    pb_ayuda->setObjectName(QStringLiteral("pb_ayuda"));
    pb_ayuda->setGeometry(Rect_Twips(8460, 6240, 2895, 1335));
    pb_ayuda->setFrameShape(QFrame::StyledPanel);
    pb_ayuda->setStyleSheet(QStringLiteral("#pb_ayuda { background: #fffbea; border: 1px solid #d9c27a; }"));
    auto* caja = new QVBoxLayout(pb_ayuda);
    caja->setContentsMargins(6, 4, 6, 4);
    lb_ay = new QLabel(pb_ayuda);
    lb_ay->setObjectName(QStringLiteral("lb_ay"));
    lb_ay->setWordWrap(true);
    lb_ay->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caja->addWidget(lb_ay);
    pb_ayuda->hide();  // se muestra cuando un campo toma el foco
}

// The background is repainted on every paint event, so nothing else is drawn on it.
void FrmMain::paintEvent(QPaintEvent*) { Pintar_Fondo(this, QStringLiteral(":/arte/fondo-principal.svg")); }

// Commands are dispatched only by their argument.
void FrmMain::Orden_Menu(const QString& /*orden*/, const QString& argumento) {
    if (argumento == QLatin1String("cerrar")) Volver_Listado();
    else if (argumento == QLatin1String("manual")) Mostrar_Manual(this, Carpeta_Programa());
    else if (argumento == QLatin1String("min")) showMinimized();
    // "guardar" llega con el guardado de casos; "help", "mail", "web" y "move"
    // no hacen nada.
}

void FrmMain::Volver_Listado() {
    // Yes rebuilds the case list, shows it and hides this window without closing it. No ends the
    // program with code 0. Cancel, or Escape, leaves everything as it is.
    const auto r = Dialogos::Mensaje(this, Icono::Pregunta, QStringLiteral("Modelos de simulación"),
                                     QStringLiteral("Desea volver al listado de casos."),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (r == QMessageBox::Yes) {
        lista_->Llenar_Grilla();
        lista_->show();
        lista_->raise();
        lista_->activateWindow();
        hide();
    } else if (r == QMessageBox::No) {
        Terminar_Programa(0);
    }
}

void FrmMain::Pedir_Inspeccion() {
    // Arms the mask for exactly the next Pedir_Texto.
    Dialogos::Entrada_Oculta(QStringLiteral("*"));
    const auto clave = Dialogos::Pedir_Texto(this, Titulo_Aplicacion(), QStringLiteral("Ingrese la contraseña"));
    // A cancelled prompt gives nullopt, and a wrong password does nothing without a message.
    if (clave && *clave == Clave_Inspeccion()) {
        Form1& f = Ventana_Inspeccion();
        f.show();
        f.raise();
        f.activateWindow();
    }
}

// Ctrl+P is consumed on every tab, not only on Resultados, so it never reaches the tab widget; all
// other events pass through.
bool FrmMain::eventFilter(QObject* objeto, QEvent* evento) {
    if ((objeto == solapas || objeto == solapas->tabBar()) && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // A bitwise test, so Ctrl+Shift+P also matches.
        if (tecla->key() == Qt::Key_P && (tecla->modifiers() & Qt::ControlModifier)) {
            if (solapas->currentIndex() == 7) Pedir_Inspeccion();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// Only presses on the window itself start a drag, not presses handled by its children; the point
// is kept in window coordinates.
void FrmMain::mousePressEvent(QMouseEvent* e) {
    arrastrando_ = true;
    punto_ = e->position().toPoint();
}

// Pressed at (100, 50) and now at (130, 60), the window moves by (30, 10).
void FrmMain::mouseMoveEvent(QMouseEvent* e) {
    if (!arrastrando_) return;
    // El punto tomado queda fijo en la ventana: la ventana sigue al puntero.
    move(pos() + e->position().toPoint() - punto_);
}

// Releasing any button ends the drag.
void FrmMain::mouseReleaseEvent(QMouseEvent*) { arrastrando_ = false; }

}  // namespace cereza
