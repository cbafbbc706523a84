// La ventana del caso: muestra un caso. Su marco es la tira de órdenes de
// arriba, las ocho solapas, el recuadro de ayuda y el número de caso oculto.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "nucleo/reglas/formulario.h"
#include "escritorio/paginas/caja_campo.h"
#include "escritorio/paginas/paginas.h"
#include "nucleo/resultados/indicadores.h"

class QFrame;
class QLabel;
class QTabWidget;

namespace cereza {

class AreaGraficos;
class Sesion;
class TiraComandos;

// La respuesta a una pregunta de Sí, No o Cancelar (Esc es Cancelar).
enum class Respuesta { Si, No, Cancelar };

class VentanaCaso : public QWidget, public Vista {
    Q_OBJECT
public:
    explicit VentanaCaso(Sesion& sesion);

    // Número del caso: vacío para un caso que nunca se guardó.
    QString Numero_Caso() const { return numero_caso_; }
    // El resultado elegido por última vez en la tira de resultados; vacío al empezar.
    QString Resultado_Elegido() const;

    Formulario& Formulario_Caso() { return *formulario_; }
    const Paginas& Paginas_Caso() const { return paginas_; }
    AreaGraficos* Area_Graficos() const { return area_; }
    TiraComandos* Tira_Comandos() const { return tira_comandos_; }
    TiraComandos* Tira_Resultados() const { return tira_resultados_; }
    QTabWidget* Solapas() const { return solapas_; }
    QFrame* Recuadro_Ayuda() const { return recuadro_ayuda_; }
    QLabel* Rotulo_Ayuda() const { return rotulo_ayuda_; }

    // Abre el caso de ese número con la ventana oculta; false si no se pudo.
    bool Cargar_Caso(const QString& numero);
    // "guardar".
    bool Guardar_Caso();
    // Los nueve indicadores de la página "Resultados".
    void Mostrar_Indicadores();

    // "cerrar": ofrece volver a la lista de casos.
    void Volver_Listado();
    // ¿Cambió algo desde que el caso se abrió, se creó o se guardó?
    bool Modificado() const;
    // Antes de dejar la ventana: si hay cambios, pregunta si guardarlos.
    // false si el usuario prefiere quedarse (Cancelar, o el guardado no se hizo).
    bool Confirmar_Cierre();
    // Toma el estado actual como el guardado (al crear, abrir o guardar el caso).
    void Marcar_Guardado();
    // Las palabras de la tira de arriba (llegan en el argumento).
    void Orden(const QString& orden, const QString& argumento);
    // La combinación Ctrl+P en las solapas: la ventana de inspección, con clave.
    void Pedir_Inspeccion();

    // Vista
    void Mensaje_Critico(const std::string& texto) override;
    void Dar_Foco(Campo& campo) override;
    bool Visible() const override { return isVisible(); }
    void Avisar_Campo(Campo& campo, const std::string& texto) override;
    void Mostrar_Subpagina_Inversiones(int pagina) override;
    void Quitar_Secuencia_Tab() override;
    // El nombre del caso (el de la tira de arriba).
    QString Nombre() const;
    void Definir_Nombre(const QString& nombre);
    // "Desea sobrescribir el caso": Sí sobrescribe, No guarda una copia con
    // otro número, Cancelar (o Esc) no guarda nada.
    Respuesta Preguntar_Sobrescribir();
    // El nombre de la copia; nullopt si se cancela.
    std::optional<QString> Pedir_Nombre_Copia();
    void Informar(const QString& texto);
    void Avisar_Error(const QString& texto);
    void Mostrar_Primera_Pagina();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent*) override;
    void showEvent(QShowEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Mostrar_Ayuda();
    void Dar_Foco_Pendiente();
    // Lo que se guardaría del caso, con el nombre y el número, que son de la
    // ventana: si difiere del guardado, el caso cambió.
    std::vector<std::string> Huella() const;
    // Después de cada entrada: lo que muestra resultados vuelve a leer el modelo.
    void Refrescar_Resultados();
    void Ir_A_Lista();
    // "Exportar planilla…": el modelo del caso como .xlsx, donde diga el usuario.
    void Exportar_Planilla();
    // "Informe…": el informe del caso en PDF, donde diga el usuario; al final
    // dice dónde quedó.
    void Generar_Informe();

    Sesion& sesion_;
    QString numero_caso_;
    // La versión del caso guardado con la que trabaja la ventana (al abrirlo o
    // al guardarlo); nullopt si la base no la lleva o el caso es nuevo.
    std::optional<qlonglong> version_caso_;
    TiraComandos* tira_comandos_ = nullptr;
    QTabWidget* solapas_ = nullptr;
    QFrame* recuadro_ayuda_ = nullptr;
    QLabel* rotulo_ayuda_ = nullptr;
    TiraComandos* tira_resultados_ = nullptr;
    std::unique_ptr<Formulario> formulario_;
    std::vector<Conexion> conexiones_;  // a los avisos del formulario
    Paginas paginas_;
    AreaGraficos* area_ = nullptr;
    CajasIndicadores indicadores_;
    std::vector<std::string> huella_guardada_;
    bool refresco_pendiente_ = false;
    bool grafico_viejo_ = false;
    // El foco que pidieron las reglas mientras una caja atendía su propio
    // cambio de foco: se da apenas ese cambio termina, en el mismo evento.
    QPointer<CajaCampo> foco_pendiente_;
    // Los avisos de las reglas que llegaron con la ventana todavía oculta (al
    // abrir un caso guardado que no las cumplía): se muestran sobre ella apenas
    // aparece, no en un rincón de la pantalla.
    std::vector<std::string> avisos_pendientes_;
    // Arrastre de la ventana desde el fondo.
    bool arrastrando_ = false;
    QPoint punto_tomado_;
};

}  // namespace cereza
