#!/usr/bin/env bash
# Installs the Debian packages the program, its tests and its benchmarks
# need. When everything is there it touches neither apt nor the network and
# needs no root; two runs at once wait for each other instead of failing on
# apt's lock.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-odbc qt6-svg-dev libgl-dev
  libsqlite3-dev libssl-dev zlib1g-dev libxml2-dev libxml2-utils libcurl4-openssl-dev
  unixodbc-dev tdsodbc
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2
  poppler-utils xmlsec1 p7zip-full unzip zip sqlite3 openssl python3 python3-stdnum
  libarchive-tools liblzma-dev xz-utils
  libp11-kit-dev p11-kit-modules softhsm2
)

missing_packages() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || printf '%s\n' "$p"
  done
}

mapfile -t missing < <(missing_packages)
((${#missing[@]})) || exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
lock="${TMPDIR:-/tmp}/pelvo-install-deps.lock"
if exec 9>>"$lock" 2>/dev/null; then
  flock 9
fi
# Another run may have installed them while this one waited.
mapfile -t missing < <(missing_packages)
((${#missing[@]})) || exit 0
echo "Instalowanie brakujących pakietów: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
