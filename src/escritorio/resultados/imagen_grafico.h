// El gráfico de una página como imagen: el botón derecho sobre cualquier
// gráfico ofrece "Guardar imagen…" (PNG al doble de la resolución de la
// pantalla) y "Copiar imagen". La página dibuja la imagen (cerezaImagen en
// cereza-graficos.js): título, lienzo y leyenda, sobre blanco.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

class QWebEngineView;
class QWidget;

namespace cereza {

// Cómo se pregunta dónde guardar, cómo se avisa una falla y cómo se dice
// dónde quedó la imagen (con su ruta): los pone la ventana principal al
// empezar (aquí no se abre ningún cuadro).
using PedirArchivoImagen = std::function<std::optional<QString>(QWidget* dueno, const QString& sugerido)>;
using AvisarImagen = std::function<void(QWidget* dueno, const QString& texto)>;
void Definir_Dialogos_Imagen(PedirArchivoImagen pedir, AvisarImagen avisar, AvisarImagen guardada = {});

// El menú del botón derecho sobre la vista del gráfico.
void Agregar_Menu_Imagen(QWebEngineView* vista);

// La imagen del gráfico a `escala` veces la pantalla; nula si la página no
// tiene gráfico o no pudo dibujarla. `listo` se llama más tarde, con el
// ciclo de eventos.
void Pedir_Imagen_Grafico(QWebEngineView* vista, double escala, std::function<void(const QImage&)> listo);

// Lo que hacen las dos órdenes del menú. Guardar pregunta dónde (con el
// título del gráfico como nombre) y avisa si no pudo.
void Guardar_Imagen_Grafico(QWebEngineView* vista);
void Copiar_Imagen_Grafico(QWebEngineView* vista);

// Escribe la imagen como PNG: aparte en la misma carpeta y en su lugar al
// final. Devuelve por qué no pudo, o vacío.
QString Escribir_Png(const QImage& imagen, const QString& ruta);

}  // namespace cereza
