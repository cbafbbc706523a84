// Piezas que comparten las páginas: elementos, la pregunta (en lugar de los
// cuadros del navegador), descargas, tablas con su CSV y gráficos.

export function Elemento(etiqueta, propiedades = {}) {
  const e = document.createElement(etiqueta);
  for (const [k, v] of Object.entries(propiedades)) {
    if (k === 'dataset') Object.assign(e.dataset, v);
    else if (k === 'role') e.setAttribute('role', v);
    else e[k] = v;
  }
  return e;
}

// Una pregunta con sus botones; devuelve el texto del botón elegido (o null
// si se cerró). Con `valor`, la pregunta lleva una caja de texto y devuelve
// {boton, valor}.
export function Preguntar(texto, botones, valor = null) {
  const d = document.getElementById('pregunta');
  const rotulo = document.getElementById('pregunta-texto');
  rotulo.textContent = texto;
  rotulo.querySelector('input')?.remove();
  let caja = null;
  if (valor !== null) {
    caja = Elemento('input', { type: 'text', value: valor, id: 'pregunta-valor' });
    rotulo.append(Elemento('br'), caja);
  }
  const zona = document.getElementById('pregunta-botones');
  zona.textContent = '';
  for (const b of botones) zona.append(Elemento('button', { value: b, textContent: b }));
  return new Promise((listo) => {
    d.addEventListener('close', () => {
      const boton = d.returnValue || null;
      listo(caja ? { boton, valor: caja.value.trim() } : boton);
    }, { once: true });
    d.returnValue = '';
    d.showModal();
    if (caja) { caja.focus(); caja.select(); } else zona.lastElementChild.focus();
  });
}

export function Descargar(texto, nombre, tipo = 'text/plain') {
  const url = URL.createObjectURL(new Blob([texto], { type: `${tipo};charset=utf-8` }));
  const a = Elemento('a', { href: url, download: nombre });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// CSV con punto y coma, como lo arma el núcleo para cada tabla ("csv"): los
// números llevan coma decimal, como en el programa, y un texto que una
// planilla tomaría por una fórmula («=…», «+…», «@…») lleva un apóstrofo.
export function Texto_Csv(tabla) {
  return tabla.csv;
}

// Una tabla {encabezados, filas} del núcleo, con su botón «Exportar CSV».
export function Tabla(tabla, nombre, titulo = '') {
  const caja = Elemento('div', { className: 'tabla-caja' });
  const envoltura = Elemento('div', { className: 'tabla-envoltura' });
  const t = Elemento('table', { className: 'grilla' });
  if (titulo) t.append(Elemento('caption', { textContent: titulo }));
  const cab = Elemento('tr');
  for (const h of tabla.encabezados) cab.append(Elemento('th', { textContent: h, scope: 'col' }));
  const thead = Elemento('thead');
  thead.append(cab);
  const tbody = Elemento('tbody');
  for (const fila of tabla.filas) {
    const tr = Elemento('tr');
    for (const v of fila) tr.append(Elemento('td', { textContent: v }));
    tbody.append(tr);
  }
  // Por qué una celda no tiene valor («Sin TIR»), al dejar el puntero encima.
  for (const a of tabla.ayudas ?? []) {
    const celda = tbody.rows[a.fila]?.cells[a.columna];
    if (celda) celda.title = a.texto;
  }
  t.append(thead, tbody);
  envoltura.append(t);
  const b = Elemento('button', { type: 'button', textContent: 'Exportar CSV' });
  b.addEventListener('click', () => Descargar('\uFEFF' + Texto_Csv(tabla), `${nombre}.csv`, 'text/csv'));
  caja.append(envoltura, b);
  return caja;
}

// Un gráfico dibujado por cereza-graficos.js en su propio marco, con los
// datos que dio el núcleo: el data.xml llega como URL de un blob, sin pedir
// nada al servidor; la forma es el settings.xml del programa.
const BASE_GRAFICOS = new URL('graficos/', document.baseURI).href;

export function Marco_Grafico(ajustes, datos, titulo) {
  const marco = Elemento('iframe', { title: titulo, loading: 'eager' });
  Cargar_Grafico(marco, ajustes, datos);
  return marco;
}

// `ajustes` es el nombre de un settings.xml de la carpeta de los gráficos o,
// si empieza con «<», el texto de uno (los de la comparación los arma el núcleo).
export function Cargar_Grafico(marco, ajustes, datos) {
  for (const u of marco._urls || []) URL.revokeObjectURL(u);
  const url_datos = URL.createObjectURL(new Blob([datos], { type: 'application/xml' }));
  const url_ajustes = ajustes.startsWith('<')
    ? URL.createObjectURL(new Blob([ajustes], { type: 'application/xml' }))
    : BASE_GRAFICOS + ajustes;
  const html = '<!DOCTYPE html><html lang="es"><head><meta charset="utf-8">' +
    `<script src="${BASE_GRAFICOS}vendor/chart.umd.min.js"></script>` +
    `<script src="${BASE_GRAFICOS}cereza-graficos.js"></script></head><body>` +
    '<header class="cabecera"><h1 id="titulo"></h1></header>' +
    '<main id="grafico">No se pudo cargar el gráfico.</main>' +
    `<script>cerezaGrafico(${JSON.stringify({ ajustes: url_ajustes, datos: url_datos })});</script>` +
    '</body></html>';
  const url_html = URL.createObjectURL(new Blob([html], { type: 'text/html' }));
  marco._urls = [url_datos, url_html, url_ajustes].filter((u) => u.startsWith('blob:'));
  marco.src = url_html;
}
