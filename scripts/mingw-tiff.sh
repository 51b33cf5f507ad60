#!/usr/bin/env bash
# libtiff for the Windows cross-build: Debian ships no MinGW libtiff, so Debian's own source
# package (apt-get source tiff, Debian's patches applied) is cross-compiled with the MinGW
# toolchain into a static library over Debian's MinGW zlib (libz-mingw-w64-dev). The result is
# kept outside the clone, one folder per source version, so a second run builds nothing:
#   scripts/mingw-tiff.sh        prints the install prefix (building it first when missing)
# TESSEL_MINGW_CACHE sets the cache folder (default ~/.cache/tessel-mingw). Only Deflate, LZW
# and libtiff's other built-in codecs: Debian has no MinGW JPEG, LZMA, ZSTD or WebP to link.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${TESSEL_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tessel-mingw}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
fail() { echo "mingw-tiff: $*" >&2; exit 1; }

# The host's libtiff version first (Linux and Windows then read with the same code), then any
# other the source lines offer, newest first: a mirror may lack the newest security upload.
versions=()
host=$(dpkg-query -W -f='${source:Version}' libtiff-dev 2>/dev/null || true)
[ -n "$host" ] && versions+=("$host")
while read -r v; do
    [ "$v" = "$host" ] || versions+=("$v")
done < <(apt-cache showsrc tiff 2>/dev/null | sed -n 's/^Version: //p' | sort -rV | uniq)
[ ${#versions[@]} -gt 0 ] || fail "no source of tiff known to apt: run scripts/deps.sh (it adds Debian's deb-src lines)"

for version in "${versions[@]}"; do
    prefix=$cache/tiff-$version
    if [ -f "$prefix/.complete" ]; then
        echo "$prefix"
        exit 0
    fi
    work=$(mktemp -d "${TMPDIR:-/tmp}/tessel-mingw-tiff.XXXXXX")
    if ! (cd "$work" && apt-get source -qq "tiff=$version" > source.log 2>&1); then
        echo "mingw-tiff: Debian's source of tiff $version could not be had; trying an older one" >&2
        rm -rf "$work"
        continue
    fi
    src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'tiff-*' | head -n 1)
    [ -n "$src" ] || fail "apt-get source tiff=$version unpacked nothing"
    echo "mingw-tiff: building libtiff $version for MinGW-w64 into $prefix" >&2
    start=$(date +%s)
    rm -rf "$prefix"
    cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dsphinx=OFF \
        -Dcxx=OFF -Dzlib=ON -Dlibdeflate=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF \
        -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dpixarlog=OFF > "$work/configure.log" 2>&1 \
        || { cat "$work/configure.log" >&2; fail "libtiff $version did not configure"; }
    cmake --build "$work/build" --parallel "$jobs" > "$work/build.log" 2>&1 \
        || { tail -n 40 "$work/build.log" >&2; fail "libtiff $version did not build"; }
    cmake --install "$work/build" > /dev/null
    [ -f "$prefix/lib/libtiff.a" ] || fail "libtiff $version installed no static library"
    echo "$version" > "$prefix/.complete"
    echo "mingw-tiff: libtiff $version built in $(($(date +%s) - start)) s" >&2
    rm -rf "$work"
    echo "$prefix"
    exit 0
done
fail "no version of Debian's tiff source could be had (${versions[*]})"
