// La lista de casos: la primera y única ventana al arrancar. Muestra los casos
// guardados y lleva la tira con abrir, nuevo, duplicar, comparar, borrar,
// ayuda, acerca de y salir. Se pueden elegir varios casos para compararlos.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

class QLabel;
class QTableWidget;

namespace cereza {

class BarraProgreso;
class Sesion;
class TiraComandos;
class VentanaCaso;

class VentanaLista : public QWidget {
    Q_OBJECT
public:
    explicit VentanaLista(Sesion& sesion);

    // Abre la base y llena la lista. Si la base no se puede abrir avisa
    // ("Conexion ODBC.") y termina el programa; devuelve false.
    bool Cargar();

    // Vuelve a llenar la lista desde la base.
    void Llenar_Grilla();

    // Una orden de la tira ("op1" … "op6", "duplicar", "comparar", "exportar",
    // "importar"); las demás no hacen nada.
    void Orden(const QString& comando, const QString& argumento = {});

    // El número del caso elegido en la lista; vacío si no hay casos.
    QString Caso_Elegido() const { return caso_elegido_; }
    // Elige la fila del caso con ese número; false si no está en la lista.
    bool Elegir_Caso(const QString& numero);
    // Los números de los casos elegidos, en el orden de la lista.
    QStringList Casos_Seleccionados() const;

    // Guarda en la base los casos del archivo .cereza (todos o ninguno, con
    // números nuevos) y los deja elegidos en la lista; dice lo que no se pudo.
    // Devuelve sus números (vacío si no se importó ninguno).
    std::vector<qlonglong> Importar_Archivo(const QString& ruta, bool avisar_importados = true);
    // Un archivo de casos dado al programa (en la línea de órdenes, o con
    // doble clic en el escritorio): lo importa y abre el primero de sus casos.
    bool Abrir_Archivo_Casos(const QString& ruta);
    // Un archivo de casos que otra copia del programa le pasó a esta (se abrió
    // desde el escritorio con esta andando): como Abrir_Archivo_Casos, con la
    // lista al frente. Con un caso abierto no lo reemplaza (tendría cambios
    // sin guardar): importa, dice lo importado y lo deja elegido en la lista.
    void Recibir_Archivo_Casos(const QString& ruta);

    QLabel* Titulo() const { return titulo_; }
    QTableWidget* Grilla_Casos() const { return grilla_casos_; }
    TiraComandos* Tira_Opciones() const { return tira_opciones_; }
    TiraComandos* Tira_Archivos() const { return tira_archivos_; }
    BarraProgreso* Progreso() const { return progreso_; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Tocar_Fila(int fila);
    void Abrir();
    void Nuevo();
    void Borrar();
    void Duplicar();
    void Comparar();
    void Exportar();
    void Importar();
    void Mostrar_Ventana_Caso(VentanaCaso& ventana);
    void Avisar_Filas_Sin_Caso();
    QString Numero_Fila_Actual() const;

    Sesion& sesion_;
    QLabel* titulo_;
    QTableWidget* grilla_casos_;
    TiraComandos* tira_opciones_;
    TiraComandos* tira_archivos_;  // exportar e importar casos, arriba a la derecha
    BarraProgreso* progreso_;
    QString caso_elegido_;  // el caso tocado por última vez en la lista
    bool llenando_ = false;
};

}  // namespace cereza
