#include "results/area_graficos.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QResizeEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "results/catalogo_resultados.h"
#include "results/exportar_grafico.h"

namespace cereza {
namespace {

// La página del gráfico: un vínculo que termina en "tabla" (tal cual, con
// minúscula) no navega; pide la ventana de tablas.
class PaginaGrafico : public QWebEnginePage {
public:
    PaginaGrafico(QWebEngineProfile* perfil, AreaGraficos* area, QObject* padre)
        : QWebEnginePage(perfil, padre), area_(area) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        if (url.toString().endsWith(QLatin1String("tabla"))) {
            emit area_->Pedir_Tabla();
            return false;
        }
        return true;
    }

private:
    AreaGraficos* area_;
};

}  // namespace

AreaGraficos::AreaGraficos(Libro& modelo, LeerPlantilla leer, Avisar avisar, QString carpeta_flash, QWidget* padre)
    : QWidget(padre),
      modelo_(modelo),
      leer_(std::move(leer)),
      avisar_(std::move(avisar)),
      carpeta_(std::move(carpeta_flash)),
      perfil_(nullptr) {
    lb_titulo = new QLabel(QStringLiteral("Seleccione un resultado"), this);
    lb_titulo->setObjectName(QStringLiteral("lb_titulo"));
    QFont negrita = lb_titulo->font();
    negrita.setBold(true);
    lb_titulo->setFont(negrita);

    // El navegador se crea con el primer gráfico: hasta entonces no se ve.
    resultado = nullptr;
    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(4);
    columna_->addWidget(lb_titulo);
    columna_->addStretch(1);

    pic_total = new QFrame(this);
    pic_total->setObjectName(QStringLiteral("pic_total"));
    pic_total->setStyleSheet(QStringLiteral("#pic_total { background: white; border: 1px solid #c9a4aa; }"));
    auto* caja = new QVBoxLayout(pic_total);
    caja->setContentsMargins(4, 2, 4, 2);
    lb_total = new QLabel(QStringLiteral("costo total        $ 000.000."), pic_total);
    lb_total->setObjectName(QStringLiteral("lb_total"));
    lb_total->setAlignment(Qt::AlignCenter);
    lb_total->setFont(negrita);
    caja->addWidget(lb_total);
    pic_total->hide();

    // La página del gráfico se dibuja con OpenGL. Si la ventana naciera sin
    // eso, Qt la rehace al mostrar el primer gráfico: desaparece y vuelve a
    // aparecer. Un hijo OpenGL oculto, creado antes de que se muestre, la hace
    // nacer preparada.
    // Donde no hay OpenGL (sin pantalla, por ejemplo) la página se dibuja sin
    // él y no hace falta.
    static const bool hay_opengl = [] {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
        QOpenGLContext contexto;
        return contexto.create();
    }();
    if (hay_opengl) {
        auto* preparar_opengl = new QOpenGLWidget(this);
        preparar_opengl->setObjectName(QStringLiteral("preparar_opengl"));
        preparar_opengl->setFixedSize(1, 1);
        preparar_opengl->hide();
    }
}

AreaGraficos::~AreaGraficos() {
    // La página usa el perfil: se va antes que él.
    delete resultado;
}

QWebEngineView* AreaGraficos::Navegador() {
    if (!resultado) {
        // Un perfil propio, sin nada en disco: cada página se dibuja con los archivos del momento.
        perfil_ = new QWebEngineProfile(this);
        resultado = new QWebEngineView(this);
        resultado->setObjectName(QStringLiteral("resultado"));
        // La página es hija de la vista: se va con ella, antes que el perfil.
        resultado->setPage(new PaginaGrafico(perfil_, this, resultado));
        resultado->setContextMenuPolicy(Qt::NoContextMenu);
        delete columna_->takeAt(1);  // el estiramiento que ocupaba su lugar
        columna_->addWidget(resultado, 1);
        pic_total->raise();
    }
    return resultado;
}

void AreaGraficos::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // El total va arriba a la derecha, sobre la página del gráfico.
    const QSize tam(std::min(150, width() / 3), 40);
    pic_total->setGeometry(width() - tam.width() - 8, lb_titulo->height() + 8, tam.width(), tam.height());
    pic_total->raise();
}

void AreaGraficos::Refrescar() {
    if (resultado && Buscar_Grafico(tipo_tabla_.toStdString())) Orden(tipo_tabla_);
}

void AreaGraficos::Orden(const QString& argumento) {
    tipo_tabla_ = argumento;
    const Grafico* g = Buscar_Grafico(argumento.toStdString());
    if (!g) return;
    const auto plantilla = leer_(argumento);
    if (!plantilla) {
        avisar_(QStringLiteral("La base de casos no trae la plantilla del gráfico «%1».").arg(argumento));
        return;
    }
    try {
        const Exportado e = Exportar_Grafico(modelo_, *g, plantilla->first, plantilla->second, carpeta_);
        Navegador()->show();
        resultado->load(QUrl::fromLocalFile(QDir(carpeta_).absoluteFilePath(QStringLiteral("resultado.html"))));
        lb_titulo->setText(e.titulo);
        if (e.con_total) {
            lb_total->setText(e.total);
            pic_total->show();
            pic_total->raise();
        } else {
            pic_total->hide();
        }
    } catch (const ErrorGrafico& e) {
        avisar_(e.mensaje);
    }
}

}  // namespace cereza
