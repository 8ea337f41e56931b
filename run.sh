#!/usr/bin/env bash
# Installs what is missing, builds and starts Pelvo i Płace.
set -euo pipefail
cd "$(dirname "$0")"
./cmake/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELVO_BUILD_TESTS=OFF -DPELVO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target pelvo -j "$(nproc)"
exec ./build/release/app/Pelvo "$@"
