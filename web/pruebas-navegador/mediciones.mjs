// make bench-web: las cifras de la edición web en el Chromium de Debian sin
// pantalla, con build-web/ servido en un puerto libre. No es una prueba:
// imprime una tabla con el valor, la meta y una marca, y la deja en
// build-web/mediciones.txt. La cifra de la máquina sale de bench_modelo
// (BENCH_MODELO, si está compilado).
import http from 'node:http';
import { readFile, stat, writeFile } from 'node:fs/promises';
import { existsSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import zlib from 'node:zlib';

import { CARPETA, Abrir_Navegador, Abrir_Ejemplo } from './comun.mjs';

const TIPOS = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.xml': 'application/xml', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8',
};

// Como cualquier servidor de archivos estáticos (Last-Modified y 304 a una
// pregunta condicional, como python3 -m http.server de make web-run), pero
// cuenta los bytes que manda, también los que pide el service worker para
// quedar sin red.
function Servir_Contando(carpeta) {
  const cuenta = { bytes: 0, archivos: new Set() };
  const servidor = http.createServer(async (pedido, respuesta) => {
    let ruta = decodeURIComponent(new URL(pedido.url, 'http://x').pathname);
    if (ruta.endsWith('/')) ruta += 'index.html';
    const archivo = path.join(carpeta, path.normalize(ruta));
    if (!archivo.startsWith(carpeta)) { respuesta.writeHead(403).end(); return; }
    try {
      const [cuerpo, datos] = await Promise.all([readFile(archivo), stat(archivo)]);
      const fecha = new Date(Math.floor(datos.mtimeMs / 1000) * 1000);
      const desde = pedido.headers['if-modified-since'];
      if (desde && new Date(desde) >= fecha) { respuesta.writeHead(304).end(); return; }
      cuenta.bytes += cuerpo.length;
      cuenta.archivos.add(archivo);
      respuesta.writeHead(200, {
        'Content-Type': TIPOS[path.extname(archivo)] || 'application/octet-stream',
        'Content-Length': cuerpo.length, 'Last-Modified': fecha.toUTCString(),
      });
      respuesta.end(cuerpo);
    } catch {
      respuesta.writeHead(404).end();
    }
  });
  return new Promise((listo) => servidor.listen(0, '127.0.0.1', () => {
    listo({ url: `http://127.0.0.1:${servidor.address().port}/`, cuenta, Cerrar: () => servidor.close() });
  }));
}

// El momento (ms desde la navegación) en que la página quedó usable: el
// arranque marca body[data-listo="1"].
function Marcar_Listo() {
  new MutationObserver((_, obs) => {
    if (document.body?.dataset.listo === '1') { window.__listo = performance.now(); obs.disconnect(); }
  }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-listo'] });
}

// Dos trabajadores para el riesgo, como en una máquina de dos núcleos.
function Dos_Nucleos() {
  Object.defineProperty(Navigator.prototype, 'hardwareConcurrency', { get: () => 2 });
  if (self.WorkerNavigator) Object.defineProperty(WorkerNavigator.prototype, 'hardwareConcurrency', { get: () => 2 });
}

const Mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const Numero = (x, d = 1) => x.toLocaleString('es-AR', { minimumFractionDigits: d, maximumFractionDigits: d });
const MB = (b) => `${Numero(b / 1e6, 2)} MB`;

// El recálculo total de la máquina: BM_Riesgo_Un_Recalculo_Total (el libro
// con el caso de ejemplo, como el que se mide en la página), la mediana de
// cinco repeticiones, en tiempo real como en la página.
function Recalculo_Nativo() {
  const programa = process.env.BENCH_MODELO;
  if (!programa || !existsSync(programa)) return null;
  const salida = execFileSync(programa, ['--benchmark_filter=^BM_Riesgo_Un_Recalculo_Total$',
    '--benchmark_format=json', '--benchmark_repetitions=5', '--benchmark_report_aggregates_only=true'],
  { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const b = JSON.parse(salida).benchmarks.find((x) => x.aggregate_name === 'median');
  const escala = { ns: 1e-3, us: 1, ms: 1e3 }[b.time_unit];
  // Cómo se compiló, para leer la cifra (la web va siempre en Release).
  const cache = path.join(path.dirname(programa), '../CMakeCache.txt');
  const tipo = existsSync(cache) ? readFileSync(cache, 'utf8').match(/^CMAKE_BUILD_TYPE:STRING=(.*)$/m)?.[1] : '';
  return { us: b.real_time * escala, tipo: tipo || '?' };
}

async function Medir() {
  const servidor = await Servir_Contando(CARPETA);
  const navegador = await Abrir_Navegador();
  const filas = [];
  try {
    // 1. La primera visita: todo lo que se transfiere hasta que el service
    // worker guardó lo suyo.
    {
      const contexto = await navegador.newContext();
      await contexto.addInitScript(Marcar_Listo);
      const pagina = await contexto.newPage();
      await pagina.goto(servidor.url);
      await pagina.waitForSelector('body[data-listo="1"]', { timeout: 60000 });
      await pagina.evaluate(() => navigator.serviceWorker.ready);
      await pagina.waitForTimeout(500);
      const bytes = servidor.cuenta.bytes;
      let distintos = 0;
      let gzip = 0;
      let brotli = 0;
      let mayor = { nombre: '', bytes: 0 };
      for (const a of servidor.cuenta.archivos) {
        const cuerpo = await readFile(a);
        distintos += cuerpo.length;
        if (cuerpo.length > mayor.bytes) mayor = { nombre: path.basename(a), bytes: cuerpo.length };
        gzip += zlib.gzipSync(cuerpo, { level: 9 }).length;
        brotli += zlib.brotliCompressSync(cuerpo, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
      }
      filas.push([`Primera visita, transferido (${servidor.cuenta.archivos.size} archivos)`, MB(bytes), '≤ 3 MB', bytes <= 3e6]);
      if (Math.abs(bytes - distintos) > 0.005 * distintos) filas.push(['  cada archivo una vez', MB(distintos), '', null]);
      filas.push(['  con gzip -9', MB(gzip), '≤ 1 MB', gzip <= 1e6]);
      filas.push(['  con brotli', MB(brotli), '≤ 1 MB', brotli <= 1e6]);
      filas.push([`  el archivo mayor: ${mayor.nombre}`, MB(mayor.bytes), '', null]);
      await contexto.close();
    }

    // 2. De la navegación a la página usable, sin caché (un contexto nuevo
    // cada vez): la mediana de cinco.
    {
      const tiempos = [];
      for (let k = 0; k < 5; k++) {
        const contexto = await navegador.newContext({ serviceWorkers: 'block' });
        await contexto.addInitScript(Marcar_Listo);
        const pagina = await contexto.newPage();
        await pagina.goto(servidor.url);
        await pagina.waitForSelector('body[data-listo="1"]', { timeout: 60000 });
        tiempos.push(await pagina.evaluate(() => window.__listo));
        await contexto.close();
      }
      const t = Mediana(tiempos);
      filas.push(['Navegación → página usable (sin caché)', `${Numero(t, 0)} ms`, '≤ 1.000 ms', t <= 1000]);
    }

    const contexto = await navegador.newContext();
    await contexto.addInitScript(Dos_Nucleos);
    const pagina = await contexto.newPage();
    await pagina.goto(servidor.url);
    await pagina.waitForSelector('body[data-listo="1"]', { timeout: 60000 });

    // 3. Un recálculo total en WebAssembly, en la página, con el caso de ejemplo.
    {
      const web = await pagina.evaluate(async () => {
        const { Abrir_Nucleo } = await import('./nucleo.mjs');
        const n = await Abrir_Nucleo();
        n.Escribir_Entradas(await (await fetch('ejemplos/monte-3ha-vastel.txt')).text());
        n.Medir_Recalculo(50);
        // La máquina es compartida: la mediana de once tandas.
        const tandas = [];
        for (let k = 0; k < 11; k++) tandas.push(n.Medir_Recalculo(200).media_us);
        n.Cerrar();
        return tandas.sort((a, b) => a - b)[5];
      });
      const nativo = Recalculo_Nativo();
      const veces = nativo ? web / nativo.us : null;
      filas.push(['Recálculo total, WebAssembly', `${Numero(web)} µs`, '', null]);
      filas.push([`Recálculo total, máquina (bench_modelo${nativo ? `, ${nativo.tipo}` : ''})`,
        nativo ? `${Numero(nativo.us)} µs` : 'sin bench_modelo', '', null]);
      filas.push(['  WebAssembly / máquina', veces ? `${Numero(veces, 2)} ×` : '—', '≤ 3 ×', veces ? veces <= 3 : null]);
    }

    // 4. Dejar un campo → indicadores a la vista. Los indicadores se dibujan
    // solo en «Resultados»: ahí está la tasa de descuento, un campo más.
    // Se mide el blur de esa caja (Dejar_Campo, el recálculo y las casillas
    // nuevas; después los doce gráficos), y el de un campo de Datos (el
    // recálculo, sin dibujar nada).
    await Abrir_Ejemplo(pagina);
    {
      const Dejar = (id, textos) => pagina.evaluate(async ({ id, textos }) => {
        const cajas = document.getElementById('indicadores');
        const e = document.getElementById(id);
        const casillas = [];
        const total = [];
        for (const texto of textos) {
          e.focus();
          e.value = texto;
          e.dispatchEvent(new Event('input'));
          let t_casillas = null;
          const original = cajas.append;
          cajas.append = function (...x) { original.apply(this, x); t_casillas = performance.now(); };
          const t0 = performance.now();
          e.blur();
          const t1 = performance.now();
          delete cajas.append;
          if (t_casillas !== null) casillas.push(t_casillas - t0);
          total.push(t1 - t0);
          await new Promise((r) => setTimeout(r, 50));
        }
        return { casillas, total };
      }, { id, textos });
      const textos = ['10,00', '11,00', '12,00', '9,00', '10,00', '11,00', '12,00', '9,00', '10,00', '8,00', '10,00'];
      await pagina.locator('#solapa-7').click();
      const tasa = await Dejar('campo-7-0', textos);
      await pagina.locator('#solapa-0').click();
      const datos = await Dejar('campo-0-0', ['3,00', '4,00', '3,50', '2,00', '3,00', '4,00', '3,50', '2,00', '3,00', '4,00', '3,00']);
      const ind = Mediana(tasa.casillas);
      filas.push(['Dejar la tasa → indicadores al día', `${Numero(ind)} ms`, '≤ 16 ms', ind <= 16]);
      filas.push(['  … y los doce gráficos', `${Numero(Mediana(tasa.total))} ms`, '', null]);
      filas.push(['Dejar un campo de Datos (recálculo)', `${Numero(Mediana(datos.total))} ms`, '≤ 16 ms', Mediana(datos.total) <= 16]);
    }

    // 5. 10.000 simulaciones de riesgo (todo lo incierto activo: las
    // distribuciones de siempre) con dos trabajadores, por el botón Simular:
    // desde el clic hasta el resumen a la vista (arrancar los trabajadores
    // incluido).
    {
      await pagina.locator('#solapa-9').click();
      await pagina.locator('#riesgo-simulaciones').fill('10.000');
      await pagina.locator('#riesgo-semilla').fill('1');
      const corridas = [];
      for (let k = 0; k < 3; k++) {
        corridas.push(await pagina.evaluate(() => new Promise((listo, falla) => {
          const estado = document.getElementById('riesgo-estado');
          const obs = new MutationObserver(() => {
            if (estado.textContent === 'Listo.') { obs.disconnect(); listo(performance.now() - t0); }
            else if (!estado.textContent.startsWith('Simulando')) { obs.disconnect(); falla(new Error(estado.textContent)); }
          });
          obs.observe(estado, { childList: true, characterData: true, subtree: true });
          const t0 = performance.now();
          document.getElementById('riesgo-simulaciones').form.querySelector('button[type="submit"]').click();
        })));
      }
      const ms = Mediana(corridas);
      filas.push(['10.000 simulaciones, 2 trabajadores (mediana de 3)', `${Numero(ms / 1000, 2)} s`, '≤ 1,5 s', ms <= 1500]);
    }
    await contexto.close();
  } finally {
    await navegador.close();
    servidor.Cerrar();
  }
  return filas;
}

function Tabla(filas) {
  const cab = ['Medición', 'Valor', 'Meta', ''];
  const texto = filas.map(([m, v, meta, ok]) => [m, v, meta, ok === null ? '' : ok ? '✓' : '✗']);
  const anchos = cab.map((_, k) => Math.max(cab[k].length, ...texto.map((f) => f[k].length)));
  const linea = (f) => f.map((c, k) => (k === 1 ? c.padStart(anchos[k]) : c.padEnd(anchos[k]))).join('  ').trimEnd();
  return [linea(cab), anchos.map((a) => '-'.repeat(a)).join('  '), ...texto.map(linea)].join('\n') + '\n';
}

const filas = await Medir();
const tabla = `Cereza web — mediciones (${new Date().toISOString().slice(0, 16).replace('T', ' ')} UTC, Chromium sin pantalla)\n\n${Tabla(filas)}`;
process.stdout.write(tabla);
await writeFile(path.join(path.dirname(CARPETA), 'mediciones.txt'), tabla);
