#!/bin/sh
# Builds the host program and times `tintora apply` on a 6000 x 4000 16-bit RGB TIFF.
# usage: bench/host/run.sh [BUILD_DIR [PLUGIN [PARAMS]]]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-"$root/build"}
[ $# -gt 0 ] && shift
cmake --build "$dir" --target host_apply_bench --parallel 4
"$dir/bench/host/host_apply_bench" "$@"
