// Los casos guardados en el navegador (IndexedDB): cada uno es
// {id, nombre, caso, modificado}, con `caso` en la forma de un caso del
// archivo .cereza (la que dan y toman Caso_Actual y Llenar_Con_Caso).
const BASE = 'cereza';
const CASOS = 'casos';
const AJUSTES = 'ajustes';

function Pedido(p) {
  return new Promise((bien, mal) => {
    p.onsuccess = () => bien(p.result);
    p.onerror = () => mal(p.error);
  });
}

let abierta = null;
function Base() {
  if (!abierta) {
    const p = indexedDB.open(BASE, 1);
    p.onupgradeneeded = () => {
      const db = p.result;
      db.createObjectStore(CASOS, { keyPath: 'id', autoIncrement: true });
      db.createObjectStore(AJUSTES);
    };
    abierta = Pedido(p);
  }
  return abierta;
}

async function Deposito(nombre, modo = 'readonly') {
  return (await Base()).transaction(nombre, modo).objectStore(nombre);
}

export async function Listar_Casos() {
  const casos = await Pedido((await Deposito(CASOS)).getAll());
  return casos.sort((a, b) => a.nombre.localeCompare(b.nombre, 'es'));
}

export async function Leer_Caso(id) {
  return Pedido((await Deposito(CASOS)).get(id));
}

// Guarda el registro; sin id, es un caso nuevo y devuelve el id que recibió.
export async function Guardar_Caso(registro) {
  const r = { ...registro, modificado: new Date().toISOString() };
  if (r.id === undefined || r.id === null) delete r.id;
  return Pedido((await Deposito(CASOS, 'readwrite')).put(r));
}

export async function Borrar_Caso(id) {
  return Pedido((await Deposito(CASOS, 'readwrite')).delete(id));
}

export async function Leer_Ajuste(clave) {
  return Pedido((await Deposito(AJUSTES)).get(clave));
}

export async function Guardar_Ajuste(clave, valor) {
  return Pedido((await Deposito(AJUSTES, 'readwrite')).put(valor, clave));
}
