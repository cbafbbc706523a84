#!/bin/sh
# --riesgo-csv en un disco lleno: falla con su motivo, el CSV de antes queda
# entero y no queda ningún temporal. El disco es un tmpfs chico montado en un
# espacio de montajes propio; sin root o sin unshare, la prueba se salta (77).
modelo="$1"
if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null 2>&1; then
    echo "hace falta root y unshare para montar un disco chico"
    exit 77
fi
exec unshare -m --propagation private sh -c '
modelo="$1"
d=$(mktemp -d) || exit 77
trap "umount \"\$d\" 2>/dev/null; rmdir \"\$d\"" EXIT
mount -t tmpfs -o size=64k tmpfs "$d" 2>/dev/null || { echo "no se pudo montar un tmpfs"; exit 77; }
printf "lo de antes\n" > "$d/riesgo.csv"
dd if=/dev/zero of="$d/relleno" bs=1k 2>/dev/null
"$modelo" --riesgo 2000 --riesgo-csv "$d/riesgo.csv" >/dev/null 2>"$d.err"
codigo=$?
err=$(cat "$d.err"); rm -f "$d.err"
fallas=0
[ "$codigo" = 1 ] || { echo "salió con $codigo, no con 1"; fallas=1; }
case "$err" in *"no queda lugar en el disco"*) ;; *) echo "sin el motivo: $err"; fallas=1 ;; esac
[ "$(cat "$d/riesgo.csv")" = "lo de antes" ] || { echo "el CSV de antes cambió"; fallas=1; }
ocultos=$(ls -A "$d" | grep "^\." || true)
[ -z "$ocultos" ] || { echo "quedó un temporal: $ocultos"; fallas=1; }
exit $fallas
' sh "$modelo"
