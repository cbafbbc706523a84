// La aplicación en Chromium de verdad: el ejemplo guardado la primera vez, la
// edición con la notación del programa, los resultados, un gráfico dibujado,
// los casos que sobreviven a una recarga y la aplicación sin red.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { Servir, Abrir_Navegador, Abrir_App, Abrir_Ejemplo, Escribir } from './comun.mjs';

let servidor;
let navegador;

before(async () => {
  servidor = await Servir();
  navegador = await Abrir_Navegador();
});

after(async () => {
  await navegador?.close();
  servidor?.Cerrar();
});

async function Indicador(pagina, caja) {
  await pagina.locator('#solapa-7').click();
  return pagina.locator(`#indicador-${caja} .valor`).textContent();
}

test('editar el ejemplo: 1.500 es mil quinientos, 0.75 se rechaza y los resultados cambian', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  assert.equal(await pagina.locator('#campo-0-0').inputValue(), '3,00');
  const van_antes = await Indicador(pagina, 3);
  assert.match(van_antes, /^\$ /);

  await pagina.locator('#solapa-0').click();
  // El sueldo fijo: "1.500" lleva punto de miles.
  const sueldo = await Escribir(pagina, 0, 12, '1.500');
  assert.equal(await sueldo.inputValue(), '1.500,00');
  // Tab lleva al campo siguiente.
  assert.equal(await pagina.evaluate(() => document.activeElement.id), 'campo-0-13');

  // "0.75" no es un número del programa: el mensaje junto al campo y el texto de antes.
  const superficie = await Escribir(pagina, 0, 0, '0.75');
  const nota = pagina.locator('.nota-campo.mensaje');
  await nota.waitFor();
  assert.match(await nota.textContent(), /use la coma para los decimales/);
  assert.equal(await superficie.inputValue(), '3,00');
  assert.equal(await pagina.evaluate(() => document.activeElement.id), 'campo-0-0');

  // Enter también deja el campo y sigue.
  const plantas = pagina.locator('#campo-0-3');
  await plantas.click();
  await plantas.press('Control+A');
  await plantas.pressSequentially('2.000');
  await plantas.press('Enter');
  assert.equal(await plantas.inputValue(), '2.000,00');

  const van_despues = await Indicador(pagina, 3);
  assert.notEqual(van_despues, van_antes);
  assert.match(await pagina.locator('#nombre-caso').textContent(), /\*$/);
  await contexto.close();
});

test('un gráfico de los resultados se dibuja y su tabla se exporta', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  await pagina.locator('#solapa-7').click();
  const marco = pagina.frameLocator('#grafico-costos0 iframe');
  await marco.locator('canvas').waitFor();
  // Pixeles que no son blancos: Chart.js dibujó las líneas.
  const pintados = await marco.locator('canvas').evaluate(async (c) => {
    await new Promise((r) => setTimeout(r, 1500));
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let k = 0; k < d.length; k += 4) if (d[k + 3] > 0 && (d[k] < 200 || d[k + 1] < 200)) n++;
    return n;
  });
  assert.ok(pintados > 500, `pixeles pintados: ${pintados}`);

  await pagina.locator('#grafico-costos0 summary').click();
  const tabla = pagina.locator('#grafico-costos0 table');
  await tabla.waitFor();
  assert.equal(await tabla.locator('th').first().textContent(), 'Año o periodo');
  const [descarga] = await Promise.all([
    pagina.waitForEvent('download'),
    pagina.locator('#grafico-costos0 button', { hasText: 'Exportar CSV' }).click(),
  ]);
  assert.equal(descarga.suggestedFilename(), 'costos0.csv');
  await contexto.close();
});

test('lo guardado sigue al recargar; sin red la aplicación abre igual', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  await Escribir(pagina, 0, 12, '2.500');
  await pagina.locator('#guardar').click();
  await pagina.waitForFunction(() => !document.getElementById('nombre-caso').textContent.endsWith('*'));
  // El trabajador de servicio tiene todo guardado antes de cortar la red.
  await pagina.evaluate(() => navigator.serviceWorker.ready);

  await contexto.setOffline(true);
  await pagina.reload();
  await pagina.waitForSelector('body[data-listo="1"]', { timeout: 60000 });
  const casos = await pagina.locator('#lista-casos .titulo').allTextContents();
  assert.equal(casos.length, 1, casos.join(', '));
  await Abrir_Ejemplo(pagina);
  assert.equal(await pagina.locator('#campo-0-12').inputValue(), '2.500,00');
  await contexto.close();
});
