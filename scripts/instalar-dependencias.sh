#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Cereza
# needs. Idempotent: packages already present are not touched, and apt is not
# called at all when nothing is missing.
set -euo pipefail

paquetes=(
  build-essential cmake make pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libpq-dev postgresql
  qt6-webengine-dev qt6-webengine-dev-tools
  qt6-svg-dev qt6-translations-l10n qt6-l10n-tools
  libgl-dev libxkbcommon-dev
  libxlsxwriter-dev zlib1g-dev unzip poppler-utils
  libfast-float-dev libfmt-dev
  nlohmann-json3-dev
  emscripten
  chromium
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3 xvfb xauth fonts-liberation2 fonts-dejavu-core
  appstream desktop-file-utils dpkg-dev
)

# --fuzz (make fuzz): clang con libFuzzer y el simbolizador de LLVM. Aparte,
# para que make test no traiga clang.
if [ "${1:-}" = "--fuzz" ]; then
  paquetes+=(clang-14 libclang-rt-14-dev llvm-14)
fi

faltan=()
for p in "${paquetes[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    faltan+=("$p")
  fi
done

if [ ${#faltan[@]} -eq 0 ]; then
  exit 0
fi

echo "Instalando: ${faltan[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${faltan[@]}"
