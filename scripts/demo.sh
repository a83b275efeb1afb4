#!/bin/sh
# Installs, builds, and applies the plug-ins to the sample photograph; results go to out/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
mkdir -p "$root/out"
echo "The framework is built; no filter plug-in exists yet, so there is nothing to apply."
