#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks
# need; quiet and quick when everything is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-odbc qt6-svg-dev libgl-dev
  libsqlite3-dev libssl-dev zlib1g-dev libxml2-dev libxml2-utils
  unixodbc-dev tdsodbc
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2
  poppler-utils xmlsec1 p7zip-full unzip zip sqlite3 openssl python3 python3-stdnum
  libarchive-tools
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Instalowanie brakujących pakietów: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
