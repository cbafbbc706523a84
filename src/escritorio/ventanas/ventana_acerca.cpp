/*
 * Builds the modal, fixed-size "About" dialog: an SVG emblem, a bold word-wrapped title and three
 * push buttons, each placed at a fixed twip rectangle instead of in a layout. Cita and
 * Informacion_Sistema are static text builders that need no window. The two private slots show
 * their text in a Dialogos::Mensaje box over this dialog, and Aceptar ends the dialog through
 * accept.
 */
#include "escritorio/ventanas/ventana_acerca.h"

#include <QLabel>
#include <QPushButton>
#include <QSvgWidget>
#include <QSysInfo>

#include "escritorio/ventanas/aplicacion.h"
#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/medidas.h"
#include "escritorio/ventanas/textos.h"

namespace cereza {

VentanaAcerca::VentanaAcerca(QWidget* dueno) : QDialog(dueno, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Acerca de ") + Titulo_Aplicacion());
    // The fixed size, with the fixed-size dialog hint, keeps the absolute child rectangles below
    // valid, since nothing repositions them on resize.
    setFixedSize(Tamano_Twips(6450, 2790));
    setModal(true);

    Iniciar_Recursos();
    auto* emblema = new QSvgWidget(QStringLiteral(":/arte/emblema.svg"), this);
    emblema->setGeometry(Rect_Twips(60, 60, 3060, 2655));

    titulo_ = new QLabel(Descripcion_Aplicacion() + QStringLiteral(" bajo el sistema de conducción vastel."), this);
    titulo_->setGeometry(Rect_Twips(3210, 120, 3105, 960));
    QFont letra(QStringLiteral("Tahoma"));
    letra.setPointSizeF(9.75);
    letra.setBold(true);
    titulo_->setFont(letra);
    titulo_->setWordWrap(true);
    titulo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    boton_cita_ = new QPushButton(QStringLiteral("Para sitar este trabajo presione aqui"), this);
    boton_cita_->setGeometry(Rect_Twips(3240, 1920, 3075, 345));
    boton_informacion_sistema_ = new QPushButton(QStringLiteral("&Info. del sistema..."), this);
    boton_informacion_sistema_->setGeometry(Rect_Twips(3240, 2340, 1485, 345));
    boton_aceptar_ = new QPushButton(QStringLiteral("Aceptar"), this);
    boton_aceptar_->setGeometry(Rect_Twips(4800, 2340, 1500, 345));
    // "Aceptar" es a la vez el botón por defecto y el de cancelar: Intro y Esc cierran.
    boton_aceptar_->setDefault(true);
    boton_aceptar_->setAutoDefault(true);
    // With autoDefault off, taking focus never makes these two the default button, so Enter keeps
    // going to Aceptar even after one of them was clicked.
    boton_cita_->setAutoDefault(false);
    boton_informacion_sistema_->setAutoDefault(false);

    connect(boton_aceptar_, &QPushButton::clicked, this, &QDialog::accept);
    connect(boton_cita_, &QPushButton::clicked, this, &VentanaAcerca::Mostrar_Cita);
    connect(boton_informacion_sistema_, &QPushButton::clicked, this, &VentanaAcerca::Mostrar_Informacion_Sistema);
}

QString VentanaAcerca::Cita() {
    // Ficha de catálogo: título y mención de responsabilidad con edición,
    // lugar, editor, año y soporte en tres líneas; el número normalizado; la
    // materia y, al final, la clasificación.
    const QString crlf = QStringLiteral("\r\n");
    // The groups are joined with CRLF, and a doubled crlf leaves one empty line before the ISBN
    // line and another before the subject line.
    return QStringLiteral("Cereza : modelo de simulación económica para la producción de cerezas bajo el sistema "
                          "de conducción Vastel : manual del usuario / Equipo de desarrollo de Cereza. -- 1a ed.") +
           crlf + QStringLiteral("[s.l.] : Proyecto Cereza, 2026.") + crlf +
           QStringLiteral("1 programa informático con manual en HTML.") + crlf + crlf +
           QStringLiteral("ISBN: sin asignar") + crlf + crlf +
           QStringLiteral("1. Cerezas-Producción-Aspectos económicos. 2. Simulación por computadora. I. Título.") +
           crlf + QStringLiteral("CDD 634.23");
}

QString VentanaAcerca::Informacion_Sistema() {
    QStringList lineas;
    const QString so = QSysInfo::prettyProductName();
    // Each line is added only when Qt reports a value; the product name is also dropped when it is
    // the literal "unknown".
    if (!so.isEmpty() && so != QLatin1String("unknown")) lineas << QStringLiteral("Sistema operativo: ") + so;
    if (!QSysInfo::kernelType().isEmpty())
        lineas << QStringLiteral("Núcleo: ") + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    if (!QSysInfo::currentCpuArchitecture().isEmpty())
        lineas << QStringLiteral("Arquitectura: ") + QSysInfo::currentCpuArchitecture();
    // The Qt version line is appended only after at least one system line exists, so an empty
    // result tells Mostrar_Informacion_Sistema to show its fallback sentence.
    if (lineas.isEmpty()) return {};
    lineas << QStringLiteral("Qt: ") + QString::fromLatin1(qVersion());
    return lineas.join(QStringLiteral("\r\n"));
}

// Shows the citation with no icon, titled with the program name.
void VentanaAcerca::Mostrar_Cita() { Dialogos::Mensaje(this, Icono::Ninguno, Titulo_Aplicacion(), Cita()); }

void VentanaAcerca::Mostrar_Informacion_Sistema() {
    const QString info = Informacion_Sistema();
    // Empty info picks no icon and a fixed "not available" sentence; otherwise the joined lines
    // appear with the information icon.
    Dialogos::Mensaje(this, info.isEmpty() ? Icono::Ninguno : Icono::Informacion, Titulo_Aplicacion(),
                      info.isEmpty() ? QStringLiteral("La información del sistema no está disponible en este momento")
                                     : info);
}

}  // namespace cereza
