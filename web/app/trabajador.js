// Un trabajador del riesgo: su propio núcleo con el caso, y los tramos de la
// corrida que le pide la página, uno por mensaje.
import { Abrir_Nucleo } from './nucleo.mjs';

const listo = Abrir_Nucleo();

self.onmessage = async ({ data }) => {
  const nucleo = await listo;
  try {
    if (data.caso) { nucleo.Escribir_Caso(data.caso); return; }
    self.postMessage({ tramo: nucleo.Simular(data.pedido) });
  } catch (e) {
    self.postMessage({ error: e.message });
  }
};
