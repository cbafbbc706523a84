#!/bin/sh
# Un servidor PostgreSQL descartable para las pruebas de la base de casos.
#   servidor_pg.sh arrancar CARPETA   initdb en CARPETA, arranca en un socket de
#                                     CARPETA y en 127.0.0.1 (puerto libre), crea
#                                     la base "cereza" y deja en CARPETA/uri la
#                                     dirección TCP y en CARPETA/clave la clave.
#   servidor_pg.sh parar CARPETA      lo para y borra la carpeta.
# Por el socket entra sin clave; por TCP, con la clave (scram-sha-256). Como
# root, el servidor corre como el usuario postgres (initdb no acepta root).
set -eu
orden=$1
carpeta=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] || { echo "No está instalado el servidor PostgreSQL (paquete postgresql)." >&2; exit 1; }

como() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$orden" in
  arrancar)
    if [ -f "$carpeta/datos/postmaster.pid" ]; then como "$bin/pg_ctl" -D "$carpeta/datos" -m immediate stop >/dev/null 2>&1 || true; fi
    rm -rf "$carpeta"
    mkdir -p "$carpeta"
    if [ "$(id -u)" -eq 0 ]; then
      chown postgres "$carpeta"
      runuser -u postgres -- test -w "$carpeta" || {
        echo "El usuario postgres no puede escribir en $carpeta (¿una carpeta de más arriba es privada?)." >&2; exit 1; }
    fi
    clave=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
    printf '%s\n' "$clave" > "$carpeta/clave"
    como "$bin/initdb" -D "$carpeta/datos" -U cereza -E UTF8 --locale=C --no-sync \
         --auth-local=trust --auth-host=scram-sha-256 --pwfile="$carpeta/clave" >"$carpeta/initdb.log" 2>&1
    # Un puerto libre desde uno que sale del número de proceso.
    puerto=$((20000 + $$ % 20000))
    while (echo >"/dev/tcp/127.0.0.1/$puerto") 2>/dev/null || ss -ltn 2>/dev/null | grep -q ":$puerto "; do
      puerto=$((puerto + 1))
    done
    como "$bin/pg_ctl" -D "$carpeta/datos" -l "$carpeta/servidor.log" -w -t 60 \
         -o "-k $carpeta -h 127.0.0.1 -p $puerto -c fsync=off -c synchronous_commit=off -c max_connections=60" start >/dev/null
    como "$bin/createdb" -h "$carpeta" -p "$puerto" -U cereza cereza
    printf 'postgresql://cereza@127.0.0.1:%s/cereza\n' "$puerto" > "$carpeta/uri"
    printf '%s\n' "$puerto" > "$carpeta/puerto"
    ;;
  parar)
    if [ -d "$carpeta/datos" ]; then como "$bin/pg_ctl" -D "$carpeta/datos" -m fast -w stop >/dev/null 2>&1 || true; fi
    rm -rf "$carpeta"
    ;;
  *)
    echo "Uso: servidor_pg.sh arrancar|parar CARPETA" >&2; exit 2 ;;
esac
