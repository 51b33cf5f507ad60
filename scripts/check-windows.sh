#!/usr/bin/env bash
# The Windows build, made here with MinGW-w64 and run under Wine: the engine, the header reader,
# tessel-cli, the dialog's Qt-free registry reader and their tests in build-mingw/, then real
# extractions by tessel-cli.exe compared byte for byte with those of the Linux build (LINUX_BUILD,
# default build/), one of them into a folder whose name is not ASCII, .tif grids written and read
# by both; last the installer and the portable archive (scripts/check-windows-installer.sh).
#   scripts/check-windows.sh [LINUX_BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
linux=${1:-build}
build=build-mingw
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
fail() { echo "check-windows: $*" >&2; exit 1; }
source scripts/ccache.sh

# libtiff from Debian's source package, built once per source version outside the clone.
tiff=$(bash scripts/mingw-tiff.sh) || fail "no libtiff for the Windows build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTESSEL_MINGW_TIFF="$tiff" \
    -DTESSEL_BUILD_DIALOG=OFF -DTESSEL_BUILD_BENCH=OFF "${launcher[@]}" > /dev/null
cmake --build "$build" --parallel "$jobs"

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || fail "no Wine (wine64) to run the Windows programs"
export WINEPREFIX=$PWD/$build/wineprefix WINEDEBUG=-all
# The first start makes the prefix; the tests run in parallel only after that.
"$wine" wineboot -i > /dev/null 2>&1 || true
# wineboot returns before the new prefix's services have settled: a "reg add" run then could
# not start. Wait for the server to go idle first.
server=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
[ -x "$server" ] && "$server" -w
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"

cli=$build/tessel-cli.exe
out=$build/extractions
rm -rf "$out"
mkdir -p "$out/linux/Grilles é" "$out/windows/Grilles é"
extract_both() { # name grid limits...
    local name=$1 grid=$2
    shift 2
    "$linux/tessel-cli" extract "$grid" "$out/linux/$name" "$@" --log "$out/linux/$name.log" -q > /dev/null
    "$wine" "$cli" extract "$grid" "$out/windows/$name" "$@" --log "$out/windows/$name.log" -q > /dev/null
    cmp "$out/linux/$name" "$out/windows/$name" || fail "$name differs between Linux and Windows"
    # The logs differ only in the folder they name and the time they were made.
    diff <(sed -e "s|$out/windows/|OUT/|g;s|$out/linux/|OUT/|g" -e '/^Created:/d' "$out/windows/$name.log") \
         <(sed -e "s|$out/linux/|OUT/|g" -e '/^Created:/d' "$out/linux/$name.log") > /dev/null \
        || fail "$name.log differs between Linux and Windows"
}
extract_both sample.asc samples/sample.gsb --limits 32 34 154 152
extract_both sample.gsb samples/sample.gsb --limits 32 34 154 152
nz=/usr/share/proj/nzgd2kgrid0005.gsb
if [ -f "$nz" ]; then
    extract_both nz.asc "$nz" --limits 40 42 176 174
    extract_both "Grilles é/nz.gsb" "$out/linux/nz.asc" --limits 40 41 176 175
fi
# Geodetic TIFF grids, written and read alike (the DateTime tag fixed); CHENYX06 is tiled.
export SOURCE_DATE_EPOCH=1700000000
extract_both sample.tif samples/sample.gsb --limits 32 34 154 152
extract_both sample-from-tif.asc "$out/linux/sample.tif" --limits 32 33 153 152
ch=/usr/share/proj/CHENYX06.gsb
if [ -f "$ch" ]; then
    "$linux/tessel-cli" convert "$ch" "$out/linux/CHENYX06.tif" -q > /dev/null
    "$wine" "$cli" convert "$ch" "$out/windows/CHENYX06.tif" -q > /dev/null
    cmp "$out/linux/CHENYX06.tif" "$out/windows/CHENYX06.tif" || fail "CHENYX06.tif differs between Linux and Windows"
    extract_both "Grilles é/CHENYX06.gsb" "$out/linux/CHENYX06.tif" --limits 47.5 46.5 8 7
fi
# The native dialog, driven on a virtual screen: its cuts must be tessel-cli's.
bash scripts/check-win32-dialog.sh "$build" "$linux"
echo "check-windows: the Windows tests pass under Wine and its extractions match Linux's byte for byte"

# The installer and the portable archive the build made, installed and removed under Wine.
bash scripts/check-windows-installer.sh "$build"
