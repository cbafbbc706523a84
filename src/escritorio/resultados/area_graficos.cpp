#include "escritorio/resultados/area_graficos.h"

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

#include "escritorio/resultados/imagen_grafico.h"
#include "nucleo/resultados/catalogo_resultados.h"
#include "escritorio/resultados/exportar_grafico.h"
#include "escritorio/resultados/piezas_ventana.h"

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
      leer_plantilla_(std::move(leer)),
      avisar_(std::move(avisar)),
      carpeta_flash_(std::move(carpeta_flash)) {
    titulo_ = new QLabel(QStringLiteral("Seleccione un resultado"), this);
    titulo_->setObjectName(QStringLiteral("titulo"));
    QFont negrita = titulo_->font();
    negrita.setBold(true);
    titulo_->setFont(negrita);

    columna_ = new QVBoxLayout(this);
    columna_->setContentsMargins(0, 0, 0, 0);
    columna_->setSpacing(4);
    columna_->addWidget(titulo_);
    columna_->addStretch(1);

    recuadro_total_ = new QFrame(this);
    recuadro_total_->setObjectName(QStringLiteral("recuadro_total"));
    recuadro_total_->setStyleSheet(QStringLiteral("#recuadro_total { background: white; border: 1px solid #c9a4aa; }"));
    auto* caja = new QVBoxLayout(recuadro_total_);
    caja->setContentsMargins(4, 2, 4, 2);
    rotulo_total_ = new QLabel(QStringLiteral("costo total        $ 000.000."), recuadro_total_);
    rotulo_total_->setObjectName(QStringLiteral("rotulo_total"));
    rotulo_total_->setAlignment(Qt::AlignCenter);
    rotulo_total_->setFont(negrita);
    caja->addWidget(rotulo_total_);
    recuadro_total_->hide();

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
    delete navegador_;
}

QWebEngineView* AreaGraficos::Crear_Navegador() {
    if (!navegador_) {
        // Un perfil propio, sin nada en disco: cada página se dibuja con los archivos del momento.
        perfil_ = new QWebEngineProfile(this);
        navegador_ = new QWebEngineView(this);
        navegador_->setObjectName(QStringLiteral("navegador"));
        // La página es hija de la vista: se va con ella, antes que el perfil.
        navegador_->setPage(new PaginaGrafico(perfil_, this, navegador_));
        Avisar_Mientras_Dibuja(navegador_);
        Agregar_Menu_Imagen(navegador_);
        delete columna_->takeAt(1);  // el estiramiento que ocupaba su lugar
        columna_->addWidget(navegador_, 1);
        recuadro_total_->raise();
    }
    return navegador_;
}

void AreaGraficos::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // El total va arriba a la derecha, sobre la página del gráfico.
    const QSize tam(std::min(150, width() / 3), 40);
    recuadro_total_->setGeometry(width() - tam.width() - 8, titulo_->height() + 8, tam.width(), tam.height());
    recuadro_total_->raise();
}

void AreaGraficos::Refrescar() {
    if (navegador_ && Buscar_Grafico(resultado_elegido_.toStdString())) Elegir_Resultado(resultado_elegido_);
}

void AreaGraficos::Elegir_Resultado(const QString& id) {
    resultado_elegido_ = id;
    const Grafico* g = Buscar_Grafico(id.toStdString());
    if (!g) return;
    const auto plantilla = leer_plantilla_(id);
    if (!plantilla) {
        avisar_(QStringLiteral("La base de casos no trae la plantilla del gráfico «%1».").arg(id));
        return;
    }
    try {
        const Exportado e = Exportar_Grafico(modelo_, *g, plantilla->first, plantilla->second, carpeta_flash_);
        Crear_Navegador()->show();
        navegador_->load(QUrl::fromLocalFile(QDir(carpeta_flash_).absoluteFilePath(QStringLiteral("resultado.html"))));
        titulo_->setText(e.titulo);
        if (e.con_total) {
            rotulo_total_->setText(e.total);
            recuadro_total_->show();
            recuadro_total_->raise();
        } else {
            recuadro_total_->hide();
        }
    } catch (const ErrorGrafico& e) {
        avisar_(QString::fromStdString(e.mensaje()));
    }
}

}  // namespace cereza
