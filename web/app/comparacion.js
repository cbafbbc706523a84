// La comparación de 2 a 8 casos guardados: la tabla del programa (los
// indicadores y lo que cambia entre los casos) y sus dos gráficos, el
// beneficio acumulado y el VAN de cada caso.
import { Elemento, Tabla, Marco_Grafico } from './comun.js';

export const MINIMO = 2;
export const MAXIMO = 8;

// Cada caso pasa por el modelo para quedar en la forma que compara el núcleo.
function Casos_Para_Comparar(nucleo, registros) {
  return registros.map((r) => {
    nucleo.Abrir_Modelo();
    nucleo.Escribir_Caso(r.caso);
    return { ...nucleo.Leer_Caso(), nombre: r.nombre };
  });
}

export function Mostrar_Comparacion(lugar, nucleo, registros) {
  lugar.textContent = '';
  const casos = Casos_Para_Comparar(nucleo, registros);
  nucleo.Abrir_Modelo();
  const todos = Elemento('input', { type: 'checkbox', id: 'comparar-todos' });
  const casilla = Elemento('p');
  casilla.append(todos, Elemento('label', { htmlFor: todos.id, textContent: ' Mostrar también los datos que no cambian' }));
  const aviso = Elemento('p', { className: 'nota', role: 'status' });
  const tabla = Elemento('div');
  const graficos = Elemento('div', { className: 'graficos' });
  lugar.append(Elemento('h2', { textContent: 'Comparación de casos' }), aviso, casilla, tabla, graficos);

  function Llenar(primera) {
    const r = nucleo.Comparar_Casos({ casos, todos: todos.checked });
    aviso.textContent = r.aviso;
    tabla.textContent = '';
    tabla.append(Tabla(r.tabla, 'comparacion'));
    if (!primera) return;
    for (const [id, titulo] of [['acumulado', 'Beneficio acumulado'], ['van', 'VAN de cada caso']]) {
      const caja = Elemento('figure', { className: 'grafico', id: `comparacion-${id}` });
      caja.style.margin = '0';
      caja.append(Marco_Grafico(r.archivos[`${id}.settings.xml`], r.archivos[`${id}.xml`], titulo));
      graficos.append(caja);
    }
  }
  todos.addEventListener('change', () => Llenar(false));
  Llenar(true);
  lugar.scrollIntoView({ behavior: 'smooth' });
}
