#!/bin/sh
# Installs everything the project needs to build, test and run on Debian 12.
set -eu
PACKAGES="build-essential g++ clang libclang-rt-14-dev cmake make pkg-config ca-certificates \
  libpng-dev libtiff-dev libjpeg-dev liblcms2-dev libfreetype-dev \
  fonts-liberation2 fonts-dejavu-core googletest libgtest-dev libgmock-dev libbenchmark-dev \
  libx11-dev libxtst-dev xvfb xauth"

missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends $missing
