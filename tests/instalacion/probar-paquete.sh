#!/usr/bin/env bash
# Arma el paquete de Debian como `make paquete` y mira lo que lleva: binarios
# sin símbolos de depuración y lo que pide instalar junto con el programa.
set -euo pipefail
compilacion="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cpack -G DEB --config "$compilacion/CPackConfig.cmake" -B "$tmp/salida" > "$tmp/cpack.txt" 2>&1 || {
  cat "$tmp/cpack.txt"; exit 1; }
deb="$(ls "$tmp"/salida/cereza_*.deb)"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6sql6-sqlite'
dpkg-deb -f "$deb" Recommends | grep -q 'libqt6sql6-psql' || {
  echo "el paquete no recomienda libqt6sql6-psql:"; dpkg-deb -f "$deb"; exit 1; }

dpkg-deb -x "$deb" "$tmp/arbol"
for b in cereza cereza-modelo cereza-modelo-completo cereza-informe; do
  f="$tmp/arbol/usr/lib/cereza/$b"
  test -x "$f" || { echo "falta $b en el paquete"; exit 1; }
  if readelf -S --wide "$f" | grep -qE '\.debug_|\.symtab'; then
    echo "$b va con símbolos de depuración en el paquete"; exit 1
  fi
done
echo "paquete probado: $(du -sh "$deb" | cut -f1)"
