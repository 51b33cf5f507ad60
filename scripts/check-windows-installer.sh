#!/usr/bin/env bash
# The Windows installer and the portable archive of a cross-build, under Wine: the archive
# holds the distribution folder; the installer, run silently (/S), puts the files into
# Program Files\NTv2 Tessel with its Start-menu entry and its entry under installed programs,
# tessel-cli.exe runs from there, and the uninstaller leaves the prefix as it found it (its
# files and its registry compared before and after). A second round picks the PATH entry
# (and the file association, when tessel.exe is built), which uninstalling takes away again.
#   scripts/check-windows-installer.sh [MINGW_BUILD]   (default build-mingw, after its build)
set -eEuo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-mingw}
fail() { echo "check-windows-installer: $*" >&2; exit 1; }
trap 'echo "check-windows-installer: line $LINENO failed: $BASH_COMMAND" >&2' ERR
version=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup=$build/NTv2-Tessel-$version-setup.exe
zip=$build/NTv2-Tessel-$version-portable.zip
stage="$build/dist/NTv2 Tessel"
[ -f "$setup" ] || fail "no $setup (is Debian's nsis installed?)"
[ -f "$zip" ] || fail "no $zip"

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$PWD/$build/wineprefix WINEDEBUG=-all
# No menu entries or file types of the host's desktop from Wine's shortcuts.
export WINEDLLOVERRIDES="winemenubuilder.exe=d"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the distribution holds, the same in the archive and in the folder the installer takes.
expected=("LICENSE.txt" "help/index.html" "tessel-cli.exe")
[ -f "$stage/tessel.exe" ] && expected+=("tessel.exe")
list() { printf '%s\n' "$@" | sort; }
mkdir -p "$work/zip"
(cd "$work/zip" && cmake -E tar xf "$OLDPWD/$zip")
diff <(list "${expected[@]}") <(cd "$work/zip/NTv2 Tessel" && find . -type f | sed 's|^\./||' | sort) \
    || fail "the portable archive does not hold the distribution's files"
for f in "${expected[@]}"; do
    cmp "$stage/$f" "$work/zip/NTv2 Tessel/$f" || fail "the archive's $f differs from the build's"
done

drive=$WINEPREFIX/drive_c
app="$drive/Program Files/NTv2 Tessel"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/NTv2 Tessel.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\NTv2 Tessel'
environment_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'

settle() { "$server" -w; }
# The prefix as files and registry, leaving out what Wine itself changes on every start
# (temporary folders, the registry's time stamps, the display driver's date) and the
# uninstaller's own copy in the temporary folder, which it leaves to be deleted at the next
# start of Windows (PendingFileRenameOperations), as every NSIS uninstaller does.
snapshot() { # OUT
    settle
    (cd "$drive" && find . -path './users/*/AppData/Local/Temp' -prune -o -path './users/*/Temp' -prune -o \
        -path './windows/temp' -prune -o -print | sort) > "$1.files"
    for hive in system.reg user.reg userdef.reg; do
        sed -e 's/^\(\[.*\]\) [0-9]*$/\1/' -e '/^#time=/d' "$WINEPREFIX/$hive"
    done | grep -v -e '^"DriverDateData"=' -e '^"PendingFileRenameOperations"=.*~nsu[0-9A-Za-z]*\.tmp' \
        > "$1.registry"
}
compare() { # BEFORE AFTER WHAT
    diff "$1.files" "$2.files" > "$work/files.diff" \
        || { cat "$work/files.diff" >&2; fail "$3 left files behind or took some away"; }
    diff "$1.registry" "$2.registry" > "$work/registry.diff" \
        || { cat "$work/registry.diff" >&2; fail "$3 left registry entries behind or took some away"; }
}
reg_value() { # KEY NAME: the value's data, empty when missing
    { "$wine" reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
uninstall() {
    # The uninstaller copies itself away and runs from there; the server's end is its end.
    "$wine" "C:\\Program Files\\NTv2 Tessel\\uninstall.exe" /S
    settle
}

"$wine" wineboot -i > /dev/null 2>&1 || true
settle
snapshot "$work/before"
path_before=$(reg_value "$environment_key" Path)

# Round 1: the defaults.
"$wine" "$setup" /S
settle
for f in "${expected[@]}" uninstall.exe; do
    [ -f "$app/$f" ] || fail "the installer did not put $f into Program Files\\NTv2 Tessel"
done
for f in "${expected[@]}"; do
    cmp "$stage/$f" "$app/$f" || fail "the installed $f differs from the build's"
done
[ -f "$menu" ] || fail "no Start-menu entry"
if [ -f "$stage/tessel.exe" ]; then
    grep -aq 'tessel\.exe' "$menu" || fail "the Start-menu entry does not start tessel.exe"
fi
# Grids open with the program only when the user asks for it.
"$wine" reg query 'HKLM\Software\Classes\NTv2Tessel.Grid' > /dev/null 2>&1 \
    && fail "grids were associated without being asked"
[ "$(reg_value "$uninstall_key" DisplayName)" = "NTv2 Tessel" ] || fail "not listed under installed programs"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "the listed version is not $version"
reg_value "$uninstall_key" UninstallString | grep -qF 'NTv2 Tessel\uninstall.exe' \
    || fail "no uninstall command under installed programs"
[ "$(reg_value "$environment_key" Path)" = "$path_before" ] || fail "PATH changed without being asked"
"$wine" "C:\\Program Files\\NTv2 Tessel\\tessel-cli.exe" --version > "$work/version.txt" \
    || fail "the installed tessel-cli.exe does not run"
grep -q "$version" "$work/version.txt" || fail "the installed tessel-cli.exe does not name $version"
"$wine" "C:\\Program Files\\NTv2 Tessel\\tessel-cli.exe" info "Z:$PWD/samples/sample.gsb" > "$work/info.txt" \
    || fail "the installed tessel-cli.exe cannot read the sample grid"
grep -q 'MID01' "$work/info.txt" || fail "the installed tessel-cli.exe does not list MID01"
uninstall
snapshot "$work/after"
compare "$work/before" "$work/after" "uninstalling the default installation"

# Round 2: the PATH entry and, with the dialog, the file association; a file of the user's
# own in the folder, which uninstalling keeps, with the folder.
with_choices() { # SETUP STAGE
    local setup=$1 stage=$2 dialog="" ext
    [ -f "$stage/tessel.exe" ] && dialog=yes
    "$wine" "$setup" /S /PATH ${dialog:+/ASSOCIATE}
    settle
    case ";$(reg_value "$environment_key" Path);" in
        *";C:\\Program Files\\NTv2 Tessel;"*) ;;
        *) fail "PATH lacks the installed folder: $(reg_value "$environment_key" Path)" ;;
    esac
    if [ -n "$dialog" ]; then
        [ -f "$app/tessel.exe" ] || fail "the installer did not put tessel.exe into Program Files"
        "$wine" reg query 'HKLM\Software\Classes\NTv2Tessel.Grid\shell\open\command' | tr -d '\r' \
            | grep -qF '"C:\Program Files\NTv2 Tessel\tessel.exe" "%1"' || fail "no open command for grids"
        for ext in .gsb .asc; do
            "$wine" reg query "HKLM\\Software\\Classes\\$ext\\OpenWithProgids" /v NTv2Tessel.Grid > /dev/null 2>&1 \
                || fail "$ext does not open with NTv2 Tessel"
        done
    fi
    echo "my notes" > "$app/notes.txt"
    uninstall
    [ -f "$app/notes.txt" ] || fail "uninstalling removed a file it had not installed"
    [ ! -e "$app/tessel-cli.exe" ] || fail "uninstalling left tessel-cli.exe"
    rm -f "$app/notes.txt"
    rmdir "$app"
    [ "$(reg_value "$environment_key" Path)" = "$path_before" ] || fail "uninstalling did not restore PATH"
    snapshot "$work/after-choices"
    compare "$work/before" "$work/after-choices" "uninstalling the installation with PATH${dialog:+ and association}"
    echo "check-windows-installer: $(basename "$setup") with PATH${dialog:+, tessel.exe and association}: installed and removed cleanly"
}
with_choices "$setup" "$stage"

# Until the build makes tessel.exe, the installer's dialog parts (the program, its
# association) run on a stand-in: tessel-cli.exe under that name.
if [ ! -f "$stage/tessel.exe" ] && command -v makensis > /dev/null; then
    cp -r "$stage" "$work/stage"
    cp "$stage/tessel-cli.exe" "$work/stage/tessel.exe"
    makensis -V2 -DVERSION="$version" -DSTAGE="$work/stage" -DOUTFILE="$work/setup-dialog.exe" \
        packaging/windows/tessel.nsi > /dev/null
    with_choices "$work/setup-dialog.exe" "$work/stage"
fi
echo "check-windows-installer: the archive and the installer hold the build's files; silent install, tessel-cli.exe from Program Files, and uninstall leaving the prefix as it was"
