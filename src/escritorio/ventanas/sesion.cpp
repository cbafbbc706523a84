#include "escritorio/ventanas/sesion.h"

#include <QDir>
#include <QStandardPaths>
#include <QTabWidget>

#include "nucleo/modelo/modelo.h"
#include "escritorio/resultados/imagen_grafico.h"
#include "escritorio/resultados/ventana_analisis.h"
#include "escritorio/resultados/ventana_riesgo.h"
#include "escritorio/resultados/ventana_tablas.h"
#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/archivo_guardado.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/textos.h"
#include "escritorio/ventanas/ventana_caso.h"
#include "escritorio/ventanas/ventana_comparacion.h"
#include "escritorio/ventanas/ventana_libro_vivo.h"
#include "escritorio/ventanas/ventana_lista.h"

namespace cereza {
namespace {

// La carpeta de las páginas de un estudio dentro de la de los gráficos de este
// proceso; vacía (y el gráfico lo dice) si esa no se pudo crear.
QString Carpeta_Estudio(const char* nombre) {
    const QString graficos = Carpeta_Flash();
    return graficos.isEmpty() ? QString() : QDir(graficos).filePath(QLatin1String(nombre));
}

}  // namespace

Sesion::Sesion() : lista_(std::make_unique<VentanaLista>(*this)) {
    // Los gráficos guardan su imagen con los cuadros del programa.
    Definir_Dialogos_Imagen(
        [](QWidget* dueno, const QString& sugerido) {
            return Dialogos::Pedir_Archivo_Guardar(dueno, QStringLiteral("Guardar imagen"), sugerido,
                                                   QStringLiteral("Imagen PNG (*.png)"));
        },
        [](QWidget* dueno, const QString& texto) {
            Dialogos::Mensaje(dueno, Icono::Critico, Titulo_Aplicacion(), texto);
        },
        [](QWidget* dueno, const QString& ruta) { Avisar_Archivo_Guardado(dueno, QStringLiteral("La imagen"), ruta); });
}

Sesion::~Sesion() {
    // Las ventanas de caso usan las demás: se van primero.
    Soltar_Tablas();
    delete ventana_caso_;
    for (const QPointer<VentanaCaso>& descartada : descartadas_) delete descartada;
}

VentanaCaso* Sesion::Ventana_Caso() const { return ventana_caso_; }

VentanaCaso& Sesion::Armar_Ventana_Caso() {
    // Cada caso en una ventana recién cargada, aunque la activación de la lista
    // todavía no haya descargado la anterior.
    Descartar_Ventana_Caso();
    // Lo que muestran los estudios es del caso anterior: con otro caso (o uno
    // nuevo) se borra, para no verlo bajo el nombre del que se abre.
    if (riesgo_) {
        riesgo_->Olvidar_Caso();
        riesgo_->hide();
    }
    if (analisis_) {
        analisis_->Olvidar_Caso();
        analisis_->hide();
    }
    if (tablas_) tablas_->hide();  // se rearma al pedirla desde el caso nuevo
    ventana_caso_ = new VentanaCaso(*this);
    return *ventana_caso_;
}

void Sesion::Descartar_Ventana_Caso() {
    if (!ventana_caso_) return;
    if (ventana_caso_->isVisible()) lugar_caso_ = ventana_caso_->pos();
    Soltar_Tablas();
    if (analisis_) analisis_->hide();  // mostraba ese caso
    if (riesgo_) {
        riesgo_->Cancelar();
        riesgo_->hide();
    }
    // Se borra al volver al ciclo de eventos: quizá se la descarta desde uno
    // de sus propios manejadores.
    ventana_caso_->hide();
    ventana_caso_->deleteLater();
    descartadas_.removeAll(nullptr);
    descartadas_.append(ventana_caso_);
    ventana_caso_ = nullptr;
}

CasoVisto Sesion::Caso_Visto() const {
    const VentanaCaso* caso = Ventana_Caso();
    return caso ? CasoVisto{caso->Numero_Caso(), caso->Nombre()} : CasoVisto{};
}

void Sesion::Soltar_Tablas() {
    if (!tablas_ || !tablas_->parentWidget()) return;
    tablas_->hide();
    tablas_->setParent(nullptr, Qt::Window);
}

VentanaLibroVivo& Sesion::Inspeccion() {
    if (!inspeccion_) inspeccion_ = std::make_unique<VentanaLibroVivo>(Modelo());
    return *inspeccion_;
}

VentanaTablas& Sesion::Tablas() {
    if (!tablas_)
        tablas_ = std::make_unique<VentanaTablas>(
            Modelo(),
            [this] {
                const VentanaCaso* caso = Ventana_Caso();
                return caso ? caso->Resultado_Elegido() : QString();
            },
            [this] {
                if (VentanaCaso* caso = Ventana_Caso()) caso->Solapas()->setCurrentIndex(7);
            },
            [](QWidget* dueno, const QString& titulo) {
                const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
                return Dialogos::Pedir_Archivo_Guardar(
                    dueno, QStringLiteral("Exportar tabla"), QDir(carpeta).filePath(Nombre_Archivo(titulo) + ".xlsx"),
                    QStringLiteral("Planilla (*.xlsx);;Texto separado por punto y coma (*.csv)"));
            },
            [](QWidget* dueno, const QString& texto) {
                Dialogos::Mensaje(dueno, Icono::Critico, Titulo_Aplicacion(), texto);
            });
    if (tablas_)
        tablas_->Definir_Aviso_Guardado([](QWidget* dueno, const QString& ruta) {
            Avisar_Archivo_Guardado(dueno, QStringLiteral("La tabla"), ruta);
        });
    return *tablas_;
}

VentanaAnalisis& Sesion::Ventana_Analisis() {
    if (!analisis_)
        analisis_ = std::make_unique<VentanaAnalisis>(
            Modelo(), Carpeta_Estudio("analisis"), [this] { return Caso_Visto(); });
    return *analisis_;
}

VentanaComparacion& Sesion::Comparacion() {
    if (!comparacion_)
        comparacion_ = std::make_unique<VentanaComparacion>(Carpeta_Estudio("comparacion"));
    return *comparacion_;
}

VentanaRiesgo& Sesion::Ventana_Riesgo() {
    if (!riesgo_)
        riesgo_ = std::make_unique<VentanaRiesgo>(Modelo(), Carpeta_Estudio("riesgo"),
                                                  [this] { return Caso_Visto(); });
    return *riesgo_;
}

VentanaRiesgo* Sesion::Riesgo_Abierta() const { return riesgo_ && riesgo_->isVisible() ? riesgo_.get() : nullptr; }

VentanaComparacion* Sesion::Comparacion_Abierta() const {
    return comparacion_ && comparacion_->isVisible() ? comparacion_.get() : nullptr;
}

VentanaAnalisis* Sesion::Analisis_Abierta() const {
    return analisis_ && analisis_->isVisible() ? analisis_.get() : nullptr;
}

VentanaLibroVivo* Sesion::Inspeccion_Abierta() const {
    return inspeccion_ && inspeccion_->isVisible() ? inspeccion_.get() : nullptr;
}

VentanaTablas* Sesion::Tablas_Abierta() const { return tablas_ && tablas_->isVisible() ? tablas_.get() : nullptr; }

}  // namespace cereza
