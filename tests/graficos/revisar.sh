#!/usr/bin/env bash
# Dibuja las páginas de gráficos con los datos de ejemplo de datos/ y deja una
# captura PNG por caso, del tamaño del navegador de la solapa "Resultados".
# Arma cada carpeta como la arma el programa en flash/: la página y los ajustes
# en una sola línea terminada en CR LF, data.xml, cereza-graficos.js y vendor/.
# Revisa además en el DOM que cada caso muestre lo que corresponde.
#
#   tests/graficos/revisar.sh [carpeta de salida]    (por defecto build/graficos)
#
# datos/<id>.xml es el data.xml del resultado <id>; datos/<id>--error.xml debe
# mostrar el aviso de error y datos/<id>--ceros.xml el de "no hay valores".
# Sin chromium en /usr/bin/chromium no revisa nada.
set -euo pipefail

aqui="$(cd "$(dirname "$0")" && pwd)"
raiz="$(cd "$aqui/../.." && pwd)"
graficos="$raiz/data/graficos"
salida="$(mkdir -p "${1:-$raiz/build/graficos}" && cd "${1:-$raiz/build/graficos}" && pwd)"
navegador=/usr/bin/chromium

if [ ! -x "$navegador" ]; then
  echo "No está $navegador: no se revisan los gráficos."
  exit 0
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

una_linea() { tr -d '\r\n' < "$1"; printf '\r\n'; }

chromium_sin_ventana() {
  "$navegador" --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --allow-file-access-from-files --window-size=577,321 \
    --virtual-time-budget=4000 --user-data-dir="$tmp/perfil" "$@" 2>/dev/null
}

# Sin ventana, chromium arma la página más baja y la agranda recién al sacar la
# captura: la página va en un marco de medida fija para que no cambie.
marco='<!DOCTYPE html><html><body style="margin:0;overflow:hidden">'
marco+='<iframe src="resultado.html" style="display:block;border:0;width:577px;height:321px"></iframe>'
marco+='</body></html>'

fallas=0
for datos in "$aqui"/datos/*.xml; do
  caso="$(basename "$datos" .xml)"
  id="${caso%%--*}"
  dir="$tmp/$caso"
  mkdir -p "$dir"
  cp -r "$graficos/vendor" "$graficos/cereza-graficos.js" "$dir/"
  cp "$datos" "$dir/data.xml"
  una_linea "$graficos/$id.html" > "$dir/resultado.html"
  una_linea "$graficos/$id.settings.xml" > "$dir/settings.xml"

  printf '%s' "$marco" > "$dir/captura.html"
  chromium_sin_ventana --screenshot="$salida/$caso.png" "file://$dir/captura.html" >/dev/null
  dom="$(chromium_sin_ventana --dump-dom "file://$dir/resultado.html")"

  problema=""
  grep -q 'href="verresultado.tabla"' <<<"$dom" || problema="falta el enlace Ver tabla"
  grep -q '<h1 id="titulo">[^<]' <<<"$dom" || problema="falta el título"
  case "$caso" in
    *--error) grep -q 'class="aviso">El modelo no puede calcular este resultado.*#DIV/0!' <<<"$dom" \
                || problema="no muestra el aviso de error" ;;
    *--ceros) grep -q 'class="aviso">No hay valores para graficar.' <<<"$dom" \
                || problema="no muestra el aviso de valores vacíos" ;;
    *)        { grep -q '<canvas' <<<"$dom" && ! grep -q 'class="aviso"' <<<"$dom"; } \
                || problema="no dibuja el gráfico" ;;
  esac
  if [ -n "$problema" ]; then
    echo "MAL  $caso: $problema"
    fallas=$((fallas + 1))
  else
    echo "bien $caso  $salida/$caso.png"
  fi
done

[ "$fallas" -eq 0 ]
