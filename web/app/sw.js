// El trabajador de servicio: guarda la aplicación entera en la primera
// visita, para que abra sin red. Primero la red (así llega lo nuevo) y, si
// no hay, lo guardado.
// El manual (ayuda/) no va en la lista: son megas de imágenes que pocos
// abren; las páginas que se leyeron quedan guardadas igual, al pedirlas.
const CACHE = 'cereza-v1';
const GRAFICOS = ['inversiones0', 'inversiones1', 'inversiones2', 'costos0', 'costos1', 'costos2', 'costos3',
  'costos4', 'costos5', 'costos6', 'ingresos0', 'fondos0'].map((g) => `graficos/${g}.settings.xml`);
const ARCHIVOS = ['./', 'index.html', 'estilo.css', 'app.js', 'reglas.js', 'almacen.js', 'comun.js',
  'resultados.js', 'analisis.js', 'comparacion.js', 'informe.js', 'riesgo.js', 'trabajador.js', 'nucleo.mjs', 'cereza.mjs', 'cereza.wasm',
  'manifest.webmanifest', 'icono.svg', 'ejemplos/monte-3ha-vastel.txt', 'graficos/cereza-graficos.js',
  'graficos/vendor/chart.umd.min.js', 'graficos/riesgo/riesgo.settings.xml',
  'graficos/analisis/tornado.settings.xml', ...GRAFICOS];

self.addEventListener('install', (ev) => {
  ev.waitUntil(caches.open(CACHE).then((c) => c.addAll(ARCHIVOS)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (ev) => {
  ev.waitUntil(caches.keys()
    .then((claves) => Promise.all(claves.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (ev) => {
  const pedido = ev.request;
  if (pedido.method !== 'GET' || !pedido.url.startsWith(self.location.origin)) return;
  ev.respondWith(fetch(pedido).then((r) => {
    if (r.ok) { const copia = r.clone(); caches.open(CACHE).then((c) => c.put(pedido, copia)); }
    return r;
  }).catch(() => caches.match(pedido, { ignoreSearch: true })));
});
