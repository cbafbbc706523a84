// La comparación de casos del enlace, igual que `cereza-modelo --comparar`:
// el ejemplo y una copia con otra superficie, guardados en una base aparte.
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { Abrir, base_nativa, Con_Carpeta, Diferencias, Nativo, texto_ejemplo } from './comun.mjs';

test('la tabla de Comparar_Casos es la de --comparar; de 2 a 8 casos', async () => {
  const nucleo = await Abrir();
  await Con_Carpeta((carpeta, escribir) => {
    const base = path.join(carpeta, 'data.db');
    copyFileSync(base_nativa, base);
    const archivo = path.join(carpeta, 'uno.cereza');
    Nativo('--db', base, '--exportar-casos', '1', archivo);
    const exportado = JSON.parse(readFileSync(archivo, 'utf8'));
    const [uno] = exportado.casos;
    const dos = { ...uno, nombre: 'Cuatro hectáreas', paginas: structuredClone(uno.paginas) };
    dos.paginas[0]['Entrada!C3'] = '4,00';
    Nativo('--db', base, '--importar-casos', escribir('dos.cereza', JSON.stringify({ ...exportado, casos: [dos] })));
    const nativo = Nativo('--db', base, '--comparar', '1,2');

    const caso = nucleo.Caso_De_Entradas(texto_ejemplo, 'ejemplo');
    const casos = [{ ...caso, nombre: uno.nombre }, { ...caso, nombre: dos.nombre, textos: structuredClone(caso.textos) }];
    casos[1].textos[0][0] = '4,00';
    const r = nucleo.Comparar_Casos({ casos });
    const tabla = [r.tabla.encabezados, ...r.tabla.filas].map((f) => f.join('\t') + '\n').join('');
    const esperado = (r.aviso ? r.aviso + '\n' : '') + tabla;
    assert.equal(esperado, nativo, Diferencias(esperado, nativo));
    assert.ok(r.distintos > 0);
    for (const nombre of ['acumulado.xml', 'acumulado.settings.xml', 'van.xml', 'van.settings.xml']) {
      assert.ok(r.archivos[nombre].length > 0, nombre);
    }
    assert.throws(() => nucleo.Comparar_Casos({ casos: [caso] }), /de 2 a 8 casos/);
  });
});
