/*
 * Gráficos de la solapa "Resultados".
 *
 * Cada página de resultado carga vendor/chart.umd.min.js y este archivo, y
 * termina con cerezaGrafico({resultado: "costos1"}). Se leen dos archivos de la
 * misma carpeta: data.xml (los números que escribe el programa: <pie> con
 * <slice title="...">valor</slice>, o <chart> con <xaxis> o <series> y
 * <graphs>) y settings.xml (cómo se dibujan).
 *
 * settings.xml:
 *   <grafico tipo="torta|lineas|barras" titulo="Título del resultado"
 *            unidad="$" hueco="50">
 *     <eje x="Año" y="$"/>
 *     <serie gid="1" nombre="Costos fijos" color="#7a1f2b" ancho="2"/>
 *     <colores>#7a1f2b #c8553d #e9a03b</colores>
 *     <aviso>Revise los datos del caso (por ejemplo la superficie).</aviso>
 *   </grafico>
 *
 *   tipo     torta: data.xml con <pie>; lineas o barras: data.xml con <chart>;
 *            tornado: data.xml con <tornado base="VAN del caso" bajo="-20 %"
 *            alto="+20 %" titulo="..."> y una <barra nombre="..." bajo="VAN"
 *            alto="VAN"/> por variable, de la más ancha a la más angosta;
 *            riesgo: data.xml con <riesgo caso="VAN del caso" titulo="...">, una
 *            <barra desde="VAN" hasta="VAN" n="simulaciones" acumulada="%"/> por
 *            barra del histograma y un <recupero anio="0" p="%"/> por año.
 *   titulo   se muestra arriba de la página.
 *   unidad   delante de los importes de leyendas y cuadros de ayuda ("$").
 *   hueco    torta: porcentaje del radio que queda vacío (0 es torta llena).
 *   eje      títulos de los ejes x e y (lineas y barras).
 *   serie    una por gráfico de data.xml, por gid: nombre en la leyenda,
 *            color y grosor de la línea en píxeles (opcional).
 *   colores  torta: colores de las porciones en orden, separados por espacios.
 *   aviso    consejo que sigue al aviso cuando el modelo da un error.
 *
 * cerezaGrafico acepta además {ajustes: "x.settings.xml", datos: "x.xml"}
 * (otros nombres para esos dos archivos) e {informe: true} (sin animación y a
 * más resolución, para imprimir). Dentro de otra página, al terminar le manda
 * el mensaje "cereza-grafico-listo". cerezaImagen(escala) da el gráfico como
 * imagen PNG.
 *
 * Las páginas y los ajustes se guardan en una sola línea: su código no lleva
 * comentarios de línea y cada sentencia termina en punto y coma. Este archivo
 * se copia tal cual, pero sigue la misma regla.
 */
(function () {
  'use strict';

  var LETRA = '"Liberation Sans", Tahoma, sans-serif';
  var CEREZA = '#7a1f2b';
  var PALETA = ['#7a1f2b', '#c8553d', '#e9a03b', '#7d8f3a', '#3f6f8f', '#8e6c8a', '#b8a99a', '#4f4f4f'];
  var AVISO = 'Revise los datos del caso (por ejemplo la superficie).';

  /* El programa muestra su recuadro de total sobre el rincón superior derecho
     de las tortas: la cabecera le deja ese lugar libre. */
  var ESTILO =
    'html,body{margin:0;height:100%;background:#fff;}' +
    'body{font:13px ' + LETRA + ';color:#222;display:flex;flex-direction:column;overflow:hidden;}' +
    '.cabecera{padding:6px 10px 2px 10px;flex:0 0 auto;}' +
    'body.torta .cabecera{padding-right:150px;}' +
    '.cabecera h1{margin:0;font-size:13px;font-weight:bold;color:' + CEREZA + ';' +
    'white-space:nowrap;overflow:hidden;text-overflow:ellipsis;}' +
    '#ver-tabla{display:inline-block;margin-top:2px;font-size:12px;color:' + CEREZA + ';}' +
    '#ver-tabla:hover{color:#a8323f;}' +
    '#grafico{flex:1 1 auto;min-height:0;display:flex;padding:4px 10px 8px 10px;box-sizing:border-box;}' +
    '.lienzo{position:relative;flex:1 1 auto;min-width:0;min-height:0;}' +
    '.leyenda{flex:0 0 auto;max-width:70%;align-self:center;margin-left:12px;border-collapse:collapse;font-size:12px;}' +
    '.leyenda td{padding:2px 4px;vertical-align:middle;}' +
    '.leyenda td.num{text-align:right;white-space:nowrap;}' +
    '.leyenda .nombre{max-width:190px;}' +
    '.leyenda .muestra{display:inline-block;width:10px;height:10px;border-radius:2px;}' +
    '.leyenda tr.total td{border-top:1px solid #c9b2b5;font-weight:bold;}' +
    '.leyenda caption{caption-side:bottom;text-align:left;padding-top:6px;color:' + CEREZA + ';}' +
    '.aviso{margin:12px 0;padding:10px 12px;border-left:4px solid ' + CEREZA + ';' +
    'background:#f8eff0;color:#3a1016;max-width:520px;align-self:flex-start;line-height:1.4;}';

  /* Números en la notación del programa: punto de miles y coma decimal. */
  var fmtEntero = hacerFormato(0);
  var fmtUnDecimal = hacerFormato(1);

  function hacerFormato(decimales) {
    var intl = null;
    try {
      intl = new Intl.NumberFormat('es-AR', { minimumFractionDigits: decimales, maximumFractionDigits: decimales });
      if (intl.format(1234567.25) !== (decimales ? '1.234.567,3' : '1.234.567')) { intl = null; }
    } catch (e) { intl = null; }
    if (intl) { return function (n) { return intl.format(n); }; }
    return function (n) {
      var partes = Math.abs(n).toFixed(decimales).split('.');
      var entero = partes[0].replace(/\B(?=(\d{3})+(?!\d))/g, '.');
      return (n < 0 && Number(partes.join('.')) !== 0 ? '-' : '') + entero + (partes[1] ? ',' + partes[1] : '');
    };
  }

  function importe(n, unidad) { return (unidad ? unidad + ' ' : '') + fmtEntero(n); }
  function porcentaje(p) { return fmtUnDecimal(p) + ' %'; }

  function leer(nombre, listo) {
    var xhr = new XMLHttpRequest();
    var fin = false;
    function terminar(texto) { if (!fin) { fin = true; listo(texto); } }
    try {
      xhr.open('GET', nombre, true);
      xhr.overrideMimeType('text/plain; charset=utf-8');
      xhr.onload = function () {
        /* file:// responde con estado 0 */
        var ok = xhr.status === 0 || (xhr.status >= 200 && xhr.status < 300);
        terminar(ok && xhr.responseText ? xhr.responseText : null);
      };
      xhr.onerror = function () { terminar(null); };
      xhr.send();
    } catch (e) { terminar(null); }
  }

  function analizarXml(texto) {
    /* Los títulos llegan sin escapar: un "&" suelto rompería el documento. */
    var limpio = texto.replace(/^\uFEFF/, '').replace(/&(?!(amp|lt|gt|quot|apos|#\d+|#x[0-9a-fA-F]+);)/g, '&amp;');
    var doc = new DOMParser().parseFromString(limpio, 'application/xml');
    if (doc.getElementsByTagName('parsererror').length) { return null; }
    return doc;
  }

  function hijos(nodo, nombre) {
    var res = [];
    for (var n = nodo.firstElementChild; n; n = n.nextElementSibling) {
      if (n.nodeName === nombre) { res.push(n); }
    }
    return res;
  }

  /* Un valor de data.xml: número entero, vacío (cero) o texto de error del modelo. */
  function valor(texto) {
    var t = (texto || '').trim();
    if (t === '') { return { n: 0 }; }
    if (/^-?\d+([.,]\d+)?$/.test(t)) { return { n: Number(t.replace(',', '.')) }; }
    return { error: t };
  }

  function leerAjustes(texto) {
    var doc = texto && analizarXml(texto);
    var raiz = doc && doc.documentElement;
    if (!raiz || raiz.nodeName !== 'grafico') { return null; }
    var aj = {
      tipo: raiz.getAttribute('tipo') || 'torta',
      titulo: raiz.getAttribute('titulo') || '',
      unidad: raiz.hasAttribute('unidad') ? raiz.getAttribute('unidad') : '$',
      hueco: raiz.hasAttribute('hueco') ? Number(raiz.getAttribute('hueco')) : 50,
      ejeX: '', ejeY: '', series: {}, colores: PALETA, aviso: AVISO
    };
    var eje = hijos(raiz, 'eje')[0];
    if (eje) { aj.ejeX = eje.getAttribute('x') || ''; aj.ejeY = eje.getAttribute('y') || ''; }
    hijos(raiz, 'serie').forEach(function (s) {
      aj.series[s.getAttribute('gid')] = {
        nombre: s.getAttribute('nombre') || '',
        color: s.getAttribute('color') || '',
        ancho: Number(s.getAttribute('ancho')) || 2
      };
    });
    var colores = hijos(raiz, 'colores')[0];
    if (colores && colores.textContent.trim()) { aj.colores = colores.textContent.trim().split(/\s+/); }
    var aviso = hijos(raiz, 'aviso')[0];
    if (aviso) { aj.aviso = aviso.textContent.trim(); }
    return aj;
  }

  /* Torta: [{titulo, n | error}] en el orden de data.xml. */
  function leerTorta(doc) {
    var raiz = doc.documentElement;
    if (raiz.nodeName !== 'pie') { return null; }
    return hijos(raiz, 'slice').map(function (s) {
      var v = valor(s.textContent);
      v.titulo = (s.getAttribute('title') || '').trim();
      return v;
    });
  }

  /* Gráfico: {rotulos: [...], graficos: [{gid, valores: [{n | error}]}]}. */
  function leerGrafico(doc) {
    var raiz = doc.documentElement;
    if (raiz.nodeName !== 'chart') { return null; }
    var eje = hijos(raiz, 'xaxis')[0] || hijos(raiz, 'series')[0];
    var grupo = hijos(raiz, 'graphs')[0];
    if (!eje || !grupo) { return null; }
    var indice = {};
    var rotulos = hijos(eje, 'value').map(function (v, i) {
      indice[v.getAttribute('xid')] = i;
      return v.textContent.trim();
    });
    var graficos = hijos(grupo, 'graph').map(function (g) {
      var valores = rotulos.map(function () { return { n: 0 }; });
      hijos(g, 'value').forEach(function (v) {
        var i = indice[v.getAttribute('xid')];
        if (i !== undefined) { valores[i] = valor(v.textContent); }
      });
      return { gid: g.getAttribute('gid'), valores: valores };
    });
    return { rotulos: rotulos, graficos: graficos };
  }

  function errores(valores) {
    var vistos = [];
    valores.forEach(function (v) { if (v.error && vistos.indexOf(v.error) < 0) { vistos.push(v.error); } });
    return vistos;
  }

  function elemento(etiqueta, clase, texto) {
    var e = document.createElement(etiqueta);
    if (clase) { e.className = clase; }
    if (texto !== undefined) { e.textContent = texto; }
    return e;
  }

  function avisar(zona, texto) {
    zona.appendChild(elemento('div', 'aviso', texto));
  }

  function lienzo(zona) {
    var caja = elemento('div', 'lienzo');
    var canvas = document.createElement('canvas');
    caja.appendChild(canvas);
    zona.appendChild(caja);
    return canvas;
  }

  function configurarChart() {
    Chart.defaults.font.family = LETRA;
    Chart.defaults.font.size = 12;
    Chart.defaults.color = '#333';
    Chart.defaults.animation.duration = 250;
    Chart.defaults.maintainAspectRatio = false;
    Chart.defaults.responsive = true;
    Chart.defaults.plugins.tooltip.backgroundColor = 'rgba(58,16,22,0.92)';
  }

  /* Porcentaje escrito sobre las porciones que tienen lugar. */
  var rotulosTorta = {
    id: 'rotulosTorta',
    afterDatasetsDraw: function (chart, args, opciones) {
      var total = opciones.total;
      var meta = chart.getDatasetMeta(0);
      var datos = chart.data.datasets[0].data;
      if (!total) { return; }
      var ctx = chart.ctx;
      ctx.save();
      ctx.font = 'bold 11px ' + LETRA;
      ctx.fillStyle = '#fff';
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      meta.data.forEach(function (arco, i) {
        var parte = datos[i] / total;
        if (parte < 0.06 || !chart.getDataVisibility(i) || arco.outerRadius - arco.innerRadius < 34) { return; }
        var p = arco.tooltipPosition();
        ctx.fillText(porcentaje(parte * 100), p.x, p.y);
      });
      ctx.restore();
    }
  };

  function dibujarTorta(zona, aj, porciones) {
    var total = 0;
    var negativos = false;
    porciones.forEach(function (p) { if (p.n > 0) { total += p.n; } else if (p.n < 0) { negativos = true; } });
    if (total === 0 && !negativos) { avisar(zona, 'No hay valores para graficar.'); return; }
    if (total === 0) { avisar(zona, 'Los valores son negativos y no se pueden mostrar en la torta.'); return; }

    var colores = porciones.map(function (p, i) { return aj.colores[i % aj.colores.length]; });
    var canvas = lienzo(zona);

    /* La leyenda va antes que el gráfico, para que este tome la medida que le queda. */
    var tabla = elemento('table', 'leyenda');
    function fila(clase, color, titulo, n) {
      var f = tabla.insertRow();
      f.className = clase;
      var muestra = f.insertCell();
      if (color) {
        muestra.appendChild(elemento('span', 'muestra'));
        muestra.firstChild.style.background = color;
      }
      f.insertCell().appendChild(elemento('div', 'nombre', titulo));
      f.insertCell().textContent = importe(n, aj.unidad);
      f.insertCell().textContent = porcentaje(n / total * 100);
      f.cells[2].className = 'num';
      f.cells[3].className = 'num';
    }
    porciones.forEach(function (p, i) { fila('', colores[i], p.titulo, p.n); });
    fila('total', '', 'Total', total);
    if (negativos) { tabla.createCaption().textContent = 'Los valores negativos no se dibujan en la torta.'; }
    zona.appendChild(tabla);

    new Chart(canvas, {
      type: aj.hueco > 0 ? 'doughnut' : 'pie',
      data: {
        labels: porciones.map(function (p) { return p.titulo; }),
        datasets: [{
          data: porciones.map(function (p) { return Math.max(p.n, 0); }),
          backgroundColor: colores, borderColor: '#fff', borderWidth: 1.5, hoverOffset: 6
        }]
      },
      options: {
        cutout: Math.max(0, Math.min(aj.hueco, 90)) + '%',
        layout: { padding: 6 },
        plugins: {
          legend: { display: false },
          rotulosTorta: { total: total },
          tooltip: {
            callbacks: {
              label: function (c) {
                var p = porciones[c.dataIndex];
                return ' ' + importe(p.n, aj.unidad) + ' (' + porcentaje(p.n / total * 100) + ')';
              }
            }
          }
        }
      },
      plugins: [rotulosTorta]
    });
  }

  /* Un rótulo largo en renglones de hasta 18 caracteres, cortando en blancos. */
  function partirRotulo(texto) {
    var renglones = [];
    var actual = '';
    texto.split(/\s+/).forEach(function (palabra) {
      if (actual && (actual + ' ' + palabra).length > 18) { renglones.push(actual); actual = palabra; }
      else { actual = actual ? actual + ' ' + palabra : palabra; }
    });
    if (actual) { renglones.push(actual); }
    return renglones.length > 1 ? renglones : texto;
  }

  function dibujarEvolucion(zona, aj, datos) {
    var barras = aj.tipo === 'barras';
    var hayValores = datos.graficos.some(function (g) { return g.valores.some(function (v) { return v.n !== 0; }); });
    if (!hayValores) { avisar(zona, 'No hay valores para graficar.'); return; }

    var conjuntos = datos.graficos.map(function (g, i) {
      var s = aj.series[g.gid] || {};
      var color = s.color || PALETA[i % PALETA.length];
      return {
        label: s.nombre || ('Gráfico ' + g.gid),
        data: g.valores.map(function (v) { return v.n; }),
        borderColor: color,
        backgroundColor: color,
        borderWidth: barras ? 0 : (s.ancho || 2),
        pointRadius: barras ? 0 : 2,
        pointHoverRadius: 4,
        tension: 0,
        maxBarThickness: 14,
        categoryPercentage: 0.75,
        barPercentage: 0.9
      };
    });
    function tituloEje(texto) {
      return { display: !!texto, text: texto, font: { size: 12, weight: 'bold' }, color: '#555', padding: 2 };
    }
    /* Rótulos que son nombres (los casos de una comparación): todos a la
       vista, partidos en renglones cortos. */
    var nombres = datos.rotulos.some(function (r) { return isNaN(Number(r)); });
    var rotulos = nombres ? datos.rotulos.map(partirRotulo) : datos.rotulos;
    new Chart(lienzo(zona), {
      type: barras ? 'bar' : 'line',
      data: { labels: rotulos, datasets: conjuntos },
      options: {
        interaction: { mode: 'index', intersect: false },
        layout: { padding: { top: 0, right: 4 } },
        scales: {
          x: {
            title: tituloEje(aj.ejeX),
            grid: { display: false },
            ticks: { maxRotation: 0, autoSkipPadding: 4, autoSkip: !nombres }
          },
          y: {
            title: tituloEje(aj.ejeY),
            grid: {
              color: function (c) { return c.tick && c.tick.value === 0 ? '#888' : '#e6e0e1'; }
            },
            ticks: { callback: function (v) { return fmtEntero(v); } }
          }
        },
        plugins: {
          legend: {
            position: 'top',
            labels: { boxWidth: 12, boxHeight: 12, padding: 10 }
          },
          tooltip: {
            callbacks: {
              title: function (items) { return (aj.ejeX ? aj.ejeX + ' ' : '') + datos.rotulos[items[0].dataIndex]; },
              label: function (c) { return ' ' + c.dataset.label + ': ' + importe(c.parsed.y, aj.unidad); }
            }
          }
        }
      }
    });
  }

  /* Tornado: {base, bajo, alto, titulo, barras: [{nombre, bajo, alto}]}. */
  function leerTornado(doc) {
    var raiz = doc.documentElement;
    if (raiz.nodeName !== 'tornado') { return null; }
    return {
      base: valor(raiz.getAttribute('base')),
      bajo: raiz.getAttribute('bajo') || '',
      alto: raiz.getAttribute('alto') || '',
      titulo: raiz.getAttribute('titulo') || '',
      barras: hijos(raiz, 'barra').map(function (b) {
        return { nombre: b.getAttribute('nombre') || '', bajo: valor(b.getAttribute('bajo')), alto: valor(b.getAttribute('alto')) };
      })
    };
  }

  /* Cada variable es una fila con dos barras que salen del VAN del caso: hasta
     el VAN con la variable baja y hasta el VAN con la variable alta. */
  function dibujarTornado(zona, aj, datos) {
    if (!datos.barras.length) { avisar(zona, 'No hay valores para graficar.'); return; }
    var base = datos.base.n;
    var lineaBase = {
      id: 'lineaBase',
      afterDatasetsDraw: function (chart) {
        var x = chart.scales.x.getPixelForValue(base);
        var area = chart.chartArea;
        var ctx = chart.ctx;
        ctx.save();
        ctx.strokeStyle = '#222';
        ctx.lineWidth = 1;
        ctx.setLineDash([4, 3]);
        ctx.beginPath();
        ctx.moveTo(x, area.top);
        ctx.lineTo(x, area.bottom);
        ctx.stroke();
        ctx.restore();
      }
    };
    function conjunto(cual, color) {
      return {
        label: 'VAN con ' + datos[cual],
        data: datos.barras.map(function (b) { return [base, b[cual].n]; }),
        backgroundColor: color,
        borderColor: color,
        borderWidth: 0,
        grouped: false,
        maxBarThickness: 22,
        categoryPercentage: 0.8,
        barPercentage: 0.9
      };
    }
    new Chart(lienzo(zona), {
      type: 'bar',
      data: {
        labels: datos.barras.map(function (b) { return b.nombre; }),
        datasets: [conjunto('bajo', aj.colores[0] || PALETA[1]), conjunto('alto', aj.colores[1] || PALETA[4])]
      },
      options: {
        indexAxis: 'y',
        interaction: { mode: 'index', intersect: false, axis: 'y' },
        layout: { padding: { top: 0, right: 8 } },
        scales: {
          x: {
            title: { display: !!aj.ejeX, text: aj.ejeX, font: { size: 12, weight: 'bold' }, color: '#555', padding: 2 },
            grid: { color: '#e6e0e1' },
            ticks: { callback: function (v) { return fmtEntero(v); } }
          },
          y: { grid: { display: false }, ticks: { autoSkip: false } }
        },
        plugins: {
          legend: { position: 'top', labels: { boxWidth: 12, boxHeight: 12, padding: 10 } },
          tooltip: {
            callbacks: {
              title: function (items) { return items[0].label; },
              label: function (c) { return ' ' + c.dataset.label + ': ' + importe(c.raw[1], aj.unidad); },
              footer: function () { return 'VAN del caso: ' + importe(base, aj.unidad); }
            }
          }
        }
      },
      plugins: [lineaBase]
    });
  }

  /* Riesgo: {caso, titulo, barras: [{desde, hasta, n, acumulada}], recupero: [{anio, p}]}. */
  function leerRiesgo(doc) {
    var raiz = doc.documentElement;
    if (raiz.nodeName !== 'riesgo') { return null; }
    return {
      caso: valor(raiz.getAttribute('caso')),
      titulo: raiz.getAttribute('titulo') || '',
      barras: hijos(raiz, 'barra').map(function (b) {
        return {
          desde: Number(b.getAttribute('desde')), hasta: Number(b.getAttribute('hasta')),
          n: Number(b.getAttribute('n')), acumulada: Number(b.getAttribute('acumulada'))
        };
      }),
      recupero: hijos(raiz, 'recupero').map(function (r) {
        return { anio: r.getAttribute('anio'), p: Number(r.getAttribute('p')) };
      })
    };
  }

  /* Arriba el histograma del VAN con la probabilidad acumulada (eje de la
     derecha), la línea de puntos en el VAN del caso y una línea llena en 0;
     abajo la probabilidad de haber recuperado la inversión en cada año. */
  function dibujarRiesgo(zona, aj, datos) {
    if (!datos.barras.length) { avisar(zona, 'No hay simulaciones para graficar.'); return; }
    zona.style.flexDirection = 'column';
    var caso = datos.caso.n;
    var lineas = {
      id: 'lineasRiesgo',
      afterDatasetsDraw: function (chart) {
        var area = chart.chartArea;
        var ctx = chart.ctx;
        [[0, [], '#888'], [caso, [4, 3], '#222']].forEach(function (l) {
          var x = chart.scales.x.getPixelForValue(l[0]);
          if (x < area.left || x > area.right) { return; }
          ctx.save();
          ctx.strokeStyle = l[2];
          ctx.lineWidth = 1.5;
          ctx.setLineDash(l[1]);
          ctx.beginPath();
          ctx.moveTo(x, area.top);
          ctx.lineTo(x, area.bottom);
          ctx.stroke();
          ctx.restore();
        });
      }
    };
    var arriba = lienzo(zona);
    var abajo = lienzo(zona);
    abajo.parentNode.style.maxHeight = '38%';
    var medio = function (b) { return (b.desde + b.hasta) / 2; };
    new Chart(arriba, {
      data: {
        datasets: [
          {
            type: 'bar', label: 'Simulaciones', yAxisID: 'y', order: 2,
            data: datos.barras.map(function (b) { return { x: medio(b), y: b.n }; }),
            backgroundColor: aj.colores[0] || CEREZA, barPercentage: 1, categoryPercentage: 1, borderWidth: 0
          },
          {
            type: 'line', label: 'Probabilidad acumulada (%)', yAxisID: 'y2', order: 1,
            data: datos.barras.map(function (b) { return { x: b.hasta, y: b.acumulada }; }),
            borderColor: aj.colores[1] || PALETA[4], backgroundColor: aj.colores[1] || PALETA[4],
            borderWidth: 2, pointRadius: 0, tension: 0
          }
        ]
      },
      options: {
        interaction: { mode: 'nearest', intersect: false, axis: 'x' },
        scales: {
          x: {
            type: 'linear', offset: false,
            title: { display: true, text: 'VAN sin financiamiento ($)', font: { size: 12, weight: 'bold' }, color: '#555' },
            ticks: { callback: function (v) { return fmtEntero(v); } }, grid: { color: '#e6e0e1' }
          },
          y: { beginAtZero: true, title: { display: true, text: 'Simulaciones', color: '#555' }, grid: { color: '#e6e0e1' } },
          y2: {
            position: 'right', min: 0, max: 100, grid: { display: false },
            title: { display: true, text: '%', color: '#555' }
          }
        },
        plugins: {
          legend: { position: 'top', labels: { boxWidth: 12, boxHeight: 12, padding: 10 } },
          tooltip: {
            callbacks: {
              title: function (items) {
                var b = datos.barras[items[0].dataIndex];
                return 'VAN de ' + importe(b.desde, aj.unidad) + ' a ' + importe(b.hasta, aj.unidad);
              },
              label: function (c) {
                var b = datos.barras[c.dataIndex];
                return c.datasetIndex === 0 ? ' ' + fmtEntero(b.n) + ' simulaciones'
                  : ' ' + porcentaje(b.acumulada) + ' con VAN de ' + importe(b.hasta, aj.unidad) + ' o menos';
              },
              footer: function () { return 'VAN del caso: ' + importe(caso, aj.unidad); }
            }
          }
        }
      },
      plugins: [lineas]
    });
    new Chart(abajo, {
      type: 'line',
      data: {
        labels: datos.recupero.map(function (r) { return r.anio; }),
        datasets: [{
          label: 'Probabilidad de haber recuperado la inversión (%)',
          data: datos.recupero.map(function (r) { return r.p; }),
          borderColor: CEREZA, backgroundColor: CEREZA, borderWidth: 2, pointRadius: 2, tension: 0
        }]
      },
      options: {
        scales: {
          x: { title: { display: true, text: 'Año', color: '#555' }, grid: { display: false } },
          y: { min: 0, max: 100, grid: { color: '#e6e0e1' } }
        },
        plugins: {
          legend: { position: 'top', labels: { boxWidth: 12, boxHeight: 12, padding: 10 } },
          tooltip: { callbacks: { label: function (c) { return ' ' + porcentaje(c.parsed.y); } } }
        }
      }
    });
  }

  /* Los títulos de las porciones no llegan escapados: si un "<" o unas comillas
     rompen el XML, las porciones se leen línea por línea. */
  function leerTortaComoTexto(texto) {
    var res = [];
    var patron = /<slice title="([\s\S]*?)">([^<]*)<\/slice>/g;
    var m;
    while ((m = patron.exec(texto)) !== null) {
      var v = valor(m[2]);
      v.titulo = m[1].trim();
      res.push(v);
    }
    return /^\s*<pie>/.test(texto) ? res : null;
  }

  function dibujar(zona, aj, textoDatos) {
    if (!textoDatos) { avisar(zona, 'No se pudieron leer los datos del gráfico (data.xml).'); return; }
    var torta = aj.tipo === 'torta';
    var doc = analizarXml(textoDatos);
    if (aj.tipo === 'riesgo') {
      var riesgo = doc && leerRiesgo(doc);
      if (!riesgo) { avisar(zona, 'Los datos del gráfico (data.xml) no tienen la forma esperada.'); return; }
      if (riesgo.titulo) { document.getElementById('titulo').textContent = riesgo.titulo; }
      dibujarRiesgo(zona, aj, riesgo);
      return;
    }
    if (aj.tipo === 'tornado') {
      var tornado = doc && leerTornado(doc);
      if (!tornado) { avisar(zona, 'Los datos del gráfico (data.xml) no tienen la forma esperada.'); return; }
      if (tornado.titulo) { document.getElementById('titulo').textContent = tornado.titulo; }
      var valores = [tornado.base];
      tornado.barras.forEach(function (b) { valores.push(b.bajo, b.alto); });
      var errsTornado = errores(valores);
      if (errsTornado.length) {
        avisar(zona, 'El modelo no puede calcular este resultado con los datos cargados (' +
          errsTornado.join(', ') + '). ' + aj.aviso);
        return;
      }
      dibujarTornado(zona, aj, tornado);
      return;
    }
    var datos = null;
    if (doc) { datos = torta ? leerTorta(doc) : leerGrafico(doc); }
    else if (torta) { datos = leerTortaComoTexto(textoDatos.replace(/^\uFEFF/, '')); }
    if (!datos) { avisar(zona, 'Los datos del gráfico (data.xml) no tienen la forma esperada.'); return; }

    var todos = torta ? datos : [].concat.apply([], datos.graficos.map(function (g) { return g.valores; }));
    var errs = errores(todos);
    if (errs.length) {
      avisar(zona, 'El modelo no puede calcular este resultado con los datos cargados (' +
        errs.join(', ') + '). ' + aj.aviso);
      return;
    }
    if (torta) { dibujarTorta(zona, aj, datos); } else { dibujarEvolucion(zona, aj, datos); }
  }

  /* La página dentro de otra (el informe): avisa que terminó, con gráfico o
     con aviso, para que el informe se imprima recién entonces. */
  function avisarTerminado() {
    if (window.parent && window.parent !== window) { window.parent.postMessage('cereza-grafico-listo', '*'); }
  }

  /* El gráfico como imagen PNG (data URL), `escala` veces más grande que en la
     página: título, lienzo y la leyenda de las tortas o el aviso, sobre blanco.
     El lienzo se redibuja a esa resolución y vuelve a la de la pantalla. */
  function pintarTexto(ctx, e, origen) {
    var r = e.getBoundingClientRect();
    var estilo = getComputedStyle(e);
    if (!r.width || estilo.visibility === 'hidden' || !e.textContent.trim()) { return; }
    ctx.font = estilo.fontWeight + ' ' + estilo.fontSize + ' ' + estilo.fontFamily;
    ctx.fillStyle = estilo.color;
    ctx.textBaseline = 'middle';
    var texto = e.textContent.trim();
    var x = r.left - origen.left;
    if (estilo.textAlign === 'right') { ctx.textAlign = 'right'; x = r.right - origen.left - parseFloat(estilo.paddingRight || 0); }
    else { ctx.textAlign = 'left'; x += parseFloat(estilo.paddingLeft || 0); }
    ctx.fillText(texto, x, r.top - origen.top + r.height / 2, r.width);
  }

  window.cerezaImagen = function (escala) {
    var k = escala || 2;
    var origen = document.body.getBoundingClientRect();
    var salida = document.createElement('canvas');
    salida.width = Math.round(origen.width * k);
    salida.height = Math.round(origen.height * k);
    var ctx = salida.getContext('2d');
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, salida.width, salida.height);
    ctx.scale(k, k);
    Array.prototype.forEach.call(document.querySelectorAll('.aviso'), function (a) {
      var r = a.getBoundingClientRect();
      ctx.fillStyle = '#f8eff0';
      ctx.fillRect(r.left - origen.left, r.top - origen.top, r.width, r.height);
      ctx.fillStyle = CEREZA;
      ctx.fillRect(r.left - origen.left, r.top - origen.top, 4, r.height);
    });
    Array.prototype.forEach.call(document.querySelectorAll('.leyenda .muestra'), function (m) {
      var r = m.getBoundingClientRect();
      ctx.fillStyle = m.style.background || '#888';
      ctx.fillRect(r.left - origen.left, r.top - origen.top, r.width, r.height);
    });
    Array.prototype.forEach.call(document.querySelectorAll('.leyenda tr.total'), function (f) {
      var r = f.getBoundingClientRect();
      ctx.fillStyle = '#c9b2b5';
      ctx.fillRect(r.left - origen.left, r.top - origen.top, r.width, 1);
    });
    Array.prototype.forEach.call(document.querySelectorAll('h1, .leyenda .nombre, .leyenda td.num, .leyenda caption'),
      function (e) { pintarTexto(ctx, e, origen); });
    Array.prototype.forEach.call(document.querySelectorAll('.aviso'), function (a) {
      var r = a.getBoundingClientRect();
      var estilo = getComputedStyle(a);
      ctx.font = estilo.fontSize + ' ' + estilo.fontFamily;
      ctx.fillStyle = estilo.color;
      ctx.textAlign = 'left';
      ctx.textBaseline = 'top';
      var renglon = '';
      var y = r.top - origen.top + 10;
      a.textContent.split(/\s+/).forEach(function (palabra) {
        var prueba = renglon ? renglon + ' ' + palabra : palabra;
        if (renglon && ctx.measureText(prueba).width > r.width - 24) {
          ctx.fillText(renglon, r.left - origen.left + 12, y);
          y += 18;
          renglon = palabra;
        } else { renglon = prueba; }
      });
      if (renglon) { ctx.fillText(renglon, r.left - origen.left + 12, y); }
    });
    Array.prototype.forEach.call(document.querySelectorAll('canvas'), function (lienzoGrafico) {
      var chart = typeof Chart !== 'undefined' ? Chart.getChart(lienzoGrafico) : null;
      var r = lienzoGrafico.getBoundingClientRect();
      if (chart) {
        chart.stop();
        chart.options.devicePixelRatio = k;
        chart.resize();
        chart.update('none');
      }
      ctx.drawImage(lienzoGrafico, r.left - origen.left, r.top - origen.top, r.width, r.height);
      if (chart) {
        chart.options.devicePixelRatio = undefined;
        chart.resize();
        chart.update('none');
      }
    });
    return salida.toDataURL('image/png');
  };

  window.cerezaGrafico = function (config) {
    var cfg = config || {};
    var estilo = document.createElement('style');
    estilo.textContent = ESTILO;
    document.head.appendChild(estilo);
    if (cfg.resultado) { document.body.setAttribute('data-resultado', cfg.resultado); }

    var zona = document.getElementById('grafico');
    zona.textContent = '';
    var pendientes = 2;
    var textos = {};
    function recibido(clave) {
      return function (texto) {
        textos[clave] = texto;
        if (--pendientes === 0) { seguir(); }
      };
    }
    function seguir() {
      try { armar(); } finally { avisarTerminado(); }
    }
    function armar() {
      var aj = leerAjustes(textos.ajustes);
      if (!aj) { avisar(zona, 'No se pudo leer la forma del gráfico (settings.xml).'); return; }
      if (aj.tipo === 'torta') { document.body.classList.add('torta'); }
      var titulo = document.getElementById('titulo');
      if (titulo) { titulo.textContent = aj.titulo; }
      if (aj.titulo) { document.title = aj.titulo; }
      if (typeof Chart === 'undefined') {
        avisar(zona, 'Falta la biblioteca de gráficos (vendor/chart.umd.min.js).');
        return;
      }
      configurarChart();
      if (cfg.informe) {
        /* Impreso: sin animación (se dibuja de una vez) y a tres veces la
           resolución de la pantalla, para que el papel no lo muestre borroso. */
        Chart.defaults.animation = false;
        Chart.defaults.devicePixelRatio = 3;
      }
      dibujar(zona, aj, textos.datos);
    }
    leer(cfg.ajustes || 'settings.xml', recibido('ajustes'));
    leer(cfg.datos || 'data.xml', recibido('datos'));
  };
}());
