// Capturas de las páginas principales de la edición web, a lo ancho de una
// pantalla y de un teléfono: docs/capturas/web-<página>-<ancho>.png.
//   node web/pruebas-navegador/capturas.mjs docs/capturas
import path from 'node:path';
import { mkdir } from 'node:fs/promises';

import { Servir, Abrir_Navegador, Abrir_App, Abrir_Ejemplo } from './comun.mjs';

const destino = path.resolve(process.argv[2] || 'docs/capturas');
const ANCHOS = { escritorio: { width: 1280, height: 900 }, telefono: { width: 390, height: 844 } };
const PAGINAS = [['datos', 0], ['inversiones', 1], ['financieros', 6], ['resultados', 7], ['analisis', 8], ['riesgo', 9]];

await mkdir(destino, { recursive: true });
const servidor = await Servir();
const navegador = await Abrir_Navegador();
try {
  for (const [ancho, viewport] of Object.entries(ANCHOS)) {
    const contexto = await navegador.newContext({ viewport, deviceScaleFactor: 1 });
    const pagina = await Abrir_App(contexto, servidor.url);
    await pagina.screenshot({ path: path.join(destino, `web-casos-${ancho}.png`) });
    await Abrir_Ejemplo(pagina);
    for (const [nombre, p] of PAGINAS) {
      await pagina.locator(`#solapa-${p}`).click();
      if (nombre === 'riesgo') {
        await pagina.locator('#riesgo-simulaciones').fill('1.000');
        await pagina.getByRole('button', { name: 'Simular' }).click();
        await pagina.waitForSelector('#riesgo-salida table', { timeout: 120000 });
      }
      await pagina.waitForTimeout(1500);
      await pagina.screenshot({ path: path.join(destino, `web-${nombre}-${ancho}.png`) });
    }
    await contexto.close();
  }
} finally {
  await navegador.close();
  servidor.Cerrar();
}
