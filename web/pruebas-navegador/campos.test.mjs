// Lo que se pega y lo que se escribe en los campos, en Chromium de verdad:
// pegar con Ctrl+V pasa por la regla de lo pegado y llega al modelo como lo
// escrito; las teclas que llegan seguidas mientras la página está ocupada
// caen en el campo donde está el foco en ese momento. Lo que se mira es el
// caso y el modelo del núcleo de la página, no lo que se dibuja.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';

import { CARPETA, Servir, Abrir_Navegador, Abrir_App, Abrir_Ejemplo, Teclas_Seguidas, Leer_Campos } from './comun.mjs';

const kAvisoCaracter = 'Este campo admite solo cifras, la coma para los decimales y el punto para los miles.';
const kAvisoNegativo = 'Este campo no admite números negativos.';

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

// La TIR sin financiamiento de la página «Resultados».
async function Tir(pagina) {
  await pagina.locator('#solapa-7').click();
  return (await pagina.locator('#indicador-2 .valor').textContent()).trim();
}

// El ejemplo en un núcleo aparte, en Node: lo que da escribir esos textos.
async function Nucleo_Ejemplo() {
  const { Abrir_Nucleo } = await import(new URL('nucleo.mjs', `file://${CARPETA}/`).href);
  const nucleo = await Abrir_Nucleo();
  const texto = await readFile(path.join(CARPETA, 'ejemplos/monte-3ha-vastel.txt'), 'utf8');
  nucleo.Escribir_Caso(nucleo.Caso_De_Entradas(texto, 'ejemplo'));
  return nucleo;
}

test('pegar con Ctrl+V: lo que entra es como lo escrito y la TIR lo sigue; lo que no, su aviso y el valor de antes', async () => {
  const contexto = await navegador.newContext({ permissions: ['clipboard-read', 'clipboard-write'] });
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  const escrito = await Nucleo_Ejemplo();
  assert.equal(await Tir(pagina), '16,53 %');
  // Cada fila, sobre lo que dejó la anterior: el campo, lo que se pega (con
  // el cursor en `cursor` en lugar de todo elegido), lo que muestra la caja
  // después (y dónde queda el cursor), lo que queda al dejarlo y, si no
  // entra, el aviso; `escrito` es lo que, escrito, da la misma TIR.
  const filas = [
    { campo: [0, 6], pegado: '9,00', caja: '9,00', queda: '9,00', escrito: '9', tir: '24,70 %' },
    { campo: [0, 6], pegado: '$\u00A07,00 ', caja: '7,00', fin: 4, queda: '7,00', escrito: '7' },
    { campo: [0, 6], pegado: '9 kg', aviso: kAvisoCaracter, caja: '7,00', queda: '7,00' },
    { campo: [0, 6], pegado: '−$ 303.391,82', aviso: kAvisoNegativo, caja: '7,00', queda: '7,00' },
    { campo: [0, 6], cursor: 1, pegado: '5', caja: '75,00', fin: 2, queda: '75,00', escrito: '75' },
    { campo: [5, 35], pegado: '12,5 %', caja: '12,5', queda: '12,5 %', escrito: '12,5' },
    { campo: [5, 35], pegado: '$ 12,5', aviso: kAvisoCaracter, caja: '12,5', queda: '12,5 %' },
    { campo: [0, 12], pegado: ' 1.500 ', caja: '1.500', queda: '1.500,00', escrito: '1.500' },
  ];
  for (const f of filas) {
    const [p, i] = f.campo;
    const que = `${f.pegado} en ${p}-${i}`;
    await pagina.locator(`#solapa-${p}`).click();
    const caja = pagina.locator(`#campo-${p}-${i}`);
    await caja.click();
    if (f.cursor !== undefined) await caja.evaluate((e, k) => e.setSelectionRange(k, k), f.cursor);
    await pagina.evaluate((t) => navigator.clipboard.writeText(t), f.pegado);
    await pagina.keyboard.press('Control+V');
    assert.equal(await caja.inputValue(), f.caja, que);
    const aviso = await pagina.locator(`#fila-${p}-${i} .nota-campo.aviso`).allTextContents();
    assert.deepEqual(aviso, f.aviso ? [f.aviso] : [], que);
    if (f.fin !== undefined) {
      assert.deepEqual(await caja.evaluate((e) => [e.selectionStart, e.selectionEnd]), [f.fin, f.fin], que);
    }
    await pagina.keyboard.press('Tab');
    assert.equal(await caja.inputValue(), f.queda, que);
    if (f.escrito) escrito.Escribir_Campo(p, i, f.escrito);
    const tir = escrito.Leer_Indicadores().cajas.find((c) => c.caja === 2).texto;
    if (f.tir) assert.equal(tir, f.tir, que);
    assert.equal(await Tir(pagina), tir, que);
  }
  await contexto.close();
});

test('teclas seguidas con la página ocupada: cada una en el campo donde quedó el foco', async () => {
  const contexto = await navegador.newContext();
  const pagina = await Abrir_App(contexto, servidor.url);
  await Abrir_Ejemplo(pagina);
  // Cada fila: el campo donde se empieza (con un clic, si la solapa no le
  // dio ya el foco), las teclas y lo que queda en el modelo (la celda de
  // cada campo) y en el caso, y dónde queda el foco.
  const filas = [
    {
      campo: [0, 12], teclas: '7 Tab 5 Tab', foco: 'campo-0-14',
      quedan: [[[0, 12], '7', '7,00'], [[0, 13], '5', '5,00']],
    },
    {
      campo: [0, 3], teclas: '4 0 0 Tab 3 0 0 Enter', foco: 'campo-0-5',
      quedan: [[[0, 3], '400', '400,00'], [[0, 4], '300', '300,00']],
    },
    {
      // 240 pasa del 100 %: vuelve a lo que tenía, elegido, y el 1 lo reemplaza.
      campo: [7, 0], teclas: '2 4 0 1 Enter',
      quedan: [[[7, 0], '0,01', '1']],
    },
    {
      // 2401 % se rechaza al dejarlo: el campo se queda con el foco y con su
      // valor de antes elegido, y el 3 lo reemplaza.
      campo: [5, 35], teclas: '2 4 0 1 Enter 3 Enter', foco: 'campo-5-36',
      quedan: [[[5, 35], '0,03', '3']],
    },
    {
      // El destino de la producción suma hasta 100 %: 35 + 65 + 10 se
      // rechaza al escribirlo y vuelve a 25; Mayús+Tab vuelve al anterior.
      campo: [5, 36], teclas: '3 5 Tab 4 5 Shift+Tab 3 0 Tab Tab', foco: 'campo-5-38',
      quedan: [[[5, 36], '0,3', '30'], [[5, 37], '0,45', '45'], [[5, 38], '0,1', '10']],
    },
  ];
  for (const f of filas) {
    const [p, i] = f.campo;
    await pagina.locator(`#solapa-${p}`).click();
    const caja = pagina.locator(`#campo-${p}-${i}`);
    if (!(await caja.evaluate((e) => e === document.activeElement))) await caja.click();
    await Teclas_Seguidas(pagina, f.teclas.split(' '));
    const campos = f.quedan.map(([c]) => c);
    const leidos = await Leer_Campos(pagina, campos);
    assert.deepEqual(leidos, f.quedan.map(([, modelo, guardado]) => ({ modelo, guardado })), f.teclas);
    if (f.foco) assert.equal(await pagina.evaluate(() => document.activeElement.id), f.foco, f.teclas);
  }
  await contexto.close();
});
