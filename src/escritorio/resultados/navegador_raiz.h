// El navegador de los gráficos y del informe cuando el programa corre como
// administrador (root): Chromium no arranca con su aislamiento ("sandbox") y
// terminaría el programa entero. Las páginas que se muestran son archivos
// locales que escribe el propio programa (nada se baja de la red), así que
// como root corren sin ese aislamiento, y se avisa una vez en castellano.
#pragma once

#include <string>

namespace cereza {

// El aviso que se escribe en stderr al apagar el aislamiento.
inline constexpr const char* kAvisoNavegadorRaiz =
    "Cereza corre como administrador: los gráficos se dibujan sin el aislamiento del navegador.";

// Llamar antes de crear la QApplication (el navegador lee el entorno al
// arrancar). Como root, y si nadie lo decidió antes con
// QTWEBENGINE_DISABLE_SANDBOX, apaga el aislamiento y escribe el aviso una vez.
// Devuelve si lo apagó.
bool Preparar_Navegador_Como_Raiz();

}  // namespace cereza
