#!/bin/sh
# Filtering speed side by side with libvips, on one thread, from one run of this script:
# makes a 4000 x 3000 16-bit RGB TIFF from the sample photograph and prints the filter time of
# Holvane, Xaltor and Norrik at their defaults (`tintora apply --time`; PLUGINS="Holvane Ovandre"
# names others), the time of libvips' running-sum box blur of radius 13 (convasep with a 27 x 1
# mask of ones, scale 27, one layer), the time of one memcpy of the frame, the peak memory of
# each `tintora apply` and the ratios.
# libvips reads and writes the same image in its own format, in memory, so that decoding and
# encoding files do not swamp the blur; its time is that of convasep less that of a plain
# `vips copy` (wall time, and processor time beside it). Every figure is the best of REPEAT runs
# (default 5: on a shared machine single runs vary by a third). A figure that comes out zero or
# negative is reported as a failed measurement, and no ratio is made from it.
# Installs libvips-tools when it is missing.
# usage: bench/vs-vips.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
repeat=${REPEAT:-5}
plugins=${PLUGINS:-Holvane Xaltor Norrik}

if ! command -v vips >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends libvips-tools
fi

cmake --build "$dir" --target tintora $plugins bench_measure --parallel 4 >/dev/null
measure="$dir/bench/vips/bench_measure"
tintora="$dir/host/tintora"

# The files of the runs in memory where the system offers it: the plug-ins write their state
# files beside themselves and flush them at prepare, and on a disk still busy with the last
# run's output image that wait would enter the filter time.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work=$(mktemp -d -p /dev/shm); where="in memory"
else
  work=$(mktemp -d); where="on disk"
fi
trap 'rm -rf "$work"' EXIT
# The plug-ins write their state files beside themselves: copies, and settings of their own.
for p in $plugins; do cp "$dir/plugins/$p.8bf" "$work/"; done
export TINTORA_REGISTRY_DIR="$work"
export VIPS_CONCURRENCY=1

width=4000
height=3000
frame=$((width * height * 6))
vips resize "$root/resources/samples/coffee.png" "$work/big.v" 6.6666667 --vscale 7.5
vips colourspace "$work/big.v" "$work/in.v" rgb16
vips copy "$work/in.v" "$work/in.tif"
rm "$work/big.v"
size=$(vipsheader -f width "$work/in.tif")x$(vipsheader -f height "$work/in.tif")
[ "$size" = "${width}x$height" ] || { echo "the test image is $size, not ${width}x$height" >&2; exit 1; }
# A 27 x 1 mask of ones with scale 27: a box of radius 13.
{ echo "27 1 27 0"; for i in $(seq 27); do printf '1 '; done; echo; } >"$work/box.mat"

# "wall peak filter processor" of the best of $repeat runs.
run() { "$measure" run "$repeat" "$@"; }
# True when the figure is above zero.
positive() { echo "$1" | awk '{ exit !($1 > 0) }'; }
# A / B in the format FORMAT, or a note when either was not measured.
ratio() {
  if positive "$1" && positive "$2"; then
    echo "$1 $2" | awk -v format="$3" '{ printf format, $1 / $2 }'
  else
    echo "no ratio: a measurement failed"
  fi
}

blur=$(run vips convasep "$work/in.v" "$work/out.v" "$work/box.mat" --layers 1)
copy=$(run vips copy "$work/in.v" "$work/out.v")
vipsBlur=$(echo "$blur $copy" | awk '{ printf "%.3f", $1 - $5 }')
vipsProcessor=$(echo "$blur $copy" | awk '{ printf "%.3f", $4 - $8 }')
memcpy=$("$measure" memcpy "$frame" $((repeat * 3)))

echo "image: ${width} x $height 16-bit RGB TIFF from resources/samples/coffee.png," \
  "$frame bytes; one thread; best of $repeat"
positive "$vipsProcessor" && processor="$vipsProcessor s" || processor="failed ($vipsProcessor s)"
if positive "$vipsBlur"; then
  echo "libvips box blur, radius 13:   $vipsBlur s  (wall of convasep less copy, .v files" \
    "$where; processor time $processor)"
else
  echo "libvips box blur, radius 13:   measurement failed: convasep ${blur%% *} s is not above" \
    "copy ${copy%% *} s (processor time $processor)"
fi
positive "$memcpy" && echo "memcpy of the frame:           $memcpy s" ||
  echo "memcpy of the frame:           measurement failed ($memcpy s)"
for p in $plugins; do
  set -- $(run "$tintora" apply "$work/$p.8bf" "$work/in.tif" "$work/out.tif" --time)
  wall=$1 peak=$2 filter=$3
  case $p in
    Holvane) ratio=$(ratio "$filter" "$vipsBlur" "%.2f x libvips box blur") ;;
    *) ratio=$(ratio "$filter" "$memcpy" "%.1f x memcpy") ;;
  esac
  memory=$(echo "$peak $frame" | awk '{ printf "%.2f", $1 * 1024 / $2 }')
  printf '%-8s filter time %.3f s = %s; whole run %.3f s; peak memory %d KiB = %s x the image\n' \
    "$p" "$filter" "$ratio" "$wall" "$peak" "$memory"
done
