#!/bin/sh
# Builds the fuzz targets with clang's libFuzzer under the sanitizers and runs each one:
#   scripts/fuzz.sh [BUILD_DIR]          a few seconds of each target (what CI runs)
#   scripts/fuzz.sh --long [BUILD_DIR]   a million runs of each target, optimised build
# New inputs a run finds stay in BUILD_DIR/fuzz/corpus; crashes go to BUILD_DIR/fuzz/artifacts.
# The long runs' whole output is kept in BUILD_DIR/fuzz/long.log; each target's runs, time and
# memory are printed at the end.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
long=0
if [ "${1:-}" = "--long" ]; then long=1; shift; fi
if [ $long -eq 1 ]; then
  dir=${1:-"$root/build-fuzz-long"}
  flags="-O1 -g1"
else
  dir=${1:-"$root/build-fuzz"}
  # Short runs: the build is most of the time, so nothing is optimised.
  flags="-O0 -g0"
fi
cmake -S "$root" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=$flags" "-DCMAKE_C_FLAGS_DEBUG=$flags" \
  -DTINTORA_SANITIZE=ON -DTINTORA_FUZZ=ON -DTINTORA_BENCH=OFF > /dev/null
cmake --build "$dir" --target fuzz_targets --parallel "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [ $long -eq 1 ]; then
  status=0
  (cd "$dir" && ctest -V --parallel "$(nproc)" -L fuzz -R '\.long$') > "$dir/fuzz/long.log" 2>&1 ||
    status=$?
  grep -E 'Test +#|: Done [0-9]+ runs|: stat::peak_rss_mb|SUMMARY' "$dir/fuzz/long.log" || true
  exit $status
else
  (cd "$dir" && ctest --output-on-failure --parallel "$(nproc)" -L fuzz -LE slow)
fi
