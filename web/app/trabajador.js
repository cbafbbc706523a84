// Un trabajador: su propio núcleo con el caso, y lo que le pide la página,
// un pedido por mensaje: los tramos de una corrida de riesgo, o el informe.
import { Abrir_Nucleo } from './nucleo.mjs';

const listo = Abrir_Nucleo();

self.onmessage = async ({ data }) => {
  const nucleo = await listo;
  try {
    if (data.caso) { nucleo.Escribir_Caso(data.caso); return; }
    if (data.informe) { self.postMessage({ informe: nucleo.Armar_Informe(data.informe) }); return; }
    self.postMessage({ tramo: nucleo.Simular(data.pedido) });
  } catch (e) {
    self.postMessage({ error: e.message });
  }
};
