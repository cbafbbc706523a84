// El informe del caso: la misma página HTML de hojas A4 que imprime el
// programa, armada por el núcleo en un trabajador (corre los estudios y el
// riesgo). Sus gráficos son archivos con nombre; aquí cada nombre pasa a ser
// la URL de un blob (o la del archivo en la carpeta de los gráficos).
import { Elemento } from './comun.js';

const BASE_GRAFICOS = new URL('graficos/', document.baseURI).href;
// Lo que toda página de gráfico carga, de la carpeta de los gráficos.
const PIEZAS = ['vendor/chart.umd.min.js', 'cereza-graficos.js'];

async function Ajustes(catalogo) {
  const ajustes = {};
  await Promise.all(catalogo.graficos.map(async (g) => {
    const r = await fetch(`${BASE_GRAFICOS}${g.id}.settings.xml`);
    if (r.ok) ajustes[g.id] = await r.text();
  }));
  return ajustes;
}

function Reemplazar(texto, urls) {
  let salida = texto;
  for (const [nombre, url] of urls) salida = salida.split(`"${nombre}"`).join(`"${url}"`);
  return salida;
}

// Las URL del informe: primero los datos y ajustes, después las páginas de
// los gráficos (que nombran a aquellos) y al final la página del informe.
function Armar_Urls(informe) {
  const urls = new Map(PIEZAS.map((p) => [p, BASE_GRAFICOS + p]));
  const blob = (texto, tipo) => URL.createObjectURL(new Blob([texto], { type: tipo }));
  for (const a of informe.archivos) {
    if (a.nombre.endsWith('.html')) continue;
    urls.set(a.nombre, a.copia_de ? BASE_GRAFICOS + a.copia_de : blob(a.texto, 'application/xml'));
  }
  for (const a of informe.archivos) {
    if (a.nombre.endsWith('.html')) urls.set(a.nombre, blob(Reemplazar(a.texto, urls), 'text/html'));
  }
  const pagina = blob(Reemplazar(informe.html, urls), 'text/html');
  return { pagina, todas: [...urls.values(), pagina].filter((u) => u.startsWith('blob:')) };
}

export async function Mostrar_Informe(lugar, estado, volver) {
  lugar.textContent = '';
  const barra = Elemento('div', { className: 'herramientas' });
  const imprimir = Elemento('button', { type: 'button', textContent: 'Imprimir o guardar PDF', disabled: true });
  const cerrar = Elemento('button', { type: 'button', textContent: 'Cerrar informe' });
  const nota = Elemento('span', { role: 'status', textContent: 'Preparando el informe…', id: 'informe-estado' });
  barra.append(imprimir, cerrar, nota);
  lugar.append(barra);
  let trabajador = new Worker(new URL('./trabajador.js', import.meta.url), { type: 'module' });
  let urls = [];
  cerrar.addEventListener('click', () => {
    trabajador?.terminate();
    for (const u of urls) URL.revokeObjectURL(u);
    lugar.textContent = '';
    volver();
  });
  const hoy = new Date();
  const pedido = {
    nombre: estado.registro.nombre,
    fecha: [hoy.getFullYear(), hoy.getMonth() + 1, hoy.getDate()],
    ajustes: await Ajustes(estado.catalogo),
  };
  trabajador.postMessage({ caso: estado.reglas.Caso_Actual() });
  trabajador.postMessage({ informe: pedido });
  trabajador.onmessage = ({ data }) => {
    trabajador.terminate();
    trabajador = null;
    if (data.error) { nota.textContent = data.error; return; }
    const armado = Armar_Urls(data.informe);
    urls = armado.todas;
    const marco = Elemento('iframe', { className: 'informe', title: 'Informe del caso', src: armado.pagina });
    lugar.append(marco);
    nota.textContent = `${data.informe.hojas} hojas. Dibujando los gráficos…`;
    const espera = setInterval(() => {
      if (!marco.contentWindow?.cerezaInformeListo) return;
      clearInterval(espera);
      imprimir.disabled = false;
      nota.textContent = `${data.informe.hojas} hojas.`;
    }, 200);
    imprimir.addEventListener('click', () => marco.contentWindow.print());
  };
}
