// Después de guardar un archivo (informe, planilla, imagen, tabla): dónde
// quedó, con "Abrir" y "Abrir carpeta". No se abre solo: un escritorio puede
// no tener programa para ese tipo de archivo.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace cereza {

// Los botones del aviso, para quien lo conteste (las pruebas).
inline constexpr QMessageBox::StandardButton kBotonAbrir = QMessageBox::Yes;
inline constexpr QMessageBox::StandardButton kBotonAbrirCarpeta = QMessageBox::Open;

// `que` nombra lo guardado con su artículo ("El informe", "La planilla"). Si
// el escritorio no puede abrir el archivo o su carpeta, lo dice.
void Avisar_Archivo_Guardado(QWidget* dueno, const QString& que, const QString& ruta);

}  // namespace cereza
