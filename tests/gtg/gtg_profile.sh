#!/usr/bin/env bash
# What GDAL, libtiff's tiffinfo and libgeotiff's listgeo see in a .tif that tessel-cli wrote
# from the nested sample grid, and the round trips through it:
#   gsb -> tif -> gsb and asc -> tif -> asc give the original bytes;
#   tif -> gsb -> tif gives the same GTG bytes (same source name, DateTime fixed).
# Usage: gtg_profile.sh TESSEL_CLI WORK_DIR SAMPLE_GSB
set -euo pipefail
cli=$1 work=$2 sample=$3
for tool in gdalinfo tiffinfo tiffset listgeo cct; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (gdal-bin, libtiff-tools, geotiff-bin, proj-bin)"; exit 1; }
done
rm -rf "$work" && mkdir -p "$work/a" "$work/b"
cd "$work"
export SOURCE_DATE_EPOCH=1700000000
fail=0
check() { # what, command...
    local what=$1
    shift
    if ! "$@"; then
        echo "FAIL: $what"
        fail=1
    fi
}
has() { grep -qF -- "$1" <<< "$2"; }

cp "$sample" a/sample.gsb
"$cli" convert a/sample.gsb a/sample.tif -q --source-crs EPSG:4202 --target-crs EPSG:4283 \
    --copyright "Test grid, no rights reserved" > /dev/null

# GDAL: one sub-dataset per sub-grid, parents first, with size, georeferencing and bands.
info=$(gdalinfo a/sample.tif 2>/dev/null)
check "gdalinfo lists four sub-datasets" has "SUBDATASET_4_NAME=GTIFF_DIR:4:" "$info"
check "gdalinfo lists no fifth" test -z "$(grep SUBDATASET_5 <<< "$info")"
expect_dir() { # dir, name, size, origin, pixel size
    local d
    d=$(gdalinfo "GTIFF_DIR:$1:a/sample.tif" 2>/dev/null)
    check "IFD $1 is $2" has "grid_name=$2" "$d"
    check "IFD $1 is $3" has "Size is $3" "$d"
    check "IFD $1 origin" has "Origin = ($4)" "$d"
    check "IFD $1 pixel size" has "Pixel Size = ($5)" "$d"
    check "IFD $1 PixelIsPoint" has "AREA_OR_POINT=Point" "$d"
    check "IFD $1 TYPE" has "TYPE=HORIZONTAL_OFFSET" "$d"
    for band in latitude_offset longitude_offset latitude_offset_accuracy longitude_offset_accuracy; do
        check "IFD $1 band $band" has "Description = $band" "$d"
    done
    check "IFD $1 units" test "$(grep -c 'Unit Type: arc-second' <<< "$d")" -eq 4
    check "IFD $1 east positive" has "positive_value=east" "$d"
}
# GDAL shows the corner of the first cell: the node less half an interval.
expect_dir 1 TOP01 "13, 13" "149.750000000000000,-29.750000000000000" "0.500000000000000,-0.500000000000000"
expect_dir 2 TOP02 "13, 7" "149.750000000000000,-26.750000000000000" "0.500000000000000,-0.500000000000000"
expect_dir 3 MID01 "13, 13" "151.916666666666657,-31.916666666666668" "0.166666666666667,-0.166666666666667"
expect_dir 4 FINE01 "13, 13" "152.458333333333343,-32.458333333333336" "0.083333333333333,-0.083333333333333"
d=$(gdalinfo "GTIFF_DIR:4:a/sample.tif" 2>/dev/null)
check "FINE01 names its parent" has "parent_grid_name=MID01" "$d"
check "the first IFD carries the target CRS" has "target_crs_epsg_code=4283" "$info"
check "the first IFD carries the source CRS" has 'ID["EPSG",4202]' "$info"

# libtiff: the profile's tags.
t=$(tiffinfo a/sample.tif 2>/dev/null)
for want in "Bits/Sample: 32" "Sample Format: IEEE floating point" "Compression Scheme: AdobeDeflate" \
    "Photometric Interpretation: min-is-black" "Extra Samples: 3<unspecified, unspecified, unspecified>" \
    "Samples/Pixel: 4" "Planar Configuration: separate image planes" "Predictor: floating point predictor 3" \
    "ImageDescription: AGD66 to GDA94. Converted from sample.gsb (version NTv2.0, last updated on 20240315)" \
    "DateTime: 2023:11:14 22:13:20" "Copyright: Test grid, no rights reserved" "Subfile Type: (0 = 0x0)"; do
    check "tiffinfo shows $want" has "$want" "$t"
done
check "four IFDs" test "$(grep -c '^TIFF Directory' <<< "$t")" -eq 4
check "little-endian TIFF 6.0" test "$(head -c 4 a/sample.tif | od -An -tx1 | tr -d ' ')" = 49492a00
# Every IFD comes before the first block: the highest IFD offset is below every strip offset.
lastIfd=$(grep '^TIFF Directory at offset' <<< "$t" | sed -E 's/.*\(([0-9]+)\).*/\1/' | sort -n | tail -1)
firstBlock=$(tiffdump a/sample.tif 2>/dev/null | grep -E '^StripOffsets|^TileOffsets' |
    sed -E 's/.*<([^>]*)>.*/\1/' | tr ' ' '\n' | grep -E '^[0-9]+$' | sort -n | head -1)
check "IFDs ($lastIfd) before data ($firstBlock)" test "$lastIfd" -lt "$firstBlock"

# libgeotiff: tie point, scale and keys.
g=$(listgeo a/sample.tif 2>/dev/null)
check "listgeo: GeoTIFF 1.1" has "Key_Revision: 1.1" "$g"
check "listgeo: PixelIsPoint" has "GTRasterTypeGeoKey (Short,1): RasterPixelIsPoint" "$g"
check "listgeo: geographic" has "GTModelTypeGeoKey (Short,1): ModelTypeGeographic" "$g"
check "listgeo: source CRS" has "GeodeticCRSGeoKey (Short,1): Code-4202" "$g"
check "listgeo: tie point" has "150               -30" "$g"

# Round trips, byte for byte.
"$cli" convert a/sample.tif b/sample.gsb -q > /dev/null
check "gsb -> tif -> gsb gives the original bytes" cmp -s a/sample.gsb b/sample.gsb
"$cli" convert a/sample.gsb a/sample.asc -q > /dev/null
"$cli" convert a/sample.asc a/sample-asc.tif -q > /dev/null
"$cli" convert a/sample-asc.tif b/sample.asc -q > /dev/null
check "asc -> tif -> asc gives the original bytes" cmp -s a/sample.asc b/sample.asc
"$cli" convert b/sample.gsb b/sample.tif -q --source-crs EPSG:4202 --target-crs EPSG:4283 \
    --copyright "Test grid, no rights reserved" > /dev/null
check "tif -> gsb -> tif gives the same GTG bytes" cmp -s a/sample.tif b/sample.tif
# A .tif converted to .tif keeps what its first conversion wrote.
"$cli" convert a/sample.tif b/again.tif -q > /dev/null
check "tif -> tif gives the same bytes" cmp -s a/sample.tif b/again.tif

# A .tif with nothing of ours (GDAL's copy of TOP02 without the ntv2_ items) converts to a
# sound NTv2 grid, the missing header fields named in a warning, and shifts as the original.
gdal_translate -q -of VRT "GTIFF_DIR:2:a/sample.tif" top02.vrt
grep -v 'key="ntv2_' top02.vrt > plain.vrt
gdal_translate -q -of GTiff -co COMPRESS=DEFLATE plain.vrt plain.tif
check "the plain copy has no items of ours" test -z "$(tiffinfo plain.tif 2>/dev/null | grep ntv2_)"
warned=$("$cli" convert plain.tif plain.gsb 2>&1 > /dev/null)
check "the missing NTv2 fields are named" has "no GS_TYPE, VERSION, SYSTEM_F, SYSTEM_T" "$warned"
check "the NTv2 grid from a plain .tif is sound" "$cli" validate plain.gsb -q
# The same grid in other layouts GDAL writes gives the same NTv2 records: pixel- or
# band-interleaved, tiled with partial edge tiles or in strips, Deflate with the floating-point
# predictor, LZW, big-endian, or none.
for layout in "-co INTERLEAVE=PIXEL -co COMPRESS=DEFLATE -co PREDICTOR=3" \
    "-co INTERLEAVE=BAND -co COMPRESS=DEFLATE -co PREDICTOR=3 -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16" \
    "-co INTERLEAVE=BAND -co COMPRESS=DEFLATE -co PREDICTOR=3 -co BLOCKYSIZE=2" \
    "-co INTERLEAVE=PIXEL -co COMPRESS=LZW -co PREDICTOR=3" \
    "-co INTERLEAVE=BAND -co COMPRESS=DEFLATE -co ENDIANNESS=BIG" \
    "-co INTERLEAVE=BAND -co COMPRESS=NONE -co PREDICTOR=1"; do
    rm -f layout.tif layout.gsb
    gdal_translate -q -of GTiff $layout plain.vrt layout.tif
    "$cli" convert layout.tif layout.gsb -q 2> /dev/null > /dev/null
    check "GDAL's $layout reads as its plain copy" cmp -s plain.gsb layout.gsb
done
points='150.3 -27.2
153.71 -28.45
155.9 -29.9'
want=$(cct -d 10 -z 0 -t 0 +proj=hgridshift +grids="$PWD/a/sample.gsb" <<< "$points")
got=$(cct -d 10 -z 0 -t 0 +proj=hgridshift +grids="$PWD/plain.gsb" <<< "$points")
check "the NTv2 grid from a plain .tif shifts as the original" test "$want" = "$got"

# A nested .tif with nothing of ours in any IFD (tiffset rewrites each GDAL_METADATA): the
# tree comes from grid_name/parent_grid_name, and with those gone too from the extents, as
# PROJ infers it; PROJ shifts through the NTv2 grid made of either as through the original.
strip_items() { # file, pattern of the items to drop
    local d xml
    for d in 0 1 2 3; do
        xml=$(tiffinfo "$1" 2>/dev/null | awk -v want="$d" '/^TIFF Directory/ { k++ }
            k == want + 1 && /GDAL Metadata: / { on = 1; sub(/.*GDAL Metadata: /, "") }
            on { print } on && /<\/GDALMetadata>/ { on = 0 }' | grep -vE "$2")
        tiffset -d "$d" -s 42112 "$xml" "$1" 2> /dev/null
    done
}
cp a/sample.tif named.tif
strip_items named.tif 'name="ntv2_'
cp a/sample.tif unnamed.tif
strip_items unnamed.tif 'name="(ntv2_[A-Z_]*|grid_name|parent_grid_name)"'
check "the nested copies have no items of ours" test -z "$(tiffinfo named.tif unnamed.tif 2>/dev/null | grep ntv2_)"
check "the unnamed copy has no grid names" test -z "$(tiffinfo unnamed.tif 2>/dev/null | grep grid_name)"
check "the tree from grid_name/parent_grid_name" \
    test "$("$cli" info named.tif --tree 2> /dev/null)" = "$("$cli" info a/sample.gsb --tree)"
# Named by their IFDs: TOP01 GRID0, TOP02 GRID1, MID01 GRID2, FINE01 GRID3.
check "the tree from the extents" test "$("$cli" info unnamed.tif --tree 2> /dev/null | tr -s ' ')" = \
    "$("$cli" info a/sample.gsb --tree | sed 's/TOP01/GRID0/;s/TOP02/GRID1/;s/MID01/GRID2/;s/FINE01/GRID3/' | tr -s ' ')"
warned=$("$cli" convert unnamed.tif unnamed.gsb 2>&1 > /dev/null)
check "the unnamed copy's fields are named" has "no GS_TYPE, VERSION, SYSTEM_F, SYSTEM_T" "$warned"
"$cli" convert named.tif named.gsb -q 2> /dev/null > /dev/null
check "the NTv2 grid from the unnamed copy is sound" "$cli" validate unnamed.gsb -q
# A point in each level: FINE01, MID01 only, TOP01 only, TOP02.
points='153.1 -33.1
152.2 -32.2
151.1 -35.2
155.3 -28.4'
want=$(cct -d 10 -z 0 -t 0 +proj=hgridshift +grids="$PWD/a/sample.gsb" <<< "$points")
for grid in named.gsb unnamed.gsb unnamed.tif; do
    got=$(cct -d 10 -z 0 -t 0 +proj=hgridshift +grids="$PWD/$grid" <<< "$points")
    check "$grid shifts as the original" test "$want" = "$got"
done

[ $fail -eq 0 ] && echo "GDAL, libtiff and libgeotiff read the profile; the round trips hold"
exit $fail
