/*
 * Shows the list of saved cases as a frameless window of fixed size, with a two-column grid
 * (number, name), two command strips and a progress bar that shares the options strip's rectangle.
 * Cargar connects to the database, offering a retry, a local base or a new base depending on the
 * error, and then fills the grid. Every command, whether from a strip, a double-click or Enter,
 * goes through Orden, which dispatches to Abrir, Nuevo, Borrar, Duplicar, Comparar, Exportar or
 * Importar. The shared state is caso_elegido_, the number of the chosen case, which Llenar_Grilla
 * keeps across refills; llenando_ silences the current-cell handler while rows are rebuilt.
 * Opening a case hides this window, and its next activation discards the case window.
 */
#include "escritorio/ventanas/ventana_lista.h"

#include <algorithm>

#include <QDate>
#include <QFileInfo>
#include <QStandardPaths>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QTableWidget>

#include "nucleo/modelo/citar.h"
#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/barra_progreso.h"
#include "escritorio/ventanas/sin_congelar.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/sesion.h"
#include "escritorio/ventanas/ventana_acerca.h"
#include "escritorio/ventanas/ventana_caso.h"
#include "escritorio/ventanas/medidas.h"
#include "escritorio/resultados/lugar_ventana.h"
#include "escritorio/ventanas/textos.h"
#include "escritorio/ventanas/tira_comandos.h"
#include "escritorio/ventanas/ventana_ayuda.h"
#include "nucleo/analisis/comparacion.h"
#include "escritorio/ventanas/ventana_comparacion.h"
#include "nucleo/caso/archivo_casos.h"
#include "escritorio/resultados/escritura_qt.h"
#include "escritorio/ventanas/archivo_guardado.h"
#include "base/casos.h"
#include "base/conexion.h"
#include "base/sentencias.h"

namespace cereza {

// Sizes and positions all go through Tamano_Twips, Rect_Twips and Px, so every figure in this
// layout uses one unit; the window is fixed-size and has no system frame.
VentanaLista::VentanaLista(Sesion& sesion) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), sesion_(sesion) {
    setObjectName(QStringLiteral("VentanaLista"));
    setWindowTitle(Descripcion_Aplicacion());
    setFixedSize(Tamano_Twips(10185, 4185));

    titulo_ = new QLabel(Descripcion_Aplicacion(), this);
    titulo_->setGeometry(Rect_Twips(120, 60, 6525, 360));
    QFont letra(QStringLiteral("Tahoma"));
    letra.setPointSizeF(9.75);
    letra.setBold(true);
    titulo_->setFont(letra);
    titulo_->setAlignment(Qt::AlignCenter);
    titulo_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));

    // Column 0 holds the case number as text, and that text is the key every other method uses,
    // through Numero_Fila_Actual, Elegir_Caso, Casos_Seleccionados and caso_elegido_. Column 1
    // holds the name.
    grilla_casos_ = new QTableWidget(0, 2, this);
    grilla_casos_->setObjectName(QStringLiteral("grilla_casos"));
    grilla_casos_->setGeometry(Rect_Twips(120, 360, 6555, 3015));
    grilla_casos_->setHorizontalHeaderLabels({QString(), QStringLiteral("Nombre")});
    grilla_casos_->verticalHeader()->hide();
    grilla_casos_->setColumnWidth(0, Px(700));
    grilla_casos_->setColumnWidth(1, Px(5400));
    grilla_casos_->horizontalHeader()->setStretchLastSection(true);
    // The grid is read-only and selects whole rows, so the selection model's row checks in
    // Casos_Seleccionados reflect what the user sees.
    grilla_casos_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grilla_casos_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Varios casos con Ctrl+clic, Mayúsculas+clic, Mayúsculas+flechas o Ctrl+A, para compararlos.
    grilla_casos_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grilla_casos_->setAlternatingRowColors(true);
    // The filter lets eventFilter catch Enter on the grid before the table handles it.
    grilla_casos_->installEventFilter(this);
    // A single click only chooses the row. A double click chooses it and then sends "op1", the
    // same path the strip's open command takes.
    connect(grilla_casos_, &QTableWidget::cellClicked, this, [this](int fila, int) { Tocar_Fila(fila); });
    connect(grilla_casos_, &QTableWidget::cellDoubleClicked, this, [this](int fila, int) {
        Tocar_Fila(fila);
        Orden(QStringLiteral("op1"));
    });
    // La fila que se ve elegida es la que se abre: moverse por la lista, con
    // el teclado o el ratón, elige el caso.
    connect(grilla_casos_, &QTableWidget::currentCellChanged, this, [this](int fila, int, int, int) {
        // While Llenar_Grilla rebuilds the rows, setRowCount and insertRow fire this signal, and a
        // new row may not have its number item yet. The llenando_ guard and the null check leave
        // caso_elegido_ untouched until the refill sets it itself.
        if (!llenando_ && fila >= 0 && grilla_casos_->item(fila, 0)) caso_elegido_ = grilla_casos_->item(fila, 0)->text();
    });

    // Both strips emit their commands into Orden, so a strip button and a key or mouse shortcut
    // run the same code.
    tira_opciones_ = new TiraComandos(this);
    tira_opciones_->setObjectName(QStringLiteral("opciones"));
    tira_opciones_->setGeometry(Rect_Twips(0, 3600, 10215, 555));
    tira_opciones_->Cargar(Tira(QStringLiteral("opciones")));
    connect(tira_opciones_, &TiraComandos::Comando, this, &VentanaLista::Orden);

    tira_archivos_ = new TiraComandos(this);
    tira_archivos_->setObjectName(QStringLiteral("archivos"));
    tira_archivos_->setGeometry(Rect_Twips(6840, 420, 3000, 900));
    tira_archivos_->Cargar(Tira(QStringLiteral("archivos")));
    connect(tira_archivos_, &TiraComandos::Comando, this, &VentanaLista::Orden);

    // The bar covers the same band as the options strip and starts hidden. While it shows, it
    // hides the strip, and Abrir, Nuevo and Orden show, fill and hide it.
    progreso_ = new BarraProgreso(this);
    progreso_->setObjectName(QStringLiteral("progreso"));
    progreso_->setGeometry(Rect_Twips(0, 3600, 10155, 555));
    progreso_->hide();
}

// Draws the background image first and then a 2-pixel line at the strip's top edge, 3600 units
// down, so the line stays over the art.
void VentanaLista::paintEvent(QPaintEvent*) {
    Pintar_Fondo(this, QStringLiteral(":/arte/fondo-listado.svg"));
    QPainter p(this);
    // La línea de arriba de la tira (color BGR DBB095).
    p.setPen(QPen(QColor(0x95, 0xB0, 0xDB), 2));
    p.drawLine(0, Px(3600), Px(10200), Px(3600));
}

bool VentanaLista::Cargar() {
    // Centrada desde antes de conectar: las preguntas de la base que falta
    // aparecen sobre ella, en el medio de la pantalla, no en un rincón.
    Centrar_Sobre(this, nullptr);
    // This handler is used for errors that offer no choice. It reports the number and text, ends
    // the program with code 1 and returns false so Cargar's caller stops.
    const auto fallar = [this](const ErrorConexion& e) {
        Dialogos::Mensaje(this, Icono::Advertencia, QStringLiteral("Conexion ODBC."),
                          QStringLiteral("(%1) %2\r\nConsulte con el Programador.").arg(e.numero).arg(e.descripcion));
        Terminar_Programa(1);
        return false;
    };
    try {
        // Repeats until Conectar_Base succeeds. Only kErrorServidor is handled inside the loop.
        // Any other ErrorConexion, including one raised after switching to the local base, is
        // rethrown to the outer catch.
        for (;;) {
            try {
                // Primero en otro hilo: un servidor lento o caído no congela la
                // lista mientras tanto. Después, la conexión de las ventanas.
                Sin_Congelar([] {}, progreso_);
                Conectar_Base();
                break;
            } catch (const ErrorConexion& e) {
                if (e.numero != kErrorServidor) throw;
                // El servidor no contesta: probar de nuevo o seguir con la base de esta computadora.
                const auto r = Dialogos::Mensaje(
                    this, Icono::Advertencia, Descripcion_Aplicacion(),
                    e.descripcion + QStringLiteral("\r\n\r\n¿Probar de nuevo, o trabajar con la base de casos de "
                                                   "esta computadora?"),
                    QMessageBox::Retry | QMessageBox::Open | QMessageBox::Cancel, QMessageBox::Retry,
                    {{QMessageBox::Retry, QStringLiteral("Reintentar")},
                     {QMessageBox::Open, QStringLiteral("Usar la base local")},
                     {QMessageBox::Cancel, QStringLiteral("Salir")}});
                // "Usar la base local" points the connection at db/data.db under Carpeta_Datos,
                // and the loop tries again with it. Retry just loops. Cancel, or any other answer
                // such as closing the dialog, ends the program.
                if (r == QMessageBox::Open)
                    Usar_Archivo_Base(QDir(Carpeta_Datos()).filePath(QStringLiteral("db/data.db")));
                else if (r != QMessageBox::Retry) {
                    Terminar_Programa(1);
                    return false;
                }
            }
        }
    } catch (const ErrorConexion& e) {
        // Only a missing base gets the offer to create one. Every other connection error ends the
        // program through fallar.
        if (e.numero != kErrorNoExisteBase) return fallar(e);
        // La base que el programa tiene que usar no está: se dice dónde se la
        // buscó y se ofrece una nueva, en vez de empezar con una lista vacía.
        const QString ruta = QDir::toNativeSeparators(Archivo_Base_Configurado());
        if (Dialogos::Mensaje(this, Icono::Pregunta, Descripcion_Aplicacion(),
                              QStringLiteral("No existe la base de casos «%1».\r\n¿Crear allí una base nueva con el "
                                             "caso de ejemplo?")
                                  .arg(ruta),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                              {{QMessageBox::Yes, QStringLiteral("Crear la base")},
                               {QMessageBox::No, QStringLiteral("Salir del programa")}}) != QMessageBox::Yes) {
            Terminar_Programa(1);
            return false;
        }
        // The new base is created at the configured path and then connected. A failure at either
        // step ends the program, with no retry.
        try {
            Crear_Base_Con_Ejemplo(Archivo_Base_Configurado());
            Conectar_Base();
        } catch (const ErrorConexion& e2) {
            return fallar(e2);
        }
    }
    // Orphan rows are reported once per load, before the grid is filled, so the warning appears
    // over a list that already omits them.
    Avisar_Filas_Sin_Caso();
    Llenar_Grilla();
    return true;
}

// Reports rows that belong to no case, for example "12, 40". A read error here is swallowed,
// because Llenar_Grilla will report the base as unreadable anyway. An empty result shows nothing.
void VentanaLista::Avisar_Filas_Sin_Caso() {
    std::vector<qlonglong> sueltos;
    try {
        sueltos = Listar_Numeros_Sin_Caso();
    } catch (const ErrorBase&) {
        return;  // la lista dirá lo que no se pueda leer
    }
    if (sueltos.empty()) return;
    QStringList numeros;
    for (qlonglong n : sueltos) numeros << QString::number(n);
    Dialogos::Mensaje(this, Icono::Advertencia, Descripcion_Aplicacion(),
                      QStringLiteral("La base de casos tiene datos sueltos de los casos %1: filas sin su caso, "
                                     "dejadas por otro programa. No aparecen en la lista; se reemplazan si se "
                                     "guarda un caso con ese número.")
                          .arg(numeros.join(QStringLiteral(", "))));
}

// Rebuilds the grid from the base and keeps the same case chosen. The previous choice is copied
// before clearing. For example, with "7" chosen and cases 3, 7 and 9 listed, fila_elegida becomes
// 1. If 7 was deleted, it stays 0, which is case 3.
void VentanaLista::Llenar_Grilla() {
    llenando_ = true;
    const QString elegido = caso_elegido_;
    grilla_casos_->setRowCount(0);
    int fila_elegida = 0;
    try {
        std::vector<CasoListado> casos;
        // Listar_Casos runs under Sin_Congelar with the progress bar, and the grid is filled
        // afterwards on this thread.
        Sin_Congelar([&casos] { casos = Listar_Casos(); }, progreso_);
        for (const CasoListado& c : casos) {
            const int k = grilla_casos_->rowCount();
            grilla_casos_->insertRow(k);
            auto* numero = new QTableWidgetItem(QString::number(c.id));
            numero->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grilla_casos_->setItem(k, 0, numero);
            // Un nombre viejo con caracteres de control se ve con ellos escritos
            // (\x1b, \n), no como cuadros o como un nombre partido en dos líneas.
            grilla_casos_->setItem(k, 1, new QTableWidgetItem(QString::fromStdString(Limpiar_Texto(c.nombre.toStdString()))));
            // Both sides come from QString::number, so the text comparison matches the same
            // number.
            if (numero->text() == elegido) fila_elegida = k;
        }
    } catch (const ErrorBase& e) {
        Dialogos::Mensaje(this, Icono::Critico, Descripcion_Aplicacion(),
                          QStringLiteral("No se pudo leer la lista de casos.\r\n") + e.mensaje);
    } catch (const ErrorConexion& e) {
        Dialogos::Mensaje(this, Icono::Critico, Descripcion_Aplicacion(),
                          QStringLiteral("No se pudo leer la lista de casos.\r\n") + e.descripcion);
    }
    // The guard is lowered before setCurrentCell, so the signal fires normally there.
    // caso_elegido_ is then set explicitly anyway.
    llenando_ = false;
    // Queda elegido el caso de antes si sigue en la lista; si no, el primero.
    if (grilla_casos_->rowCount() > 0) {
        grilla_casos_->setCurrentCell(fila_elegida, 0);
        grilla_casos_->selectRow(fila_elegida);
        caso_elegido_ = grilla_casos_->item(fila_elegida, 0)->text();
    } else {
        // With an empty grid the choice is cleared, so Caso_Elegido returns an empty string, as
        // the header promises.
        caso_elegido_.clear();
    }
}

// Out-of-range rows, including the -1 of no row, are ignored. Otherwise the row becomes current
// and its number is recorded directly, without relying on the signal.
void VentanaLista::Tocar_Fila(int fila) {
    if (fila < 0 || fila >= grilla_casos_->rowCount()) return;
    grilla_casos_->setCurrentCell(fila, 0);
    caso_elegido_ = grilla_casos_->item(fila, 0)->text();
}

// Linear search over the number column by exact text. "07" would not match "7".
bool VentanaLista::Elegir_Caso(const QString& numero) {
    for (int fila = 0; fila < grilla_casos_->rowCount(); ++fila) {
        if (grilla_casos_->item(fila, 0) && grilla_casos_->item(fila, 0)->text() == numero) {
            Tocar_Fila(fila);
            return true;
        }
    }
    return false;
}

// Walks the rows top to bottom, so the result follows list order, not the order of the clicks.
// Rows without a number item are skipped.
QStringList VentanaLista::Casos_Seleccionados() const {
    QStringList numeros;
    for (int fila = 0; fila < grilla_casos_->rowCount(); ++fila) {
        const QTableWidgetItem* numero = grilla_casos_->item(fila, 0);
        if (numero && grilla_casos_->selectionModel()->isRowSelected(fila, {})) numeros << numero->text();
    }
    return numeros;
}

// Returns an empty string when there is no current row, which Abrir, Borrar and Duplicar treat as
// "nothing chosen".
QString VentanaLista::Numero_Fila_Actual() const {
    const int fila = grilla_casos_->currentRow();
    return fila >= 0 && grilla_casos_->item(fila, 0) ? grilla_casos_->item(fila, 0)->text() : QString();
}

bool VentanaLista::event(QEvent* e) {
    // Cada vez que la lista vuelve a estar activa se descarga la ventana
    // del caso: cada caso se abre en una ventana recién cargada.
    // Una activación que llega cuando la lista ya se ocultó (quedó en cola
    // mientras se abría un caso) no cuenta.
    const VentanaCaso* caso = sesion_.Ventana_Caso();
    // The progress bar that Abrir or Nuevo left showing is hidden here too, so the list comes back
    // with its strip visible.
    if (e->type() == QEvent::WindowActivate && isVisible() && !(caso && caso->isVisible())) {
        progreso_->hide();
        sesion_.Descartar_Ventana_Caso();
    }
    return QWidget::event(e);
}

bool VentanaLista::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == grilla_casos_ && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Enter or Return on a current row opens it like a double-click. Returning true keeps the
        // grid from also moving down a row. Other keys and other objects pass through.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && grilla_casos_->currentRow() >= 0) {
            Tocar_Fila(grilla_casos_->currentRow());
            Orden(QStringLiteral("op1"));
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

// Unknown commands do nothing but still end by filling the bar to 100%. Only "op6" returns early,
// because the program is ending.
void VentanaLista::Orden(const QString& comando, const QString& /*argumento*/) {
    if (comando == QLatin1String("op1")) Abrir();
    else if (comando == QLatin1String("op2")) Nuevo();
    else if (comando == QLatin1String("op3")) Borrar();
    else if (comando == QLatin1String("duplicar")) Duplicar();
    else if (comando == QLatin1String("comparar")) Comparar();
    else if (comando == QLatin1String("exportar")) Exportar();
    else if (comando == QLatin1String("importar")) Importar();
    else if (comando == QLatin1String("op4")) Mostrar_Manual(this, Carpeta_Programa());
    else if (comando == QLatin1String("op5")) {
        // The about dialog is modal and lives on the stack, so Orden continues only after it
        // closes.
        VentanaAcerca acerca(this);
        acerca.exec();
    } else if (comando == QLatin1String("op6")) {
        Terminar_Programa(0);
        return;
    }
    progreso_->Mostrar_Porcentaje(100);
}

// Opens the current row's case. An empty list gives an informational notice, and a list with no
// current row gives a critical one. The bar turns dark red and starts at 0 before the case window
// is built.
void VentanaLista::Abrir() {
    if (grilla_casos_->rowCount() == 0) {
        Dialogos::Mensaje(this, Icono::Informacion, Descripcion_Aplicacion(), QStringLiteral("No hay casos guardados."));
        return;
    }
    const QString numero = Numero_Fila_Actual();
    if (numero.isEmpty()) {
        Dialogos::Mensaje(this, Icono::Critico, Descripcion_Aplicacion(), QStringLiteral("Seleccione un caso."));
        return;
    }
    caso_elegido_ = numero;
    progreso_->Definir_Color_Frente(QColor(128, 0, 0));
    progreso_->Mostrar_Porcentaje(0);
    progreso_->show();
    progreso_->raise();
    VentanaCaso& ventana = sesion_.Armar_Ventana_Caso();
    // The case window stays hidden while Cargar_Caso reads, so a failed read never shows a
    // half-loaded window.
    ventana.hide();
    if (!ventana.Cargar_Caso(numero)) {
        // El caso no se pudo leer: la lista sigue a la vista y la ventana se descarta.
        sesion_.Descartar_Ventana_Caso();
        progreso_->hide();
        // After a failed read the list is refilled, so it shows the base as it stands now.
        Llenar_Grilla();
        return;
    }
    Mostrar_Ventana_Caso(ventana);
}

// Shows the case window and hides the list as the last step. The next activation of the list then
// runs the discard in event.
void VentanaLista::Mostrar_Ventana_Caso(VentanaCaso& ventana) {
    // La ventana del caso aparece donde el usuario dejó la anterior; la
    // primera, centrada sobre la lista.
    if (const auto lugar = sesion_.Lugar_Caso()) Mover_Dentro_De_La_Pantalla(&ventana, *lugar);
    else Centrar_Sobre(&ventana, this);
    ventana.show();
    ventana.raise();
    ventana.activateWindow();
    hide();
}

// The name dialog returns an empty optional on cancel, and nothing is built. Nothing is written to
// the base here; the new case exists only in the case window until it is saved.
void VentanaLista::Nuevo() {
    // Primero el nombre: cancelarlo no crea nada y la lista sigue a la vista.
    const auto nombre = Pedir_Nombre_Caso(this, QStringLiteral("Modelo de simulación Cereza"),
                                          QStringLiteral("Ingrese el nombre del caso"), Nombre_Caso_Nuevo());
    if (!nombre) return;
    progreso_->Definir_Color_Frente(QColor(128, 0, 0));
    progreso_->Mostrar_Porcentaje(0);
    progreso_->show();
    progreso_->raise();
    VentanaCaso& ventana = sesion_.Armar_Ventana_Caso();
    ventana.Definir_Nombre(*nombre);
    // Un caso recién creado no tiene cambios que guardar.
    ventana.Marcar_Guardado();
    Mostrar_Ventana_Caso(ventana);
}

// Returns without a word when there is no current row or when its number does not parse.
void VentanaLista::Borrar() {
    // Sin casos no hay ninguno que borrar.
    if (grilla_casos_->rowCount() == 0 || grilla_casos_->currentRow() < 0) return;
    bool ok = false;
    const qlonglong id = Numero_Fila_Actual().toLongLong(&ok);
    if (!ok) return;
    const QTableWidgetItem* nombre = grilla_casos_->item(grilla_casos_->currentRow(), 1);
    // Borrar no se deshace: se pregunta siempre, con No como respuesta de Intro.
    if (Dialogos::Mensaje(this, Icono::Pregunta, Descripcion_Aplicacion(),
                          QStringLiteral("¿Borrar el caso «%1»? No se puede deshacer.").arg(nombre ? nombre->text() : QString()),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                          {{QMessageBox::Yes, QStringLiteral("Borrar")}, {QMessageBox::No, QStringLiteral("No borrar")}}) !=
        QMessageBox::Yes)
        return;
    // Even after a failed delete the grid is refilled. After a successful one, caso_elegido_ still
    // holds the deleted number, so Llenar_Grilla falls back to the first row.
    try {
        Borrar_Caso(id);
    } catch (const ErrorBase& e) {
        Dialogos::Mensaje(this, Icono::Critico, Descripcion_Aplicacion(),
                          QStringLiteral("No se pudo borrar el caso %1.\r\n").arg(id) + e.mensaje);
    }
    Llenar_Grilla();
}

// Copies the current case under a new name as a new record. A failed read shows the error and
// refills, since the case may be gone. Unreadable values stop the copy.
void VentanaLista::Duplicar() {
    if (grilla_casos_->rowCount() == 0 || grilla_casos_->currentRow() < 0) {
        Dialogos::Mensaje(this, Icono::Informacion, Descripcion_Aplicacion(), QStringLiteral("Seleccione un caso."));
        return;
    }
    bool ok = false;
    const qlonglong numero = Numero_Fila_Actual().toLongLong(&ok);
    if (!ok) return;
    Lectura lectura = Leer_Caso_Guardado(numero);
    if (!lectura.caso) {
        Dialogos::Mensaje(this, Icono::Critico, Descripcion_Aplicacion(), lectura.error);
        Llenar_Grilla();
        return;
    }
    // Una copia con valores en 0 en lugar de los guardados no sería una copia.
    if (!lectura.ilegibles.empty()) {
        Dialogos::Mensaje(this, Icono::Advertencia, Descripcion_Aplicacion(),
                          Describir_Ilegibles(*lectura.caso, lectura.ilegibles) +
                              QStringLiteral("\r\nÁbralo, corríjalo y guárdelo antes de duplicarlo."));
        return;
    }
    Caso caso = std::move(*lectura.caso);
    const auto nombre = Pedir_Nombre_Caso(this, QStringLiteral("Modelo de simulación Cereza"),
                                          QStringLiteral("Ingrese el nombre de la copia"),
                                          QStringLiteral("Copia de «%1»").arg(QString::fromStdString(caso.nombre)));
    if (!nombre) return;  // Esc: nada se escribe
    caso.nombre = nombre->toStdString();
    // ModoGuardado::Nuevo gives the copy its own number. Recording that number makes the refill
    // choose the copy rather than the original.
    const Guardado guardado = Guardar_Caso(caso, ModoGuardado::Nuevo);
    if (!guardado.Ok()) {
        Dialogos::Mensaje(this, Icono::Critico, Descripcion_Aplicacion(),
                          QStringLiteral("No se pudo guardar la copia.\r\n") + guardado.error);
        return;
    }
    caso_elegido_ = QString::number(guardado.numero);
    Llenar_Grilla();
}

// Needs between kMinimoComparar and kMaximoComparar chosen rows. The message depends on which side
// of the range was missed.
void VentanaLista::Comparar() {
    const QStringList elegidos = Casos_Seleccionados();
    if (elegidos.size() < kMinimoComparar || elegidos.size() > kMaximoComparar) {
        Dialogos::Mensaje(this, Icono::Informacion, Descripcion_Aplicacion(),
                          elegidos.size() < kMinimoComparar
                              ? QStringLiteral("Elija de dos a ocho casos para compararlos: Ctrl+clic o "
                                               "Mayúsculas+clic en la lista, o Ctrl+A para elegir todos.")
                              : QStringLiteral("Se pueden comparar hasta ocho casos a la vez; eligió %1.")
                                    .arg(elegidos.size()));
        return;
    }
    std::vector<qlonglong> numeros;
    for (const QString& n : elegidos) numeros.push_back(n.toLongLong());
    LecturaVarios leidos;
    try {
        leidos = Leer_Casos_Guardados(numeros);
    } catch (const ErrorBase& e) {
        Dialogos::Mensaje(this, Icono::Critico, Descripcion_Aplicacion(), e.mensaje);
        return;
    }
    // Avisos mean some cases could not be read. If at least kMinimoComparar remain, they are
    // compared. Otherwise the list is only refilled.
    if (!leidos.avisos.isEmpty()) {
        const bool alcanza = leidos.casos.size() >= static_cast<std::size_t>(kMinimoComparar);
        Dialogos::Mensaje(this, Icono::Advertencia, Descripcion_Aplicacion(),
                          leidos.avisos.join(QStringLiteral("\r\n")) +
                              (alcanza ? QStringLiteral("\r\nSe comparan los demás.")
                                       : QStringLiteral("\r\nQuedan menos de dos casos para comparar.")));
        Llenar_Grilla();  // un caso borrado mientras tanto ya no aparece
        if (!alcanza) return;
    }
    // The comparison window is owned by the session, not by this list, and is handed this window
    // as its reference.
    sesion_.Comparacion().Mostrar(Comparar_Casos(leidos.casos), this);
}

namespace {

// The same filter is used for export and import, so both dialogs show only .cereza files.
const QString kFiltroCasos = QStringLiteral("Casos de Cereza (*.cereza)");

QString Carpeta_Documentos() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

}  // namespace

// Exports the chosen rows, all of them or none. Two checks come first: an empty list, then an
// empty selection. The file name suggested in Documents is the single case's name through
// Nombre_Archivo, or "casos" for several cases, giving for example "casos.cereza".
void VentanaLista::Exportar() {
    const QStringList elegidos = Casos_Seleccionados();
    if (grilla_casos_->rowCount() == 0) {
        Dialogos::Mensaje(this, Icono::Informacion, Descripcion_Aplicacion(), QStringLiteral("No hay casos guardados."));
        return;
    }
    if (elegidos.isEmpty()) {
        Dialogos::Mensaje(this, Icono::Informacion, Descripcion_Aplicacion(),
                          QStringLiteral("Elija los casos que quiere exportar: Ctrl+clic o Mayúsculas+clic en la "
                                         "lista, o Ctrl+A para elegir todos."));
        return;
    }
    std::vector<qlonglong> numeros;
    for (const QString& n : elegidos) numeros.push_back(n.toLongLong());
    // Todos enteros o ninguno: un archivo con valores en 0 en lugar de los
    // guardados no llevaría los casos.
    const LecturaEnteros leidos = Leer_Casos_Enteros(numeros);
    if (!leidos.error.isEmpty()) {
        Dialogos::Mensaje(this, Icono::Advertencia, Descripcion_Aplicacion(),
                          QStringLiteral("No se exportó ningún caso.\r\n") + leidos.error);
        Llenar_Grilla();  // un caso borrado mientras tanto ya no aparece
        return;
    }
    const QString nombre = leidos.casos.size() == 1 ? Nombre_Archivo(QString::fromStdString(leidos.casos.front().nombre)) : QStringLiteral("casos");
    auto ruta = Dialogos::Pedir_Archivo_Guardar(this, QStringLiteral("Exportar casos"),
                                                QDir(Carpeta_Documentos()).filePath(nombre + QStringLiteral(".cereza")),
                                                kFiltroCasos);
    if (!ruta) return;
    // Sin extensión, la de los archivos de casos: con ella el escritorio lo abre con el programa.
    if (QFileInfo(*ruta).suffix().isEmpty()) *ruta += QStringLiteral(".cereza");
    try {
        // There are two failures. ErrorArchivoCasos comes from building the file's content and is
        // a warning. ErrorEscritura comes from writing to disk and is shown as critical, with the
        // path and Motivo's reason.
        Escribir_Archivo_Casos(Ruta_Local(*ruta), leidos.casos);
    } catch (const ErrorArchivoCasos& e) {
        Dialogos::Mensaje(this, Icono::Advertencia, Descripcion_Aplicacion(),
                          QStringLiteral("No se exportó ningún caso.\r\n") + QString::fromStdString(e.what()));
        return;
    } catch (const ErrorEscritura& e) {
        Dialogos::Mensaje(this, Icono::Critico, Descripcion_Aplicacion(),
                          QStringLiteral("No se pudo escribir %1: %2.")
                              .arg(QDir::toNativeSeparators(*ruta), Motivo(e)));
        return;
    }
    Avisar_Archivo_Guardado(this, QStringLiteral("El archivo de casos"), *ruta);
}

// Canceling the file dialog does nothing. Otherwise the import reports its result.
void VentanaLista::Importar() {
    const auto ruta =
        Dialogos::Pedir_Archivo_Abrir(this, QStringLiteral("Importar casos"), Carpeta_Documentos(), kFiltroCasos);
    if (ruta) Importar_Archivo(*ruta);
}

// Reads the whole file first, and a format error imports nothing. The cases are then saved
// together under new numbers. On success the first new number becomes the chosen case, so the
// refill lands on it.
std::vector<qlonglong> VentanaLista::Importar_Archivo(const QString& ruta, bool avisar_importados) {
    std::vector<Caso> casos;
    try {
        casos = Leer_Archivo_Casos(Ruta_Local(ruta));
    } catch (const ErrorArchivoCasos& e) {
        Dialogos::Mensaje(this, Icono::Advertencia, Descripcion_Aplicacion(),
                          QStringLiteral("No se importó ningún caso.\r\n") + QString::fromStdString(e.what()));
        return {};
    }
    // Una sola transacción: si uno no se guarda, no queda ninguno.
    const GuardadoVarios guardado = Guardar_Casos_Nuevos(casos);
    if (!guardado.error.isEmpty()) {
        Dialogos::Mensaje(this, Icono::Critico, Descripcion_Aplicacion(), guardado.error);
        return {};
    }
    caso_elegido_ = QString::number(guardado.numeros.front());
    Llenar_Grilla();
    // Quedan elegidos los importados, listos para abrirlos, compararlos o exportarlos.
    grilla_casos_->clearSelection();
    for (int fila = 0; fila < grilla_casos_->rowCount(); ++fila) {
        const QTableWidgetItem* numero = grilla_casos_->item(fila, 0);
        if (numero && std::find(guardado.numeros.begin(), guardado.numeros.end(), numero->text().toLongLong()) !=
                          guardado.numeros.end())
            grilla_casos_->selectionModel()->select(grilla_casos_->model()->index(fila, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // For example, three cases saved as 15, 16 and 17 produce "Se importaron 3 casos, con los
    // números 15 a 17", using the first and last returned numbers.
    if (avisar_importados) {
        const auto n = guardado.numeros.size();
        Dialogos::Mensaje(this, Icono::Informacion, Descripcion_Aplicacion(),
                          n == 1 ? QStringLiteral("Se importó el caso «%1» con el número %2.")
                                       .arg(QString::fromStdString(casos.front().nombre))
                                       .arg(guardado.numeros.front())
                                 : QStringLiteral("Se importaron %1 casos, con los números %2 a %3.")
                                       .arg(n)
                                       .arg(guardado.numeros.front())
                                       .arg(guardado.numeros.back()));
    }
    return guardado.numeros;
}

// Imports without the notice, chooses the first imported case and opens it. Returns false when
// nothing was imported or that case is not in the refilled grid.
bool VentanaLista::Abrir_Archivo_Casos(const QString& ruta) {
    const std::vector<qlonglong> numeros = Importar_Archivo(ruta, false);
    if (numeros.empty() || !Elegir_Caso(QString::number(numeros.front()))) return false;
    Abrir();
    return true;
}

void VentanaLista::Recibir_Archivo_Casos(const QString& ruta) {
    // A visible case window is brought to the front, and the file is only imported, with the
    // notice. The list stays hidden and the open case is not replaced.
    if (VentanaCaso* abierta = sesion_.Ventana_Caso(); abierta && abierta->isVisible()) {
        abierta->raise();
        abierta->activateWindow();
        Importar_Archivo(ruta);
        return;
    }
    // Otherwise the list is restored from minimized, shown and activated before importing and
    // opening, so its dialogs appear in front. The result of Abrir_Archivo_Casos is not used here.
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    Abrir_Archivo_Casos(ruta);
}

}  // namespace cereza
