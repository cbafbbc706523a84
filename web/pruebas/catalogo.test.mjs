// El catálogo que la página usa en lugar de repetirlo, y el validador con los
// valores del caso que tiene el núcleo.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { Abrir } from './comun.mjs';

let nucleo, catalogo;
before(async () => {
  nucleo = await Abrir();
  catalogo = nucleo.Catalogo();
});

test('el catálogo: ocho páginas, cada campo con su celda propia y su página', () => {
  assert.equal(catalogo.paginas.length, 8);
  assert.equal(catalogo.paginas[7].titulo, 'Resultados');
  assert.equal(catalogo.campos.length, 198);
  const celdas = new Set(catalogo.campos.map((c) => c.celda));
  assert.equal(celdas.size, catalogo.campos.length, 'dos campos con la misma celda');
  for (const c of catalogo.campos) {
    assert.ok(c.pagina >= 0 && c.pagina < 8 && c.titulo && c.titulo_completo, JSON.stringify(c));
    assert.ok(['', '%', '%%'].includes(c.tipo));
    assert.equal(c.maximo, c.tipo === '' ? null : 100);
    // La unidad que la página muestra junto a la caja: "%" es la de los porcentajes.
    assert.ok(c.unidad && !c.unidad.includes(' '), JSON.stringify(c));
    assert.equal(c.unidad === '%', c.tipo !== '', JSON.stringify(c));
  }
  assert.deepEqual(catalogo.indicadores.map((i) => i.caja), [1, 2, 3, 6, 8, 10, 12, 4, 5, 7, 9, 11, 13]);
});

// Un caso vacío con estos textos guardados.
function Caso(textos) {
  const caso = { textos: Array.from({ length: 8 }, () => []), maquinaria_propia: false, metodo: -1 };
  for (const [[p, i], t] of textos) caso.textos[p][i] = t;
  return caso;
}

test('el validador controla cada regla en su momento con los demás campos del caso', () => {
  const porcentaje = catalogo.campos.find((c) => c.tipo === '%');
  const [interno, exportacion] = catalogo.campos.filter((c) => c.suma);
  const cuotas = catalogo.campos.find((c) => c.plazo && c.plazo.anio === 1 && c.indice === c.plazo.cuotas[1]);
  nucleo.Escribir_Caso(Caso([[[5, exportacion.indice], '60'], [cuotas.plazo.gracia, '5']]));
  for (const [campo, texto, momento, regla] of [
    [porcentaje, '100', 'al_escribir', null],
    [porcentaje, '101', 'al_escribir', 'tope'],
    [porcentaje, '101', 'al_dejar', 'tope'],
    [porcentaje, '101', 'al_perder_foco', null],
    [interno, '40', interno.suma.momento, null],
    [interno, '41', interno.suma.momento, 'suma_grupo'],
    [cuotas, '14', 'al_perder_foco', null],
    [cuotas, '15', 'al_perder_foco', 'plazo_prestamo'],
  ]) {
    const v = nucleo.Validar(campo.pagina, campo.indice, texto, momento);
    assert.equal(v?.regla ?? null, regla, `${campo.titulo_completo} = ${texto} ${momento}`);
    if (regla === 'tope') assert.equal(v.aviso, campo.avisos_tope[momento]);
  }
  assert.throws(() => nucleo.Validar(0, 999, '1', 'al_dejar'), /No hay campo/);
  assert.throws(() => nucleo.Validar(0, 0, '1', 'nunca'), /Momento desconocido/);
});

test('un porcentaje escrito se guarda en puntos y llega al modelo como fracción', () => {
  const c = catalogo.campos.find((c) => c.tipo === '%');
  nucleo.Abrir_Modelo();
  assert.deepEqual(nucleo.Escribir_Campo(c.pagina, c.indice, ' 20 '), { escrito: true, guardado: '20', pantalla: '20 %', motivo: '' });
  assert.equal(nucleo.Leer_Celda(`Entrada!${c.celda}`).numero, 0.2);
  assert.equal(nucleo.Leer_Caso().textos[c.pagina][c.indice], '20');
});
