#!/usr/bin/env bash
# Installs a built tree into an empty prefix and checks it as a packager would: exactly the
# expected files, no build or source folder named in any of them, and the programs working
# from a copy of the prefix elsewhere, away from the trees they were built in.
#   scripts/check-install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cache=$build/CMakeCache.txt
dialog=$(sed -n 's/^TESSEL_BUILD_DIALOG:BOOL=//p' "$cache")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" > /dev/null

expected=(bin/tessel-cli share/man/man1/tessel-cli.1.gz share/bash-completion/completions/tessel-cli)
for schema in info subgrid validate dry-run geojson shift transform stats compare; do
    expected+=("share/tessel/schemas/$schema.schema.json")
done
if [ "$dialog" = ON ]; then
    expected+=(
        bin/tessel
        share/tessel/help/index.html
        share/icons/hicolor/scalable/apps/tessel.svg
        share/applications/org.ntv2tessel.Tessel.desktop
        share/mime/packages/tessel.xml
        share/metainfo/org.ntv2tessel.Tessel.metainfo.xml
        share/man/man1/tessel.1.gz
    )
fi
diff -u <(printf '%s\n' "${expected[@]}" | sort) \
        <(cd "$work/prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) \
    || fail "the installed files differ from the expected list (- expected, + installed)"

# Neither tree the programs came from may be named in what is installed.
for f in $(cd "$work/prefix" && find . -type f); do
    if strings "$work/prefix/$f" | grep -F -e "$build" -e "$root" > /dev/null; then
        fail "$f names a build or source folder: $(strings "$work/prefix/$f" | grep -F -e "$build" -e "$root" | head -3)"
    fi
done

if [ "$dialog" = ON ]; then
    desktop-file-validate "$work/prefix/share/applications/org.ntv2tessel.Tessel.desktop"
    appstreamcli validate --no-net --pedantic \
        "$work/prefix/share/metainfo/org.ntv2tessel.Tessel.metainfo.xml" > /dev/null \
        || fail "appstreamcli validate: $(appstreamcli validate --no-net --pedantic "$work/prefix/share/metainfo/org.ntv2tessel.Tessel.metainfo.xml")"
    # The declared file types take both encodings by their bytes, and no other .asc file (PGP
    # keys and signatures, plain text): the prefix's database as README says to make it, in
    # front of the system's, asked through xdg-mime (GIO's reading, as on a GNOME desktop)
    # and through Qt's QMimeDatabase (the dialog's own).
    mkdir -p "$work/mimedb/mime/packages" "$work/files"
    cp "$work/prefix/share/mime/packages/tessel.xml" "$work/mimedb/mime/packages/"
    update-mime-database "$work/mimedb/mime" 2>/dev/null
    grep -q '^application/x-ntv2-grid' "$work/mimedb/mime/types" || fail "no binary grid MIME type"
    grep -q '^text/x-ntv2-grid' "$work/mimedb/mime/types" || fail "no ASCII grid MIME type"
    files=$work/files
    "$build/tessel-cli" extract "$root/samples/sample.gsb" "$files/grid.asc" --limits 32 34 154 152 \
        --log "$files/grid.log" -q > /dev/null
    cp "$root/samples/sample.gsb" "$files/grid.gsb"
    printf -- '-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmQENBGN0ZXN0AQgAtest\n=abcd\n-----END PGP PUBLIC KEY BLOCK-----\n' \
        > "$files/key.asc"
    printf -- '-----BEGIN PGP SIGNATURE-----\n\niQEzBAABCAAdFiEEtest\n=abcd\n-----END PGP SIGNATURE-----\n' \
        > "$files/signature.asc"
    printf 'NUM_OREC is the first record of an NTv2 grid.\n' > "$files/notes.asc"
    mime_env=(env XDG_DATA_HOME="$work/no-user-data" XDG_DATA_DIRS="$work/mimedb:/usr/share")
    expect_types() { # TOOL FILE=TYPE...: each file has the type TOOL reports
        local tool=$1 entry got
        shift
        for entry in "$@"; do
            got=$(eval "$tool" '"$files/${entry%%=*}"')
            [ "$got" = "${entry#*=}" ] || fail "$tool: ${entry%%=*} is $got, not ${entry#*=}"
        done
    }
    expect_types '"${mime_env[@]}" XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype' \
        grid.asc=text/x-ntv2-grid grid.gsb=application/x-ntv2-grid key.asc=application/pgp-keys \
        signature.asc=application/pgp-signature notes.asc=text/plain
    probe=$build/tessel-mimetype-of
    if [ -x "$probe" ]; then
        # By name then bytes Qt 6.4 lets the .asc extension's text/plain match stand, so there
        # an ASCII grid is plain text; by its bytes alone it is a grid.
        expect_types '"${mime_env[@]}" "$probe"' grid.gsb=application/x-ntv2-grid \
            key.asc=application/pgp-keys signature.asc=application/pgp-signature \
            notes.asc=text/plain grid.asc=text/plain
        expect_types '"${mime_env[@]}" "$probe" --content' grid.asc=text/x-ntv2-grid \
            grid.gsb=application/x-ntv2-grid key.asc=application/pgp-keys
    else
        echo "check-install: no $probe (a tree without tests): Qt's MIME database not asked"
    fi
fi

# The prefix moved: a copy elsewhere, run from a folder that is neither tree.
mv "$work/prefix" "$work/moved"
cd "$work"
"$root/scripts/check-installed-programs.sh" "$work/moved/bin" "$work/run" "$dialog"
echo "check-install: $(printf '%s\n' "${expected[@]}" | wc -l) files installed as expected; the programs run from a moved prefix"
