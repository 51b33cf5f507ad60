#!/usr/bin/env bash
# Builds the Debian packages of a built tree with CPack and checks them: tessel-cli needs no
# Qt, the dialog's package names the Qt 6 libraries it links, each unpacks into a scratch root
# where its programs run, and lintian reports no error.
#   scripts/check-packages.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "check-packages: $*" >&2; exit 1; }
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && rm -f ./*.deb && cpack -G DEB > "$work/cpack.log") \
    || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
cli_deb=$build/tessel-cli_${version}_${arch}.deb
dialog_deb=$build/tessel_${version}_${arch}.deb
[ -f "$cli_deb" ] && [ -f "$dialog_deb" ] || fail "missing packages: $(ls "$build"/*.deb)"

depends() { dpkg-deb -f "$1" Depends; }
depends "$cli_deb" | grep -qi qt && fail "tessel-cli depends on Qt: $(depends "$cli_deb")"
depends "$dialog_deb" | grep -q 'libqt6widgets6' || fail "tessel lacks its Qt 6 dependencies: $(depends "$dialog_deb")"
echo "check-packages: tessel-cli depends on $(depends "$cli_deb")"
echo "check-packages: tessel depends on $(depends "$dialog_deb")"

# Each package alone, then the two together, in roots of their own.
dpkg-deb -x "$cli_deb" "$work/cli-root"
bash "$root/scripts/check-installed-programs.sh" "$work/cli-root/usr/bin" "$work/cli-run" OFF
dpkg-deb -x "$dialog_deb" "$work/dialog-root"
[ -x "$work/dialog-root/usr/bin/tessel" ] && [ ! -e "$work/dialog-root/usr/bin/tessel-cli" ] \
    || fail "the tessel package should hold the dialog alone"
dpkg-deb -x "$cli_deb" "$work/dialog-root"
bash "$root/scripts/check-installed-programs.sh" "$work/dialog-root/usr/bin" "$work/dialog-run" ON

# Lintian's errors fail the run; its warnings are shown.
status=0
lintian --fail-on error --tag-display-limit 0 "$cli_deb" "$dialog_deb" > "$work/lintian.log" 2>&1 \
    || status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
echo "check-packages: $(basename "$cli_deb") and $(basename "$dialog_deb") built, unpacked, run and linted"
