// «Análisis»: los indicadores, el punto de equilibrio de cada variable, la
// grilla precio × rendimiento y el tornado, como en el programa. Se calculan
// al mostrarse la página con el caso cambiado; lo que no se pudo volver a
// calcular (unas opciones que no valen) lleva el aviso del núcleo
// («Desactualizado…»).
import { Elemento, Tabla, Marco_Grafico, Cargar_Grafico } from './comun.js';

export function Armar_Analisis(sec, estado) {
  const { nucleo, catalogo } = estado;
  const pagina = catalogo.paginas.length;
  const cajas = Elemento('div', { className: 'indicadores' });
  const equilibrio = Elemento('div');
  const grilla = Elemento('div');
  const tornado = Elemento('div');
  // Las opciones de los estudios, en % y en la notación del programa; el
  // núcleo dice si valen (y por qué no).
  const opciones = Elemento('form', { className: 'herramientas opciones-analisis' });
  const campos = {};
  for (const [clave, rotulo, valor] of [['amplitud', 'Precio y rendimiento: ±', '30'], ['paso', '% de a', '10'],
    ['variacion', '%     Tornado: ±', '20']]) {
    const e = Elemento('input', { type: 'text', id: `analisis-${clave}`, value: valor, size: 4 });
    e.inputMode = 'decimal';
    opciones.append(Elemento('label', { htmlFor: e.id, textContent: rotulo }), e);
    campos[clave] = e;
  }
  opciones.append(Elemento('span', { textContent: '%' }), Elemento('button', { type: 'submit', textContent: 'Calcular' }));
  const aviso = Elemento('p', { className: 'nota-campo', role: 'alert', hidden: true });
  const viejos = Elemento('p', { className: 'desactualizado', id: 'analisis-desactualizado', role: 'status', hidden: true,
    textContent: catalogo.desactualizado.analisis });
  opciones.addEventListener('submit', (ev) => { ev.preventDefault(); Actualizar(); });
  sec.append(viejos, cajas, opciones, aviso,
    Elemento('h3', { textContent: 'Punto de equilibrio' }), equilibrio,
    Elemento('h3', { textContent: 'Precio × rendimiento' }), grilla,
    Elemento('h3', { textContent: 'Tornado' }), tornado);
  const Numero = (e) => {
    const texto = e.value.trim();
    const n = /^-?[\d.]*(,\d*)?$/.test(texto) && texto ? Number(texto.replace(/\./g, '').replace(',', '.')) : NaN;
    if (!Number.isFinite(n)) throw new Error(`«${texto}» no es un número.`);
    return n;
  };
  let marco = null;
  let viejo = true;
  // La huella del caso de lo que se ve; null antes del primer cálculo.
  let huella = null;

  // Lo que se ve es de otro caso que el de ahora: el aviso.
  function Marcar_Viejos() {
    viejos.hidden = huella === null || estado.reglas.Huella() === huella;
  }

  function Actualizar() {
    // Todo se calcula antes de mostrar nada: si algo no se puede, queda lo de
    // antes, entero, con el aviso de por qué.
    let s;
    let t;
    let eq;
    try {
      eq = nucleo.Calcular_Equilibrios();
      s = nucleo.Calcular_Sensibilidad({ amplitud: Numero(campos.amplitud), paso: Numero(campos.paso) });
      t = nucleo.Calcular_Tornado(Numero(campos.variacion));
      aviso.hidden = true;
    } catch (e) {
      aviso.textContent = e.message;
      aviso.hidden = false;
      Marcar_Viejos();
      return;
    }
    const ahora = estado.reglas.Huella();
    cajas.textContent = '';
    for (const c of nucleo.Leer_Indicadores().cajas) {
      const d = Elemento('div', { className: 'indicador' });
      d.append(Elemento('div', { className: 'rotulo', textContent: c.rotulo }),
        Elemento('div', { className: 'valor', textContent: c.texto }));
      // Por qué no hay valor («Sin TIR», «No se recupera en 20 años»).
      if (c.ayuda) d.title = c.ayuda;
      cajas.append(d);
    }
    equilibrio.textContent = '';
    equilibrio.append(Tabla(eq.tabla, 'equilibrio'));
    grilla.textContent = '';
    grilla.append(Tabla(s.tir, 'precio-rendimiento-tir'), Tabla(s.van, 'precio-rendimiento-van'));
    if (!marco) {
      marco = Marco_Grafico('analisis/tornado.settings.xml', t.datos, 'Tornado');
      const caja = Elemento('div', { className: 'grafico tornado' });
      caja.append(marco);
      tornado.append(caja, Elemento('div', { className: 'tabla-tornado' }));
    } else Cargar_Grafico(marco, 'analisis/tornado.settings.xml', t.datos);
    const lugar = tornado.querySelector('.tabla-tornado');
    lugar.textContent = '';
    lugar.append(Tabla(t.tabla, 'tornado'));
    viejo = false;
    huella = ahora;
    viejos.hidden = true;
  }
  return {
    Mostrada(p) { if (p === pagina && viejo) Actualizar(); },
    Modelo_Cambiado() {
      viejo = true;
      if (!sec.hidden) Actualizar(); else Marcar_Viejos();
    },
  };
}
