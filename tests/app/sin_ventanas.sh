#!/bin/sh
# Las herramientas sin ventanas no cargan bibliotecas de ventanas: crear-base y
# cereza-modelo-completo usan Qt Core y Sql; cereza-modelo no carga ninguna
# biblioteca (está enlazado estático) o, en las compilaciones con sanitizadores, no carga Qt.
# Uso: sin_ventanas.sh CREAR_BASE CEREZA_MODELO_COMPLETO CEREZA_MODELO
fallas=0
for binario in "$1" "$2"; do
  if ldd "$binario" | grep -E 'libQt6(Gui|Widgets|WebEngine|OpenGL)'; then
    echo "FALLA: $binario carga bibliotecas de ventanas"; fallas=1
  fi
  ldd "$binario" | grep -q libQt6Sql || { echo "FALLA: $binario no usa Qt Sql (¿se probó el binario correcto?)"; fallas=1; }
done
if ldd "$3" | grep -E 'libQt6'; then
  echo "FALLA: $3 carga Qt"; fallas=1
fi
exit $fallas
