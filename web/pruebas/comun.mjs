// Lo que comparten las pruebas del enlace: el módulo compilado (build-web/),
// el programa nativo con el que se compara (build/) y el caso de ejemplo.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const raiz = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const carpeta_web = process.env.CEREZA_WEB ?? path.join(raiz, 'build-web', 'sitio');
export const carpeta_nativo = process.env.CEREZA_NATIVO ?? path.join(raiz, 'build');

export const ruta_ejemplo = path.join(raiz, 'data/ejemplos/monte-3ha-vastel.txt');
export const texto_ejemplo = readFileSync(ruta_ejemplo, 'utf8');
// La base del programa: su caso 1 es el de ejemplo.
export const base_nativa = path.join(carpeta_nativo, 'db/data.db');

export async function Abrir() {
  const { Abrir_Nucleo } = await import(pathToFileURL(path.join(carpeta_web, 'nucleo.mjs')));
  return Abrir_Nucleo();
}

// La salida de cereza-modelo con esas opciones (si falla, su error va en e.stderr).
export function Nativo(...opciones) {
  return execFileSync(path.join(carpeta_nativo, 'cereza-modelo'), opciones, {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'pipe'],
    maxBuffer: 256 << 20,
  });
}

// Una carpeta temporal para lo que el programa nativo lee o escribe.
export function Con_Carpeta(f) {
  const carpeta = mkdtempSync(path.join(tmpdir(), 'cereza-web-'));
  try {
    return f(carpeta, (nombre, texto) => {
      const ruta = path.join(carpeta, nombre);
      writeFileSync(ruta, texto);
      return ruta;
    });
  } finally {
    rmSync(carpeta, { recursive: true, force: true });
  }
}

// Números al azar repetibles (mulberry32): un caso que falla se vuelve a armar.
export function Azar(semilla) {
  let a = semilla >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Las primeras líneas que difieren, para un mensaje que se pueda leer.
export function Diferencias(a, b, cuantas = 5) {
  const la = a.split('\n'), lb = b.split('\n');
  const salida = [];
  for (let i = 0; i < Math.max(la.length, lb.length) && salida.length < cuantas; ++i)
    if (la[i] !== lb[i]) salida.push(`línea ${i + 1}:\n  web:    ${la[i]}\n  nativo: ${lb[i]}`);
  return salida.join('\n');
}

// El número de un texto guardado: "1.234,56" o "12,5".
const Numero = (texto) => Number(texto.replace(/\./g, '').replace(',', '.'));

// "1.234,56" de 123456 centavos.
function Texto_Centavos(centavos) {
  const entero = Math.trunc(centavos / 100).toString().replace(/\B(?=(\d{3})+(?!\d))/g, '.');
  return `${entero},${String(centavos % 100).padStart(2, '0')}`;
}

// Un caso al azar alrededor del ejemplo (algunos campos en 0, otros lejos),
// con sus textos guardados y las líneas Hoja!Ref=valor que dan al modelo lo
// mismo que Escribir_Caso con esos textos. `catalogo` es el de Catalogo().
export function Caso_Al_Azar(azar, ejemplo, catalogo) {
  const caso = { nombre: 'al azar', textos: ejemplo.textos.map((p) => [...p]),
                 maquinaria_propia: azar() < 0.5, metodo: Math.floor(azar() * 3) - 1 };
  const lineas = [];
  for (const c of catalogo.campos) {
    const base = Numero(ejemplo.textos[c.pagina][c.indice] || '0');
    const r = azar();
    let valor = r < 0.1 ? 0 : r < 0.3 ? azar() * (c.tipo === '' ? 5000 : 100) : base * (0.5 + azar());
    let texto, al_modelo;
    if (c.tipo === '') {
      texto = Texto_Centavos(Math.round(valor * 100));
      al_modelo = Numero(texto);
    } else {
      valor = Math.min(100, c.tipo === '%' ? Math.round(valor) : Math.round(valor * 10) / 10);
      texto = String(valor).replace('.', ',');
      al_modelo = valor / 100;
    }
    caso.textos[c.pagina][c.indice] = texto;
    lineas.push(`Entrada!${c.celda}=${String(al_modelo).replace('.', ',')}`);
  }
  return { caso, lineas };
}
