// El navegador de los gráficos no arranca como administrador (root) con su
// aislamiento: termina el programa entero. Los gráficos son páginas locales
// del propio programa, así que como root se dibujan sin él.
#pragma once

namespace cereza {

// Como root (y si nadie lo decidió antes con QTWEBENGINE_DISABLE_SANDBOX),
// apaga el aislamiento del navegador y lo dice una vez en stderr. Va antes de
// crear la aplicación de Qt.
void Preparar_Navegador_Como_Raiz();

}  // namespace cereza
