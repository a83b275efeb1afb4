#!/bin/sh
# Installs, builds, and applies every plug-in to the sample photograph; the results and a
# contact sheet of them all go to out/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
mkdir -p "$root/out"
tintora="$root/build/host/tintora"
plugins="$root/build/plugins"
photo="$root/resources/samples/coffee.png"

"$tintora" list "$plugins"
set -- Original "$photo"
for plugin in "$plugins"/*.8bf; do
  name=$(basename "$plugin" .8bf)
  "$tintora" apply "$plugin" "$photo" "$root/out/coffee-$name.png" \
    --record "$root/out/coffee-$name.par1.txt"
  echo "out/coffee-$name.png"
  set -- "$@" "$name" "$root/out/coffee-$name.png"
done
"$root/build/resources/contactsheet" "$root/out/contact-sheet.png" "$@"
echo "out/contact-sheet.png"

# The dialog, worked by a script as a person would: a slider, the arrangements, zoom and pan,
# the advanced page, OK. Screenshots of each step go to out/dialog-*.png.
"$tintora" apply "$plugins/Harnol.8bf" "$photo" "$root/out/coffee-Harnol-dialog.png" \
  --dialog "$root/scripts/demo-dialog.txt" --screenshots "$root/out"
for shot in "$root"/out/dialog-*.png; do echo "out/$(basename "$shot")"; done
echo "out/coffee-Harnol-dialog.png"
