// El núcleo ofrecido a JavaScript con embind: la clase Nucleo con sus verbos,
// que toman y devuelven textos JSON. Embind y no una API de C a mano: los
// textos pasan de UTF-16 a UTF-8 y vuelta sin pedir ni soltar memoria desde
// JavaScript, y el objeto se usa con new y métodos, igual en Node, en la
// página y en sus trabajadores (nucleo.mjs lo envuelve).
#include <emscripten/bind.h>

#include "nucleo.h"

EMSCRIPTEN_BINDINGS(cereza) {
    using cereza::Nucleo;
    emscripten::class_<Nucleo>("Nucleo")
        .constructor<>()
        .function("Abrir_Modelo", &Nucleo::Abrir_Modelo)
        .function("Escribir_Campo", &Nucleo::Escribir_Campo)
        .function("Definir_Elecciones", &Nucleo::Definir_Elecciones)
        .function("Escribir_Caso", &Nucleo::Escribir_Caso)
        .function("Leer_Caso", &Nucleo::Leer_Caso)
        .function("Escribir_Entradas", &Nucleo::Escribir_Entradas)
        .function("Caso_De_Entradas", &Nucleo::Caso_De_Entradas)
        .function("Estado_Formulario", &Nucleo::Estado_Formulario)
        .function("Tomar_Foco", &Nucleo::Tomar_Foco)
        .function("Dejar_Campo", &Nucleo::Dejar_Campo)
        .function("Tecla", &Nucleo::Tecla)
        .function("Texto_Escrito", &Nucleo::Texto_Escrito)
        .function("Pegar", &Nucleo::Pegar)
        .function("Tabular", &Nucleo::Tabular)
        .function("Elegir_Maquinaria_Propia", &Nucleo::Elegir_Maquinaria_Propia)
        .function("Elegir_Metodo", &Nucleo::Elegir_Metodo)
        .function("Usar_Marco", &Nucleo::Usar_Marco)
        .function("Cambiar_Pagina", &Nucleo::Cambiar_Pagina)
        .function("Llenar_Con_Caso", &Nucleo::Llenar_Con_Caso)
        .function("Caso_Actual", &Nucleo::Caso_Actual)
        .function("Huella", &Nucleo::Huella)
        .function("Leer_Archivo_Casos", &Nucleo::Leer_Archivo_Casos)
        .function("Texto_Archivo_Casos", &Nucleo::Texto_Archivo_Casos)
        .function("Falla_Nombre", &Nucleo::Falla_Nombre)
        .function("Leer_Indicadores", &Nucleo::Leer_Indicadores)
        .function("Leer_Celda", &Nucleo::Leer_Celda)
        .function("Volcar", &Nucleo::Volcar)
        .function("Datos_Grafico", &Nucleo::Datos_Grafico)
        .function("Tabla_Resultado", &Nucleo::Tabla_Resultado)
        .function("Catalogo", &Nucleo::Catalogo)
        .function("Validar", &Nucleo::Validar)
        .function("Calcular_Equilibrios", &Nucleo::Calcular_Equilibrios)
        .function("Calcular_Sensibilidad", &Nucleo::Calcular_Sensibilidad)
        .function("Calcular_Tornado", &Nucleo::Calcular_Tornado)
        .function("Simular", &Nucleo::Simular)
        .function("Resumir_Riesgo", &Nucleo::Resumir_Riesgo)
        .function("Comparar_Casos", &Nucleo::Comparar_Casos)
        .function("Armar_Informe", &Nucleo::Armar_Informe)
        .function("Medir_Recalculo", &Nucleo::Medir_Recalculo);
}
