-- Base de casos de Cereza: el mismo esquema para SQLite y PostgreSQL (los
-- tipos y las comillas de este archivo significan lo mismo en los dos).
--
-- Una fila de `caso` por caso guardado y, con el mismo número, una fila en
-- cada TAB0 … TAB6 con los campos de una solapa de la ventana principal. Las
-- columnas numeradas llevan el texto guardado del campo de ese índice; van en
-- orden ascendente después de ID porque la carga las lee por posición.
-- Borrar un caso arrastra sus filas de las siete tablas (ON DELETE CASCADE:
-- la conexión activa las claves foráneas, que SQLite trae apagadas).
--
-- El programa y crear-base ejecutan este archivo sentencia por sentencia:
-- cada una termina con ";" al final de la línea y los comentarios van en
-- líneas propias. Todo corre en una sola transacción.

-- La versión de este esquema: el programa no abre una base de otra versión.
-- Las bases SQLite anteriores no tienen esta tabla (son la versión 1).
CREATE TABLE cereza_esquema (
  version INTEGER NOT NULL
);
INSERT INTO cereza_esquema (version) VALUES (2);

-- Número de caso (en la práctica, 1 a 32767), nombre y tasa del VAN. version
-- cuenta los guardados del caso: quien guarda encima sabe si otro lo cambió
-- desde que lo abrió (las bases de antes no la tienen: versión desconocida).
CREATE TABLE caso (
  id INTEGER PRIMARY KEY,
  nombre TEXT,
  van TEXT,
  version INTEGER
);

-- Solapa "Datos"; la casilla de maquinaria propia no se guarda: siempre 0.
CREATE TABLE TAB0 (
  ID INTEGER PRIMARY KEY REFERENCES caso(id) ON DELETE CASCADE,
  "0" TEXT,
  "1" TEXT,
  "2" TEXT,
  "3" TEXT,
  "4" TEXT,
  "5" TEXT,
  "6" TEXT,
  "7" TEXT,
  "8" TEXT,
  "9" TEXT,
  "10" TEXT,
  "11" TEXT,
  "12" TEXT,
  "13" TEXT,
  "14" TEXT,
  "15" TEXT,
  "16" TEXT,
  "17" TEXT,
  "18" TEXT,
  "19" TEXT,
  "20" TEXT,
  "21" TEXT,
  "22" TEXT,
  ch_maquinaria INTEGER
);

-- Solapa "Inversiones".
CREATE TABLE TAB1 (
  ID INTEGER PRIMARY KEY REFERENCES caso(id) ON DELETE CASCADE,
  "0" TEXT,
  "1" TEXT,
  "2" TEXT,
  "3" TEXT,
  "4" TEXT,
  "5" TEXT,
  "6" TEXT,
  "7" TEXT,
  "8" TEXT,
  "9" TEXT,
  "10" TEXT,
  "11" TEXT,
  "12" TEXT,
  "13" TEXT,
  "14" TEXT,
  "15" TEXT,
  "16" TEXT,
  "17" TEXT,
  "18" TEXT,
  "19" TEXT,
  "20" TEXT,
  "21" TEXT,
  "22" TEXT,
  "23" TEXT,
  "24" TEXT,
  "25" TEXT,
  "26" TEXT,
  "27" TEXT,
  "28" TEXT,
  "29" TEXT,
  "30" TEXT,
  "31" TEXT,
  "32" TEXT,
  "33" TEXT,
  "34" TEXT,
  "35" TEXT,
  "36" TEXT,
  "37" TEXT,
  "38" TEXT,
  "39" TEXT,
  "40" TEXT,
  "41" TEXT,
  "42" TEXT,
  "43" TEXT,
  "44" TEXT,
  "45" TEXT,
  "46" TEXT,
  "47" TEXT,
  "48" TEXT,
  "49" TEXT,
  "50" TEXT
);

-- Solapa "Cálculo costo riego".
CREATE TABLE TAB2 (
  ID INTEGER PRIMARY KEY REFERENCES caso(id) ON DELETE CASCADE,
  "0" TEXT,
  "1" TEXT,
  "2" TEXT,
  "3" TEXT,
  "4" TEXT,
  "5" TEXT,
  "6" TEXT,
  "7" TEXT,
  "8" TEXT,
  "9" TEXT,
  "10" TEXT,
  "11" TEXT,
  "12" TEXT,
  "13" TEXT,
  "14" TEXT,
  "15" TEXT,
  "16" TEXT,
  "17" TEXT,
  "18" TEXT,
  "19" TEXT,
  "20" TEXT,
  "21" TEXT,
  "22" TEXT,
  "23" TEXT,
  "24" TEXT,
  "25" TEXT,
  "26" TEXT,
  "27" TEXT,
  "28" TEXT,
  "29" TEXT
);

-- Solapa "Cálculo costo antiheladas".
CREATE TABLE TAB3 (
  ID INTEGER PRIMARY KEY REFERENCES caso(id) ON DELETE CASCADE,
  "0" TEXT,
  "1" TEXT,
  "2" TEXT,
  "3" TEXT,
  "4" TEXT,
  "5" TEXT,
  "6" TEXT,
  "7" TEXT,
  "8" TEXT,
  "9" TEXT,
  "10" TEXT,
  "11" TEXT,
  "12" TEXT
);

-- Solapa "Cálculo costo fertilización"; metodo es 0 con «Pre plantación
-- Round Up» elegido y 1 con la otra opción.
CREATE TABLE TAB4 (
  ID INTEGER PRIMARY KEY REFERENCES caso(id) ON DELETE CASCADE,
  "0" TEXT,
  "1" TEXT,
  "2" TEXT,
  "3" TEXT,
  "4" TEXT,
  "5" TEXT,
  "6" TEXT,
  "7" TEXT,
  "8" TEXT,
  "9" TEXT,
  "10" TEXT,
  "11" TEXT,
  "12" TEXT,
  "13" TEXT,
  "14" TEXT,
  "15" TEXT,
  "16" TEXT,
  "17" TEXT,
  metodo INTEGER
);

-- Solapa "Costos operativos".
-- No hay campo 0 en esta solapa: las columnas empiezan en 1.
CREATE TABLE TAB5 (
  ID INTEGER PRIMARY KEY REFERENCES caso(id) ON DELETE CASCADE,
  "1" TEXT,
  "2" TEXT,
  "3" TEXT,
  "4" TEXT,
  "5" TEXT,
  "6" TEXT,
  "7" TEXT,
  "8" TEXT,
  "9" TEXT,
  "10" TEXT,
  "11" TEXT,
  "12" TEXT,
  "13" TEXT,
  "14" TEXT,
  "15" TEXT,
  "16" TEXT,
  "17" TEXT,
  "18" TEXT,
  "19" TEXT,
  "20" TEXT,
  "21" TEXT,
  "22" TEXT,
  "23" TEXT,
  "24" TEXT,
  "25" TEXT,
  "26" TEXT,
  "27" TEXT,
  "28" TEXT,
  "29" TEXT,
  "30" TEXT,
  "31" TEXT,
  "32" TEXT,
  "33" TEXT,
  "34" TEXT,
  "35" TEXT,
  "36" TEXT,
  "37" TEXT,
  "38" TEXT
);

-- Solapa "Costos financieros".
CREATE TABLE TAB6 (
  ID INTEGER PRIMARY KEY REFERENCES caso(id) ON DELETE CASCADE,
  "0" TEXT,
  "1" TEXT,
  "2" TEXT,
  "3" TEXT,
  "4" TEXT,
  "5" TEXT,
  "6" TEXT,
  "7" TEXT,
  "8" TEXT,
  "9" TEXT,
  "10" TEXT,
  "11" TEXT,
  "12" TEXT,
  "13" TEXT,
  "14" TEXT,
  "15" TEXT,
  "16" TEXT,
  "17" TEXT,
  "18" TEXT,
  "19" TEXT,
  "20" TEXT,
  "21" TEXT,
  "22" TEXT,
  "23" TEXT
);

-- Plantillas de gráficos de los resultados: configuración y página de cada
-- uno. Son datos de solo lectura para el programa.
CREATE TABLE resultados (
  id TEXT PRIMARY KEY,
  setting TEXT,
  html TEXT
);
INSERT INTO resultados (id, setting, html) VALUES ('inversiones0', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('inversiones1', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('inversiones2', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('costos0', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('costos1', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('costos2', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('costos3', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('costos4', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('costos5', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('costos6', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('ingresos0', '', '');
INSERT INTO resultados (id, setting, html) VALUES ('fondos0', '', '');
