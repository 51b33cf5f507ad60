#!/usr/bin/env bash
# geojson_gdal.sh CLI TMPDIR MAKEGRID [PROJDIR]: GDAL's GeoJSON driver reads info --geojson as
# one Polygon per top-level sub-grid, over the extent info --json gives those sub-grids, with
# the catalogue's properties; the digest is sha256sum's.
set -euo pipefail
cli=$1 tmp=$2 makegrid=$3 proj=${4:-/usr/share/proj}
command -v ogrinfo > /dev/null || { echo "ogrinfo (gdal-bin) is missing: skipped"; exit 77; }
rm -rf "$tmp" && mkdir -p "$tmp" && cd "$tmp"
"$makegrid" nested nested.gsb > /dev/null
grids=(nested.gsb)
for g in "$proj"/*.gsb; do [ -f "$g" ] && grids+=("$g"); done
status=0
for g in "${grids[@]}"; do
    "$cli" info "$g" --geojson > footprint.geojson
    "$cli" info "$g" --json > info.json
    expected=$(python3 - <<'PY'
import json
subs = [s for s in json.load(open("info.json"))["subGrids"] if s["trimmed"]["PARENT"] == "NONE"]
d = [s["degrees"] for s in subs]
print("Feature Count: %d" % len(subs))
print("Extent: (%f, %f) - (%f, %f)" % (min(x["W_LONG"] for x in d), min(x["S_LAT"] for x in d),
                                        max(x["E_LONG"] for x in d), max(x["N_LAT"] for x in d)))
PY
)
    ogrinfo -ro -al -so footprint.geojson > read.txt
    got=$(grep -E '^(Feature Count|Extent):' read.txt)
    if [ "$got" != "$expected" ]; then
        echo "$g: GDAL reads '$got', info gives '$expected'"; status=1
    fi
    for field in "name: String" "file: String" "size: Integer" "sha256: String" "VERSION: String"; do
        grep -q "^$field" read.txt ||
            { echo "$g: GDAL finds no '$field'"; status=1; }
    done
    digest=$(sha256sum "$g" | cut -d' ' -f1)
    grep -q "\"sha256\": \"$digest\"" footprint.geojson ||
        { echo "$g: the digest is not sha256sum's $digest"; status=1; }
done
exit $status
