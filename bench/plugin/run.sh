#!/bin/sh
# Times `tintora apply` of the box-blur test plug-in (built on the framework: tiles, render
# action, working scale, box blur) on a 6000 x 4000 16-bit RGB TIFF; prints the time and the
# peak memory of the program.
# usage: bench/plugin/run.sh [BUILD_DIR [RADIUS]]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-"$root/build"}
radius=${2:-10}
cmake --build "$dir" --target host_apply_bench TestFilter --parallel 4
# The plug-in reads its settings: keep them away from the user's own.
registry=$(mktemp -d)
trap 'rm -rf "$registry"' EXIT
TINTORA_REGISTRY_DIR=$registry "$dir/bench/host/host_apply_bench" \
    "$dir/tests/e2e/fixture/TestFilter.8bf" "xift Parameter0 2  Parameter1 $radius "
