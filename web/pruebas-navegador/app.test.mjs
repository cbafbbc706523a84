// La aplicación en Chromium de verdad: el ejemplo guardado la primera vez, la
// edición con la notación del programa, los resultados, un gráfico dibujado,
// los casos que sobreviven a una recarga y la aplicación sin red.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

import { CARPETA, Servir, Abrir_Navegador, Abrir_App, Abrir_Ejemplo, Escribir } from './comun.mjs';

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

test('cada caja muestra su unidad a la derecha: «Otros gastos» por año en cosecha y por kilo en comercialización', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  for (const [p, i, unidad] of [[5, 32, '$/año'], [5, 33, '$/kg'], [5, 28, '$/ha/año'], [2, 29, '$/m'], [6, 2, 'cuotas']]) {
    await pagina.locator(`#solapa-${p}`).click();
    const caja = pagina.locator(`#campo-${p}-${i}`);
    const rotulo = pagina.locator(`#unidad-${p}-${i}`);
    assert.equal(await rotulo.textContent(), unidad);
    assert.ok(await rotulo.isVisible(), `${p},${i}: la unidad no se ve`);
    assert.equal(await caja.getAttribute('aria-describedby'), `unidad-${p}-${i}`);
    const c = await caja.boundingBox();
    const u = await rotulo.boundingBox();
    assert.ok(u.x >= c.x + c.width && u.x - (c.x + c.width) < 20, `${p},${i}: no está junto a la caja`);
    assert.ok(Math.abs(u.y + u.height / 2 - (c.y + c.height / 2)) < c.height / 2, `${p},${i}: no está en su fila`);
  }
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

test('el riesgo en trabajadores da el resumen de la corrida entera con esa semilla; si el caso cambia, desactualizado; Cancelar la corta', async () => {
  const { Abrir_Nucleo } = await import(new URL('nucleo.mjs', `file://${CARPETA}/`).href);
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  await pagina.locator('#solapa-9').click();
  await pagina.locator('#riesgo-simulaciones').fill('1.300');
  await pagina.locator('#riesgo-semilla').fill('7');
  await pagina.getByRole('button', { name: 'Simular' }).click();
  const tabla = pagina.locator('#riesgo-salida table').first();
  await tabla.waitFor({ timeout: 120000 });
  const filas = await tabla.locator('tbody tr').evaluateAll((trs) => trs.map((tr) => [...tr.cells].map((c) => c.textContent)));

  // La misma corrida de una vez, en Node, sobre el ejemplo.
  const nucleo = await Abrir_Nucleo();
  const texto = await readFile(path.join(CARPETA, 'ejemplos/monte-3ha-vastel.txt'), 'utf8');
  nucleo.Escribir_Caso(nucleo.Caso_De_Entradas(texto, 'ejemplo'));
  const entera = nucleo.Resumir_Riesgo(nucleo.Simular({ simulaciones: 1300, semilla: 7 }));
  assert.deepEqual(filas, entera.resumen.filas);

  const estado = pagina.locator('#riesgo-estado');
  const viejos = pagina.locator('#riesgo-desactualizado');
  assert.equal(await estado.textContent(), 'Listo.');
  assert.equal(await viejos.isVisible(), false);

  // El caso cambia (la exportación de 7 a 4): los resultados siguen a la
  // vista, con el aviso del programa, y ya no «Listo.»; con el 7 de vuelta
  // son otra vez los del caso.
  const Exportacion = async (texto) => {
    await pagina.locator('#solapa-0').click();
    await Escribir(pagina, 0, 6, texto);
    await pagina.locator('#solapa-9').click();
  };
  await Exportacion('4');
  assert.equal(await viejos.textContent(),
    'Desactualizado: el caso cambió después de este cálculo; vuelva a simular para verlo con los datos nuevos.');
  assert.ok(await viejos.isVisible());
  assert.equal(await estado.textContent(), '');
  assert.equal(await tabla.locator('tbody tr').count(), filas.length);
  await Exportacion('7');
  assert.equal(await viejos.isVisible(), false);

  // Una corrida larga, cancelada: los botones vuelven y no queda ningún
  // resultado (ni los de antes, que la corrida reemplazó).
  await pagina.locator('#riesgo-simulaciones').fill('200.000');
  await pagina.getByRole('button', { name: 'Simular' }).click();
  await pagina.getByRole('button', { name: 'Cancelar' }).click();
  assert.equal(await estado.textContent(), 'Simulación cancelada.');
  assert.ok(await pagina.getByRole('button', { name: 'Simular' }).isEnabled());
  assert.equal(await pagina.locator('#riesgo-salida table').count(), 0);
  assert.equal(await viejos.isVisible(), false);

  // Distribuciones que el núcleo no entiende: su mensaje, y no se simula.
  await pagina.getByText('Distribuciones').click();
  await pagina.getByLabel('Líneas clave=valor (vacío: las de siempre)').fill('cualquiera=1');
  await pagina.getByRole('button', { name: 'Simular' }).click();
  assert.match(await pagina.locator('#riesgo-estado').textContent(), /clave desconocida «cualquiera»/);
  assert.ok(await pagina.getByRole('button', { name: 'Simular' }).isEnabled());
  await contexto.close();
});

test('la lista de casos: nuevo, duplicar, renombrar, borrar con confirmación; cambios sin guardar', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  const titulos = () => pagina.locator('#lista-casos .titulo').allTextContents();
  const ejemplo = (await titulos())[0];

  await pagina.getByRole('button', { name: `Duplicar ${ejemplo}` }).click();
  await pagina.waitForFunction(() => document.querySelectorAll('#lista-casos .titulo').length === 2);
  assert.ok((await titulos()).includes(`${ejemplo} (copia)`));

  await pagina.getByRole('button', { name: `Renombrar ${ejemplo} (copia)` }).click();
  await pagina.locator('#pregunta-valor').fill('Exportación a $ 8');
  await pagina.getByRole('button', { name: 'Aceptar' }).click();
  await pagina.getByRole('button', { name: 'Exportación a $ 8', exact: true }).waitFor();

  // Un nombre con un carácter de control (aquí, un tabulador pegado) no se
  // pone: el aviso dice cuál y dónde, y el caso conserva el suyo.
  await pagina.getByRole('button', { name: 'Renombrar Exportación a $ 8' }).click();
  await pagina.locator('#pregunta-valor').fill('Monte\tnorte');
  await pagina.getByRole('button', { name: 'Aceptar' }).click();
  await pagina.waitForFunction(() => /tabulador/.test(document.getElementById('pregunta-texto')?.textContent));
  assert.equal(await pagina.locator('#pregunta-texto').textContent(),
    'El nombre «Monte\\tnorte» tiene un carácter de control (\\t, tabulador) en la posición 6; un nombre de caso no puede tenerlos.');
  await pagina.locator('#pregunta').getByRole('button', { name: 'Aceptar' }).click();
  assert.ok((await titulos()).includes('Exportación a $ 8'));

  // Borrar pregunta antes; Cancelar no borra.
  await pagina.getByRole('button', { name: 'Borrar Exportación a $ 8' }).click();
  await pagina.locator('#pregunta').getByRole('button', { name: 'Cancelar' }).click();
  assert.equal((await titulos()).length, 2);
  await pagina.getByRole('button', { name: 'Borrar Exportación a $ 8' }).click();
  await pagina.locator('#pregunta').getByRole('button', { name: 'Borrar' }).click();
  await pagina.waitForFunction(() => document.querySelectorAll('#lista-casos .titulo').length === 1);

  // Un caso nuevo se abre vacío; al dejarlo con cambios, la pregunta.
  await pagina.getByRole('button', { name: 'Nuevo caso' }).click();
  await pagina.waitForSelector('#vista-caso:not([hidden])');
  assert.equal(await pagina.locator('#nombre-caso').textContent(), 'Caso nuevo');
  await Escribir(pagina, 0, 0, '4');
  await pagina.locator('#volver').click();
  assert.match(await pagina.locator('#pregunta-texto').textContent(), /cambios sin guardar/);
  await pagina.locator('#pregunta').getByRole('button', { name: 'Cancelar' }).click();
  assert.equal(await pagina.locator('#vista-caso').isVisible(), true);
  await pagina.locator('#volver').click();
  await pagina.locator('#pregunta').getByRole('button', { name: 'Guardar', exact: true }).click();
  await pagina.locator('#vista-casos').waitFor();
  await pagina.getByRole('button', { name: 'Caso nuevo', exact: true }).click();
  assert.equal(await pagina.locator('#campo-0-0').inputValue(), '4,00');
  await contexto.close();
});

test('comparar dos casos: la tabla con una columna por caso y sus dos gráficos', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  const ejemplo = (await pagina.locator('#lista-casos .titulo').allTextContents())[0];
  await pagina.getByRole('button', { name: `Duplicar ${ejemplo}` }).click();
  await pagina.waitForFunction(() => document.querySelectorAll('#lista-casos .elegir').length === 2);
  const comparar = pagina.locator('#comparar');
  await pagina.getByLabel(`Elegir ${ejemplo} para comparar`).check();
  assert.equal(await comparar.isDisabled(), true);
  await pagina.getByLabel(`Elegir ${ejemplo} (copia) para comparar`).check();
  await comparar.click();
  const tabla = pagina.locator('#comparacion table');
  await tabla.waitFor();
  const encabezados = await tabla.locator('thead th').allTextContents();
  assert.equal(encabezados.length, 4);
  assert.equal(encabezados[1], 'Unidad');
  assert.ok(encabezados.includes(`${ejemplo} (copia)`), encabezados.join(' | '));
  const filas_distintas = await tabla.locator('tbody tr').count();
  await pagina.getByLabel('Mostrar también los datos que no cambian').check();
  assert.ok(await tabla.locator('tbody tr').count() > filas_distintas);
  for (const id of ['acumulado', 'van']) {
    await pagina.frameLocator(`#comparacion-${id} iframe`).locator('canvas').waitFor();
  }
  await contexto.close();
});

test('el informe: las hojas del programa con sus gráficos dibujados, listo para imprimir', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  // La TIR que muestra la página "Resultados" (casilla 2) tiene que estar en el informe.
  await pagina.locator('#solapa-7').click();
  const tir = (await pagina.locator('#indicador-2 .valor').textContent()).trim();
  assert.match(tir, /%$/);
  await pagina.locator('#informe').click();
  const imprimir = pagina.getByRole('button', { name: 'Imprimir o guardar PDF' });
  await pagina.waitForFunction(() => /^\d+ hojas\.$/.test(document.getElementById('informe-estado')?.textContent),
    null, { timeout: 180000 });
  assert.ok(await imprimir.isEnabled());
  const informe = pagina.frameLocator('iframe.informe');
  const texto_informe = await informe.locator('body').textContent();
  assert.match(texto_informe, /Ejemplo: monte de 3 ha en Vastel/);
  assert.ok(texto_informe.includes(tir), `el informe no tiene la TIR ${tir}`);
  assert.ok(await informe.locator('iframe.grafico').count() >= 4);
  await informe.frameLocator('iframe.grafico').first().locator('canvas').waitFor();
  await pagina.getByRole('button', { name: 'Cerrar informe' }).click();
  assert.ok(await pagina.locator('#vista-caso').isVisible());
  await contexto.close();
});

test('teclado: Tab pasa de un campo al siguiente y sale del último; las subsolapas de Inversiones', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  const activo = () => pagina.evaluate(() => document.activeElement.id || document.activeElement.tagName);
  // La ayuda del campo que tiene el foco, la del catálogo.
  await pagina.locator('#campo-0-0').click();
  assert.match(await pagina.locator('#ayuda').textContent(), /hectáreas/);
  await pagina.locator('#campo-0-21').focus();
  await pagina.keyboard.press('Tab');
  assert.equal(await activo(), 'campo-0-22');
  await pagina.keyboard.press('Tab');
  assert.doesNotMatch(await activo(), /^campo-/);
  // Antes del primer campo, las solapas.
  await pagina.locator('#campo-0-0').focus();
  await pagina.keyboard.press('Shift+Tab');
  assert.equal(await activo(), 'solapa-9');

  // Las flechas pasan de solapa en solapa.
  await pagina.locator('#solapa-0').focus();
  await pagina.keyboard.press('ArrowRight');
  assert.equal(await activo(), 'solapa-1');
  assert.equal(await pagina.locator('#solapa-1').getAttribute('aria-selected'), 'true');
  assert.ok(await pagina.locator('#campo-1-0').isVisible());
  assert.ok(!(await pagina.locator('#campo-1-39').isVisible()));
  await pagina.getByRole('tab', { name: 'Otras inversiones' }).click();
  assert.ok(await pagina.locator('#campo-1-39').isVisible());
  assert.ok(!(await pagina.locator('#campo-1-0').isVisible()));
  // Tab desde el último campo de la primera subsolapa la cambia.
  await pagina.getByRole('tab', { name: 'Inversiones en chacra' }).click();
  await pagina.locator('#campo-1-38').focus();
  await pagina.keyboard.press('Tab');
  assert.equal(await activo(), 'campo-1-39');
  assert.ok(await pagina.locator('#campo-1-39').isVisible());
  await contexto.close();
});

test('un caso exportado a .cereza vuelve a entrar con sus datos', async () => {
  const contexto = await navegador.newContext({ acceptDownloads: true });
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  await Escribir(pagina, 0, 12, '2.345');
  const [descarga] = await Promise.all([pagina.waitForEvent('download'), pagina.locator('#exportar-caso').click()]);
  const ruta = await descarga.path();
  const texto = await readFile(ruta, 'utf8');
  assert.equal(JSON.parse(texto).casos.length, 1);
  assert.match(texto, /"2\.345,00"/);

  await pagina.locator('#volver').click();
  await pagina.locator('#pregunta').getByRole('button', { name: 'No guardar' }).click();
  await pagina.locator('#importar').setInputFiles({ name: 'exportado.cereza', mimeType: 'application/json', buffer: Buffer.from(texto) });
  await pagina.waitForFunction(() => document.querySelectorAll('#lista-casos .titulo').length === 2);
  assert.equal(await pagina.locator('#nota-casos').textContent(), 'Se importó 1 caso.');
  // Un archivo que no es de casos: el mensaje del núcleo, nada nuevo en la lista.
  await pagina.locator('#importar').setInputFiles({ name: 'roto.cereza', mimeType: 'application/json', buffer: Buffer.from('{') });
  await pagina.waitForFunction(() => document.getElementById('nota-casos').textContent !== 'Se importó 1 caso.');
  assert.match(await pagina.locator('#nota-casos').textContent(), /roto\.cereza/);
  assert.equal(await pagina.locator('#lista-casos .titulo').count(), 2);

  // El ejemplo quedó sin guardar (1.100); el importado lleva lo exportado.
  const valores = [];
  for (const k of [0, 1]) {
    await pagina.locator('#vista-casos').waitFor();
    const boton = pagina.locator('#lista-casos .titulo').nth(k);
    const nombre = await boton.textContent();
    await boton.click();
    await pagina.waitForFunction((n) => document.getElementById('nombre-caso').textContent === n, nombre);
    valores.push(await pagina.locator('#campo-0-12').inputValue());
    await pagina.locator('#volver').click();
  }
  assert.deepEqual(valores.sort(), ['1.100,00', '2.345,00']);
  await contexto.close();
});

test('Análisis con otras opciones; una que no vale, con el mensaje del núcleo', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  await pagina.locator('#solapa-8').click();
  const grilla = pagina.locator('#pagina-8 table').nth(1);
  await grilla.waitFor();
  assert.equal(await grilla.locator('thead th').count(), 8);
  await pagina.locator('#analisis-amplitud').fill('20');
  await pagina.locator('#analisis-paso').fill('5');
  await pagina.getByRole('button', { name: 'Calcular' }).click();
  await pagina.waitForFunction(() => document.querySelectorAll('#pagina-8 table')[1].tHead.rows[0].cells.length === 10);
  await pagina.locator('#analisis-paso').fill('0');
  await pagina.getByRole('button', { name: 'Calcular' }).click();
  assert.match(await pagina.locator('#pagina-8 .nota-campo').textContent(), /paso/);

  // El caso cambia y, con esa opción, Análisis no se puede volver a calcular:
  // lo que se ve es de antes, con el aviso del programa, hasta que se calcula.
  const viejos = pagina.locator('#analisis-desactualizado');
  assert.equal(await viejos.isVisible(), false);
  await pagina.locator('#solapa-0').click();
  await Escribir(pagina, 0, 6, '4');
  await pagina.locator('#solapa-8').click();
  assert.ok(await viejos.isVisible());
  assert.equal(await viejos.textContent(), 'Desactualizado: el caso cambió después de este cálculo; vuelva a abrir el ' +
    'análisis para verlo con los datos nuevos.');
  assert.equal(await grilla.locator('thead th').count(), 10, 'la grilla de antes, entera');
  await pagina.locator('#analisis-amplitud').fill('30');
  await pagina.locator('#analisis-paso').fill('10');
  await pagina.getByRole('button', { name: 'Calcular' }).click();
  assert.equal(await viejos.isVisible(), false);
  assert.equal(await grilla.locator('thead th').count(), 8);
  await contexto.close();
});

test('cerrar la pestaña con cambios sin guardar pregunta antes; sin cambios, no', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  await Escribir(pagina, 0, 0, '5');
  const pregunta = pagina.waitForEvent('dialog');
  await pagina.close({ runBeforeUnload: true });
  const dialogo = await pregunta;
  assert.equal(dialogo.type(), 'beforeunload');
  await dialogo.dismiss();
  assert.equal(pagina.isClosed(), false);

  // Guardado, se cierra sin preguntar.
  await pagina.locator('#guardar').click();
  await pagina.waitForFunction(() => !document.getElementById('nombre-caso').textContent.endsWith('*'));
  let preguntas = 0;
  pagina.on('dialog', (d) => { preguntas++; d.dismiss(); });
  const cerrada = pagina.waitForEvent('close');
  await pagina.close({ runBeforeUnload: true });
  await cerrada;
  assert.equal(preguntas, 0);
  await contexto.close();
});

test('Manual abre en otra pestaña la página del navegador, con sus imágenes, sin dejar el caso', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  await Escribir(pagina, 0, 0, '5');
  const [manual] = await Promise.all([contexto.waitForEvent('page'), pagina.getByRole('link', { name: 'Manual' }).click()]);
  await manual.waitForLoadState('load');
  assert.equal(await manual.title(), 'Cereza — Cereza en el navegador');
  const imagenes = await manual.evaluate(() => [...document.images].map((i) => i.complete && i.naturalWidth > 0));
  assert.ok(imagenes.length >= 2 && imagenes.every(Boolean), String(imagenes));
  // El caso sigue abierto, con su cambio.
  assert.equal(await pagina.locator('#campo-0-0').inputValue(), '5,00');
  await contexto.close();
});

// Un caso que no vende nada (los tres precios en 0) no tiene TIR ni recupero:
// Resultados, Análisis y la comparación lo dicen con las palabras del núcleo,
// y el porqué al dejar el puntero encima (las mismas que da el núcleo en Node).
test('sin TIR ni recupero: cada página lo dice con palabras y su porqué', async () => {
  const { Abrir_Nucleo } = await import(new URL('nucleo.mjs', `file://${CARPETA}/`).href);
  const nucleo = await Abrir_Nucleo();
  const texto = await readFile(path.join(CARPETA, 'ejemplos/monte-3ha-vastel.txt'), 'utf8');
  const caso = nucleo.Caso_De_Entradas(texto, 'ejemplo');
  for (const i of [5, 6, 7]) caso.textos[0][i] = '0';
  nucleo.Escribir_Caso(caso);
  const ayuda = Object.fromEntries(nucleo.Leer_Indicadores().cajas.map((c) => [c.caja, c.ayuda]));
  const grilla_nucleo = nucleo.Calcular_Sensibilidad({});
  const ayuda_grilla = grilla_nucleo.tir.ayudas.find((a) => a.fila === 0 && a.columna === 1).texto;
  assert.match(ayuda[2], /nunca cambia de signo/);
  assert.match(ayuda[6], /no llega a ser positivo/);

  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  for (const i of [5, 6, 7]) await Escribir(pagina, 0, i, '0');
  await pagina.locator('#guardar').click();
  await pagina.waitForFunction(() => !document.getElementById('nombre-caso').textContent.endsWith('*'));
  const Celda = async (celda) => ({ texto: (await celda.textContent()).trim(), ayuda: await celda.getAttribute('title') });

  await pagina.locator('#solapa-7').click();
  // Una casilla: el texto de su valor y la ayuda de la casilla entera.
  const Casilla = async (caja) => ({ texto: (await caja.locator('.valor').textContent()).trim(),
                                     ayuda: await caja.getAttribute('title') });
  const resultados = {};
  for (const c of [2, 4, 6, 7]) resultados[c] = await Casilla(pagina.locator(`#indicador-${c}`));
  await pagina.locator('#solapa-8').click();
  const grilla = pagina.locator('#pagina-8 table', { has: pagina.locator('th', { hasText: 'TIR: rendimiento' }) });
  await grilla.waitFor();
  const analisis_tir = await Celda(grilla.locator('tbody tr').first().locator('td').nth(1));
  const analisis_indicador = await Casilla(pagina.locator('#pagina-8 .indicador', { hasText: 'TIR sin financiamiento' }));

  // La comparación con una copia: las dos columnas sin TIR.
  await pagina.locator('#volver').click();
  const ejemplo = (await pagina.locator('#lista-casos .titulo').allTextContents())[0];
  await pagina.getByRole('button', { name: `Duplicar ${ejemplo}` }).click();
  await pagina.waitForFunction(() => document.querySelectorAll('#lista-casos .elegir').length === 2);
  await pagina.getByLabel(`Elegir ${ejemplo} para comparar`).check();
  await pagina.getByLabel(`Elegir ${ejemplo} (copia) para comparar`).check();
  await pagina.locator('#comparar').click();
  const fila = pagina.locator('#comparacion table tbody tr', { has: pagina.locator('td', { hasText: /^TIR sin financiamiento$/ }) });
  await fila.waitFor();
  // La primera columna es el rótulo y la segunda, la unidad.
  const comparada = await Celda(fila.locator('td').nth(2));
  const recupero = await Celda(pagina.locator('#comparacion table tbody tr',
    { has: pagina.locator('td', { hasText: /^Recupero inversión sin financiamiento$/ }) }).locator('td').nth(3));

  const esperados = [
    ['Resultados: TIR sin financiamiento', resultados[2], 'Sin TIR', ayuda[2]],
    ['Resultados: TIR con financiamiento', resultados[4], 'Sin TIR', ayuda[4]],
    ['Resultados: recupero sin financiamiento', resultados[6], 'No se recupera en 20 años', ayuda[6]],
    ['Resultados: recupero con financiamiento', resultados[7], 'No se recupera en 20 años', ayuda[7]],
    ['Análisis: TIR sin financiamiento', analisis_indicador, 'Sin TIR', ayuda[2]],
    ['Análisis: grilla de la TIR', analisis_tir, 'Sin TIR', ayuda_grilla],
    ['Comparación: TIR sin financiamiento', comparada, 'Sin TIR', ayuda[2]],
    ['Comparación: recupero sin financiamiento', recupero, 'No se recupera en 20 años', ayuda[6]],
  ];
  for (const [donde, visto, texto_esperado, ayuda_esperada] of esperados) {
    assert.equal(visto.texto, texto_esperado, donde);
    assert.equal(visto.ayuda, ayuda_esperada, donde);
  }
  nucleo.Cerrar();
  await contexto.close();
});
