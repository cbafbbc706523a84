// «Análisis»: los indicadores, el punto de equilibrio de cada variable, la
// grilla precio × rendimiento y el tornado, como en el programa.
import { Elemento, Tabla, Marco_Grafico, Cargar_Grafico } from './comun.js';

export function Armar_Analisis(sec, estado) {
  const { nucleo, catalogo } = estado;
  const pagina = catalogo.paginas.length;
  const cajas = Elemento('div', { className: 'indicadores' });
  const equilibrio = Elemento('div');
  const grilla = Elemento('div');
  const tornado = Elemento('div');
  sec.append(cajas,
    Elemento('h3', { textContent: 'Punto de equilibrio' }), equilibrio,
    Elemento('h3', { textContent: 'Precio × rendimiento' }), grilla,
    Elemento('h3', { textContent: 'Tornado' }), tornado);
  let marco = null;
  let viejo = true;

  function Actualizar() {
    cajas.textContent = '';
    for (const c of nucleo.Leer_Indicadores().cajas) {
      const d = Elemento('div', { className: 'indicador' });
      d.append(Elemento('div', { className: 'rotulo', textContent: c.rotulo }),
        Elemento('div', { className: 'valor', textContent: c.texto }));
      cajas.append(d);
    }
    equilibrio.textContent = '';
    equilibrio.append(Tabla(nucleo.Calcular_Equilibrios().tabla, 'equilibrio'));
    const s = nucleo.Calcular_Sensibilidad({});
    grilla.textContent = '';
    grilla.append(Tabla(s.tir, 'precio-rendimiento-tir'), Tabla(s.van, 'precio-rendimiento-van'));
    const t = nucleo.Calcular_Tornado(20);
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
  }
  return {
    Mostrada(p) { if (p === pagina && viejo) Actualizar(); },
    Modelo_Cambiado() { viejo = true; if (!sec.hidden) Actualizar(); },
  };
}
