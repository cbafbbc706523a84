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
