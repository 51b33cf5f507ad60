#!/usr/bin/env bash
# Builds the Debian packages of a built tree with CPack and checks them: tessel-cli needs no
# Qt, the dialog's package names the Qt 6 libraries it links and the SVG plug-in its icon
# needs, the programs carry Debian's hardening (fortified functions, read-only relocations
# bound at start-up), each unpacks into a scratch root where its programs run, and lintian
# in pedantic mode reports nothing. Given a second tree built from the same commit elsewhere,
# its packages must be byte-identical to the first's (a reproducible build).
#   scripts/check-packages.sh BUILD_DIR [SECOND_BUILD_DIR]
set -euo pipefail
build=$(cd "$1" && pwd)
again=${2:+$(cd "$2" && pwd)}
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-packages: $*" >&2; exit 1; }
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every time stamp in the packages is the last commit's.
SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
export SOURCE_DATE_EPOCH

packages() { # BUILD_DIR
    (cd "$1" && rm -f ./*.deb && cpack -G DEB > "$work/cpack.log") \
        || { cat "$work/cpack.log" >&2; fail "cpack failed in $1"; }
    [ -f "$1/tessel-cli_${version}_${arch}.deb" ] && [ -f "$1/tessel_${version}_${arch}.deb" ] \
        || fail "missing packages: $(ls "$1"/*.deb)"
}
packages "$build"
cli_deb=$build/tessel-cli_${version}_${arch}.deb
dialog_deb=$build/tessel_${version}_${arch}.deb

field() { dpkg-deb -f "$1" "$2"; }
field "$cli_deb" Depends | grep -qi qt && fail "tessel-cli depends on Qt: $(field "$cli_deb" Depends)"
field "$dialog_deb" Depends | grep -q 'libqt6widgets6' \
    || fail "tessel lacks its Qt 6 dependencies: $(field "$dialog_deb" Depends)"
field "$dialog_deb" Depends | grep -qw 'libqt6svg6' \
    || fail "tessel does not depend on libqt6svg6 (its window icon): $(field "$dialog_deb" Depends)"
for p in tessel-cli xdg-utils; do
    field "$dialog_deb" Recommends | grep -qw "$p" \
        || fail "tessel does not recommend $p: $(field "$dialog_deb" Recommends)"
done
echo "check-packages: tessel-cli depends on $(field "$cli_deb" Depends)"
echo "check-packages: tessel depends on $(field "$dialog_deb" Depends); recommends $(field "$dialog_deb" Recommends)"

# Each package alone, then the two together, in roots of their own.
dpkg-deb -x "$cli_deb" "$work/cli-root"
bash "$root/scripts/check-installed-programs.sh" "$work/cli-root/usr/bin" "$work/cli-run" OFF
dpkg-deb -x "$dialog_deb" "$work/dialog-root"
[ -x "$work/dialog-root/usr/bin/tessel" ] && [ ! -e "$work/dialog-root/usr/bin/tessel-cli" ] \
    || fail "the tessel package should hold the dialog alone"
dpkg-deb -x "$cli_deb" "$work/dialog-root"
bash "$root/scripts/check-installed-programs.sh" "$work/dialog-root/usr/bin" "$work/dialog-run" ON

# Debian's hardening in each program: imports only the checked (_chk) forms of the functions
# _FORTIFY_SOURCE guards, a GNU_RELRO segment and BIND_NOW.
for program in "$work/cli-root/usr/bin/tessel-cli" "$work/dialog-root/usr/bin/tessel"; do
    name=$(basename "$program")
    # Whole outputs first: grep -q ending a pipe early would fail it under pipefail.
    segments=$(readelf -lW "$program") dynamic=$(readelf -dW "$program")
    symbols=$(readelf --dyn-syms -W "$program")
    grep -q GNU_RELRO <<< "$segments" || fail "$name has no read-only relocations (relro)"
    grep -Eq 'BIND_NOW|FLAGS_1\).*\bNOW\b' <<< "$dynamic" || fail "$name is not bound now (bindnow)"
    grep -Eq '__[a-z]+_chk@' <<< "$symbols" || fail "$name has no fortified functions"
done
echo "check-packages: tessel-cli and tessel built with fortify, relro and bindnow"

# Lintian in pedantic mode: any tag at all fails the run.
status=0
lintian --pedantic --info --fail-on error,warning,info,pedantic --tag-display-limit 0 \
    "$cli_deb" "$dialog_deb" > "$work/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports tags"

if [ -n "$again" ]; then
    mkdir -p "$work/first"
    cp "$cli_deb" "$dialog_deb" "$work/first/"
    packages "$again"
    for deb in "$cli_deb" "$dialog_deb"; do
        cmp "$work/first/$(basename "$deb")" "$again/$(basename "$deb")" \
            || fail "$(basename "$deb") differs between $build and $again: the build is not reproducible"
    done
    echo "check-packages: two builds give byte-identical packages"
fi
echo "check-packages: $(basename "$cli_deb") and $(basename "$dialog_deb") built, unpacked, run and linted"
