#!/bin/sh
# Un servidor PostgreSQL descartable para las pruebas de la base de casos.
#   servidor_pg.sh arrancar CARPETA   initdb en una carpeta nueva de /tmp, arranca
#                                     en un socket de esa carpeta y en 127.0.0.1
#                                     (puerto libre), crea la base "cereza" y deja
#                                     en CARPETA los archivos uri (dirección TCP),
#                                     clave, puerto, socket y servidor.
#   servidor_pg.sh parar CARPETA      lo para y borra sus carpetas.
# Por el socket entra sin clave; por TCP, con la clave (scram-sha-256). Como
# root, el servidor corre como el usuario postgres (initdb no acepta root);
# por eso sus datos van en /tmp y no en CARPETA, que puede estar dentro de una
# carpeta privada.
set -eu
orden=$1
carpeta=$2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$bin" ] || { echo "No está instalado el servidor PostgreSQL (paquete postgresql)." >&2; exit 1; }

como() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

parar() {
  [ -f "$carpeta/servidor" ] || return 0
  datos=$(cat "$carpeta/servidor")
  if [ -d "$datos/datos" ]; then como "$bin/pg_ctl" -D "$datos/datos" -m fast -w stop >/dev/null 2>&1 || true; fi
  case "$datos" in /tmp/cereza-pg.*) rm -rf "$datos" ;; esac
}

case "$orden" in
  arrancar)
    parar
    rm -rf "$carpeta"
    mkdir -p "$carpeta"
    datos=$(mktemp -d /tmp/cereza-pg.XXXXXX)
    chmod 755 "$datos"
    printf '%s\n' "$datos" > "$carpeta/servidor"
    [ "$(id -u)" -eq 0 ] && chown postgres "$datos"
    clave=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
    printf '%s\n' "$clave" > "$carpeta/clave"
    printf '%s\n' "$clave" > "$datos/clave"
    chmod 644 "$datos/clave"
    como "$bin/initdb" -D "$datos/datos" -U cereza -E UTF8 --locale=C --no-sync \
         --auth-local=trust --auth-host=scram-sha-256 --pwfile="$datos/clave" >"$carpeta/initdb.log" 2>&1
    rm -f "$datos/clave"
    # Un puerto libre desde uno que sale del número de proceso.
    puerto=$((20000 + $$ % 20000))
    while ss -ltn 2>/dev/null | grep -q ":$puerto "; do
      puerto=$((puerto + 1))
    done
    como "$bin/pg_ctl" -D "$datos/datos" -l "$datos/servidor.log" -w -t 60 \
         -o "-k $datos -h 127.0.0.1 -p $puerto -c fsync=off -c synchronous_commit=off -c max_connections=60" start >/dev/null
    como "$bin/createdb" -h "$datos" -p "$puerto" -U cereza cereza
    printf 'postgresql://cereza@127.0.0.1:%s/cereza\n' "$puerto" > "$carpeta/uri"
    printf '%s\n' "$puerto" > "$carpeta/puerto"
    printf '%s\n' "$datos" > "$carpeta/socket"
    ;;
  parar)
    parar
    rm -rf "$carpeta"
    ;;
  *)
    echo "Uso: servidor_pg.sh arrancar|parar CARPETA" >&2; exit 2 ;;
esac
