#!/usr/bin/env bash
# completion.sh CLI TMPDIR: the installed bash completion offers the commands, each command's
# own options (as its --help lists them) and grid files, as a table of typed lines.
set -uo pipefail
cli=$1 tmp=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$tmp" && mkdir -p "$tmp/grids.d" && cd "$tmp"
touch a.gsb b.asc notes.txt
shopt -s extglob
# shellcheck source=/dev/null
source "$here/../../cli/completions/tessel-cli"

offered() { # the words offered for a typed line (its last word is being completed)
    read -r -a COMP_WORDS <<< "$1"
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_WORDS[0]=$cli
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _tessel_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

status=0
# typed line | words that must be offered | words that must not
while IFS='|' read -r typed want refuse; do
    [[ -z $typed || $typed == \#* ]] && continue
    got=" $(offered "$typed")"
    for w in $want; do
        [[ $got == *" $w "* ]] || { echo "'$typed': '$w' not offered (got:$got)"; status=1; }
    done
    for w in $refuse; do
        [[ $got == *" $w "* ]] && { echo "'$typed': '$w' offered (got:$got)"; status=1; }
    done
done <<'TABLE'
tessel-cli |info extract convert validate shift transform help --help --version|
tessel-cli va|validate|info
tessel-cli help |info extract convert validate|help
tessel-cli info --|--json --tree --geojson --svg --quiet --help|--limits --strict
tessel-cli info -|-q|
tessel-cli validate a.gsb --|--json --strict --quiet|--tree
tessel-cli extract a.gsb new.gsb --|--limits --bbox --location --subgrid --dry-run --log --byte-order --seconds|--tree
tessel-cli convert a.gsb new.asc --b|--byte-order|--bbox
tessel-cli extract a.gsb n.gsb --byte-order |little big|
tessel-cli info a.gsb --svg |-|
tessel-cli info |a.gsb b.asc grids.d|notes.txt
TABLE
# Every option a command's help lists is offered after "--", and nothing else.
for command in $("$cli" --help | awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on && /^  [a-z]/ { print $1 }'); do
    listed=$("$cli" "$command" --help |
        awk '/^  -/ { sub(/^  /, ""); sub(/  .*/, ""); n = split($0, names, ", ");
                      for (i = 1; i <= n; i++) { split(names[i], w, " "); print w[1] } }' |
        grep '^--' | sort | tr '\n' ' ')
    got=$(offered "tessel-cli $command --" )
    [ "$got" = "$listed" ] || { echo "$command: offered '$got', its help lists '$listed'"; status=1; }
done
exit $status
