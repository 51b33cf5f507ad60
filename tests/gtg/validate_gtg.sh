#!/usr/bin/env bash
# validate on .tif grids: a sound one passes; GDAL-edited copies with the profile's faults get
# a finding naming the IFD and the tag, with the exit status of a grid that is not sound
# (a PixelIsArea raster only warns: PROJ reads both conventions).
# Usage: validate_gtg.sh TESSEL_CLI WORK_DIR SAMPLE_GSB
set -euo pipefail
cli=$1 work=$2 sample=$3
command -v gdal_translate > /dev/null || { echo "gdal_translate (gdal-bin) is missing"; exit 1; }
rm -rf "$work" && mkdir -p "$work"
cd "$work"
fail=0
"$cli" convert "$sample" sample.tif -q
"$cli" validate sample.tif -q || { echo "FAIL: the converted sample is not sound"; fail=1; }

# name | gdal_translate options | exit status | text the finding holds
while IFS='|' read -r name options status text; do
    [ -z "$name" ] && continue
    # shellcheck disable=SC2086
    gdal_translate -q -of GTiff $options sample.tif "$name.tif"
    set +e
    found=$("$cli" validate "$name.tif" 2>&1)
    code=$?
    set -e
    if [ "$code" != "$status" ] || ! grep -qF -- "$text" <<< "$found"; then
        echo "FAIL: $name: exit $code (want $status), findings:"
        echo "$found"
        fail=1
    fi
done <<'CASES'
order|-b 2 -b 1 -b 3 -b 4|1|IFD 0's samples are not latitude_offset then longitude_offset
area|-mo AREA_OR_POINT=Area|0|GTRasterTypeGeoKey: IFD 0 is not PixelIsPoint
int16|-ot Int16|1|IFD 0 SampleFormat/BitsPerSample: 16-bit samples of format 2
type|-mo TYPE=VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL|1|IFD 0 GDAL_METADATA TYPE: VERTICAL_OFFSET_GEOGRAPHIC_TO_VERTICAL, not HORIZONTAL_OFFSET
CASES

# A file that is no TIFF: refused by every command with libtiff's reason, nothing written.
printf 'II*\0garbage' > broken.tif
for run in "convert broken.tif out.gsb" "extract broken.tif out.gsb --bbox 0,0,1,1" \
           "info broken.tif" "info broken.tif --stats" "shift broken.tif 0 0" \
           "compare broken.tif sample.tif" "compare sample.tif broken.tif"; do
    set +e
    # shellcheck disable=SC2086
    out=$("$cli" $run 2>&1)
    code=$?
    set -e
    if [ "$code" -ne 3 ] || [ -e out.gsb ] || ! grep -qF "broken.tif: Not a TIFF file" <<< "$out"; then
        echo "FAIL: tessel-cli $run on a broken .tif: exit $code, $out"
        fail=1
    fi
done

# The fuzzer's find: a file whose second IFD libtiff cannot read. Reading the first one's
# blocks afterwards once stood on the broken directory and died of a division by zero.
regression=$(dirname "$sample")/../tests/fuzz/regressions/gtg-unreadable-second-ifd.tif
for run in "convert $regression back.gsb" "validate $regression" "convert $regression back.asc"; do
    set +e
    # shellcheck disable=SC2086
    "$cli" $run -q > /dev/null 2>&1
    code=$?
    set -e
    if [ "$code" -ge 64 ] && [ "$code" -ne 64 ]; then
        echo "FAIL: tessel-cli $run ended with $code"
        fail=1
    fi
done

[ $fail -eq 0 ] && echo "validate names the GTG faults"
exit $fail
