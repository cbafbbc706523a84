// Las ocho páginas de entrada de la ventana principal: el título de cada una,
// sus grupos, rótulos y cajas, armados con los grupos del catálogo. La casilla
// de maquinaria propia, los botones del método de preplantación y sus marcos
// solo reenvían el clic a las reglas y muestran su estado.
#pragma once

#include <QHash>
#include <QSize>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace cereza {

// Lo que ocupa cada página de datos debajo de su título, en píxeles: el lugar
// que le deja la ventana del caso en su tamaño de siempre. En una ventana más
// grande la página queda centrada; la de resultados crece.
inline constexpr QSize kTamanoContenidoPagina{765, 427};


class Campo;
class CajaCampo;
class Formulario;

struct Paginas {
    QTabWidget* subpaginas_inversiones = nullptr;                 // solapas internas de "Inversiones"
    QHash<const Campo*, CajaCampo*> cajas;        // la caja de cada campo
    QCheckBox* casilla_maquinaria = nullptr;
    QLabel* rotulo_costo_maquinaria = nullptr;
    // Junto a "Plantas / ha": lo que da el marco cuando no coincide, y "Usar".
    QLabel* pista_marco = nullptr;
    QPushButton* usar_marco = nullptr;
    QRadioButton* opciones_metodo[2] = {};
    QGroupBox* marcos_metodo[2] = {};
    // Las cajas de los indicadores: 1 la inversión total; TIR 2 y 4, VAN 3 y 5,
    // recupero 6 y 7, máxima exposición 8 y 9 (sin y con financiamiento). El 0 no se usa.
    QLineEdit* salidas[14] = {};
    QLabel* nota_tasa = nullptr;                  // junto al VAN, lo que dice una tasa de descuento de 0 %
    QWidget* lugar_tira_resultados = nullptr;     // hueco del menú de resultados (página de resultados)
    QWidget* lugar_grafico = nullptr;             // hueco del gráfico (página de resultados)
};

// Llena las 8 páginas de `solapas` ("pagina_0" … "pagina_7") con su título,
// grupos, rótulos y cajas, y ata la casilla, los botones y los marcos a
// `formulario`.
Paginas Crear_Paginas(Formulario& formulario, QTabWidget* solapas);

}  // namespace cereza
