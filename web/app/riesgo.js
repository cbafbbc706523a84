// «Riesgo»: la corrida de simulaciones repartida entre trabajadores (uno por
// núcleo del procesador), cada uno con su módulo y el caso. Los tramos van
// juntándose en orden; cada simulación tiene su semilla, así el resumen es el
// mismo que da el programa con esa semilla. Una corrida nueva reemplaza los
// resultados (cancelada, no queda ninguno); si el caso cambia después, los
// que se ven llevan el aviso del núcleo («Desactualizado…»).
import { Elemento, Tabla, Marco_Grafico, Cargar_Grafico } from './comun.js';

const TRAMO = 250;
const LISTO = 'Listo.';

function Entero(texto) {
  const limpio = String(texto).trim().replace(/\./g, '');
  return /^\d+$/.test(limpio) ? Number(limpio) : NaN;
}

export function Armar_Riesgo(sec, estado) {
  const { nucleo } = estado;
  const form = Elemento('form', { className: 'riesgo' });
  const filas = Elemento('div', { className: 'grupos' });
  const fs = Elemento('fieldset');
  fs.append(Elemento('legend', { textContent: 'Simulación' }));
  const sims = Elemento('input', { type: 'text', id: 'riesgo-simulaciones', value: '10.000' });
  sims.inputMode = 'numeric';
  const semilla = Elemento('input', { type: 'text', id: 'riesgo-semilla', value: '1' });
  semilla.inputMode = 'numeric';
  for (const [e, texto] of [[sims, 'Simulaciones'], [semilla, 'Semilla']]) {
    const f = Elemento('div', { className: 'fila' });
    f.append(Elemento('label', { htmlFor: e.id, textContent: texto }), e);
    fs.append(f);
  }
  const nota_precios = Elemento('p', { className: 'nota', textContent: estado.catalogo.sorteo_precios });
  // Las distribuciones, en las líneas clave=valor del archivo de configuración
  // del riesgo del programa; vacío, las de siempre.
  const distribuciones = Elemento('details');
  const config = Elemento('textarea', { id: 'riesgo-config', rows: 8, spellcheck: false });
  config.style.width = '100%';
  distribuciones.append(Elemento('summary', { textContent: 'Distribuciones' }),
    Elemento('label', { htmlFor: config.id, textContent: 'Líneas clave=valor (vacío: las de siempre)' }), config);
  fs.append(nota_precios, distribuciones);
  filas.append(fs);
  const simular = Elemento('button', { type: 'submit', textContent: 'Simular' });
  const cancelar = Elemento('button', { type: 'button', textContent: 'Cancelar', disabled: true });
  const progreso = Elemento('progress', { max: 1, value: 0, id: 'riesgo-progreso' });
  progreso.setAttribute('aria-label', 'Avance de la simulación');
  const estado_texto = Elemento('span', { role: 'status', id: 'riesgo-estado' });
  const botones = Elemento('div', { className: 'herramientas' });
  botones.append(simular, cancelar, progreso, estado_texto);
  form.append(filas, botones);
  const salida = Elemento('div', { id: 'riesgo-salida' });
  const viejos = Elemento('p', { className: 'desactualizado', id: 'riesgo-desactualizado', role: 'status', hidden: true,
    textContent: estado.catalogo.desactualizado.riesgo });
  sec.append(form, viejos, salida);

  let corrida = null;
  let marco = null;
  // La huella del caso de los resultados a la vista; null sin resultados.
  let huella = null;

  function Borrar_Resultados() {
    salida.textContent = '';
    huella = null;
    viejos.hidden = true;
  }

  // Los resultados son de otro caso que el de ahora: se marcan (y «Listo.» ya no vale).
  function Marcar_Viejos() {
    const viejo = huella !== null && estado.reglas.Huella() !== huella;
    viejos.hidden = !viejo;
    if (viejo && estado_texto.textContent === LISTO) estado_texto.textContent = '';
  }

  function Terminar(texto) {
    if (corrida) for (const t of corrida.trabajadores) t.terminate();
    corrida = null;
    simular.disabled = false;
    cancelar.disabled = true;
    estado_texto.textContent = texto;
  }

  function Mostrar(tramos) {
    const r = nucleo.Resumir_Riesgo(tramos);
    salida.textContent = '';
    const caja = Elemento('div', { className: 'grafico riesgo' });
    if (!marco) marco = Marco_Grafico('riesgo/riesgo.settings.xml', r.datos, 'Distribución del VAN');
    else Cargar_Grafico(marco, 'riesgo/riesgo.settings.xml', r.datos);
    caja.append(marco);
    salida.append(Elemento('h3', { textContent: 'Resumen' }), Tabla(r.resumen, 'riesgo-resumen'),
      caja, Elemento('h3', { textContent: 'Recupero de la inversión' }), Tabla(r.recupero, 'riesgo-recupero'));
  }

  form.addEventListener('submit', (ev) => {
    ev.preventDefault();
    const n = Entero(sims.value);
    const s = Entero(semilla.value);
    if (!Number.isFinite(n) || !Number.isFinite(s)) {
      estado_texto.textContent = 'Escriba números enteros (el punto separa los miles).';
      return;
    }
    // El núcleo decide si la cantidad vale: una corrida de prueba vacía lo dice.
    const extra = config.value.trim() ? { config: config.value } : {};
    try { nucleo.Simular({ simulaciones: n, semilla: s, desde: 0, hasta: 0, ...extra }); } catch (e) {
      estado_texto.textContent = e.message;
      return;
    }
    const caso = estado.reglas.Caso_Actual();
    Borrar_Resultados();
    const cuantos = Math.max(1, Math.min(navigator.hardwareConcurrency || 2, Math.ceil(n / TRAMO)));
    const pendientes = [];
    for (let d = 0; d < n; d += TRAMO) pendientes.push({ simulaciones: n, semilla: s, desde: d, hasta: Math.min(n, d + TRAMO), ...extra });
    const tramos = new Array(pendientes.length);
    let hechos = 0;
    let proximo = 0;
    corrida = { trabajadores: [], huella: estado.reglas.Huella() };
    const esta = corrida;
    simular.disabled = true;
    cancelar.disabled = false;
    progreso.value = 0;
    estado_texto.textContent = `Simulando con ${cuantos} trabajador${cuantos === 1 ? '' : 'es'}…`;
    for (let k = 0; k < cuantos; k++) {
      const t = new Worker(new URL('./trabajador.js', import.meta.url), { type: 'module' });
      esta.trabajadores.push(t);
      let actual = -1;
      const Pedir = () => {
        if (proximo >= pendientes.length) return;
        actual = proximo++;
        t.postMessage({ pedido: pendientes[actual] });
      };
      t.onmessage = ({ data }) => {
        if (corrida !== esta) return;
        if (data.error) { Terminar(data.error); return; }
        tramos[actual] = data.tramo;
        hechos++;
        progreso.value = hechos / pendientes.length;
        if (hechos === pendientes.length) {
          Terminar('');
          Mostrar(tramos);
          huella = esta.huella;
          estado_texto.textContent = LISTO;
        } else Pedir();
      };
      t.onerror = (e) => Terminar(e.message || 'Un trabajador falló.');
      t.postMessage({ caso });
      Pedir();
    }
  });
  cancelar.addEventListener('click', () => Terminar('Simulación cancelada.'));

  return {
    Modelo_Cambiado() {
      if (corrida && estado.reglas.Huella() !== corrida.huella) Terminar('El caso cambió: la simulación se canceló.');
      Marcar_Viejos();
    },
    Cerrar() { if (corrida) Terminar(''); },
  };
}
