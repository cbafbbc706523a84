// Cada celda del libro, calculada en WebAssembly, tiene que dar el mismo texto
// que `cereza-modelo --dump` en la máquina: el caso de ejemplo y casos al azar.
import assert from 'node:assert/strict';
import { before, test } from 'node:test';

import { Abrir, Azar, base_nativa, Caso_Al_Azar, Con_Carpeta, Diferencias, Nativo, ruta_ejemplo, texto_ejemplo } from './comun.mjs';

let nucleo, catalogo;
before(async () => {
  nucleo = await Abrir();
  catalogo = nucleo.Catalogo();
});

function Igual_Volcado(web, nativo, que) {
  assert.ok(web.length > 0, 'el volcado no puede estar vacío');
  assert.ok(web === nativo, `${que}: el volcado difiere\n${Diferencias(web, nativo)}`);
}

test('las entradas del ejemplo dan el volcado de --input', () => {
  nucleo.Abrir_Modelo();
  nucleo.Escribir_Entradas(texto_ejemplo);
  Igual_Volcado(nucleo.Volcar(), Nativo('--input', ruta_ejemplo, '--dump'), 'ejemplo por entradas');
});

test('el ejemplo como caso da el volcado del caso guardado (--caso 1)', () => {
  nucleo.Escribir_Caso(nucleo.Caso_De_Entradas(texto_ejemplo, 'ejemplo'));
  // cereza-modelo muestra primero el caso y sus trece indicadores.
  const nativo = Nativo('--db', base_nativa, '--caso', '1', '--dump').split('\n').slice(14).join('\n');
  Igual_Volcado(nucleo.Volcar(), nativo, 'ejemplo como caso');
});

// Medir_Recalculo (make bench-web) recalcula el libro con las mismas
// entradas: ninguna celda cambia, y sin recálculos no hay medición.
test('medir el recálculo deja cada celda como estaba', () => {
  nucleo.Abrir_Modelo();
  nucleo.Escribir_Entradas(texto_ejemplo);
  const antes = nucleo.Volcar();
  const r = nucleo.Medir_Recalculo(3);
  assert.equal(r.n, 3);
  assert.ok(r.formulas > 1000 && Number.isFinite(r.media_us), JSON.stringify(r));
  assert.ok(nucleo.Volcar() === antes, 'el volcado cambió al medir');
  assert.throws(() => nucleo.Medir_Recalculo(0), /al menos 1/);
});

test('diez casos al azar dan el volcado de --input con sus valores', () => {
  nucleo.Abrir_Modelo();
  const ejemplo = nucleo.Caso_De_Entradas(texto_ejemplo, 'ejemplo');
  nucleo.Escribir_Caso(ejemplo);
  const volcado_ejemplo = nucleo.Volcar();
  Con_Carpeta((carpeta, escribir) => {
    for (let n = 1; n <= 10; ++n) {
      const { caso, lineas } = Caso_Al_Azar(Azar(n), ejemplo, catalogo);
      nucleo.Escribir_Caso(caso);
      // Las derivadas (costo de la maquinaria propia, de la preplantación)
      // las calcula el modelo: pasan con el valor que quedó en su celda (C23
      // es también un campo: la línea de la derivada va después).
      // La preplantación no se copia si su fórmula ya da ese costo.
      for (const celda of ['Entrada!C23', 'Plantación!D9']) {
        const { contenido } = nucleo.Leer_Celda(celda);
        if (!contenido.startsWith('=')) lineas.push(`${celda}=${contenido}`);
      }
      const ruta = escribir(`caso-${n}.txt`, lineas.join('\n') + '\n');
      const que = `caso al azar ${n} (maquinaria propia ${caso.maquinaria_propia}, método ${caso.metodo})`;
      const web = nucleo.Volcar();
      assert.notEqual(web, volcado_ejemplo, `${que}: el caso no llegó al modelo`);
      Igual_Volcado(web, Nativo('--input', ruta, '--dump'), que);
    }
  });
});
