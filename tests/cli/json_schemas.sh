#!/usr/bin/env bash
# json_schemas.sh CLI SCHEMADIR TMPDIR MAKEGRID [PROJDIR]: every JSON document tessel-cli writes
# (info --json, --geojson, --stats --json, validate --json, extract --dry-run --json, shift,
# transform and compare --json) validates against the
# schema installed for it, on the fixture grids (sound, faulty, nothing to extract) and on
# PROJ's own grids when proj-data is installed.
set -euo pipefail
cli=$1 schemas=$2 tmp=$3 makegrid=$4 proj=${5:-/usr/share/proj}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$tmp" && mkdir -p "$tmp" && cd "$tmp"

"$makegrid" nested nested.gsb > /dev/null
"$makegrid" nested nested.asc > /dev/null
head -c 3000 nested.gsb > cut.gsb
grids=(nested.gsb nested.asc)
# A GeoTIFF grid too, where this build reads them.
if "$cli" convert nested.gsb nested.tif -q 2> /dev/null; then grids+=(nested.tif); fi
for g in "$proj"/*.gsb; do [ -f "$g" ] && grids+=("$g"); done

n=0
documents() { # KIND COMMAND...: the document into KIND-N.json, any status but a crash
    local kind=$1; shift
    n=$((n + 1))
    "$@" > "$kind-$n.json" || [ $? -lt 128 ]
}
for g in "${grids[@]}"; do
    documents info "$cli" info "$g" --json
    documents geojson "$cli" info "$g" --geojson
    documents validate "$cli" validate "$g" --json
    documents validate "$cli" validate "$g" --json --strict
    documents dry-run "$cli" extract "$g" new.gsb --bbox=-180,-90,180,90 --dry-run --json
    documents dry-run "$cli" extract "$g" new.asc --bbox=-180,-90,180,90 --dry-run --json
    documents dry-run "$cli" extract "$g" new.tif --bbox=-180,-90,180,90 --dry-run --json
done
documents shift "$cli" shift nested.gsb -33 153 --json
documents shift "$cli" shift nested.asc -31.5 151.25 --json
printf -- '-33 153\n-20 10\nnot a point\n-31 151 rest\n' > points.txt
documents transform "$cli" transform nested.gsb --json --input points.txt
documents transform "$cli" transform nested.gsb --inverse --json --input points.txt
for g in nested.gsb nested.asc; do documents stats "$cli" info "$g" --stats --json; done
# Two grids that differ in a header text, a sub-grid and their values.
"$cli" extract nested.gsb part.asc --subgrid TOP01 --version-text OTHER -q
documents compare "$cli" compare nested.gsb nested.asc --json
documents compare "$cli" compare nested.gsb part.asc --json
documents compare "$cli" compare part.asc nested.gsb --json --tolerance 0.001
documents validate "$cli" validate cut.gsb --json
documents dry-run "$cli" extract nested.gsb new.gsb --bbox=10,10,11,11 --dry-run --json
grep -q '"nothingToExtract": "' dry-run-$n.json

status=0
for kind in info geojson validate dry-run shift transform stats compare; do
    python3 "$here/check_json_schema.py" "$schemas" "$kind.schema.json" "$kind"-*.json ||
        status=$?
    [ "$status" -eq 77 ] && exit 77
done
# A document that breaks the vocabulary is caught: the check is no formality.
sed 's/"encoding": "binary"/"encoding": "Binary"/' info-1.json > broken.json
if python3 "$here/check_json_schema.py" "$schemas" info.schema.json broken.json > /dev/null; then
    echo "a wrong encoding passed the info schema"; status=1
fi
exit $status
