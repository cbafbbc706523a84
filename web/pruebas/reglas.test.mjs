// Las reglas de edición de la ventana, manejadas desde JavaScript como las
// maneja la página: las mismas secuencias que las pruebas de las reglas del
// programa, con una pantalla falsa que mueve el foco como el navegador (el
// campo que lo deja pasa por Dejar_Campo, el que llega por Tomar_Foco), y el
// caso que queda, guardado en un archivo .cereza, da en cereza-modelo los
// indicadores que muestra la página.
import assert from 'node:assert/strict';
import path from 'node:path';
import { copyFileSync, readFileSync } from 'node:fs';
import { before, test } from 'node:test';

import { Abrir, base_nativa, Con_Carpeta, Nativo } from './comun.mjs';

const kPorcentaje = 'El porcentaje no puede superar el 100%, por favor revise los valores';
const kAvisoCaracter = 'Este campo admite solo cifras, la coma para los decimales y el punto para los miles.';
const kAvisoNegativo = 'Este campo no admite números negativos.';

const Igual_Clave = (a, b) => a !== null && b !== null && a.pagina === b.pagina && a.indice === b.indice;
const Clave = (pagina, indice) => ({ pagina, indice });

// Lo que hace la página con los Cambios, sin navegador: guarda el estado de
// cada caja, junta mensajes y avisos, y mueve el foco como la pantalla falsa
// de las pruebas del programa (un pedido de foco hecho mientras se mueve se
// atiende al terminar).
class Pantalla {
  constructor(nucleo) {
    this.nucleo = nucleo;
    this.cajas = new Map();
    this.foco = null;
    this.pendiente = null;
    this.moviendo = false;
    this.mensajes = [];
    this.avisos = [];
    this.selecciones = [];
    this.Aplicar(nucleo.Estado_Formulario());
  }

  Caja(pagina, indice) { return this.cajas.get(`${pagina}:${indice}`); }
  Texto(pagina, indice) { return this.Caja(pagina, indice).texto; }

  Aplicar(cambios) {
    for (const c of cambios.campos) this.cajas.set(`${c.pagina}:${c.indice}`, c);
    if (cambios.mensaje !== null) this.mensajes.push({ texto: cambios.mensaje, campo: cambios.mensaje_campo });
    if (cambios.aviso !== null) this.avisos.push(cambios.aviso.texto);
    if (cambios.seleccionar !== null) this.selecciones.push(cambios.seleccionar);
    this.ultimos = cambios;
    if (cambios.foco !== null) this.Dar_Foco(cambios.foco.pagina, cambios.foco.indice);
    return cambios;
  }

  Dar_Foco(pagina, indice) {
    this.pendiente = Clave(pagina, indice);
    if (this.moviendo) return;
    this.moviendo = true;
    while (this.pendiente) {
      const destino = this.pendiente;
      this.pendiente = null;
      if (this.foco && Igual_Clave(destino, this.foco)) continue;
      const antes = this.foco;
      this.foco = destino;
      if (antes) this.Aplicar(this.nucleo.Dejar_Campo(antes.pagina, antes.indice));
      if (Igual_Clave(this.foco, destino)) this.Aplicar(this.nucleo.Tomar_Foco(destino.pagina, destino.indice));
    }
    this.moviendo = false;
  }

  // Tomar el campo y escribir tecla por tecla: cada tecla pasa por Tecla y,
  // si se escribe, la caja cambia su texto (Texto_Escrito).
  Escribir(pagina, indice, texto) {
    this.Dar_Foco(pagina, indice);
    let t = '';
    for (const ch of texto) {
      const { tecla } = this.Aplicar(this.nucleo.Tecla(pagina, indice, ch.codePointAt(0)));
      if (tecla === 0) continue;
      const ahora = this.Texto(pagina, indice);
      t = (ahora === t || t === '' ? t : ahora) + String.fromCodePoint(tecla);
      this.Aplicar(this.nucleo.Texto_Escrito(pagina, indice, t));
    }
  }
  Intro(pagina, indice) { return this.Aplicar(this.nucleo.Tecla(pagina, indice, 13)); }
  Tab(pagina, indice, atras = false) { return this.Aplicar(this.nucleo.Tabular(pagina, indice, atras)); }
  Celda(celda) { return this.nucleo.Leer_Celda(celda).valor; }
}

let nucleo;
before(async () => {
  nucleo = await Abrir();
});

// Cada fila: lo que hace el usuario sobre un caso nuevo y lo que tiene que quedar.
const filas = [
  {
    que: '"1.500" e Intro: mil quinientos, en el modelo, y el foco al siguiente',
    hacer(p) {
      p.Escribir(0, 1, '1.500');
      p.Intro(0, 1);
    },
    ver(p) {
      assert.equal(p.Texto(0, 1), '1.500,00');
      assert.equal(p.Caja(0, 1).resaltado, false);
      assert.equal(p.Celda('Entrada!C4'), '1500');
      assert.deepEqual(p.foco, Clave(0, 2));
      assert.equal(p.Texto(0, 2), '0,00', 'el siguiente, en su forma de edición');
      assert.equal(p.Caja(0, 2).en_edicion, true);
      assert.deepEqual(p.mensajes, []);
    },
  },
  {
    que: '"0.75" no es un número: el mensaje junto al campo y el valor de antes',
    hacer(p) {
      p.Escribir(0, 0, '12,5');
      p.Dar_Foco(0, 1);
      p.Escribir(0, 0, '0.75');
      p.Dar_Foco(0, 1);
    },
    ver(p) {
      assert.equal(p.mensajes.length, 1);
      assert.match(p.mensajes[0].texto, /«0\.75»/);
      assert.match(p.mensajes[0].texto, /coma/);
      assert.match(p.mensajes[0].texto, /conserva el valor que tenía \(12,50\)/);
      assert.deepEqual(p.mensajes[0].campo, Clave(0, 0));
      assert.equal(p.Texto(0, 0), '12,50');
      assert.equal(p.Celda('Entrada!C3'), '12,5');
      assert.deepEqual(p.foco, Clave(0, 1));
    },
  },
  {
    que: 'un porcentaje de más vuelve al que tenía, con el foco y el texto seleccionado',
    hacer(p) {
      p.Escribir(1, 35, '15');
      p.Dar_Foco(0, 0);
      p.selecciones = [];
      p.Escribir(1, 35, '150');
    },
    ver(p) {
      assert.deepEqual(p.mensajes, [{ texto: kPorcentaje, campo: Clave(1, 35) }]);
      assert.equal(p.Texto(1, 35), '15');
      assert.deepEqual(p.foco, Clave(1, 35));
      assert.ok(p.selecciones.some((c) => Igual_Clave(c, Clave(1, 35))));
      assert.equal(p.Celda('Entrada!B37'), '0,15');
    },
  },
  {
    que: 'un porcentaje con decimales de más se controla al dejarlo y el foco vuelve',
    hacer(p) {
      p.Escribir(5, 35, '150');
      p.Dar_Foco(5, 36);
    },
    ver(p) {
      assert.deepEqual(p.mensajes, [
        { texto: 'El valor ingresado supera el 100%, por favor ingrese nuevamente el valor.', campo: Clave(5, 35) },
      ]);
      assert.deepEqual(p.foco, Clave(5, 35));
      assert.equal(p.Texto(5, 35), '0');
      assert.equal(p.Celda('Entrada!C163'), '0');
    },
  },
  {
    que: 'el destino de la producción suma 100 y el aviso da el máximo restante',
    hacer(p) {
      p.Escribir(5, 36, '50');
      p.Escribir(5, 37, '40');
      p.Escribir(5, 38, '20');
    },
    ver(p) {
      assert.deepEqual(p.mensajes, [{ texto: `${kPorcentaje}\r\nMáximo restante es 10%`, campo: Clave(5, 38) }]);
      assert.equal(p.Texto(5, 38), '0');
      assert.deepEqual(p.foco, Clave(5, 38));
    },
  },
  {
    que: 'los plazos de un préstamo no pasan la duración del modelo',
    hacer(p) {
      p.Escribir(6, 14, '10');
      p.Escribir(6, 15, '8');
      p.Dar_Foco(6, 16);
    },
    ver(p) {
      assert.equal(p.mensajes.length, 1);
      assert.match(p.mensajes[0].texto, /\r\nMáximo restante es entre nro de cuotas y años de gracia es 17 años\.$/);
      assert.deepEqual(p.foco, Clave(6, 15));
      assert.equal(p.Texto(6, 15), '0,00');
      assert.equal(p.Celda('Entrada!E178'), '0');
    },
  },
  {
    que: 'Tab y Mayús+Tab pasan de campo como Intro, sin escribir',
    hacer(p) {
      p.Escribir(0, 0, '7');
      p.Tab(0, 0);
      p.Escribir(0, 1, '5');
      p.Tab(0, 1, true);
      p.rastro = [p.foco];
      p.Dar_Foco(5, 23);
      p.Tab(5, 23, true);
      p.rastro.push(p.foco);
      p.Dar_Foco(1, 39);
      p.subpagina = p.Tab(1, 39, true).subpagina_inversiones;
      p.rastro.push(p.foco);
    },
    ver(p) {
      assert.deepEqual(p.rastro, [Clave(0, 0), Clave(5, 21), Clave(1, 38)]);
      assert.equal(p.subpagina, 0, 'vuelve a "Inversiones en chacra"');
      assert.equal(p.Texto(0, 0), '7,00');
      assert.equal(p.Texto(0, 1), '5,00');
      assert.equal(p.Celda('Entrada!C3'), '7');
      assert.equal(p.Celda('Entrada!C4'), '5');
    },
  },
  {
    que: 'lo pegado entra como lo escrito y llega al modelo al dejarlo, o no entra, con su aviso',
    hacer(p) {
      p.Dar_Foco(0, 0);
      p.pegados = ['12a', '$\u00A01.234,5 ', '-3'].map((t) => p.Aplicar(p.nucleo.Pegar(0, 0, t)).texto);
      p.queda = p.Texto(0, 0);
      p.Dar_Foco(5, 35);
      p.pegados.push(p.Aplicar(p.nucleo.Pegar(5, 35, '12,5 %')).texto);
      p.Dar_Foco(0, 1);
    },
    ver(p) {
      assert.deepEqual(p.pegados, [null, '1.234,5', null, '12,5']);
      assert.equal(p.queda, '1.234,5', 'lo rechazado no cambia el campo');
      assert.deepEqual(p.avisos, [kAvisoCaracter, kAvisoNegativo]);
      assert.deepEqual(p.mensajes, []);
      assert.equal(p.Texto(0, 0), '1.234,50');
      assert.equal(p.Celda('Entrada!C3'), '1234,5');
      assert.equal(p.Texto(5, 35), '12,5 %');
      assert.equal(p.Celda('Entrada!C163'), '0,125');
    },
  },
  {
    que: 'una letra no se escribe y se avisa; un signo menos, con su aviso',
    hacer(p) {
      p.Escribir(0, 0, '3a-');
    },
    ver(p) {
      assert.deepEqual(p.avisos, [kAvisoCaracter, kAvisoNegativo]);
      assert.equal(p.Texto(0, 0), '3');
    },
  },
  {
    que: 'la maquinaria propia habilita sus horas, deshabilita la hora contratada y pone su costo',
    hacer(p) {
      for (const [pagina, indice, texto] of [[0, 0, '3'], [0, 16, '1,5'], [1, 22, '100000'], [1, 24, '20000'], [0, 8, '45']])
        p.Escribir(pagina, indice, texto);
      p.Dar_Foco(0, 9);
      p.antes = p.Celda('Entrada!C23');
      p.Aplicar(p.nucleo.Elegir_Maquinaria_Propia(true));
      p.con = { costo: p.ultimos.costo_maquinaria, celda: p.Celda('Entrada!C23'), modelo: p.ultimos.modelo_cambiado };
      p.Dar_Foco(0, 7);
      p.Intro(0, 7);
      p.salto = p.foco;
    },
    ver(p) {
      assert.equal(p.antes, '45');
      assert.equal(p.con.costo, '72,33');
      assert.equal(p.con.celda, '72,33');
      assert.equal(p.con.modelo, true);
      assert.equal(p.Caja(0, 8).habilitado, false);
      assert.equal(p.Caja(5, 22).habilitado, true);
      assert.deepEqual(p.salto, Clave(0, 9), 'Intro salta la hora contratada');
      p.Aplicar(p.nucleo.Elegir_Maquinaria_Propia(false));
      assert.equal(p.Caja(0, 8).habilitado, true);
      assert.equal(p.Caja(5, 22).habilitado, false);
      assert.equal(p.Celda('Entrada!C23'), '45');
    },
  },
  {
    que: 'el método de preplantación marca su recuadro, habilita sus campos y copia su costo',
    hacer(p) {
      p.Aplicar(p.nucleo.Cambiar_Pagina(4));
      p.sin_metodo = p.foco;
      p.Aplicar(p.nucleo.Elegir_Metodo(1));
      p.Aplicar(p.nucleo.Cambiar_Pagina(4));
    },
    ver(p) {
      assert.equal(p.sin_metodo, null, 'sin método el foco no entra a la página');
      assert.deepEqual(p.ultimos.marco_metodo, [false, true]);
      assert.equal(p.ultimos.metodo, 1);
      assert.equal(p.Caja(4, 0).habilitado, false);
      assert.equal(p.Caja(4, 1).habilitado, true);
      assert.deepEqual(p.foco, Clave(4, 1));
      assert.equal(p.ultimos.ayuda, nucleo.Catalogo().campos.find((c) => c.pagina === 4 && c.indice === 1).ayuda);
      assert.equal(p.Celda('Plantación!D9'), p.Celda('costo de fertilizacion!E22'));
    },
  },
  {
    que: '"Usar" pone las plantas del marco en su campo y en el modelo',
    hacer(p) {
      p.Escribir(0, 1, '4');
      p.Escribir(0, 2, '0,75');
      p.Dar_Foco(0, 4);
      p.pista = p.ultimos.pista_marco;
      p.Aplicar(p.nucleo.Usar_Marco());
    },
    ver(p) {
      assert.equal(p.pista, 'Con este marco corresponden 3.333 plantas / ha');
      assert.equal(p.ultimos.pista_marco, '');
      assert.equal(p.Texto(0, 3), '3.333,00');
      assert.equal(p.Celda('Entrada!C6'), '3333');
      assert.deepEqual(p.foco, Clave(0, 4), 'el foco no se mueve');
    },
  },
  {
    que: 'la tasa con Intro se escribe y la página "Resultados" muestra los indicadores sin la ayuda',
    hacer(p) {
      const r = p.Aplicar(p.nucleo.Cambiar_Pagina(7));
      p.al_entrar = { mostrar: r.mostrar_indicadores, ayuda: r.ayuda_visible };
      p.Escribir(7, 0, '12');
      p.Intro(7, 0);
    },
    ver(p) {
      assert.deepEqual(p.al_entrar, { mostrar: true, ayuda: false });
      assert.equal(p.ultimos.mostrar_indicadores, true);
      assert.equal(p.ultimos.modelo_cambiado, true);
      assert.equal(p.Celda('Entrada!B183'), '0,12');
      assert.deepEqual(p.foco, Clave(7, 0));
      assert.equal(p.ultimos.pagina, 7);
    },
  },
];

test('las reglas de la ventana, desde la página, y los indicadores del caso que queda', () => {
  const casos = [], indicadores = [];
  for (const fila of filas) {
    nucleo.Abrir_Modelo();
    const p = new Pantalla(nucleo);
    try {
      fila.hacer(p);
      fila.ver(p);
    } catch (e) {
      e.message = `${fila.que}: ${e.message}`;
      throw e;
    }
    // Dejar el campo con el foco: lo escrito llega al modelo.
    p.Aplicar(nucleo.Cambiar_Pagina(7));
    p.Dar_Foco(0, 0);
    casos.push({ ...nucleo.Caso_Actual(), nombre: fila.que });
    indicadores.push(Indicadores(nucleo));
  }
  const nativos = Indicadores_Nativos(casos);
  filas.forEach((fila, k) => assert.deepEqual(indicadores[k], nativos[k], fila.que));
});

// Los indicadores de la página: un error del modelo, como lo dice cereza-modelo.
const Indicadores = (n) => n.Leer_Indicadores().cajas.map((c) => `${c.rotulo}\t${c.ordenes}`);

// Los casos, importados en una copia de la base, y los indicadores de cada uno en cereza-modelo.
function Indicadores_Nativos(casos) {
  return Con_Carpeta((carpeta, escribir) => {
    const base = path.join(carpeta, 'data.db');
    copyFileSync(base_nativa, base);
    const archivo = escribir('reglas.cereza', nucleo.Texto_Archivo_Casos({ casos }).texto);
    const importados = Nativo('--db', base, '--importar-casos', archivo).trimEnd().split('\n').slice(1);
    assert.equal(importados.length, casos.length);
    return importados.map((linea) => Nativo('--db', base, '--caso', linea.split('\t')[1]).trimEnd().split('\n').slice(1));
  });
}

test('un caso abierto muestra cada campo como la ventana y avisa lo que las reglas no admiten', async () => {
  const otro = await Abrir();
  try {
    const [ejemplo] = otro.Leer_Archivo_Casos(Texto_Ejemplo(), 'ejemplo.cereza').casos;
    const c = otro.Llenar_Con_Caso(ejemplo);
    assert.equal(c.campos.length, otro.Catalogo().campos.length, 'todos los campos');
    assert.equal(c.mensaje, null);
    assert.equal(c.foco, null, 'abrir no mueve el foco');
    assert.equal(c.metodo, 0);
    assert.deepEqual(otro.Caso_Actual(), ejemplo, 'lo que se guardaría es lo abierto');
    const huella = otro.Huella();
    assert.ok(Array.isArray(huella) && huella.every((h) => typeof h === 'string'));
    const p = new Pantalla(otro);
    p.Escribir(0, 0, '4');
    p.Dar_Foco(0, 1);
    assert.notDeepEqual(otro.Huella(), huella, 'un campo cambiado cambia la huella');
    p.Escribir(0, 0, '3');
    p.Dar_Foco(0, 1);
    assert.deepEqual(otro.Huella(), huella, 'y vuelve con el mismo valor');

    // Editado como en la ventana, guardado y abierto en cereza-modelo: los mismos indicadores.
    p.Escribir(0, 0, '4,5');
    p.Escribir(0, 4, '30');
    p.Aplicar(otro.Elegir_Maquinaria_Propia(true));
    p.Aplicar(otro.Elegir_Metodo(1));
    p.Escribir(5, 37, '60');
    p.Dar_Foco(5, 38);
    const editado = otro.Caso_Actual();
    assert.equal(editado.paginas[0]['Entrada!C3'], '4,50');
    assert.equal(otro.Leer_Caso().textos[0][0], '4,50', 'la forma de la línea de órdenes, al día');
    const web = Indicadores(otro);
    assert.ok(web.every((l) => !l.includes('#')), web.join('\n'));
    assert.deepEqual([web], Indicadores_Nativos([editado]));

    // Un destino de la producción que pasa de 100: se avisa al abrirlo,
    // nombrando el campo, que toma el máximo restante; el caso queda cambiado.
    const malo = structuredClone(ejemplo);
    malo.paginas[5]['Entrada!C168'] = '90';
    const m = otro.Llenar_Con_Caso(malo);
    assert.match(m.mensaje, /^Costos operativos, «Industria»: El porcentaje no puede superar el 100%.*\r\nMáximo restante es 10%/);
    assert.deepEqual(m.mensaje_campo, Clave(5, 38));
    assert.equal(m.campos.find((x) => x.pagina === 5 && x.indice === 38).texto, '10 %');
    assert.equal(m.corregido, true);
    assert.throws(() => otro.Llenar_Con_Caso({ ...ejemplo, tasa_descuento: '150' }), /un porcentaje no puede superar el 100%/);

    // Un caso escrito por la línea de órdenes es el que muestra después el formulario.
    otro.Escribir_Caso(ejemplo);
    const estado = otro.Estado_Formulario();
    assert.equal(estado.campos.find((x) => x.pagina === 0 && x.indice === 0).texto, '3,00');
    assert.equal(estado.metodo, 0);
    assert.throws(() => otro.Tomar_Foco(0, 99), /No hay campo 99 en la página 0/);
    assert.throws(() => otro.Cambiar_Pagina(8), /No hay página 8/);
  } finally {
    otro.Cerrar();
  }
});

// El caso de ejemplo en la forma de los archivos, tal como lo exporta cereza-modelo.
function Texto_Ejemplo() {
  return Con_Carpeta((carpeta) => {
    const archivo = path.join(carpeta, 'ejemplo.cereza');
    Nativo('--db', base_nativa, '--exportar-casos', '1', archivo);
    return readFileSync(archivo, 'utf8');
  });
}
