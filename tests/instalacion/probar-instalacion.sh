#!/usr/bin/env bash
# Instala la compilación en un prefijo temporal y usa esa copia como la usaría
# alguien: arranca sin pantalla, crea su base en la carpeta de datos del
# usuario (también temporal) con el caso de ejemplo, y cereza-modelo la lee.
set -euo pipefail
[ -n "${CEREZA_DEPURAR:-}" ] && set -x
compilacion="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cmake --install "$compilacion" --prefix "$tmp/prefijo" > /dev/null
p="$tmp/prefijo"
test -x "$p/bin/cereza" && test -x "$p/bin/cereza-modelo"
test -f "$p/lib/cereza/db/data.db" && test -f "$p/lib/cereza/help/index.html"
test -f "$p/lib/cereza/flash/vendor/chart.umd.min.js" && test -f "$p/lib/cereza/flash/menu.json"
test -f "$p/share/icons/hicolor/scalable/apps/io.cereza.Cereza.svg"

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$p/share/applications/io.cereza.Cereza.desktop"
fi
mime="$p/share/mime/packages/io.cereza.Cereza.xml"
test -f "$mime" || { echo "falta $mime"; exit 1; }
grep -q '<glob pattern="\*.cereza"/>' "$mime"
grep -qx 'MimeType=application/x-cereza;' "$p/share/applications/io.cereza.Cereza.desktop"
if command -v xmllint > /dev/null; then xmllint --noout "$mime"; fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net --pedantic "$p/share/metainfo/io.cereza.Cereza.metainfo.xml" > "$tmp/as.txt" 2>&1 || {
    cat "$tmp/as.txt"; exit 1; }
fi

export HOME="$tmp/casa" XDG_DATA_HOME="$tmp/datos" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen

# El programa arranca y se queda esperando al usuario: que siga vivo a los 10 s
# es que abrió su base y mostró la lista.
set +e
timeout 10 "$p/bin/cereza" > "$tmp/salida.txt" 2>&1
codigo=$?
set -e
if [ "$codigo" -ne 124 ]; then
  echo "cereza terminó con código $codigo antes de tiempo:"; cat "$tmp/salida.txt"; exit 1
fi
base="$XDG_DATA_HOME/Cereza/Cereza/db/data.db"
test -f "$base" || { echo "no se creó $base"; ls -R "$tmp/datos" || true; exit 1; }
test ! -e "$p/lib/cereza/db/data.db-journal"
[ "$(sqlite3 "$base" 'SELECT nombre FROM caso WHERE id = 1')" = "Ejemplo: monte de 3 ha en Vastel" ]

"$p/bin/cereza-modelo" --caso 1 > "$tmp/caso.txt"
grep -q $'^Inversión total\t\\$ 288.580,33$' "$tmp/caso.txt" || { cat "$tmp/caso.txt"; exit 1; }
"$p/bin/cereza-modelo" --caso 1 --grafico fondos0 > /dev/null
test -f "$XDG_DATA_HOME/Cereza/Cereza/flash/data.xml"
test -f "$XDG_DATA_HOME/Cereza/Cereza/flash/vendor/chart.umd.min.js"
echo "instalación probada"
