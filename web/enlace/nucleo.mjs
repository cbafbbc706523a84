// El núcleo de Cereza para JavaScript: los mismos verbos que web/enlace/nucleo.h,
// con objetos en lugar de textos JSON. Lo usan igual las pruebas en Node, la
// página y sus trabajadores:
//
//   import { Abrir_Nucleo } from './nucleo.mjs';
//   const nucleo = await Abrir_Nucleo();
//   nucleo.Escribir_Campo(0, 0, '3');
//   nucleo.Leer_Indicadores().cajas;
import Crear_Cereza from './cereza.mjs';

// Un pedido que el núcleo no pudo cumplir; el mensaje es el del programa.
export class ErrorNucleo extends Error {}

function Respuesta(texto) {
  const r = JSON.parse(texto);
  if (r !== null && typeof r === 'object' && 'error' in r) throw new ErrorNucleo(r.error);
  return r;
}

export class Nucleo {
  #nativo;

  constructor(modulo) {
    this.#nativo = new modulo.Nucleo();
  }

  // El objeto de C++ vive en la memoria del módulo: se suelta al terminar.
  Cerrar() {
    this.#nativo.delete();
  }

  Abrir_Modelo() { return Respuesta(this.#nativo.Abrir_Modelo()); }
  Escribir_Campo(pagina, indice, texto) { return Respuesta(this.#nativo.Escribir_Campo(pagina, indice, texto)); }
  Definir_Elecciones(maquinaria_propia, metodo) {
    return Respuesta(this.#nativo.Definir_Elecciones(maquinaria_propia, metodo));
  }
  Escribir_Caso(caso) { return Respuesta(this.#nativo.Escribir_Caso(JSON.stringify(caso))); }
  Leer_Caso() { return Respuesta(this.#nativo.Leer_Caso()); }
  Escribir_Entradas(contenido) { return Respuesta(this.#nativo.Escribir_Entradas(contenido)); }
  Caso_De_Entradas(contenido, origen = 'entradas') { return Respuesta(this.#nativo.Caso_De_Entradas(contenido, origen)); }
  // Las reglas de edición de la ventana (ver "El formulario" en nucleo.h):
  // cada verbo devuelve los Cambios. La página aplica los campos, muestra el
  // mensaje o el aviso junto al campo y mueve el foco adonde dice "foco"
  // después del evento en curso; los eventos de foco de las cajas vuelven
  // como Tomar_Foco y Dejar_Campo.
  Estado_Formulario() { return Respuesta(this.#nativo.Estado_Formulario()); }
  Tomar_Foco(pagina, indice) { return Respuesta(this.#nativo.Tomar_Foco(pagina, indice)); }
  Dejar_Campo(pagina, indice) { return Respuesta(this.#nativo.Dejar_Campo(pagina, indice)); }
  // codigo: el del carácter ('5'.charCodeAt(0)), 13 Intro, 8 retroceso; "tecla" es la que se escribe (0, ninguna).
  Tecla(pagina, indice, codigo) { return Respuesta(this.#nativo.Tecla(pagina, indice, codigo)); }
  Texto_Escrito(pagina, indice, texto) { return Respuesta(this.#nativo.Texto_Escrito(pagina, indice, texto)); }
  // texto: lo que quedaría en la caja al pegar; "texto" es lo que entra, o null.
  Pegar(pagina, indice, texto) { return Respuesta(this.#nativo.Pegar(pagina, indice, texto)); }
  Tabular(pagina, indice, atras = false) { return Respuesta(this.#nativo.Tabular(pagina, indice, atras)); }
  Elegir_Maquinaria_Propia(marcada) { return Respuesta(this.#nativo.Elegir_Maquinaria_Propia(marcada)); }
  Elegir_Metodo(metodo) { return Respuesta(this.#nativo.Elegir_Metodo(metodo)); }
  Usar_Marco() { return Respuesta(this.#nativo.Usar_Marco()); }
  Cambiar_Pagina(pagina) { return Respuesta(this.#nativo.Cambiar_Pagina(pagina)); }
  // caso: un objeto de la lista "casos" de un archivo .cereza.
  Llenar_Con_Caso(caso) { return Respuesta(this.#nativo.Llenar_Con_Caso(JSON.stringify(caso))); }
  Caso_Actual() { return Respuesta(this.#nativo.Caso_Actual()); }
  Huella() { return Respuesta(this.#nativo.Huella()); }
  // Un archivo .cereza: {casos: [...]}, todos o ninguno (ErrorNucleo con el mensaje del programa).
  Leer_Archivo_Casos(texto, origen = 'casos.cereza') { return Respuesta(this.#nativo.Leer_Archivo_Casos(texto, origen)); }
  // De {casos: [...]}, {texto}: el archivo .cereza de esos casos.
  Texto_Archivo_Casos(pedido) { return Respuesta(this.#nativo.Texto_Archivo_Casos(JSON.stringify(pedido))); }
  // Por qué no sirve el nombre de un caso (cuál carácter de control y dónde), o ''.
  Falla_Nombre(nombre) { return Respuesta(this.#nativo.Falla_Nombre(nombre)).falla; }

  Leer_Indicadores() { return Respuesta(this.#nativo.Leer_Indicadores()); }
  Leer_Celda(celda) { return Respuesta(this.#nativo.Leer_Celda(celda)); }
  Volcar() { return Respuesta(this.#nativo.Volcar()).texto; }
  Datos_Grafico(id) { return Respuesta(this.#nativo.Datos_Grafico(id)); }
  Tabla_Resultado(id) { return Respuesta(this.#nativo.Tabla_Resultado(id)); }
  Catalogo() { return Respuesta(this.#nativo.Catalogo()); }
  Validar(pagina, indice, texto, momento) { return Respuesta(this.#nativo.Validar(pagina, indice, texto, momento)).violacion; }
  Calcular_Equilibrios() { return Respuesta(this.#nativo.Calcular_Equilibrios()); }
  Calcular_Sensibilidad(opciones = {}) { return Respuesta(this.#nativo.Calcular_Sensibilidad(JSON.stringify(opciones))); }
  Calcular_Tornado(variacion = 20) { return Respuesta(this.#nativo.Calcular_Tornado(variacion)); }
  // {simulaciones, semilla, desde, hasta, config}: ver nucleo.h.
  Simular(pedido) { return Respuesta(this.#nativo.Simular(JSON.stringify(pedido))); }
  // Los tramos de Simular, en orden, como una sola corrida.
  Resumir_Riesgo(tramos) {
    const lista = Array.isArray(tramos) ? tramos : [tramos];
    const juntas = { van: [], tir: [], recupero: [] };
    for (const t of lista) for (const k of Object.keys(juntas)) juntas[k] = juntas[k].concat(t[k]);
    return Respuesta(this.#nativo.Resumir_Riesgo(JSON.stringify(juntas)));
  }
  // {casos: [2 a 8 casos], todos}: ver nucleo.h.
  Comparar_Casos(pedido) { return Respuesta(this.#nativo.Comparar_Casos(JSON.stringify(pedido))); }
  // {nombre, numero, fecha, simulaciones, semilla, ajustes}: ver nucleo.h.
  Armar_Informe(pedido) { return Respuesta(this.#nativo.Armar_Informe(JSON.stringify(pedido))); }
  // n recálculos totales del libro: {n, media_us, formulas} (make bench-web).
  Medir_Recalculo(n = 100) { return Respuesta(this.#nativo.Medir_Recalculo(n)); }
}

const en_node = typeof process === 'object' && typeof process.versions?.node === 'string';

// Carga el módulo (una vez por llamada: cada trabajador tiene el suyo) y abre
// el modelo. En el navegador el .wasm se pide junto a cereza.mjs; en Node se
// lee del disco (el módulo se compila solo para la página y sus trabajadores).
export async function Abrir_Nucleo(opciones = {}) {
  if (en_node && !opciones.wasmBinary) {
    const { readFile } = await import('node:fs/promises');
    opciones = { ...opciones, wasmBinary: await readFile(new URL('./cereza.wasm', import.meta.url)) };
  }
  return new Nucleo(await Crear_Cereza(opciones));
}
