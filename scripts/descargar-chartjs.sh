#!/usr/bin/env bash
# Trae Chart.js (versión fija) del registro de npm y deja en data/graficos/vendor/
# la versión UMD de un solo archivo y su licencia. El programa nunca descarga
# nada: estos archivos van en el repositorio y este script solo los renueva.
# Idempotente: si los archivos ya están y sus sumas coinciden, no hace nada.
set -euo pipefail

version=4.5.1
integridad='sha512-GIjfiT9dbmHRiYi6Nl2yFCq7kkwdkp1W/lp2J99rX0yo9tgJGn3lKQATztIjb5tVtevcBtIdICNWqlq5+E8/Pw=='
url="https://registry.npmjs.org/chart.js/-/chart.js-${version}.tgz"

# Sumas de los archivos ya copiados (salen del paquete verificado arriba).
sha_js=48444a82d4edcb5bec0f1965faacdde18d9c17db3063d042abada2f705c9f54a
sha_licencia=41a84aa2caba645f966a18d9c2056b73e6d3a81d80bc0046bc0011a2634d4cce

raiz="$(cd "$(dirname "$0")/.." && pwd)"
destino="$raiz/data/graficos/vendor"
js="$destino/chart.umd.min.js"
licencia="$destino/LICENSE.chartjs.md"

suma_ok() { [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$2" ]; }

if suma_ok "$js" "$sha_js" && suma_ok "$licencia" "$sha_licencia"; then
  exit 0
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

echo "Descargando Chart.js $version"
if command -v curl >/dev/null; then
  curl -fsSL -o "$tmp/paquete.tgz" "$url"
else
  (cd "$tmp" && npm pack --silent "chart.js@$version" >/dev/null && mv "chart.js-$version.tgz" paquete.tgz)
fi

obtenida="sha512-$(openssl dgst -sha512 -binary "$tmp/paquete.tgz" | base64 -w0)"
if [ "$obtenida" != "$integridad" ]; then
  echo "La suma del paquete no coincide: $obtenida" >&2
  exit 1
fi

tar -xzf "$tmp/paquete.tgz" -C "$tmp"
origen="$tmp/package/dist/chart.umd.min.js"
[ -f "$origen" ] || origen="$tmp/package/dist/chart.umd.js"

mkdir -p "$destino"
cp "$origen" "$js"
cp "$tmp/package/LICENSE.md" "$licencia"

if ! suma_ok "$js" "$sha_js" || ! suma_ok "$licencia" "$sha_licencia"; then
  echo "Los archivos copiados no tienen la suma esperada" >&2
  exit 1
fi
echo "Chart.js $version en $destino"
