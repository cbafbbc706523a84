// El núcleo del programa para la edición web: un objeto con unos pocos verbos
// que reciben y devuelven JSON (texto UTF-8). Lo llaman igual las pruebas en
// Node, la página y sus trabajadores (enlace.cpp lo ofrece a JavaScript). No
// sabe de emscripten: se compila también con el compilador de siempre.
//
// Un pedido que no se puede cumplir no lanza: devuelve {"error": "mensaje"}.
#pragma once

#include <memory>
#include <string>

#include "caso/caso.h"
#include "model/libro.h"

namespace cereza {

class Nucleo {
public:
    // Abre el modelo (el libro compilado que lleva el programa) con un caso vacío.
    Nucleo();

    // El modelo vuelve a estar recién abierto, con un caso vacío.
    std::string Abrir_Modelo();

    // El texto que el usuario escribió en el campo (página, índice), como al
    // dejarlo: su valor al modelo y después las entradas derivadas. Un texto
    // que no es un número no llega al modelo (la celda conserva su valor).
    std::string Escribir_Campo(int pagina, int indice, const std::string& texto);
    // La casilla de maquinaria propia y el método de preplantación (-1, 0, 1).
    std::string Definir_Elecciones(bool maquinaria_propia, int metodo);
    // Un caso entero sobre el modelo recién abierto:
    // {"textos": [[textos guardados de la página 0…], … 8 páginas],
    //  "maquinaria_propia": false, "metodo": -1, "nombre": "…"}.
    std::string Escribir_Caso(const std::string& caso);
    // El caso que hoy tiene el modelo, en esa misma forma.
    std::string Leer_Caso() const;
    // Líneas Hoja!Ref=valor escritas tal cual en las celdas, en un solo
    // recálculo, como `cereza-modelo --input` (# comenta). El caso no cambia.
    std::string Escribir_Entradas(const std::string& contenido);
    // Un caso escrito como líneas Hoja!Ref=valor (el caso de ejemplo), en esa forma.
    std::string Caso_De_Entradas(const std::string& contenido, const std::string& origen) const;

    // Las casillas de la página "Resultados" con los textos del programa.
    std::string Leer_Indicadores();
    // La celda "Hoja!Ref": su valor como lo lee el libro y su texto con formato.
    std::string Leer_Celda(const std::string& celda);
    // Todas las celdas con contenido, como `cereza-modelo --dump`.
    std::string Volcar() const;
    // El data.xml del resultado `id` (y el total de las tortas).
    std::string Datos_Grafico(const std::string& id);
    // La grilla de la ventana de tablas del resultado `id`.
    std::string Tabla_Resultado(const std::string& id);

    // Las páginas y los campos con todo lo que se dice de ellos, y sus reglas.
    std::string Catalogo() const;
    // El veredicto del validador para ese texto del campo en ese momento
    // ("al_escribir", "al_dejar", "al_perder_foco", "por_tecla"); los demás
    // campos valen lo que tiene el caso.
    std::string Validar(int pagina, int indice, const std::string& texto, const std::string& momento) const;

    // Los estudios, sobre una copia del modelo; cada uno con sus tablas de
    // textos y esas tablas con tabuladores ("texto"), como cereza-modelo.
    std::string Calcular_Equilibrios() const;
    // {"amplitud": 30, "paso": 10} (en %; lo que falte, lo de siempre).
    std::string Calcular_Sensibilidad(const std::string& opciones) const;
    std::string Calcular_Tornado(double variacion) const;

    // Las simulaciones `desde` … `hasta` − 1 de una corrida de riesgo:
    // {"simulaciones": N, "semilla": S, "desde": a, "hasta": b, "config": "clave=valor…"}
    // (sin desde y hasta, la corrida entera; config, opcional, como el archivo
    // de --riesgo-config). Varios tramos juntos en orden son la corrida entera.
    std::string Simular(const std::string& pedido) const;
    // El resumen de una corrida: {"van": […], "tir": […], "recupero": […]}
    // (null donde no hay número), con el VAN del caso que tiene el modelo.
    std::string Resumir_Riesgo(const std::string& simulaciones) const;

    // La comparación de 2 a 8 casos, cada uno en su propia copia del modelo:
    // {"casos": [casos en la forma de Escribir_Caso…], "todos": false} →
    // {"tabla", "aviso", "distintos", "archivos": {"acumulado.xml": …,
    //  "acumulado.settings.xml", "van.xml", "van.settings.xml"}}.
    std::string Comparar_Casos(const std::string& pedido) const;
    // El informe del caso (corre los estudios y el riesgo), como lo imprime el
    // programa: {"nombre", "numero", "fecha": [año, mes, día], "simulaciones",
    // "semilla", "ajustes": {id: settings.xml de cada gráfico}} →
    // {"html", "hojas", "archivos": [{"nombre", "texto", "copia_de"}…]}
    // (copia_de: la ruta en la carpeta de los gráficos).
    std::string Armar_Informe(const std::string& pedido);

private:
    void Seguir_Derivadas();

    std::unique_ptr<Libro> libro_;
    Caso caso_;
};

}  // namespace cereza
