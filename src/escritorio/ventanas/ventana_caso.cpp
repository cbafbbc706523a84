#include "escritorio/ventanas/ventana_caso.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QStandardPaths>
#include <QCloseEvent>
#include <QToolTip>

#include "escritorio/paginas/caja_campo.h"
#include "nucleo/modelo/modelo.h"
#include "escritorio/resultados/area_graficos.h"
#include "escritorio/resultados/informe.h"
#include "nucleo/modelo/exportar_xlsx.h"
#include "escritorio/resultados/ventana_analisis.h"
#include "escritorio/resultados/ventana_riesgo.h"
#include "escritorio/resultados/ventana_tablas.h"
#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/archivo_guardado.h"
#include "escritorio/ventanas/informe_caso.h"
#include "escritorio/ventanas/barra_progreso.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/sesion.h"
#include "escritorio/ventanas/sin_congelar.h"
#include "escritorio/ventanas/ventana_libro_vivo.h"
#include "escritorio/ventanas/ventana_lista.h"
#include "escritorio/ventanas/medidas.h"
#include "escritorio/ventanas/textos.h"
#include "escritorio/ventanas/tira_comandos.h"
#include "escritorio/ventanas/ventana_ayuda.h"
#include "base/casos.h"
#include "base/conexion.h"
#include "base/sentencias.h"

namespace cereza {

namespace {

class EstiloSolapas : public QProxyStyle {
public:
    EstiloSolapas() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        if (m == PM_TabBarTabHSpace) return 12;
        return QProxyStyle::pixelMetric(m, o, w);
    }
};

// Pone `hijo` a ocupar todo `lugar`.
void Llenar_Lugar(QWidget* lugar, QWidget* hijo) {
    if (!lugar) return;
    QLayout* caja = lugar->layout();
    if (!caja) {
        caja = new QVBoxLayout(lugar);
        caja->setContentsMargins(0, 0, 0, 0);
    }
    caja->addWidget(hijo);
}

}  // namespace

VentanaCaso::VentanaCaso(Sesion& sesion)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinMaxButtonsHint),
      sesion_(sesion) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Descripcion_Aplicacion() + QStringLiteral(" bajo el Sistema de Conducción Vastel"));
    // El tamaño de siempre es el menor; agrandada, la ventana da el lugar a los resultados.
    setMinimumSize(Tamano_Twips(11670, 7875));
    resize(minimumSize());
    setObjectName(QStringLiteral("ventana_caso"));

    tira_comandos_ = new TiraComandos(this);
    tira_comandos_->setObjectName(QStringLiteral("tira_comandos"));
    tira_comandos_->setGeometry(Rect_Twips(0, -60, 11595, 855).adjusted(0, Px(60), 0, 0));
    tira_comandos_->Cargar(Tira(QStringLiteral("menu")));
    connect(tira_comandos_, &TiraComandos::Comando, this, &VentanaCaso::Orden);
    connect(qApp, &QApplication::focusChanged, this, &VentanaCaso::Dar_Foco_Pendiente);

    solapas_ = new QTabWidget(this);
    solapas_->setObjectName(QStringLiteral("solapas"));
    solapas_->setGeometry(Rect_Twips(60, 720, 11535, 7095));
    for (const char* titulo : kTitulosPaginas) {
        auto* pagina = new QWidget;
        pagina->setObjectName(QStringLiteral("pagina_%1").arg(solapas_->count()));
        solapas_->addTab(pagina, QString::fromUtf8(titulo));
    }
    // Las ocho solapas entran en una fila, sin flechas: menos aire a los lados.
    static EstiloSolapas estilo;
    solapas_->tabBar()->setStyle(&estilo);
    solapas_->installEventFilter(this);
    solapas_->tabBar()->installEventFilter(this);

    // Las páginas de datos y sus reglas, sobre un modelo recién armado: nada del
    // caso anterior queda en él, y lo que muestran los campos de un caso nuevo
    // es lo que tiene el modelo.
    Reiniciar_Modelo();
    formulario_ = std::make_unique<Formulario>(Modelo(), *this);
    formulario_->Enviar_Todos();
    paginas_ = Crear_Paginas(*formulario_, solapas_);
    formulario_->Mostrar_Indicadores = [this] { Mostrar_Indicadores(); };
    conexiones_.push_back(formulario_->Modelo_Cambiado.Conectar([this] {
        grafico_viejo_ = true;
        // Una carga escribe cientos de celdas: se refresca una vez, al final.
        if (refresco_pendiente_) return;
        refresco_pendiente_ = true;
        QTimer::singleShot(0, this, &VentanaCaso::Refrescar_Resultados);
    }));

    // La tira de resultados y el área de gráficos viven en la solapa "Resultados".
    tira_resultados_ = new TiraComandos(paginas_.lugar_tira_resultados);
    tira_resultados_->setObjectName(QStringLiteral("tira_resultados"));
    tira_resultados_->Cargar(Tira(QStringLiteral("menu_res")));
    Llenar_Lugar(paginas_.lugar_tira_resultados, tira_resultados_);
    area_ = new AreaGraficos(
        Modelo(),
        [](const QString& id) -> std::optional<std::pair<QString, QString>> {
            try {
                if (const auto r = Leer_Resultado(id)) return std::make_pair(r->setting, r->html);
            } catch (const ErrorBase&) {
            }
            return std::nullopt;
        },
        [this](const QString& texto) { Dialogos::Mensaje(this, Icono::Advertencia, Titulo_Aplicacion(), texto); },
        Carpeta_Flash(), paginas_.lugar_grafico);
    Llenar_Lugar(paginas_.lugar_grafico, area_);
    connect(tira_resultados_, &TiraComandos::Comando, this,
            [this](const QString&, const QString& argumento) {
                if (argumento == QLatin1String("analisis")) sesion_.Ventana_Analisis().Abrir(this);
                else if (argumento == QLatin1String("riesgo")) sesion_.Ventana_Riesgo().Abrir(this);
                else area_->Elegir_Resultado(argumento);
            });
    connect(area_, &AreaGraficos::Pedir_Tabla, this, [this] { sesion_.Tablas().Abrir(this); });
    connect(solapas_, &QTabWidget::currentChanged, this, [this](int pagina) {
        formulario_->Cambiar_Pagina(pagina);
        if (pagina == 7) Refrescar_Resultados();
    });

    recuadro_ayuda_ = new QFrame(this);
    recuadro_ayuda_->setObjectName(QStringLiteral("recuadro_ayuda"));
    recuadro_ayuda_->setGeometry(Rect_Twips(8460, 6240, 2895, 1335));
    recuadro_ayuda_->setFrameShape(QFrame::StyledPanel);
    recuadro_ayuda_->setStyleSheet(QStringLiteral("#recuadro_ayuda { background: #fffbea; border: 1px solid #d9c27a; }"));
    auto* caja = new QVBoxLayout(recuadro_ayuda_);
    caja->setContentsMargins(6, 4, 6, 4);
    rotulo_ayuda_ = new QLabel(recuadro_ayuda_);
    rotulo_ayuda_->setObjectName(QStringLiteral("rotulo_ayuda"));
    rotulo_ayuda_->setWordWrap(true);
    rotulo_ayuda_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caja->addWidget(rotulo_ayuda_);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(8.25);
    rotulo_ayuda_->setFont(verdana);
    rotulo_ayuda_->setAlignment(Qt::AlignCenter);
    conexiones_.push_back(formulario_->Estado_Cambiado.Conectar([this] { Mostrar_Ayuda(); }));
    Mostrar_Ayuda();
    Marcar_Guardado();
    Refrescar_Resultados();
}

QString VentanaCaso::Resultado_Elegido() const { return area_->Resultado_Elegido(); }

void VentanaCaso::Mostrar_Ayuda() {
    rotulo_ayuda_->setText(QString::fromStdString(formulario_->Texto_Ayuda()));
    recuadro_ayuda_->setVisible(formulario_->Ayuda_Visible());
    recuadro_ayuda_->raise();
}

void VentanaCaso::Mensaje_Critico(const std::string& texto) {
    if (!isVisible()) {
        avisos_pendientes_.push_back(texto);
        return;
    }
    Dialogos::Mensaje(this, Icono::Critico, Titulo_Aplicacion(), QString::fromStdString(texto));
}

void VentanaCaso::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (avisos_pendientes_.empty()) return;
    // Cuando la ventana ya se ve: el mensaje se ubica sobre ella.
    QTimer::singleShot(0, this, [this] {
        const auto avisos = std::move(avisos_pendientes_);
        avisos_pendientes_.clear();
        for (const std::string& aviso : avisos) Mensaje_Critico(aviso);
    });
}

void VentanaCaso::Dar_Foco(Campo& campo) {
    if (!isVisible()) return;
    CajaCampo* caja = paginas_.cajas.value(&campo);
    if (!caja) return;
    // El foco se mueve ya, dentro del evento que lo pidió (Intro, Tab, un valor
    // rechazado): las teclas que siguen en la cola, aunque el programa haya
    // estado ocupado, llegan al campo donde el usuario ya está. Solo si una
    // caja está tomando o dejando el foco se espera a que ese cambio termine
    // (focusChanged, en el mismo evento); una caja todavía oculta (la página
    // que se está mostrando) lo toma al terminar el evento.
    if (CajaCampo::En_Cambio_De_Foco()) {
        foco_pendiente_ = caja;
    } else if (!caja->isVisible()) {
        QTimer::singleShot(0, caja, [caja] { caja->setFocus(Qt::OtherFocusReason); });
    } else {
        caja->setFocus(Qt::OtherFocusReason);
    }
}

void VentanaCaso::Dar_Foco_Pendiente() {
    if (!foco_pendiente_ || CajaCampo::En_Cambio_De_Foco()) return;
    CajaCampo* caja = foco_pendiente_;
    foco_pendiente_ = nullptr;
    if (caja->window() == this && isVisible()) caja->setFocus(Qt::OtherFocusReason);
}

void VentanaCaso::Quitar_Secuencia_Tab() {
    // Ningún control de la ventana entra en la secuencia de Tab; se puede
    // llamar siempre: hacerlo dos veces no cambia nada.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus) w->setFocusPolicy(Qt::ClickFocus);
}

void VentanaCaso::Mostrar_Subpagina_Inversiones(int pagina) {
    if (paginas_.subpaginas_inversiones) paginas_.subpaginas_inversiones->setCurrentIndex(pagina);
}

QString VentanaCaso::Nombre() const { return tira_comandos_->Variable(QStringLiteral("nombre")); }
void VentanaCaso::Definir_Nombre(const QString& nombre) { tira_comandos_->Definir_Variable(QStringLiteral("nombre"), nombre); }

Respuesta VentanaCaso::Preguntar_Sobrescribir() {
    // Sí sobrescribe, No guarda una copia; Cancelar (y Esc) no guarda nada.
    // Los botones dicen lo que hacen: un "No" no dice que igual se guarda.
    switch (Dialogos::Mensaje(this, Icono::Pregunta, Titulo_Aplicacion(), QStringLiteral("Desea sobrescribir el caso"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                              {{QMessageBox::Yes, QStringLiteral("Sobrescribir")},
                               {QMessageBox::No, QStringLiteral("Guardar como copia")},
                               {QMessageBox::Cancel, QStringLiteral("Cancelar")}})) {
        case QMessageBox::Yes: return Respuesta::Si;
        case QMessageBox::No: return Respuesta::No;
        default: return Respuesta::Cancelar;
    }
}

std::optional<QString> VentanaCaso::Pedir_Nombre_Copia() {
    return Pedir_Nombre_Caso(this, Descripcion_Aplicacion(), QStringLiteral("Ingrese el nombre del caso"),
                             Nombre_Caso_Nuevo());
}

void VentanaCaso::Informar(const QString& texto) { Dialogos::Mensaje(this, Icono::Informacion, Titulo_Aplicacion(), texto); }
void VentanaCaso::Avisar_Error(const QString& texto) { Dialogos::Mensaje(this, Icono::Critico, Titulo_Aplicacion(), texto); }

void VentanaCaso::Mostrar_Primera_Pagina() {
    if (solapas_->currentIndex() == 0) formulario_->Cambiar_Pagina(0);
    else solapas_->setCurrentIndex(0);
}

bool VentanaCaso::Cargar_Caso(const QString& numero) {
    numero_caso_ = numero;
    bool ok = false;
    const qlonglong id = numero_caso_.toLongLong(&ok);
    Lectura lectura;
    if (ok) lectura = Leer_Caso_Guardado(id);
    if (!lectura.caso) {
        Avisar_Error(ok ? lectura.error
                        : QStringLiteral("No existe el caso %1 en la base de casos; puede haberse borrado.")
                              .arg(numero_caso_));
        return false;
    }
    Definir_Nombre(QString::fromStdString(lectura.caso->nombre));
    version_caso_ = lectura.version;
    formulario_->Llenar_Con_Caso(*lectura.caso);
    Mostrar_Primera_Pagina();
    if (!lectura.ilegibles.empty()) Avisar_Error(Describir_Ilegibles(*lectura.caso, lectura.ilegibles));
    Marcar_Guardado();
    // Corregido al abrirlo, lo que se ve no es lo guardado: cerrar pregunta.
    if (formulario_->Corregido_Al_Abrir()) huella_guardada_.clear();
    return true;
}

bool VentanaCaso::Guardar_Caso() {
    // Lo que se está escribiendo en un campo cuenta: se guarda el valor a la vista.
    formulario_->Confirmar_Edicion();
    // Cada guardado corre en otro hilo con su propia conexión: un servidor lento
    // no congela la ventana, y una conexión que se cortó se vuelve a abrir.
    const auto guardar = [this](const Caso& c, ModoGuardado m, bool pisar) -> std::optional<Guardado> {
        Guardado g;
        try {
            Sin_Congelar([&] { g = cereza::Guardar_Caso(c, m, version_caso_, pisar); });
        } catch (const ErrorConexion& e) {
            Avisar_Error(QStringLiteral("El caso no se guardó: no se pudo abrir la base de casos.\r\n(%1) %2")
                             .arg(e.numero)
                             .arg(e.descripcion));
            return std::nullopt;
        }
        return g;
    };
    Caso caso = formulario_->Caso_Actual();
    caso.nombre = Nombre().toStdString();
    ModoGuardado modo = ModoGuardado::Nuevo;
    if (!numero_caso_.isEmpty()) {
        const Respuesta r = Preguntar_Sobrescribir();
        if (r == Respuesta::Cancelar) return false;
        if (r == Respuesta::Si) {
            bool ok = false;
            caso.numero = numero_caso_.toLongLong(&ok);
            if (!ok) caso.numero = -1;  // el guardado lo rechaza con su mensaje
            modo = ModoGuardado::Sobrescribir;
        } else {
            // Cancelar el nombre no guarda nada y deja el nombre como estaba.
            const auto copia = Pedir_Nombre_Copia();
            if (!copia || copia->trimmed().isEmpty()) return false;
            caso.nombre = copia->toStdString();
        }
    }
    std::optional<Guardado> intento = guardar(caso, modo, false);
    if (!intento) return false;
    Guardado guardado = *intento;
    if (guardado.conflicto == Conflicto::Cambiado) {
        // Otra persona lo guardó mientras tanto: se pregunta antes de pisar lo suyo.
        if (Dialogos::Mensaje(this, Icono::Pregunta, Titulo_Aplicacion(),
                              QStringLiteral("Otra persona guardó el caso %1 después de que usted lo abrió.\r\n"
                                             "¿Desea reemplazar lo que guardó con los datos de esta ventana?")
                                  .arg(caso.numero),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                              {{QMessageBox::Yes, QStringLiteral("Reemplazar")},
                               {QMessageBox::No, QStringLiteral("No guardar")}}) != QMessageBox::Yes)
            return false;
        intento = guardar(caso, modo, true);
        if (!intento) return false;
        guardado = *intento;
    } else if (guardado.conflicto == Conflicto::Borrado) {
        if (Dialogos::Mensaje(this, Icono::Pregunta, Titulo_Aplicacion(),
                              QStringLiteral("El caso %1 ya no existe en la base de casos: otra persona lo borró.\r\n"
                                             "¿Desea guardarlo como un caso nuevo?")
                                  .arg(caso.numero),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                              {{QMessageBox::Yes, QStringLiteral("Guardar como caso nuevo")},
                               {QMessageBox::No, QStringLiteral("No guardar")}}) != QMessageBox::Yes)
            return false;
        intento = guardar(caso, ModoGuardado::Nuevo, false);
        if (!intento) return false;
        guardado = *intento;
    }
    if (!guardado.Ok()) {
        Avisar_Error(guardado.error);
        return false;
    }
    version_caso_ = guardado.version;
    // La ventana queda unida al caso recién escrito (también a una copia): el
    // próximo guardado ofrece sobrescribir ese y no el de antes.
    numero_caso_ = QString::number(guardado.numero);
    Definir_Nombre(QString::fromStdString(caso.nombre));
    // Lo estudiado en las ventanas de Análisis y Riesgo queda con el número y
    // el nombre con que se guardó.
    if (VentanaRiesgo* riesgo = sesion_.Riesgo_Creada()) riesgo->Caso_Guardado();
    if (VentanaAnalisis* analisis = sesion_.Analisis_Abierta()) analisis->Caso_Guardado();
    Informar(QStringLiteral("Los datos se guardaron satisfactoriamente !!"));
    Marcar_Guardado();
    return true;
}

std::vector<std::string> VentanaCaso::Huella() const {
    std::vector<std::string> h = formulario_->Huella();
    h.push_back(Nombre().toStdString());
    h.push_back(numero_caso_.toStdString());
    return h;
}

void VentanaCaso::Marcar_Guardado() { huella_guardada_ = Huella(); }

bool VentanaCaso::Modificado() const { return Huella() != huella_guardada_; }

bool VentanaCaso::Confirmar_Cierre() {
    if (!Modificado()) return true;
    const QString nombre = Nombre().isEmpty() ? QStringLiteral("sin nombre") : Nombre();
    switch (Dialogos::Mensaje(this, Icono::Pregunta, Titulo_Aplicacion(),
                              QStringLiteral("¿Guardar los cambios del caso «%1»?").arg(nombre),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
                              {{QMessageBox::Save, QStringLiteral("Guardar")},
                               {QMessageBox::Discard, QStringLiteral("No guardar")},
                               {QMessageBox::Cancel, QStringLiteral("Cancelar")}})) {
        case QMessageBox::Save: return Guardar_Caso();
        case QMessageBox::Discard: return true;
        default: return false;
    }
}

void VentanaCaso::closeEvent(QCloseEvent* e) {
    // Cerrar la ventana del caso (botón de la barra de título, Alt+F4) es
    // volver a la lista, con los cambios a salvo.
    if (!Confirmar_Cierre()) {
        e->ignore();
        return;
    }
    Ir_A_Lista();
    e->accept();
}

void VentanaCaso::Ir_A_Lista() {
    if (VentanaAnalisis* analisis = sesion_.Analisis_Abierta()) analisis->hide();  // es de este caso
    if (VentanaTablas* tablas = sesion_.Tablas_Abierta()) tablas->hide();
    if (VentanaRiesgo* riesgo = sesion_.Riesgo_Abierta()) {
        riesgo->Cancelar();
        riesgo->hide();
    }
    VentanaLista& lista = sesion_.Lista();
    lista.Llenar_Grilla();
    // La lista vuelve donde el usuario la dejó; la próxima ventana de caso, aquí.
    if (isVisible()) sesion_.Recordar_Lugar_Caso(pos());
    lista.show();
    lista.raise();
    lista.activateWindow();
    hide();
}

void VentanaCaso::Refrescar_Resultados() {
    refresco_pendiente_ = false;
    // El gráfico a la vista, la tabla abierta y la ventana de inspección
    // muestran siempre el modelo del momento.
    if (grafico_viejo_ && solapas_->currentIndex() == 7 && isVisible()) {
        grafico_viejo_ = false;
        area_->Refrescar();
    }
    if (VentanaTablas* tablas = sesion_.Tablas_Abierta()) tablas->Rearmar();
    if (VentanaAnalisis* analisis = sesion_.Analisis_Abierta()) analisis->Recalcular();
    if (VentanaRiesgo* riesgo = sesion_.Riesgo_Creada()) riesgo->Caso_Cambiado();
    if (VentanaLibroVivo* inspeccion = sesion_.Inspeccion_Abierta()) inspeccion->Refrescar();
}

void VentanaCaso::Avisar_Campo(Campo& campo, const std::string& texto) {
    CajaCampo* caja = paginas_.cajas.value(&campo);
    if (!caja || !caja->isVisible()) return;
    QApplication::beep();
    QToolTip::showText(caja->mapToGlobal(QPoint(0, caja->height())), QString::fromStdString(texto), caja);
}

void VentanaCaso::Mostrar_Indicadores() {
    formulario_->Ocultar_Ayuda();
    const Cifras cifras = Calcular_Indicadores(Modelo(), indicadores_);
    const CajasIndicadores ayudas = Ayudas_Indicadores(cifras);
    for (int i = 1; i < kCajasIndicadores; ++i) {
        QLineEdit* salida = paginas_.salidas[i];
        if (!salida) continue;
        const auto k = static_cast<std::size_t>(i);
        salida->setText(QString::fromStdString(indicadores_[k]));
        // Por qué no hay valor; si lo hay, lo que la caja explica siempre.
        salida->setToolTip(ayudas[k].empty() ? salida->property("explicacion").toString()
                                             : QString::fromStdString(ayudas[k]));
    }
    if (paginas_.nota_tasa) paginas_.nota_tasa->setText(QString::fromStdString(Nota_Tasa(cifras.tasa)));
}

void VentanaCaso::Exportar_Planilla() {
    formulario_->Ocultar_Ayuda();
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const auto ruta = Dialogos::Pedir_Archivo_Guardar(this, QStringLiteral("Exportar planilla"),
                                                      QDir(carpeta).filePath(Nombre_Archivo(Nombre()) + ".xlsx"),
                                                      QStringLiteral("Planilla (*.xlsx)"));
    if (!ruta) return;
    try {
        Exportar_Xlsx(Modelo(), QFile::encodeName(*ruta).toStdString());
    } catch (const ErrorExportacion& e) {
        Dialogos::Mensaje(this, Icono::Critico, Titulo_Aplicacion(), QString::fromUtf8(e.what()));
        return;
    }
    Avisar_Archivo_Guardado(this, QStringLiteral("La planilla"), *ruta);
}

void VentanaCaso::Generar_Informe() {
    formulario_->Ocultar_Ayuda();
    const QString carpeta_documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const auto ruta = Dialogos::Pedir_Archivo_Guardar(this, QStringLiteral("Informe del caso"),
                                                      QDir(carpeta_documentos).filePath(Nombre_Archivo(Nombre()) + ".pdf"),
                                                      QStringLiteral("Informe PDF (*.pdf)"));
    if (!ruta) return;
    PedidoInforme pedido;
    pedido.nombre = Nombre().toStdString();
    pedido.numero = numero_caso_.toLongLong();
    pedido.fecha = Fecha_Informe(QDate::currentDate());
    pedido.caso = formulario_->Caso_Actual();
    // Los estudios con las opciones que el usuario eligió en sus ventanas, si las abrió.
    if (VentanaAnalisis* analisis = sesion_.Analisis_Abierta()) pedido.analisis = analisis->Opciones();
    // Sin la ventana, las de partida del caso (las pone el informe).
    if (VentanaRiesgo* riesgo = sesion_.Riesgo_Creada()) pedido.riesgo = riesgo->Opciones();

    Hacer_Informe(this, Modelo(), std::move(pedido),
                  [](const std::string& id) -> std::optional<std::string> {
                      try {
                          if (const auto r = Leer_Resultado(QString::fromStdString(id))) return r->setting.toStdString();
                      } catch (const ErrorBase&) {
                      }
                      return std::nullopt;
                  },
                  *ruta);
}

void VentanaCaso::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!recuadro_ayuda_) return;  // todavía armándose
    // Lo que la ventana tiene de más sobre su tamaño de siempre: las solapas y
    // la tira lo toman entero; la ayuda acompaña a las páginas de datos, que
    // quedan centradas.
    const QSize extra = size() - minimumSize();
    tira_comandos_->setGeometry(Rect_Twips(0, -60, 11595, 855).adjusted(0, Px(60), extra.width(), 0));
    solapas_->setGeometry(Rect_Twips(60, 720, 11535, 7095).adjusted(0, 0, extra.width(), extra.height()));
    recuadro_ayuda_->setGeometry(
        Rect_Twips(8460, 6240, 2895, 1335).translated(extra.width() / 2, extra.height() / 2));
}

void VentanaCaso::paintEvent(QPaintEvent*) { Pintar_Fondo(this, QStringLiteral(":/arte/fondo-principal.svg")); }

void VentanaCaso::Orden(const QString& /*orden*/, const QString& argumento) {
    if (argumento == QLatin1String("guardar")) Guardar_Caso();
    else if (argumento == QLatin1String("cerrar")) Volver_Listado();
    else if (argumento == QLatin1String("manual")) Mostrar_Manual(this, Carpeta_Programa());
    else if (argumento == QLatin1String("planilla")) Exportar_Planilla();
    else if (argumento == QLatin1String("informe")) Generar_Informe();
    else if (argumento == QLatin1String("min")) showMinimized();
    // "help", "mail", "web" y "move" no hacen nada.
}

void VentanaCaso::Volver_Listado() {
    const auto r = Dialogos::Mensaje(this, Icono::Pregunta, QStringLiteral("Modelos de simulación"),
                                     QStringLiteral("Desea volver al listado de casos."),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton,
                                     {{QMessageBox::Yes, QStringLiteral("Volver al listado")},
                                      {QMessageBox::No, QStringLiteral("Salir del programa")},
                                      {QMessageBox::Cancel, QStringLiteral("Cancelar")}});
    // Cualquier respuesta que deja la ventana pregunta antes por los cambios.
    if (r == QMessageBox::Yes) {
        if (Confirmar_Cierre()) Ir_A_Lista();
    } else if (r == QMessageBox::No) {
        if (Confirmar_Cierre()) Terminar_Programa(0);
    }
}

void VentanaCaso::Pedir_Inspeccion() {
    Dialogos::Entrada_Oculta(QStringLiteral("*"));
    const auto clave = Dialogos::Pedir_Texto(this, Titulo_Aplicacion(), QStringLiteral("Ingrese la contraseña"));
    if (clave && *clave == Clave_Inspeccion()) {
        VentanaLibroVivo& inspeccion = sesion_.Inspeccion();
        inspeccion.show();
        inspeccion.raise();
        inspeccion.activateWindow();
    }
}

bool VentanaCaso::eventFilter(QObject* objeto, QEvent* evento) {
    if ((objeto == solapas_ || objeto == solapas_->tabBar()) && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_P && (tecla->modifiers() & Qt::ControlModifier)) {
            if (solapas_->currentIndex() == 7) Pedir_Inspeccion();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void VentanaCaso::mousePressEvent(QMouseEvent* e) {
    arrastrando_ = true;
    punto_tomado_ = e->position().toPoint();
}

void VentanaCaso::mouseMoveEvent(QMouseEvent* e) {
    if (!arrastrando_) return;
    // El punto tomado queda fijo en la ventana: la ventana sigue al puntero.
    move(pos() + e->position().toPoint() - punto_tomado_);
}

void VentanaCaso::mouseReleaseEvent(QMouseEvent*) { arrastrando_ = false; }

}  // namespace cereza
