// Un trabajador de la prueba del riesgo: su propio módulo, el caso y su tramo,
// como los trabajadores de la página.
import { parentPort, workerData } from 'node:worker_threads';

import { Abrir } from './comun.mjs';

const nucleo = await Abrir();
nucleo.Escribir_Entradas(workerData.entradas);
parentPort.postMessage(nucleo.Simular(workerData.pedido));
