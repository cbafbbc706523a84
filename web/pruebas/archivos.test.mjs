// Los archivos de casos (.cereza) van y vuelven entre la página y el
// programa: uno que escribe cereza-modelo se lee en WebAssembly con el mismo
// volcado, y uno que escribe la página se importa en cereza-modelo con los
// mismos indicadores y el mismo volcado.
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { before, test } from 'node:test';

import { Abrir, Azar, base_nativa, Con_Carpeta, Diferencias, Nativo, ruta_ejemplo } from './comun.mjs';

let nucleo;
before(async () => {
  nucleo = await Abrir();
});

// El volcado de --caso N --dump, sin el caso y sus trece indicadores del principio.
const Volcado_Nativo = (base, numero) => Nativo('--db', base, '--caso', String(numero), '--dump').split('\n').slice(14).join('\n');

function Igual_Volcado(web, nativo, que) {
  assert.ok(web.length > 0, 'el volcado no puede estar vacío');
  assert.ok(web === nativo, `${que}: el volcado difiere\n${Diferencias(web, nativo)}`);
}

test('un archivo que escribe cereza-modelo se lee igual y se vuelve a escribir igual', () => {
  Con_Carpeta((carpeta) => {
    const archivo = path.join(carpeta, 'ejemplo.cereza');
    Nativo('--db', base_nativa, '--exportar-casos', '1', archivo);
    const texto = readFileSync(archivo, 'utf8');
    const { casos } = nucleo.Leer_Archivo_Casos(texto, archivo);
    assert.equal(casos.length, 1);
    assert.equal(casos[0].numero, 1);
    assert.equal(nucleo.Texto_Archivo_Casos({ casos }).texto, texto, 'el mismo texto, byte por byte');
    const nativo = Volcado_Nativo(base_nativa, 1);
    // Por la línea de órdenes y abierto en el formulario, como la ventana.
    nucleo.Escribir_Caso(casos[0]);
    Igual_Volcado(nucleo.Volcar(), nativo, 'escrito');
    nucleo.Abrir_Modelo();
    nucleo.Llenar_Con_Caso(casos[0]);
    Igual_Volcado(nucleo.Volcar(), nativo, 'abierto');
    assert.deepEqual(nucleo.Caso_Actual(), casos[0]);
  });
});

// Un caso al azar alrededor del ejemplo, en la forma de los archivos, que
// las reglas del archivo admiten.
function Caso_Al_Azar(azar, ejemplo, n) {
  const caso = structuredClone(ejemplo);
  caso.numero = 0;
  caso.nombre = `Al azar ${n} «${'ñ'.repeat(n)}»`;
  caso.maquinaria_propia = azar() < 0.5;
  caso.metodo_preplantacion = ['ninguno', 'round_up', 'verdeo'][Math.floor(azar() * 3)];
  for (const pagina of caso.paginas)
    for (const clave of Object.keys(pagina)) {
      const r = azar();
      if (r < 0.1) pagina[clave] = '';
      else if (r < 0.4) {
        const numero = Number((pagina[clave] || '0').replace(/ %$/, '').replace(/\./g, '').replace(',', '.'));
        pagina[clave] = String(Math.round(numero * (0.5 + azar() * 0.5))).replace('.', ',');
      }
    }
  return caso;
}

test('un archivo que escribe la página se importa en cereza-modelo con los mismos indicadores', () => {
  Con_Carpeta((carpeta, escribir) => {
    const archivo = path.join(carpeta, 'ejemplo.cereza');
    Nativo('--db', base_nativa, '--exportar-casos', '1', archivo);
    const [ejemplo] = nucleo.Leer_Archivo_Casos(readFileSync(archivo, 'utf8')).casos;
    const azar = Azar(26);
    const casos = [1, 2, 3, 4].map((n) => Caso_Al_Azar(azar, ejemplo, n));
    const base = path.join(carpeta, 'data.db');
    copyFileSync(base_nativa, base);
    const importados = Nativo('--db', base, '--importar-casos', escribir('web.cereza', nucleo.Texto_Archivo_Casos({ casos }).texto))
      .trimEnd().split('\n').slice(1);
    assert.equal(importados.length, casos.length);
    importados.forEach((linea, k) => {
      const numero = linea.split('\t')[1];
      nucleo.Abrir_Modelo();
      nucleo.Llenar_Con_Caso(casos[k]);
      const que = `${casos[k].nombre} (${casos[k].metodo_preplantacion}, maquinaria propia ${casos[k].maquinaria_propia})`;
      const [titulo, ...indicadores] = Nativo('--db', base, '--caso', numero).trimEnd().split('\n');
      assert.equal(titulo, `Caso\t${numero} ${casos[k].nombre}`);
      assert.deepEqual(nucleo.Leer_Indicadores().cajas.map((c) => `${c.rotulo}\t${c.ordenes}`),
                       indicadores, que);
      Igual_Volcado(nucleo.Volcar(), Volcado_Nativo(base, numero), que);
    });
  });
});

test('un archivo que no se puede leer da el mensaje del programa, y uno malo no se escribe', () => {
  Con_Carpeta((carpeta, escribir) => {
    const archivo = path.join(carpeta, 'ejemplo.cereza');
    Nativo('--db', base_nativa, '--exportar-casos', '1', archivo);
    const bien = readFileSync(archivo, 'utf8');
    const malo = escribir('malo.cereza', bien.replace('"Entrada!B35": "', '"Entrada!B35": "x'));
    let mensaje = '';
    assert.throws(() => nucleo.Leer_Archivo_Casos(readFileSync(malo, 'utf8'), malo), (e) => {
      mensaje = e.message;
      return /caso 1 \(número 1\): Inversiones, Entrada!B35: /.test(e.message);
    });
    let nativo = '';
    try {
      Nativo('--db', path.join(carpeta, 'ninguna.db'), '--importar-casos', malo);
    } catch (e) {
      nativo = String(e.stderr);
    }
    assert.ok(nativo.includes(mensaje), `el mismo mensaje:\n  web:    ${mensaje}\n  nativo: ${nativo}`);
    const [ejemplo] = nucleo.Leer_Archivo_Casos(bien).casos;
    assert.throws(() => nucleo.Texto_Archivo_Casos({ casos: [{ ...ejemplo, tasa_descuento: '150' }] }),
                  /un porcentaje no puede superar el 100%/);
    assert.throws(() => nucleo.Leer_Archivo_Casos('{"formato": 1, "casos": []}', 'vacío.cereza'),
                  { message: 'vacío.cereza: el archivo no tiene casos.' });
  });
});

// Un caso fuera de las reglas entre campos (el destino suma 150 %): importarlo
// se rechaza igual en la página y en cereza-modelo; guardado así (una base
// vieja), se abre corregido al máximo restante, con el aviso que nombra el
// campo, y cuenta como cambiado.
test('un caso fuera de las reglas entre campos no se importa y se abre corregido', () => {
  Con_Carpeta((carpeta, escribir) => {
    const archivo = path.join(carpeta, 'ejemplo.cereza');
    Nativo('--db', base_nativa, '--exportar-casos', '1', archivo);
    const [ejemplo] = nucleo.Leer_Archivo_Casos(readFileSync(archivo, 'utf8')).casos;
    const malo = structuredClone(ejemplo);
    Object.assign(malo.paginas[5], { 'Entrada!C166': '90', 'Entrada!C167': '50', 'Entrada!C168': '10' });
    const texto = nucleo.Texto_Archivo_Casos({ casos: [ejemplo, malo] }).texto;
    const ruta = escribir('malo.cereza', texto);
    let mensaje = '';
    assert.throws(() => nucleo.Leer_Archivo_Casos(texto, ruta), (e) => {
      mensaje = e.message;
      return e.message.includes('caso 2 (número 1) «') &&
        e.message.includes('Costos operativos, Destino de la producción: Mercado interno 90 % + Exportación 50 % + Industria 10 % = 150 %.');
    });
    let nativo = '';
    try {
      Nativo('--db', path.join(carpeta, 'ninguna.db'), '--importar-casos', ruta);
    } catch (e) {
      nativo = String(e.stderr);
    }
    assert.ok(nativo.includes(mensaje), `el mismo mensaje:\n  web:    ${mensaje}\n  nativo: ${nativo}`);

    nucleo.Abrir_Modelo();
    const abierto = nucleo.Llenar_Con_Caso(malo);
    assert.equal(abierto.corregido, true);
    assert.ok(abierto.mensaje.includes('Costos operativos, «Exportación»: ' +
      'El porcentaje no puede superar el 100%, por favor revise los valores\r\nMáximo restante es 10%'), abierto.mensaje);
    assert.equal(nucleo.Caso_Actual().paginas[5]['Entrada!C167'], '10');
    assert.equal(nucleo.Llenar_Con_Caso(ejemplo).corregido, false);
  });
});

// Un nombre con un carácter de control no se pone (al renombrar, al
// duplicar), no entra por un archivo ni sale a uno, con el mismo mensaje que
// el programa; un caso guardado antes con un nombre así se sigue abriendo.
test('un nombre con un carácter de control se rechaza diciendo cuál y dónde', () => {
  const [escape, nulo] = ['\x1b[31mrojo', 'Lote\0B'];
  assert.equal(nucleo.Falla_Nombre(escape),
    'el nombre «\\x1b[31mrojo» tiene un carácter de control (\\x1b, escape) en la posición 1; un nombre de caso no puede tenerlos.');
  assert.match(nucleo.Falla_Nombre(nulo), /\(\\0, nulo\) en la posición 5;/);
  assert.equal(nucleo.Falla_Nombre('Ñandú «norte» 🍒'), '');
  nucleo.Abrir_Modelo();
  for (const [nombre, donde] of [[escape, '(\\x1b, escape) en la posición 1'], [nulo, '(\\0, nulo) en la posición 5']]) {
    const archivo = JSON.stringify({ formato: 1, casos: [{ ...nucleo.Caso_Actual(), nombre, numero: 4 }] });
    assert.throws(() => nucleo.Leer_Archivo_Casos(archivo, 'x.cereza'),
      (e) => e.message.startsWith('x.cereza, caso 1 (número 4): el nombre «') && e.message.includes(donde));
    // Lo que se exportaría se vuelve a leer antes: el mismo mensaje que al importar.
    assert.throws(() => nucleo.Texto_Archivo_Casos({ casos: [{ ...nucleo.Caso_Actual(), nombre, numero: 4 }] }),
      (e) => e.message.startsWith('casos, caso 1 (número 4): el nombre «') && e.message.includes(donde));
    nucleo.Abrir_Modelo();
    nucleo.Llenar_Con_Caso({ ...nucleo.Caso_Actual(), nombre });
    assert.equal(nucleo.Caso_Actual().nombre, nombre, 'un caso guardado antes se sigue abriendo');
  }
});

// El CSV de cada tabla lo arma el núcleo: un caso llamado como una fórmula
// lleva un apóstrofo; los números, también los negativos, van tal cual.
test('el CSV de una tabla no deja una fórmula en un nombre de caso', () => {
  const caso = nucleo.Caso_De_Entradas(readFileSync(ruta_ejemplo, 'utf8'), 'ejemplo');
  const r = nucleo.Comparar_Casos({ casos: [{ ...caso, nombre: '=HYPERLINK("http://x.example/";"clic")' },
    { ...caso, nombre: '+1' }] });
  assert.ok(r.tabla.csv.startsWith('Indicador;Unidad;"\'=HYPERLINK(""http://x.example/"";""clic"")";\'+1\r\n'), r.tabla.csv);
  assert.ok(r.tabla.csv.includes(';-$ '), 'un importe negativo, tal cual');
  nucleo.Abrir_Modelo();
  nucleo.Escribir_Caso(caso);
  const flujo = nucleo.Tabla_Resultado('fondos0');
  assert.ok(flujo.csv.startsWith(`${flujo.encabezados.join(';')}\r\n`), flujo.csv.slice(0, 200));
  assert.ok(/;-\d/.test(flujo.csv) && !flujo.csv.includes(";'"), 'los flujos negativos, como números');
});
