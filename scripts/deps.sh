#!/usr/bin/env bash
# Installs the Debian packages a task needs, when any is missing:
#   scripts/deps.sh dialog   building the programs and starting the dialog (scripts/run.sh)
#   scripts/deps.sh [all]    that, and every test, sanitizer, fuzz, package and Windows stage
# For "all" it also adds Debian's source lines (deb-src) when none are set: the Windows stage
# cross-compiles libtiff from Debian's source package (apt-get source tiff).
set -euo pipefail

dialog=(
  g++ cmake ninja-build pkg-config
  libcli11-dev nlohmann-json3-dev
  libtiff-dev zlib1g-dev
  qt6-base-dev libgl-dev libqt6svg6 xdg-utils
)
tests=(
  ccache
  googletest libgtest-dev
  gdal-bin proj-bin proj-data
  libtiff-tools geotiff-bin
  xvfb xauth x11-utils xdotool imagemagick openbox
  clang libclang-rt-14-dev
  time bsdutils
  g++-mingw-w64-x86-64-posix wine64 nsis libz-mingw-w64-dev
  python3-jsonschema
  help2man desktop-file-utils appstream shared-mime-info libglib2.0-bin dpkg-dev fakeroot lintian file
)

case ${1:-all} in
  dialog) packages=("${dialog[@]}") ;;
  all) packages=("${dialog[@]}" "${tests[@]}") ;;
  *) echo "usage: scripts/deps.sh [dialog|all]" >&2; exit 2 ;;
esac

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

if [ "${1:-all}" = all ] && ! grep -Eqs '^(deb-src|Types:.*deb-src)' \
        /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    echo "Adding Debian's source lines for $codename"
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
        "Suites: $codename $codename-updates" "Components: main" \
        "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" "" \
        "Types: deb-src" "URIs: http://deb.debian.org/debian-security" \
        "Suites: $codename-security" "Components: main" \
        "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
        "${sudo[@]}" tee /etc/apt/sources.list.d/tessel-deb-src.sources > /dev/null
    "${sudo[@]}" apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
