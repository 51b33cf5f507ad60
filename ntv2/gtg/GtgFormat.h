// Geodetic TIFF grids (GTG): the TIFF/GeoTIFF profile PROJ reads for horizontal shift grids,
// as this tool writes and reads it. One IFD per sub-grid, parents before children:
//
//   49 49 2A 00 08 00 00 00                        "II", 42, first IFD at offset 8
//   IFD 0 (entries sorted by tag) and its values   ... IFD n and its values
//   TileOffsets/TileByteCounts (or strips) of every IFD
//   IFD 0: latitude, longitude offset of block 0, of block 1, ... IFD n: the same
//   IFD 0: the two accuracies of block 0, 1, ... IFD n: the same
//
// Samples are float32, one plane each: latitude_offset, longitude_offset (positive east, so
// NTv2's west-positive value with its sign flipped), then the two accuracies. Rows run north
// to south and columns west to east, both the other way round from NTv2's records.
#pragma once

#include <cstdint>

namespace gtg {

// Baseline and extension TIFF tags.
inline constexpr std::uint16_t kNewSubfileType = 254;
inline constexpr std::uint16_t kImageWidth = 256;
inline constexpr std::uint16_t kImageLength = 257;
inline constexpr std::uint16_t kBitsPerSample = 258;
inline constexpr std::uint16_t kCompression = 259;
inline constexpr std::uint16_t kPhotometric = 262;
inline constexpr std::uint16_t kImageDescription = 270;
inline constexpr std::uint16_t kStripOffsets = 273;
inline constexpr std::uint16_t kSamplesPerPixel = 277;
inline constexpr std::uint16_t kRowsPerStrip = 278;
inline constexpr std::uint16_t kStripByteCounts = 279;
inline constexpr std::uint16_t kPlanarConfiguration = 284;
inline constexpr std::uint16_t kDateTime = 306;
inline constexpr std::uint16_t kPredictor = 317;
inline constexpr std::uint16_t kTileWidth = 322;
inline constexpr std::uint16_t kTileLength = 323;
inline constexpr std::uint16_t kTileOffsets = 324;
inline constexpr std::uint16_t kTileByteCounts = 325;
inline constexpr std::uint16_t kExtraSamples = 338;
inline constexpr std::uint16_t kSampleFormat = 339;
inline constexpr std::uint16_t kCopyright = 33432;
// GeoTIFF and GDAL.
inline constexpr std::uint16_t kModelPixelScale = 33550;
inline constexpr std::uint16_t kModelTiepoint = 33922;
inline constexpr std::uint16_t kGeoKeyDirectory = 34735;
inline constexpr std::uint16_t kGeoDoubleParams = 34736;
inline constexpr std::uint16_t kGeoAsciiParams = 34737;
inline constexpr std::uint16_t kGdalMetadata = 42112;
inline constexpr std::uint16_t kGdalNodata = 42113;

// GeoKeys.
inline constexpr std::uint16_t kModelTypeKey = 1024;
inline constexpr std::uint16_t kRasterTypeKey = 1025;
inline constexpr std::uint16_t kGeodeticCrsKey = 2048;
inline constexpr std::uint16_t kModelTypeGeographic = 2;
inline constexpr std::uint16_t kRasterPixelIsArea = 1;
inline constexpr std::uint16_t kRasterPixelIsPoint = 2;

inline constexpr std::uint16_t kCompressionDeflate = 8; // Adobe's code, as GDAL writes it
inline constexpr std::uint16_t kPredictorFloat = 3;
inline constexpr std::uint16_t kMinIsBlack = 1;
inline constexpr std::uint16_t kPlanarSeparate = 2;
inline constexpr std::uint16_t kSampleIeeeFloat = 3;

// Blocks: 256 x 256 tiles, or one strip per plane when the sub-grid fits in one tile.
inline constexpr std::uint32_t kTileSize = 256;

// Sample order and descriptions.
inline constexpr int kLatitudeSample = 0;
inline constexpr int kLongitudeSample = 1;
inline constexpr const char* kSampleDescriptions[4] = {
    "latitude_offset", "longitude_offset", "latitude_offset_accuracy",
    "longitude_offset_accuracy"};
inline constexpr const char kHorizontalOffset[] = "HORIZONTAL_OFFSET";
inline constexpr const char kArcSecond[] = "arc-second";
inline constexpr const char kMetre[] = "metre";

// Metadata items of this tool's own, for the NTv2 fields that have no GTG home. A reader
// that does not know them ignores them; they are only trusted while the georeferencing
// still agrees with them.
inline constexpr const char kItemPrefix[] = "ntv2_";

} // namespace gtg
