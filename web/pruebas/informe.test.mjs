// El informe del enlace es el que arma el programa (cereza-modelo
// --informe-html), hoja por hoja y archivo por archivo: el ejemplo y diez
// casos al azar, con el riesgo de una semilla fija y las opciones de partida
// de cada caso (el equipo antiheladas, si lo tiene), que decide el núcleo.
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';

import { Abrir, Azar, carpeta_web, Caso_Al_Azar, Con_Carpeta, Diferencias, Nativo, texto_ejemplo } from './comun.mjs';

// Una corrida corta con una semilla que no es la de siempre.
const kConfig = 'simulaciones=1000\nsemilla=7\n';

let nucleo, catalogo;
before(async () => {
  nucleo = await Abrir();
  catalogo = nucleo.Catalogo();
});

// Los ajustes de cada gráfico que usó cereza-modelo (los de la base del
// programa; la página lee los mismos de sus archivos, con otros blancos): el
// enlace arma el informe con esos.
function Ajustes_Usados(carpeta) {
  const ajustes = {};
  for (const { id } of catalogo.graficos) {
    const ruta = path.join(carpeta, `${id}.settings.xml`);
    if (existsSync(ruta)) ajustes[id] = readFileSync(ruta, 'utf8');
  }
  return ajustes;
}

// Las hojas del informe (lo de antes de la primera, la cabecera, va primero).
const Hojas = (html) => html.split('<section class="hoja">');
// El primer título de una hoja, para decir cuál difiere.
const Titulo = (hoja) => hoja.match(/<h[12][^>]*>([^<]*)</)?.[1] ?? '(sin título)';
// Una etiqueta por renglón: las diferencias se leen.
const Renglones = (html) => html.replaceAll('><', '>\n<');

// Los archivos de la carpeta, con los de sus subcarpetas ("vendor/…").
function Archivos(carpeta, dentro = '') {
  return readdirSync(path.join(carpeta, dentro), { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? Archivos(carpeta, path.join(dentro, e.name)) : [path.join(dentro, e.name)]).sort();
}

// El informe de `caso` en el enlace y en cereza-modelo, comparados.
function Igual_Informe(caso, que) {
  // El caso en la forma de los archivos .cereza: el mismo, byte por byte, en
  // los dos lados. Su número no cuenta: leído de un archivo, no está guardado.
  nucleo.Escribir_Caso(caso);
  const forma = { ...nucleo.Caso_Actual(), numero: 1, nombre: caso.nombre };
  Con_Carpeta((carpeta, escribir) => {
    const archivo = escribir('caso.cereza', nucleo.Texto_Archivo_Casos({ casos: [forma] }).texto);
    const config = escribir('riesgo.txt', kConfig);
    const destino = path.join(carpeta, 'informe');
    const salida = Nativo('--input', archivo, '--riesgo-config', config, '--informe-html', destino);
    const html = readFileSync(path.join(destino, 'informe.html'), 'utf8');
    assert.match(salida, /^Informe\t.*informe\.html\t\d+ páginas\n$/);
    // La fecha del pie es la del día en que corrió cereza-modelo: la misma para el enlace.
    const [, dia, mes, anio] = html.match(/ · (\d\d)\/(\d\d)\/(\d{4})<\/span>/);

    nucleo.Escribir_Caso(forma);
    const web = nucleo.Armar_Informe({ nombre: caso.nombre, fecha: [Number(anio), Number(mes), Number(dia)],
                                       config: kConfig, ajustes: Ajustes_Usados(destino) });
    const hojas_web = Hojas(web.html), hojas_nativo = Hojas(html);
    assert.equal(hojas_web.length, hojas_nativo.length, `${que}: las hojas`);
    for (let i = 0; i < hojas_web.length; ++i) {
      const a = Renglones(hojas_web[i]), b = Renglones(hojas_nativo[i]);
      assert.ok(a === b, `${que}, hoja ${i} (${Titulo(hojas_web[i])}):\n${Diferencias(a, b)}`);
    }
    assert.ok(html.includes('simulaciones con la semilla 7') || html.includes('no se simula el riesgo'), que);

    // Cada archivo de los gráficos, con el mismo texto; los que se copian,
    // de la carpeta de los gráficos de cada uno.
    for (const a of web.archivos) {
      const nativo = readFileSync(path.join(destino, a.nombre), 'utf8');
      const esperado = a.copia_de ? readFileSync(path.join(carpeta_web, 'graficos', a.copia_de), 'utf8') : a.texto;
      assert.ok(nativo === esperado, `${que}: ${a.nombre}\n${Diferencias(esperado, nativo)}`);
    }
    const piezas = ['cereza-graficos.js', path.join('vendor', 'chart.umd.min.js')];
    assert.deepEqual(Archivos(destino), [...web.archivos.map((a) => a.nombre), 'informe.html', ...piezas].sort(), que);
  });
}

test('el informe del ejemplo es el de --informe-html, con el equipo antiheladas del caso', () => {
  const ejemplo = { ...nucleo.Caso_De_Entradas(texto_ejemplo, 'ejemplo'), nombre: 'Ejemplo' };
  Igual_Informe(ejemplo, 'ejemplo');
  nucleo.Escribir_Caso(ejemplo);
  const { html } = nucleo.Armar_Informe({ nombre: 'Ejemplo', config: kConfig });
  assert.match(html, /con antiheladas, × 0,2</);
});

test('diez casos al azar dan el informe de --informe-html', () => {
  const ejemplo = nucleo.Caso_De_Entradas(texto_ejemplo, 'ejemplo');
  for (let n = 1; n <= 10; ++n) {
    const { caso } = Caso_Al_Azar(Azar(100 + n), ejemplo, catalogo);
    Igual_Informe({ ...caso, nombre: `Al azar ${n}` }, `caso al azar ${n}`);
  }
});
