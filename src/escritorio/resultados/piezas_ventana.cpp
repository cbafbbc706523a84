#include "escritorio/resultados/piezas_ventana.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QHeaderView>
#include <QTimer>
#include <QLabel>
#include <QLayout>
#include <QTableWidget>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "escritorio/resultados/imagen_grafico.h"

namespace cereza {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

QString Dibujando() { return QStringLiteral("Dibujando el gráfico…"); }

// Las páginas de los gráficos nacen con el título "Cereza" (o ninguno, y el
// navegador muestra su dirección) y ponen el del gráfico cuando lo dibujan.
bool Titulo_De_Grafico(const QWebEngineView& vista, const QString& titulo) {
    return !titulo.isEmpty() && titulo != QStringLiteral("Cereza") && titulo != vista.url().fileName() &&
           titulo != vista.url().toString() && titulo != vista.url().toDisplayString();
}

// El rótulo que tapa la vista mientras la página se carga.
class AvisoDibujo : public QLabel {
public:
    explicit AvisoDibujo(QWebEngineView* vista) : QLabel(Dibujando(), vista), vista_(vista) {
        setObjectName(QStringLiteral("dibujando"));
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setAutoFillBackground(true);
        setStyleSheet(QStringLiteral("background: white; color: #3a1016; padding: 12px;"));
        setGeometry(vista->rect());
        vista->installEventFilter(this);
        // Una recarga rápida (el mismo gráfico con otros números) no parpadea:
        // el aviso aparece solo si la página tarda.
        espera_.setSingleShot(true);
        espera_.setInterval(300);
        connect(&espera_, &QTimer::timeout, this, [this] { Mostrar(Dibujando()); });
        connect(vista, &QWebEngineView::loadStarted, this, [this] {
            // Un aviso a la vista (el de un navegador que se detuvo) pasa a decir
            // que se está dibujando otra vez.
            if (!isVisible()) espera_.start();
            else setText(Dibujando());
        });
        connect(vista, &QWebEngineView::loadFinished, this, [this](bool ok) {
            espera_.stop();
            // Cargada en una solapa oculta, la página recién se dibuja cuando
            // se la mira: el aviso sigue hasta un momento después.
            // Una navegación rechazada (el vínculo de la tabla) también termina
            // "sin cargar", pero la página de antes sigue a la vista.
            if (!ok && dibujada_) ok = true;
            dibujada_ = dibujada_ || ok;
            // Cargada, la página todavía lee sus datos y dibuja: el aviso se va
            // cuando pone el título del gráfico (lo hace al dibujar), o poco
            // después si una página no lo pone.
            if (ok && vista_->isVisible()) {
                if (Titulo_De_Grafico(*vista_, vista_->title())) hide();
                else respaldo_.start();
            }
            else if (ok) falta_mirarla_ = true;
            else Mostrar(QStringLiteral("No se pudo dibujar el gráfico: el navegador no pudo abrir su página."));
        });
        respaldo_.setSingleShot(true);
        respaldo_.setInterval(5000);
        connect(&respaldo_, &QTimer::timeout, this, [this] {
            if (text() == Dibujando()) hide();
        });
        connect(vista, &QWebEngineView::titleChanged, this, [this](const QString& titulo) {
            if (!respaldo_.isActive() || !Titulo_De_Grafico(*vista_, titulo)) return;
            respaldo_.stop();
            if (text() == Dibujando()) hide();
        });
        connect(vista->page(), &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus estado, int) {
                    if (estado == QWebEnginePage::NormalTerminationStatus) return;
                    espera_.stop();
                    Mostrar(QStringLiteral("El navegador de los gráficos se detuvo y este gráfico no se pudo dibujar. "
                                           "El programa sigue funcionando: elija el gráfico otra vez para volver "
                                           "a intentarlo."));
                });
        raise();
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override {
        if (objeto == vista_ && e->type() == QEvent::Resize) setGeometry(vista_->rect());
        // La superficie donde el navegador dibuja se agrega a la vista recién
        // al cargar: el aviso vuelve a quedar encima.
        if (objeto == vista_ && (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished) &&
            static_cast<QChildEvent*>(e)->child() != this)
            raise();
        if (objeto == vista_ && e->type() == QEvent::Show && falta_mirarla_) {
            falta_mirarla_ = false;
            QTimer::singleShot(600, this, [this] {
                if (text() == Dibujando()) hide();
            });
        }
        return QLabel::eventFilter(objeto, e);
    }

private:
    void Mostrar(const QString& texto) {
        setText(texto);
        setGeometry(vista_->rect());
        show();
        raise();
    }
    QWebEngineView* vista_;
    QTimer espera_;
    QTimer respaldo_;
    bool falta_mirarla_ = false;
    bool dibujada_ = false;  // alguna página se cargó bien
};

}  // namespace

void Avisar_Mientras_Dibuja(QWebEngineView* vista) { new AvisoDibujo(vista); }

void Calentar_Navegador() {
    auto* perfil = new QWebEngineProfile(qApp);
    // La página vacía queda hasta el final del programa: soltarla en plena
    // marcha (borrarla o descartarla) hace tropezar a la biblioteca del
    // navegador con los sanitizadores, que la borra con otro tipo del que creó.
    auto* pagina = new QWebEnginePage(perfil);
    pagina->setHtml(QString());
}

QLabel* Nuevo_Titulo_Ventana(const QString& texto, const QString& nombre) {
    auto* titulo = new QLabel(texto);
    titulo->setObjectName(nombre);
    titulo->setAlignment(Qt::AlignCenter);
    QFont letra = titulo->font();
    letra.setBold(true);
    titulo->setFont(letra);
    titulo->setStyleSheet(QStringLiteral("color: white; background: #800000; border: 1px solid #400000; padding: 3px;"));
    return titulo;
}

QLabel* Nuevo_Aviso(const QString& nombre) {
    auto* aviso = new QLabel;
    aviso->setObjectName(nombre);
    aviso->setWordWrap(true);
    aviso->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
    aviso->hide();
    return aviso;
}

QLabel* Nueva_Explicacion(const char* texto) {
    auto* l = new QLabel(QString::fromUtf8(texto));
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #3a1016;"));
    return l;
}

QTableWidget* Nueva_Tabla_Texto(const char* nombre) {
    auto* t = new QTableWidget;
    t->setObjectName(QString::fromUtf8(nombre));
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::ContiguousSelection);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    t->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->verticalHeader()->setDefaultSectionSize(22);
    return t;
}

void Ajustar_Columnas(QTableWidget* t) {
    t->resizeColumnsToContents();
    for (int c = 0; c < t->columnCount(); ++c) t->setColumnWidth(c, t->columnWidth(c) + 12);
}

void Llenar_Tabla_Texto(QTableWidget* t, const TablaTexto& texto) {
    const int columnas = static_cast<int>(texto.encabezados.size()) - 1;
    t->clear();
    t->setColumnCount(columnas);
    t->setRowCount(static_cast<int>(texto.filas.size()));
    QStringList encabezados, filas;
    for (int c = 1; c <= columnas; ++c) encabezados << Q(texto.encabezados[static_cast<std::size_t>(c)]);
    t->setHorizontalHeaderLabels(encabezados);
    for (int f = 0; f < t->rowCount(); ++f) {
        const auto& fila = texto.filas[static_cast<std::size_t>(f)];
        filas << Q(fila[0]);
        for (int c = 1; c <= columnas; ++c) {
            auto* item = new QTableWidgetItem(Q(fila[static_cast<std::size_t>(c)]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            t->setItem(f, c - 1, item);
        }
    }
    t->setVerticalHeaderLabels(filas);
    // Por qué una celda no tiene valor ("Sin TIR"), al dejar el puntero encima.
    for (const TablaTexto::Ayuda& a : texto.ayudas) {
        const int f = static_cast<int>(a.fila), c = static_cast<int>(a.columna) - 1;
        QTableWidgetItem* item = c < 0 ? t->verticalHeaderItem(f) : t->item(f, c);
        if (item) item->setToolTip(Q(a.texto));
    }
    Ajustar_Columnas(t);
}

QWebEngineView* Nueva_Vista_Grafico(QWidget* lugar, QWebEngineProfile*& perfil, QObject* dueno_perfil,
                                    const QString& nombre) {
    if (!perfil) perfil = new QWebEngineProfile(dueno_perfil);
    auto* vista = new QWebEngineView(lugar);
    vista->setObjectName(nombre);
    vista->setPage(new QWebEnginePage(perfil, vista));
    Avisar_Mientras_Dibuja(vista);
    Agregar_Menu_Imagen(vista);
    lugar->layout()->addWidget(vista);
    return vista;
}

}  // namespace cereza
