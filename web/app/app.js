// La edición web de Cereza: la lista de casos guardados en el navegador y el
// caso abierto, con sus páginas armadas desde el catálogo del núcleo. Nada de
// lo que decide el núcleo (rótulos, grupos, límites, mensajes) se repite aquí.
import { Abrir_Nucleo } from './nucleo.mjs';
import { Abrir_Reglas } from './reglas.js';
import * as almacen from './almacen.js';
import { Armar_Resultados } from './resultados.js';
import { Armar_Analisis } from './analisis.js';
import { Armar_Riesgo } from './riesgo.js';
import { Mostrar_Informe } from './informe.js';
import { Mostrar_Comparacion, MINIMO, MAXIMO } from './comparacion.js';
import { Preguntar, Descargar, Elemento } from './comun.js';

const $ = (id) => document.getElementById(id);
const EJEMPLO = 'ejemplos/monte-3ha-vastel.txt';
// El nombre que lleva en la base del programa.
const NOMBRE_EJEMPLO = 'Ejemplo: monte de 3 ha en Vastel';

const estado = {
  nucleo: null, catalogo: null, reglas: null,
  registro: null,          // el caso abierto, como está guardado
  huella: '',              // la huella del caso guardado, para saber si cambió
  pagina: 0,
  aplicando: false,        // mientras se mueve el foco por pedido del núcleo
  vistas: [],              // páginas que se rearman al cambiar el modelo
};

function Id_Campo(p, i) { return `campo-${p}-${i}`; }

// El núcleo de la página. Las pruebas en el navegador importan este mismo
// módulo y leen por él el caso y el modelo, no lo que se dibuja.
export function Nucleo() { return estado.nucleo; }

// ---------------------------------------------------------------- casos

async function Mostrar_Casos() {
  // Lo que quedó corriendo del caso que se deja (una simulación) se termina.
  for (const v of estado.vistas) v.Cerrar?.();
  estado.vistas = [];
  estado.registro = null;
  $('vista-caso').hidden = true;
  $('acciones-caso').hidden = true;
  $('nombre-caso').textContent = '';
  document.title = 'Cereza';
  $('vista-casos').hidden = false;
  const lista = $('lista-casos');
  lista.textContent = '';
  $('comparacion').textContent = '';
  const casos = await almacen.Listar_Casos();
  Contar_Elegidos();
  if (!casos.length) lista.append(Elemento('li', { textContent: 'No hay casos guardados.' }));
  for (const r of casos) {
    const li = Elemento('li', { dataset: { id: r.id } });
    const elegir = Elemento('input', { type: 'checkbox', className: 'elegir' });
    elegir.setAttribute('aria-label', `Elegir ${r.nombre} para comparar`);
    elegir.addEventListener('change', () => Contar_Elegidos());
    elegir._registro = r;
    const abrir = Elemento('button', { type: 'button', className: 'titulo', textContent: r.nombre });
    abrir.addEventListener('click', () => Abrir_Caso(r.id));
    const fecha = Elemento('span', { className: 'fecha', textContent: new Date(r.modificado).toLocaleString('es') });
    const duplicar = Elemento('button', { type: 'button', textContent: 'Duplicar' });
    duplicar.setAttribute('aria-label', `Duplicar ${r.nombre}`);
    duplicar.addEventListener('click', async () => {
      const nombre = `${r.nombre} (copia)`;
      if (await Rechazar_Nombre(nombre)) return;
      await almacen.Guardar_Caso({ nombre, caso: r.caso });
      Mostrar_Casos();
    });
    const borrar = Elemento('button', { type: 'button', textContent: 'Borrar' });
    borrar.setAttribute('aria-label', `Borrar ${r.nombre}`);
    borrar.addEventListener('click', async () => {
      const si = await Preguntar(`¿Borrar el caso «${r.nombre}»? No se puede deshacer.`, ['Borrar', 'Cancelar']);
      if (si !== 'Borrar') return;
      await almacen.Borrar_Caso(r.id);
      Mostrar_Casos();
    });
    const renombrar = Elemento('button', { type: 'button', textContent: 'Renombrar' });
    renombrar.setAttribute('aria-label', `Renombrar ${r.nombre}`);
    renombrar.addEventListener('click', async () => {
      const { boton, valor } = await Preguntar('Nombre del caso:', ['Aceptar', 'Cancelar'], r.nombre);
      if (boton !== 'Aceptar' || !valor || valor === r.nombre) return;
      if (await Rechazar_Nombre(valor)) return;
      await almacen.Guardar_Caso({ ...r, nombre: valor, caso: { ...r.caso, nombre: valor } });
      Mostrar_Casos();
    });
    li.append(elegir, abrir, fecha, renombrar, duplicar, borrar);
    lista.append(li);
  }
}

// Un nombre con un carácter de control (pegado de otro programa, o el de un
// caso guardado antes) no se pone: el núcleo dice cuál y dónde.
async function Rechazar_Nombre(nombre) {
  const falla = estado.nucleo.Falla_Nombre(nombre);
  if (!falla) return false;
  await Preguntar(falla.charAt(0).toUpperCase() + falla.slice(1), ['Aceptar']);
  return true;
}

function Elegidos() {
  return [...document.querySelectorAll('#lista-casos .elegir:checked')].map((e) => e._registro);
}

function Contar_Elegidos() {
  const n = Elegidos().length;
  $('comparar').disabled = n < MINIMO || n > MAXIMO;
  $('comparar').textContent = n ? `Comparar (${n})` : 'Comparar';
}

// El caso de ejemplo, la primera vez que se abre la aplicación en este navegador.
async function Guardar_Ejemplo_Si_Falta() {
  if (await almacen.Leer_Ajuste('ejemplo')) return;
  const texto = await (await fetch(EJEMPLO)).text();
  const caso = estado.reglas.Caso_De_Entradas(texto, 'monte-3ha-vastel.txt');
  caso.nombre = caso.nombre || NOMBRE_EJEMPLO;
  await almacen.Guardar_Caso({ nombre: caso.nombre, caso });
  await almacen.Guardar_Ajuste('ejemplo', true);
}

async function Caso_Nuevo() {
  const caso = estado.reglas.Caso_Nuevo();
  const nombres = new Set((await almacen.Listar_Casos()).map((r) => r.nombre));
  let nombre = 'Caso nuevo';
  for (let k = 2; nombres.has(nombre); k++) nombre = `Caso nuevo ${k}`;
  caso.nombre = nombre;
  const id = await almacen.Guardar_Caso({ nombre, caso });
  Abrir_Caso(id);
}

function Hay_Cambios() {
  return !!estado.registro && estado.reglas.Huella() !== estado.huella;
}

async function Abrir_Caso(id) {
  const registro = await almacen.Leer_Caso(id);
  if (!registro) return;
  estado.registro = registro;
  estado.nucleo.Abrir_Modelo();
  const cambios = estado.reglas.Llenar_Con_Caso(registro.caso);
  // Corregido al abrirlo (fuera de las reglas de los campos): lo que se ve no
  // es lo guardado, y dejar el caso pregunta.
  estado.huella = cambios.corregido ? null : estado.reglas.Huella();
  $('vista-casos').hidden = true;
  $('vista-caso').hidden = false;
  $('acciones-caso').hidden = false;
  Nombrar();
  Armar_Paginas();
  Aplicar(cambios);
  Aplicar(estado.reglas.Estado_Formulario());
  Mostrar_Pagina(0);
}

function Nombrar() {
  const marca = Hay_Cambios() ? ' *' : '';
  $('nombre-caso').textContent = estado.registro ? estado.registro.nombre + marca : '';
  document.title = estado.registro ? `${estado.registro.nombre}${marca} — Cereza` : 'Cereza';
}

async function Guardar() {
  const caso = estado.reglas.Caso_Actual();
  caso.nombre = estado.registro.nombre;
  estado.registro.caso = caso;
  estado.registro.id = await almacen.Guardar_Caso(estado.registro);
  estado.huella = estado.reglas.Huella();
  Nombrar();
}

// Antes de dejar un caso con cambios sin guardar.
async function Puede_Dejar_Caso() {
  if (!Hay_Cambios()) return true;
  const r = await Preguntar(`El caso «${estado.registro.nombre}» tiene cambios sin guardar. ¿Guardarlos?`,
    ['Guardar', 'No guardar', 'Cancelar']);
  if (r === 'Guardar') { await Guardar(); return true; }
  return r === 'No guardar';
}

// ---------------------------------------------------------------- archivos .cereza

async function Exportar(registros, nombre) {
  try {
    const texto = estado.reglas.Texto_Archivo_Casos({ casos: registros.map((r) => ({ ...r.caso, nombre: r.nombre })) });
    Descargar(texto, nombre, 'application/json');
  } catch (e) {
    $('nota-casos').textContent = e.message;
    $('ayuda').textContent = e.message;
  }
}

async function Importar(archivo) {
  const nota = $('nota-casos');
  try {
    const texto = await archivo.text();
    const { casos } = estado.reglas.Leer_Archivo_Casos(texto, archivo.name);
    for (const caso of casos) {
      await almacen.Guardar_Caso({ nombre: caso.nombre || archivo.name.replace(/\.cereza$/, ''), caso });
    }
    await Mostrar_Casos();
    nota.textContent = casos.length === 1 ? 'Se importó 1 caso.' : `Se importaron ${casos.length} casos.`;
  } catch (e) {
    nota.textContent = e.message;
  }
}

// ---------------------------------------------------------------- páginas

const PAGINAS_EXTRA = ['Análisis', 'Riesgo'];

function Armar_Paginas() {
  const { catalogo } = estado;
  const solapas = $('solapas');
  const cuerpo = $('paginas');
  solapas.textContent = '';
  cuerpo.textContent = '';
  estado.vistas = [];
  const titulos = catalogo.paginas.map((p) => p.titulo).concat(PAGINAS_EXTRA);
  titulos.forEach((titulo, p) => {
    const b = Elemento('button', { type: 'button', textContent: titulo, id: `solapa-${p}` });
    b.setAttribute('role', 'tab');
    b.setAttribute('aria-controls', `pagina-${p}`);
    b.addEventListener('click', () => Mostrar_Pagina(p));
    // Flechas: la solapa vecina, como en una barra de solapas.
    b.addEventListener('keydown', (ev) => {
      const paso = { ArrowRight: 1, ArrowLeft: -1 }[ev.key];
      if (!paso) return;
      ev.preventDefault();
      const q = (p + paso + titulos.length) % titulos.length;
      $(`solapa-${q}`).focus();
      Mostrar_Pagina(q);
      $(`solapa-${q}`).focus();
    });
    solapas.append(b);
    const sec = Elemento('section', { className: 'pagina', id: `pagina-${p}`, hidden: true });
    sec.setAttribute('role', 'tabpanel');
    sec.setAttribute('aria-labelledby', `solapa-${p}`);
    cuerpo.append(sec);
    if (p < catalogo.paginas.length) Armar_Pagina(sec, p);
  });
  const resultados = $(`pagina-${catalogo.paginas.length - 1}`);
  estado.vistas.push(Armar_Resultados(resultados, estado));
  estado.vistas.push(Armar_Analisis($(`pagina-${catalogo.paginas.length}`), estado));
  estado.vistas.push(Armar_Riesgo($(`pagina-${catalogo.paginas.length + 1}`), estado));
}

function Mostrar_Pagina(p) {
  estado.pagina = p;
  document.querySelectorAll('#solapas button').forEach((b, k) => b.setAttribute('aria-selected', String(k === p)));
  document.querySelectorAll('#paginas > section').forEach((s, k) => { s.hidden = k !== p; });
  if (p < estado.catalogo.paginas.length) Aplicar(estado.reglas.Cambiar_Pagina(p));
  for (const v of estado.vistas) v.Mostrada?.(p);
}

function Campos_De(p) {
  return estado.catalogo.campos.filter((c) => c.pagina === p);
}

function Armar_Pagina(sec, p) {
  const pagina = estado.catalogo.paginas[p];
  const campos = Campos_De(p);
  if (p === 6) { Armar_Prestamos(sec, p, campos); return; }
  // Los campos antes del primer grupo van en un grupo sin título.
  const grupos = [...pagina.grupos];
  const primero = Math.min(...grupos.map((g) => g.desde));
  if (primero > 0) grupos.unshift({ desde: 0, campos: primero, titulo: '' });
  let destino = sec;
  let subpaginas = null;
  if (pagina.subpaginas.length) {
    const barra = Elemento('div', { className: 'subsolapas' });
    barra.setAttribute('role', 'tablist');
    sec.append(barra);
    subpaginas = pagina.subpaginas.map((s, k) => {
      const b = Elemento('button', { type: 'button', textContent: s.titulo, id: `subsolapa-${p}-${k}` });
      b.setAttribute('role', 'tab');
      const cont = Elemento('div', { className: 'grupos', hidden: k !== 0 });
      cont.setAttribute('role', 'tabpanel');
      cont.setAttribute('aria-labelledby', b.id);
      b.addEventListener('click', () => Mostrar_Subpagina(p, k));
      barra.append(b);
      sec.append(cont);
      return { ...s, cont, boton: b };
    });
    estado.subpaginas = subpaginas;
    Mostrar_Subpagina(p, 0);
  } else {
    destino = Elemento('div', { className: 'grupos' });
    sec.append(destino);
  }
  grupos.forEach((g, k) => {
    const fs = Elemento('fieldset');
    if (g.titulo.trim()) fs.append(Elemento('legend', { textContent: g.titulo.trim() }));
    if (p === estado.catalogo.pagina_metodo && pagina.primeros.includes(g.desde)) {
      // La elección del método de preplantación encabeza cada uno de sus grupos.
      const metodo = pagina.primeros.indexOf(g.desde);
      fs.textContent = '';
      const leyenda = Elemento('legend');
      const r = Elemento('input', { type: 'radio', name: 'metodo', id: `metodo-${metodo}`, value: String(metodo) });
      r.addEventListener('change', () => { if (r.checked) Aplicar(estado.reglas.Elegir_Metodo(metodo)); });
      leyenda.append(r, Elemento('label', { htmlFor: r.id, textContent: ' ' + g.titulo.trim() }));
      fs.append(leyenda);
    }
    for (const c of campos.filter((c) => c.indice >= g.desde && c.indice < g.desde + g.campos)) {
      fs.append(Fila_Campo(c));
      if (c.pagina === estado.catalogo.hora_maquina_contratada[0] && c.indice === estado.catalogo.hora_maquina_contratada[1]) {
        fs.append(Casilla_Maquinaria());
      }
    }
    // La pista del marco de plantación (y «Usar») va en el módulo de plantación.
    if (p === 0 && k === 0) fs.append(Pista_Marco());
    const cont = subpaginas
      ? [...subpaginas].reverse().find((s) => g.desde >= s.desde).cont
      : destino;
    cont.append(fs);
  });
}

function Mostrar_Subpagina(p, k) {
  for (const [j, s] of estado.subpaginas.entries()) {
    s.cont.hidden = j !== k;
    s.boton.setAttribute('aria-selected', String(j === k));
  }
}

function Pista_Marco() {
  const fila = Elemento('div', { className: 'fila pista', id: 'pista-marco', hidden: true });
  const texto = Elemento('span', { id: 'pista-marco-texto' });
  const usar = Elemento('button', { type: 'button', textContent: 'Usar', title: 'Poner esas plantas en "Plantas / ha"' });
  usar.addEventListener('click', () => Aplicar(estado.reglas.Usar_Marco()));
  fila.append(texto, usar);
  return fila;
}

function Casilla_Maquinaria() {
  const fila = Elemento('div', { className: 'fila' });
  const casilla = Elemento('div', { className: 'casilla' });
  const ch = Elemento('input', { type: 'checkbox', id: 'maquinaria-propia' });
  ch.addEventListener('change', () => Aplicar(estado.reglas.Elegir_Maquinaria_Propia(ch.checked)));
  casilla.append(ch, Elemento('label', { htmlFor: ch.id, textContent: 'Utiliza maquinaria propia' }));
  const costo = Elemento('output', { id: 'costo-maquinaria', className: 'salida' });
  const rotulo = Elemento('label', { htmlFor: costo.id, textContent: 'Costo maquinaria propia' });
  // El costo propio es el de la hora de máquina: su unidad.
  const [p, i] = estado.catalogo.hora_maquina_contratada;
  const hora = estado.catalogo.campos.find((c) => c.pagina === p && c.indice === i);
  fila.append(casilla, rotulo, costo, Elemento('span', { className: 'unidad', textContent: hora.unidad }));
  return fila;
}

function Entrada(c) {
  const e = Elemento('input', { type: 'text', id: Id_Campo(c.pagina, c.indice), autocomplete: 'off' });
  e.inputMode = 'decimal';
  e.dataset.pagina = c.pagina;
  e.dataset.indice = c.indice;
  e.title = c.ayuda;
  Escuchar_Campo(e, c.pagina, c.indice);
  return e;
}

// La unidad del campo junto a su caja ("$/ha", "$/año", "%"…), la que da el
// catálogo del núcleo; la caja la nombra como su descripción.
function Unidad(c, e) {
  const u = Elemento('span', { className: 'unidad', id: `unidad-${c.pagina}-${c.indice}`, textContent: c.unidad });
  e.setAttribute('aria-describedby', u.id);
  return u;
}

function Fila_Campo(c) {
  const fila = Elemento('div', { className: 'fila', id: `fila-${c.pagina}-${c.indice}` });
  const e = Entrada(c);
  fila.append(Elemento('label', { htmlFor: e.id, textContent: c.titulo_completo }), e, Unidad(c, e));
  return fila;
}

// Costos financieros: la tabla de préstamos, una fila por año con sus cuatro columnas.
function Armar_Prestamos(sec, p, campos) {
  const columnas = estado.catalogo.columnas_prestamo;
  const fs = Elemento('fieldset');
  fs.append(Elemento('legend', { textContent: estado.catalogo.paginas[p].grupos[0].titulo.trim() }));
  const envoltura = Elemento('div', { className: 'tabla-envoltura' });
  const tabla = Elemento('table', { className: 'grilla prestamos' });
  const cab = Elemento('tr');
  cab.append(Elemento('th', { textContent: '' }));
  for (const col of columnas) cab.append(Elemento('th', { textContent: col, scope: 'col' }));
  tabla.append(Elemento('thead'));
  tabla.tHead.append(cab);
  const cuerpo = Elemento('tbody');
  for (let k = 0; k < campos.length; k += columnas.length) {
    const tr = Elemento('tr', { id: `fila-${p}-${k}` });
    tr.append(Elemento('th', { textContent: campos[k].titulo, scope: 'row' }));
    for (const c of campos.slice(k, k + columnas.length)) {
      const td = Elemento('td');
      const e = Entrada(c);
      e.setAttribute('aria-label', c.titulo_completo);
      const caja = Elemento('div', { className: 'con-unidad' });
      caja.append(e, Unidad(c, e));
      td.append(caja);
      tr.append(td);
    }
    cuerpo.append(tr);
  }
  tabla.append(cuerpo);
  envoltura.append(tabla);
  fs.append(envoltura);
  const nota = Elemento('div', { id: `notas-${p}` });
  fs.append(nota);
  sec.append(fs);
}

// ---------------------------------------------------------------- eventos de los campos

function Escuchar_Campo(e, p, i) {
  e.addEventListener('focus', () => {
    if (estado.aplicando) return;
    Aplicar(estado.reglas.Tomar_Foco(p, i));
  });
  e.addEventListener('blur', () => {
    if (estado.aplicando) return;
    Aplicar(estado.reglas.Dejar_Campo(p, i));
  });
  e.addEventListener('input', () => Aplicar(estado.reglas.Texto_Escrito(p, i, e.value)));
  e.addEventListener('paste', (ev) => {
    ev.preventDefault();
    // Al núcleo va el texto que quedaría: el de la caja con lo elegido
    // cambiado por lo pegado. Si entra, es como lo escrito (llega al modelo
    // al dejar el campo); si no (null), el aviso y la caja como estaba.
    const pegado = ev.clipboardData.getData('text/plain');
    const desde = e.selectionStart;
    const quedaria = e.value.slice(0, desde) + pegado + e.value.slice(e.selectionEnd);
    const r = estado.reglas.Pegar(p, i, quedaria);
    if (typeof r.texto === 'string') {
      // Lo que entra es un trozo de ese texto (sin blancos, "$" ni "%"
      // alrededor): el cursor, al final de lo pegado, como al escribirlo.
      const inicio = r.texto ? Math.max(0, quedaria.indexOf(r.texto)) : 0;
      const cursor = Math.min(Math.max(desde + pegado.length - inicio, 0), r.texto.length);
      e.value = r.texto;
      e.setSelectionRange(cursor, cursor);
    }
    Aplicar(r);
  });
  e.addEventListener('keydown', (ev) => {
    if (ev.ctrlKey || ev.metaKey || ev.altKey) return;
    if (ev.key === 'Tab') {
      ev.preventDefault();
      Mover(p, i, estado.reglas.Tabular(p, i, ev.shiftKey), ev.shiftKey);
    } else if (ev.key === 'Enter') {
      ev.preventDefault();
      Mover(p, i, estado.reglas.Tecla(p, i, 13), false);
    } else if ((ev.key.length === 1 || ev.key === 'Backspace')) {
      const codigo = ev.key === 'Backspace' ? 8 : ev.key.codePointAt(0);
      const r = estado.reglas.Tecla(p, i, codigo);
      if (!r.tecla) ev.preventDefault();
      else if (r.tecla !== codigo) {
        // El núcleo cambió la tecla por otra: se escribe la que dijo.
        ev.preventDefault();
        e.setRangeText(String.fromCodePoint(r.tecla), e.selectionStart, e.selectionEnd, 'end');
        e.dispatchEvent(new Event('input'));
      }
      Aplicar(r);
    }
  });
}

// Tab e Intro: el núcleo dice adónde va el foco; irse es dejar el campo y
// llegar es tomar el otro, como en la ventana (el blur y el focus que siguen
// no lo repiten). Si al dejarlo el texto no entra, el foco se queda y el
// campo lo vuelve a tomar, con su valor elegido para escribir encima. Todo
// pasa aquí, en la misma tecla: la que sigue, aunque ya estuviera esperando,
// llega al campo donde quedó el foco.
function Mover(p, i, r, atras) {
  const destino = r.foco;
  if (r.mensaje || (destino && destino.pagina === p && destino.indice === i)) { Aplicar(r); return; }
  Aplicar({ ...r, foco: null });
  const dejar = estado.reglas.Dejar_Campo(p, i);
  if (dejar.mensaje || dejar.foco) {
    Aplicar(dejar);
    if (document.activeElement === $(Id_Campo(p, i))) Aplicar({ ...estado.reglas.Tomar_Foco(p, i), foco: null });
    return;
  }
  Aplicar(dejar);
  if (!destino) { Enfocar_Vecino($(Id_Campo(p, i)), atras); return; }
  Aplicar({ campos: [], foco: destino });
}

// Sin campo adonde ir, Tab sigue con lo que venga en la página, como siempre.
function Enfocar_Vecino(e, atras) {
  const todos = [...document.querySelectorAll('button, input, a[href], summary, iframe')]
    .filter((x) => !x.disabled && x.offsetParent !== null && x.tabIndex >= 0);
  const k = todos.indexOf(e);
  const otro = todos[(k + (atras ? -1 : 1) + todos.length) % todos.length];
  if (!otro || otro === e) return;
  estado.aplicando = true;
  try { otro.focus(); } finally { estado.aplicando = false; }
}

function Nota_Campo(p, i, texto, clase) {
  const fila = $(`fila-${p}-${i}`) || $(`notas-${p}`) || $(Id_Campo(p, i))?.parentElement;
  if (!fila) return;
  const tabla = fila.tagName === 'TR' ? $(`notas-${p}`) : null;
  const lugar = tabla || fila;
  const nota = Elemento('p', { className: `nota-campo ${clase}`, textContent: texto, role: 'alert' });
  nota.dataset.campo = `${p}-${i}`;
  if (tabla) lugar.append(nota); else lugar.append(nota);
}

function Borrar_Notas() {
  document.querySelectorAll('.nota-campo[data-campo]').forEach((n) => n.remove());
}

// Lo que dijo el núcleo, a la página: textos, habilitados, foco, avisos.
function Aplicar(r) {
  if (!r) return;
  let tomar = null;
  estado.aplicando = true;
  try {
    for (const c of r.campos) {
      const e = $(Id_Campo(c.pagina, c.indice));
      if (!e) continue;
      if (e.value !== c.texto) e.value = c.texto;
      e.disabled = !c.habilitado;
      e.classList.toggle('resaltado', !!c.resaltado);
    }
    if (r.mensaje || r.aviso || r.foco) Borrar_Notas();
    if (r.aviso) Nota_Campo(r.aviso.pagina, r.aviso.indice, r.aviso.texto, 'aviso');
    if (r.mensaje) {
      const donde = r.mensaje_campo || r.foco || r.seleccionar || r.aviso;
      if (donde) Nota_Campo(donde.pagina, donde.indice, r.mensaje, 'mensaje');
    }
    // El foco que manda el núcleo llega al campo como en la ventana: el campo
    // lo toma (Tomar_Foco), salvo que ya lo tuviera.
    if (r.foco) {
      const e = $(Id_Campo(r.foco.pagina, r.foco.indice));
      if (e && document.activeElement !== e) {
        Mostrar_Subpagina_De(r.foco.pagina, r.foco.indice);
        e.focus();
        if (document.activeElement === e) tomar = r.foco;
      }
    }
    if (r.seleccionar) $(Id_Campo(r.seleccionar.pagina, r.seleccionar.indice))?.select();
    if (r.subpagina_inversiones !== null && r.subpagina_inversiones !== undefined && estado.subpaginas) {
      Mostrar_Subpagina(1, r.subpagina_inversiones);
    }
    if (r.ayuda !== undefined) $('ayuda').textContent = r.ayuda_visible === false ? '' : r.ayuda;
    // Un mensaje que no es de ningún campo va donde la ayuda.
    if (r.mensaje && !(r.mensaje_campo || r.foco || r.seleccionar || r.aviso)) $('ayuda').textContent = r.mensaje;
    const pista = $('pista-marco');
    if (pista && r.pista_marco !== undefined) {
      pista.hidden = !r.pista_marco;
      $('pista-marco-texto').textContent = r.pista_marco;
    }
    const ch = $('maquinaria-propia');
    if (ch && r.maquinaria_propia !== undefined) ch.checked = !!r.maquinaria_propia;
    const costo = $('costo-maquinaria');
    if (costo && r.costo_maquinaria !== undefined) costo.value = r.costo_maquinaria;
    for (const m of [0, 1]) {
      const radio = $(`metodo-${m}`);
      if (radio && r.metodo !== undefined) radio.checked = r.metodo === m;
    }
  } finally {
    estado.aplicando = false;
  }
  if (tomar) Aplicar({ ...estado.reglas.Tomar_Foco(tomar.pagina, tomar.indice), foco: null });
  if (r.modelo_cambiado) {
    for (const v of estado.vistas) v.Modelo_Cambiado?.();
  }
  Nombrar();
}

function Mostrar_Subpagina_De(p, i) {
  if (p !== 1 || !estado.subpaginas) return;
  const k = estado.subpaginas.findLastIndex((s) => i >= s.desde);
  if (k >= 0 && estado.subpaginas[k].cont.hidden) Mostrar_Subpagina(p, k);
}

// ---------------------------------------------------------------- arranque

async function Arrancar() {
  estado.nucleo = await Abrir_Nucleo();
  estado.catalogo = estado.nucleo.Catalogo();
  estado.reglas = Abrir_Reglas(estado.nucleo);
  estado.Aplicar = Aplicar;

  $('caso-nuevo').addEventListener('click', Caso_Nuevo);
  $('importar').addEventListener('change', (ev) => {
    const a = ev.target.files[0];
    ev.target.value = '';
    if (a) Importar(a);
  });
  $('exportar-todos').addEventListener('click', async () => {
    Exportar(await almacen.Listar_Casos(), 'casos.cereza');
  });
  $('guardar').addEventListener('click', Guardar);
  $('informe').addEventListener('click', () => {
    $('vista-caso').hidden = true;
    $('acciones-caso').hidden = true;
    $('vista-informe').hidden = false;
    Mostrar_Informe($('vista-informe'), estado, () => {
      $('vista-informe').hidden = true;
      $('vista-caso').hidden = false;
      $('acciones-caso').hidden = false;
    });
  });
  $('comparar').addEventListener('click', () => Mostrar_Comparacion($('comparacion'), estado.nucleo, Elegidos()));
  $('exportar-caso').addEventListener('click', async () => {
    const caso = estado.reglas.Caso_Actual();
    Exportar([{ nombre: estado.registro.nombre, caso }], `${estado.registro.nombre}.cereza`);
  });
  $('volver').addEventListener('click', async () => {
    if (await Puede_Dejar_Caso()) Mostrar_Casos();
  });
  window.addEventListener('beforeunload', (ev) => {
    if (Hay_Cambios()) { ev.preventDefault(); ev.returnValue = ''; }
  });

  await Guardar_Ejemplo_Si_Falta();
  $('cargando').hidden = true;
  await Mostrar_Casos();
  document.body.dataset.listo = '1';
}

if ('serviceWorker' in navigator && location.protocol !== 'file:') {
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

Arrancar().catch((e) => {
  $('cargando').textContent = `No se pudo abrir el modelo: ${e.message}`;
  $('cargando').classList.add('error');
});
