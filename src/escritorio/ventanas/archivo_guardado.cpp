#include "escritorio/ventanas/archivo_guardado.h"

#include <QDir>
#include <QFileInfo>

#include "escritorio/ventanas/dialogos.h"
#include "escritorio/ventanas/textos.h"

namespace cereza {

void Avisar_Archivo_Guardado(QWidget* dueno, const QString& que, const QString& ruta) {
    const QString archivo = QDir::toNativeSeparators(QFileInfo(ruta).absoluteFilePath());
    const QString carpeta = QFileInfo(ruta).absolutePath();
    // Botones comunes con el rótulo de lo que hacen, elegidos por su papel
    // para que queden en orden: "Abrir" (el de Sí), "Abrir carpeta" (el de
    // Abrir, con su carpeta dibujada) y "Cerrar"; Esc y la cruz dan "Cerrar".
    const QMessageBox::StandardButton elegido = Dialogos::Mensaje(
        dueno, Icono::Informacion, Titulo_Aplicacion(), QStringLiteral("%1 quedó en %2.").arg(que, archivo),
        kBotonAbrir | kBotonAbrirCarpeta | QMessageBox::Close, QMessageBox::Close,
        {{kBotonAbrir, QStringLiteral("Abrir")},
         {kBotonAbrirCarpeta, QStringLiteral("Abrir carpeta")},
         {QMessageBox::Close, QStringLiteral("Cerrar")}});
    if (elegido == kBotonAbrir) {
        if (!Dialogos::Abrir_Documento(ruta))
            Dialogos::Mensaje(dueno, Icono::Advertencia, Titulo_Aplicacion(),
                              QStringLiteral("No se pudo abrir %1: el escritorio no tiene un programa para este tipo "
                                             "de archivo. El archivo quedó guardado; puede abrirlo desde su carpeta.")
                                  .arg(archivo));
    } else if (elegido == kBotonAbrirCarpeta) {
        if (!Dialogos::Abrir_Documento(carpeta))
            Dialogos::Mensaje(dueno, Icono::Advertencia, Titulo_Aplicacion(),
                              QStringLiteral("No se pudo abrir la carpeta %1: el escritorio no tiene un programa "
                                             "para mostrarla.")
                                  .arg(QDir::toNativeSeparators(carpeta)));
    }
}

}  // namespace cereza
