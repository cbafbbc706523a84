// Las piezas que comparten las ventanas de estudios (análisis, riesgo,
// comparación): el título de color, el aviso, las tablas de textos y la vista
// de un gráfico con su perfil propio.
#pragma once

#include <QString>

#include "nucleo/analisis/textos.h"

class QLabel;
class QObject;
class QTableWidget;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace cereza {

// La franja de título, blanco sobre bordó.
QLabel* Nuevo_Titulo_Ventana(const QString& texto, const QString& nombre);
// El rótulo rojo de los avisos (oculto hasta que haya uno).
QLabel* Nuevo_Aviso(const QString& nombre);
// Un texto explicativo de varias líneas.
QLabel* Nueva_Explicacion(const char* texto);

// Una tabla de solo lectura para una TablaTexto.
QTableWidget* Nueva_Tabla_Texto(const char* nombre);
// La tabla de textos en la grilla: la primera columna va como rótulo de fila;
// los valores, a la derecha.
void Llenar_Tabla_Texto(QTableWidget* tabla, const TablaTexto& texto);
// Cada columna a la medida de sus textos, con un poco de aire.
void Ajustar_Columnas(QTableWidget* tabla);

// Una vista de gráfico dentro de `lugar` (que tiene un layout), con el perfil
// dado, que se crea la primera vez (propio, sin nada en disco: cada página se
// dibuja con los archivos del momento). La página es hija de la vista; la
// vista hay que borrarla antes que el perfil.
QWebEngineView* Nueva_Vista_Grafico(QWidget* lugar, QWebEngineProfile*& perfil, QObject* dueno_perfil,
                                    const QString& nombre);

// Sobre la vista (con su página ya puesta), "Dibujando el gráfico…" hasta que
// la página se termina de cargar: la primera vez el navegador tarda en
// arrancar y el área no queda vacía sin una palabra. Si el navegador no puede
// dibujarla (su proceso se cae o no arranca), lo dice ahí mismo en
// castellano y el programa sigue.
void Avisar_Mientras_Dibuja(QWebEngineView* vista);

// Arranca el navegador de los gráficos con una página vacía: el primer
// gráfico de verdad ya no espera ese arranque.
void Calentar_Navegador();

}  // namespace cereza
