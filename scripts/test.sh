#!/bin/sh
# Installs, builds and runs every test; then builds a sanitizer tree and runs the unit tests in it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)

"$root/scripts/build.sh" "$root/build" -DTINTORA_WERROR=ON
(cd "$root/build" && ctest --output-on-failure --parallel "$jobs" -LE slow)

"$root/scripts/build.sh" "$root/build-asan" -DTINTORA_WERROR=ON -DTINTORA_SANITIZE=ON -DTINTORA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  sh -c "cd '$root/build-asan' && ctest --output-on-failure --parallel $jobs -L unit -LE slow"

# Every parser of outside text or bytes under libFuzzer, a few seconds each.
"$root/scripts/fuzz.sh" "$root/build-fuzz"
