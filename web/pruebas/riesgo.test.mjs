// La simulación de riesgo en WebAssembly: la misma semilla da el mismo
// resumen que `cereza-modelo --riesgo`, entera o repartida en tramos (como
// se la reparten los trabajadores de la página).
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { before, test } from 'node:test';
import { Worker } from 'node:worker_threads';

import { Abrir, Diferencias, Nativo, ruta_ejemplo, texto_ejemplo } from './comun.mjs';

let nucleo, nativo;
before(async () => {
  nucleo = await Abrir();
  nucleo.Escribir_Entradas(texto_ejemplo);
  nativo = Nativo('--input', ruta_ejemplo, '--riesgo', '1000', '--semilla', '1');
});

const Texto = (resumen) => `Semilla\t1\n${resumen.texto}`;

for (const [nombre, cortes] of [
  ['entera', [0, 1000]],
  ['en dos mitades', [0, 500, 1000]],
  ['en tramos desparejos', [0, 1, 333, 334, 999, 1000]],
]) {
  test(`1.000 simulaciones con la semilla 1, ${nombre}, dan el resumen de --riesgo`, () => {
    const tramos = [];
    for (let k = 0; k + 1 < cortes.length; ++k)
      tramos.push(nucleo.Simular({ simulaciones: 1000, semilla: 1, desde: cortes[k], hasta: cortes[k + 1] }));
    const web = Texto(nucleo.Resumir_Riesgo(tramos));
    assert.ok(web === nativo, Diferencias(web, nativo));
  });
}

test('dos trabajadores, cada uno con su módulo y su mitad, dan el resumen de --riesgo', async () => {
  const tramos = await Promise.all([[0, 500], [500, 1000]].map(async ([desde, hasta]) => {
    const trabajador = new Worker(new URL('./trabajador-riesgo.mjs', import.meta.url), {
      workerData: { entradas: texto_ejemplo, pedido: { simulaciones: 1000, semilla: 1, desde, hasta } },
    });
    const [tramo] = await once(trabajador, 'message');
    await trabajador.terminate();
    return tramo;
  }));
  const web = Texto(nucleo.Resumir_Riesgo(tramos));
  assert.ok(web === nativo, Diferencias(web, nativo));
});

test('los tramos se piden dentro de la corrida y con opciones válidas', () => {
  assert.throws(() => nucleo.Simular({ simulaciones: 1000, semilla: 1, desde: 900, hasta: 1001 }), /tramo/);
  assert.throws(() => nucleo.Simular({ simulaciones: 10 }), /entre 100 y 1.000.000/);
  assert.throws(() => nucleo.Simular({ simulaciones: 100, semilla: 1.5 }), /semilla/);
  assert.throws(() => nucleo.Simular({ simulaciones: 100, config: 'nada=1' }), /nada/);
});
