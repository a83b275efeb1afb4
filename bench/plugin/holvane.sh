#!/bin/sh
# Times `tintora apply` of Holvane.8bf at its defaults (blur 40: a box blur of radius 13) on a
# 6000 x 4000 16-bit RGB TIFF, then the box-blur test plug-in at the same radius on the same
# image; prints the time and the peak memory of each run.
# usage: bench/plugin/holvane.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-"$root/build"}
cmake --build "$dir" --target host_apply_bench Holvane --parallel 4
# A copy of the plug-in writes its state file beside itself: keep it and the settings apart.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$dir/plugins/Holvane.8bf" "$work/"
TINTORA_REGISTRY_DIR=$work "$dir/bench/host/host_apply_bench" "$work/Holvane.8bf" \
    "937q Parameter0 60  Parameter1 40  Parameter2 40  Parameter3 40  Parameter4 0 \
 Parameter5 1  Parameter6 50  Parameter7 50  Parameter8 50  Parameter9 50  Parameter10 50 \
 Parameter11 255  Parameter12 255  Parameter13 255  Parameter14 20  Parameter15 0 "
"$root/bench/plugin/run.sh" "$dir" 13
