// Lo que comparten las pruebas de las páginas: build-web/ servido en un
// puerto libre y el Chromium de Debian sin pantalla, manejado con playwright-core.
import http from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const CARPETA = process.env.CEREZA_WEB || path.resolve(import.meta.dirname, '../../build-web/sitio');

const TIPOS = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.css': 'text/css', '.wasm': 'application/wasm', '.xml': 'application/xml', '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain; charset=utf-8', '.md': 'text/plain',
};

// Un servidor de archivos como cualquier otro: build-web/ no necesita más.
export function Servir(carpeta = CARPETA) {
  const servidor = http.createServer(async (pedido, respuesta) => {
    let ruta = decodeURIComponent(new URL(pedido.url, 'http://x').pathname);
    if (ruta.endsWith('/')) ruta += 'index.html';
    const archivo = path.join(carpeta, path.normalize(ruta));
    if (!archivo.startsWith(carpeta)) { respuesta.writeHead(403).end(); return; }
    try {
      const cuerpo = await readFile(archivo);
      respuesta.writeHead(200, { 'Content-Type': TIPOS[path.extname(archivo)] || 'application/octet-stream' });
      respuesta.end(cuerpo);
    } catch {
      respuesta.writeHead(404).end();
    }
  });
  return new Promise((listo) => servidor.listen(0, '127.0.0.1', () => {
    listo({ url: `http://127.0.0.1:${servidor.address().port}/`, Cerrar: () => servidor.close() });
  }));
}

// Como root, Chromium solo arranca sin su caja de arena (solo en las pruebas).
export function Abrir_Navegador() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox'],
  });
}

// La aplicación abierta y con el modelo cargado.
export async function Abrir_App(contexto, url) {
  const pagina = await contexto.newPage();
  await pagina.goto(url);
  await pagina.waitForSelector('body[data-listo="1"]', { timeout: 60000 });
  return pagina;
}

export async function Abrir_Ejemplo(pagina) {
  await pagina.getByRole('button', { name: /^Ejemplo/ }).first().click();
  await pagina.waitForSelector('#vista-caso:not([hidden])');
}

// Un campo escrito como lo hace el usuario: todo su texto reemplazado, y Tab.
export async function Escribir(pagina, p, i, texto) {
  const campo = pagina.locator(`#campo-${p}-${i}`);
  await campo.click();
  await campo.press('Control+A');
  await campo.pressSequentially(texto);
  await campo.press('Tab');
  return campo;
}

// Teclas como las de un teclado de verdad, una tras otra sin esperar a la
// página, mientras su hilo principal está ocupado: llegan todas a la cola y
// la página las atiende después, en orden. `secuencia`: caracteres sueltos,
// 'Tab', 'Shift+Tab' o 'Enter'.
const TECLAS_ESPECIALES = {
  Tab: { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9, text: '' },
  'Shift+Tab': { key: 'Tab', code: 'Tab', windowsVirtualKeyCode: 9, text: '', modifiers: 8 },
  Enter: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
};

function Evento_Tecla(t) {
  const especial = TECLAS_ESPECIALES[t];
  const base = especial ?? {
    key: t,
    code: /\d/.test(t) ? `Digit${t}` : { ',': 'Comma', '.': 'Period' }[t] ?? `Key${t.toUpperCase()}`,
    windowsVirtualKeyCode: /\d/.test(t) ? t.charCodeAt(0) : { ',': 188, '.': 190 }[t] ?? t.toUpperCase().charCodeAt(0),
    text: t,
  };
  const { text, ...tecla } = base;
  tecla.nativeVirtualKeyCode = tecla.windowsVirtualKeyCode;
  return [{ type: text ? 'keyDown' : 'rawKeyDown', text, unmodifiedText: text, ...tecla }, { type: 'keyUp', ...tecla }];
}

export async function Teclas_Seguidas(pagina, secuencia) {
  const cdp = await pagina.context().newCDPSession(pagina);
  // La página avisa que se ocupa y sigue ocupada hasta que tiene teclas
  // esperando (y un rato más, para que lleguen las demás).
  const ocupada = new Promise((listo) => {
    const oir = (m) => { if (m.text() === 'cereza: ocupada') { pagina.off('console', oir); listo(); } };
    pagina.on('console', oir);
  });
  const trabajo = pagina.evaluate(() => {
    console.log('cereza: ocupada');
    const esperando = navigator.scheduling?.isInputPending?.bind(navigator.scheduling);
    const inicio = performance.now();
    // Sin isInputPending, un segundo: las teclas llegan antes.
    while (esperando ? !esperando() && performance.now() - inicio < 10000 : performance.now() - inicio < 1000);
    const llegada = performance.now();
    while (performance.now() - llegada < 300);
  });
  await ocupada;
  const envios = secuencia.flatMap((t) => Evento_Tecla(t).map((e) => cdp.send('Input.dispatchKeyEvent', e)));
  await trabajo;
  await Promise.all(envios);
  await cdp.detach();
}

// Lo que el núcleo de la página tiene de esos campos ([página, índice]): el
// valor en el modelo (la celda de Entrada que escribe cada uno) y el texto
// que se guardaría del caso.
export function Leer_Campos(pagina, campos) {
  return pagina.evaluate(async (campos) => {
    const { Nucleo } = await import('./app.js');
    const nucleo = Nucleo();
    const catalogo = nucleo.Catalogo();
    const caso = nucleo.Caso_Actual();
    return campos.map(([p, i]) => {
      const celda = catalogo.campos.find((c) => c.pagina === p && c.indice === i).celda;
      return {
        modelo: nucleo.Leer_Celda(`Entrada!${celda}`).valor,
        guardado: p < caso.paginas.length ? caso.paginas[p][`Entrada!${celda}`] : caso.tasa_descuento,
      };
    });
  }, campos);
}
