#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test through CTest: first the
# whole program, then a build without the windows, which proves that the
# calculations and the storage need no GUI.
set -euo pipefail
cd "$(dirname "$0")"
./cmake/install-deps.sh
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$PWD/cmake/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# A compiler cache, where the machine has one, makes a second build of the
# same sources (another clone, the build without windows) quick.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELVO_SANITIZE=ON -DPELVO_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build build/test -j "$(nproc)"
ctest --test-dir build/test --output-on-failure -j "$(nproc)" --timeout 600

echo "Kompilacja i testy bez okien (PELVO_GUI=OFF):"
cmake -S . -B build/headless -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELVO_SANITIZE=ON -DPELVO_GUI=OFF \
  -DPELVO_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build/headless -j "$(nproc)"
ctest --test-dir build/headless --output-on-failure -j "$(nproc)" --timeout 600
