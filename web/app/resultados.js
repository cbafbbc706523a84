// La página «Resultados»: la tasa de descuento (un campo más, armado con los
// demás), las casillas de los indicadores y los doce gráficos con sus tablas.
import { Elemento, Tabla, Marco_Grafico, Cargar_Grafico } from './comun.js';

export function Armar_Resultados(sec, estado) {
  const { nucleo, catalogo } = estado;
  const pagina = catalogo.paginas.length - 1;
  const nota = Elemento('p', { className: 'nota', id: 'nota-tasa' });
  const cajas = Elemento('div', { className: 'indicadores', id: 'indicadores' });
  const graficos = Elemento('div', { className: 'graficos', id: 'graficos' });
  sec.append(nota, cajas, Elemento('h3', { textContent: 'Gráficos' }), graficos);

  const fichas = catalogo.graficos.map((g) => {
    const caja = Elemento('figure', { className: 'grafico', id: `grafico-${g.id}` });
    caja.style.margin = '0';
    const detalles = Elemento('details');
    detalles.append(Elemento('summary', { textContent: 'Ver tabla' }));
    detalles.addEventListener('toggle', () => { if (detalles.open) Llenar_Tabla(); });
    caja.append(detalles);
    graficos.append(caja);
    let marco = null;
    function Llenar_Tabla() {
      detalles.querySelector('.tabla-caja')?.remove();
      detalles.append(Tabla(nucleo.Tabla_Resultado(g.id), g.id, g.titulo));
    }
    return {
      Dibujar() {
        const datos = nucleo.Datos_Grafico(g.id).datos;
        if (!marco) { marco = Marco_Grafico(`${g.id}.settings.xml`, datos, g.titulo); caja.prepend(marco); }
        else Cargar_Grafico(marco, `${g.id}.settings.xml`, datos);
        if (detalles.open) Llenar_Tabla();
      },
    };
  });

  let viejo = true;
  function Actualizar() {
    const ind = nucleo.Leer_Indicadores();
    cajas.textContent = '';
    for (const c of ind.cajas) {
      const d = Elemento('div', { className: 'indicador', id: `indicador-${c.caja}` });
      d.append(Elemento('div', { className: 'rotulo', textContent: c.rotulo }),
        Elemento('div', { className: 'valor', textContent: c.texto }));
      // Por qué no hay valor («Sin TIR», «No se recupera en 20 años»).
      if (c.ayuda) d.title = c.ayuda;
      cajas.append(d);
    }
    nota.textContent = ind.nota_tasa || '';
    for (const f of fichas) f.Dibujar();
    viejo = false;
  }
  return {
    Mostrada(p) { if (p === pagina && viejo) Actualizar(); },
    Modelo_Cambiado() { viejo = true; if (!sec.hidden) Actualizar(); },
  };
}
