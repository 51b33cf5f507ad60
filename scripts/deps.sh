#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  googletest libgtest-dev
  libcli11-dev nlohmann-json3-dev
  qt6-base-dev libgl-dev libqt6svg6
  gdal-bin proj-bin proj-data
  libtiff-dev zlib1g-dev libtiff-tools geotiff-bin
  xvfb xauth xdg-utils x11-utils xdotool imagemagick openbox openbox
  clang libclang-rt-14-dev
  time bsdutils
  g++-mingw-w64-x86-64-posix wine64
  help2man desktop-file-utils appstream shared-mime-info dpkg-dev fakeroot lintian file
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
