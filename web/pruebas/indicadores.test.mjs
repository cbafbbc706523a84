// Lo que muestra la página "Resultados" y lo que dan los gráficos y los
// estudios, igual que en la máquina.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';

import { Abrir, base_nativa, Con_Carpeta, Diferencias, Nativo, ruta_ejemplo, texto_ejemplo } from './comun.mjs';

let nucleo;
before(async () => {
  nucleo = await Abrir();
  nucleo.Escribir_Caso(nucleo.Caso_De_Entradas(texto_ejemplo, 'ejemplo'));
});

test('los indicadores del ejemplo son los de --caso', () => {
  const [caso, ...nativos] = Nativo('--db', base_nativa, '--caso', '1').trimEnd().split('\n');
  assert.match(caso, /^Caso\t1 Ejemplo/);
  const { cajas, nota_tasa } = nucleo.Leer_Indicadores();
  assert.deepEqual(cajas.map((c) => `${c.rotulo}\t${c.texto}`), nativos);
  assert.ok(cajas.every((c) => !('error_modelo' in c)));
  assert.equal(nota_tasa, '');
});

test('un campo escrito mueve los indicadores como el caso guardado con ese texto', async () => {
  const otro = await Abrir();
  try {
    // La superficie (Datos, primer campo) a 4 ha, escrita como la escribe el usuario.
    otro.Escribir_Caso(otro.Caso_De_Entradas(texto_ejemplo, 'ejemplo'));
    const antes = otro.Leer_Indicadores().cajas[0].texto;
    assert.deepEqual(otro.Escribir_Campo(0, 0, ' 4 '), { escrito: true, guardado: '4,00', pantalla: '4,00', motivo: '' });
    assert.notEqual(otro.Leer_Indicadores().cajas[0].texto, antes);
    const caso = otro.Leer_Caso();
    const igual = await Abrir();
    igual.Escribir_Caso(caso);
    assert.deepEqual(igual.Leer_Indicadores(), otro.Leer_Indicadores());
    assert.equal(igual.Volcar(), otro.Volcar());
    // Lo que no es un número no llega al modelo y se dice por qué.
    const r = otro.Escribir_Campo(0, 0, '0.75');
    assert.equal(r.escrito, false);
    assert.match(r.motivo, /use la coma para los decimales/);
    assert.equal(otro.Volcar(), igual.Volcar());
    igual.Cerrar();
  } finally {
    otro.Cerrar();
  }
});

test('una celda: su valor como lo lee --get y su texto', () => {
  // Un número, un rótulo, una celda vacía.
  for (const celda of ['cash flow!C17', 'cash flow!C18', 'Entrada!C3', 'Entrada!A3', 'Entrada!B3']) {
    const nativo = Nativo('--input', ruta_ejemplo, '--get', celda).replace(/\n$/, '');
    assert.equal(`${celda}\t${nucleo.Leer_Celda(celda).valor}`, nativo);
  }
  const tir = nucleo.Leer_Celda('cash flow!C17');
  assert.equal(tir.tipo, 'numero');
  assert.equal(typeof tir.numero, 'number');
  assert.match(tir.contenido, /^=/);
  assert.throws(() => nucleo.Leer_Celda('No hay!A1'), /hoja/);
});

test('los datos de cada gráfico son los data.xml de --grafico', () => {
  const { graficos } = nucleo.Catalogo();
  assert.ok(graficos.length >= 10);
  Con_Carpeta((carpeta) => {
    for (const { id } of graficos) {
      const dir = path.join(carpeta, id);
      Nativo('--input', ruta_ejemplo, '--carpeta', dir, '--grafico', id);
      assert.equal(nucleo.Datos_Grafico(id).datos, readFileSync(path.join(dir, 'data.xml'), 'utf8'), id);
    }
  });
  assert.throws(() => nucleo.Datos_Grafico('nada'), /No hay gráfico/);
});

test('los estudios son los de --equilibrio y --sensibilidad', () => {
  const nativo = Nativo('--input', ruta_ejemplo, '--equilibrio', '--amplitud', '20', '--paso', '5', '--variacion', '15',
                        '--sensibilidad');
  const sensibilidad = nucleo.Calcular_Sensibilidad({ amplitud: 20, paso: 5 });
  const web = nucleo.Calcular_Equilibrios().tabla.texto + sensibilidad.van.texto + '\n' + sensibilidad.tir.texto +
              '\n' + nucleo.Calcular_Tornado(15).tabla.texto;
  assert.ok(web === nativo, Diferencias(web, nativo));
  assert.throws(() => nucleo.Calcular_Sensibilidad({ amplitud: 30, paso: 0 }));
});
