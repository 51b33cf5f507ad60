// The TIFF is laid out here rather than by libtiff, whose writer puts each IFD after its own
// data: all IFDs first is what lets a reader list the whole tree from the first kilobytes, and
// a layout fixed before the first block also makes the bytes the same on every platform.
// The blocks are encoded as libtiff's own codecs do (floating-point predictor, then zlib), and
// every file is read back by libtiff, GDAL and PROJ in the tests.
#include "GtgWriter.h"

#include "FilePosition.h"
#include "GridGeometry.h"
#include "GtgFormat.h"
#include "GtgMetadata.h"
#include "ResultCodes.h"
#include "TextCompare.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <vector>

namespace {
using namespace gtg;

// Lays out and writes a TIFF grid from an NTv2 sub-grid table and a source of shift values.
// writeGtg checks the node counts, scans the accuracies to choose two or four samples, then has
// planIfds order the sub-grids and CTiffWriter write them. The writer measures every IFD first,
// writes the IFDs and a zeroed room for the block arrays, appends the compressed blocks, and
// finally seeks back to fill in their offsets and sizes. The blocks' offsets and counts live in
// the Ifd records, which belong to one attempt: a classic TIFF that outgrows 32-bit offsets is
// started again as BigTIFF. gtgFileBytesBound reuses the same planning and measuring without
// writing anything.
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kDouble = 12;
constexpr std::uint16_t kLong8 = 16;

// Passed from CTiffWriter up to writeGtg, which answers it with a second attempt and does not
// return it. It has to stay distinct from the codes in ResultCodes.h, since both travel through
// the same int.
constexpr int kRestartAsBigTiff = -100;
constexpr int kDeflateLevel = 6; // libtiff's and GDAL's default
constexpr std::int64_t kNodesPerRead = 16384;

// Builds the file's bytes in memory. Numbers are split by shifts, least significant byte first, so
// the result is little-endian on any host and agrees with the "II" mark that Write puts in the
// header.
class CBytes {
public:
    void u8(unsigned v) { m_b.push_back(static_cast<unsigned char>(v)); }
    void u16(unsigned v) {
        u8(v & 0xFF);
        u8((v >> 8) & 0xFF);
    }
    void u32(std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    // memcpy takes the bit pattern without breaking the aliasing rules; u64 then fixes the byte
    // order.
    void f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u64(bits);
    }
    void text(const std::string& s) { // ASCII tag value: the text and its NUL
        m_b.insert(m_b.end(), s.begin(), s.end());
        u8(0);
    }
    void zeros(std::size_t n) { m_b.insert(m_b.end(), n, 0); }
    std::size_t size() const { return m_b.size(); }
    const unsigned char* data() const { return m_b.data(); }
    unsigned char* data() { return m_b.data(); }

private:
    std::vector<unsigned char> m_b;
};

// Marks the two entries whose values are unknown while the IFDs are written: where each strip or
// tile starts and how many compressed bytes it has. serialize reserves their room and Write fills
// it at the end.
enum class Strile { None, Offsets, Counts };

// One tag of an IFD before it has a place in the file. count is in values of the given type, not
// bytes, and for text it includes the NUL. For strile entries data stays empty, and serialize
// works out the size from count and type.
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint64_t count;
    CBytes data;
    Strile strile = Strile::None;
};

// The plan of one sub-grid's image, with what is learned while writing it. entry points into the
// grid's table while parent points into the vector of Ifd, and the two differ once sub-grids are
// dropped or reordered.
struct Ifd {
    int entry = 0; // in the grid's table
    std::uint32_t width = 0, height = 0;
    bool tiled = false;
    std::uint32_t blockWidth = 0, blockHeight = 0, across = 1, down = 1;
    int samples = 2;
    int parent = -1; // index among the IFDs
    int children = 0;
    std::uint64_t offset = 0;
    // Where the arrays' values go: out of line, or the entry's own value field.
    std::uint64_t offsetsAt = 0, countsAt = 0;
    // Indexed by sample first, then by block: sample * blocks() + block, as separate planes
    // require. blockCounts runs in step with it.
    std::vector<std::uint64_t> blockOffsets;
    std::vector<std::uint32_t> blockCounts;
    std::uint32_t blocks() const { return across * down; }
};

// Sub-grids with this name are left out of the file. planIfds and writeGtg must both ask here, or
// the node check and the plan would cover different sub-grids.
bool isDropped(const SubGridInfo& g) {
    return sameName(g.SUB_NAME, kDroppedName);
}

std::string item(const char* name) {
    return std::string(kItemPrefix) + name;
}

// The text for the DateTime tag: the caller's own, else SOURCE_DATE_EPOCH, else the clock, in UTC.
// A variable that is empty, negative or not an integer falls back to the clock. The IFDs are built
// once to measure and once to write, so the length must not change between calls; the format used
// here gives 19 characters for any four-digit year.
std::string dateTimeText(const GtgWriteOptions& options) {
    if (!options.dateTime.empty())
        return options.dateTime;
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch) {
        long long seconds = 0;
        if (parseInteger(epoch, seconds) && seconds >= 0)
            now = static_cast<std::time_t>(seconds);
    }
    std::tm utc{};
#if defined(_WIN32)
    gmtime_s(&utc, &now);
#else
    gmtime_r(&now, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &utc);
    return text;
}

// The source and target systems are named only when both are present. The date is UPDATED, or
// CREATED when UPDATED is blank, and is left out when both are.
std::string descriptionText(const GridFileInfo& grid, const SubGridInfo& first,
                            const GtgWriteOptions& options) {
    std::string text;
    const std::string from = trimmedName(grid.SYSTEM_F), to = trimmedName(grid.SYSTEM_T);
    if (!from.empty() && !to.empty())
        text = from + " to " + to + ". ";
    text += "Converted from " + (options.sourceName.empty() ? std::string("NTv2") : options.sourceName);
    std::string details = "version " + trimmedName(grid.VERSION);
    std::string date = trimmedName(first.UPDATED);
    if (date.empty())
        date = trimmedName(first.CREATED);
    if (!date.empty())
        details += ", last updated on " + date;
    return text + " (" + details + ")";
}

// The IFDs in file order: parents before children (a reader then takes the finest grid),
// otherwise the grid's own order.
std::vector<Ifd> planIfds(const GridFileInfo& grid, double unit, int samples) {
    const int count = grid.NUM_FILE;
    // Positions in the grid's table of the sub-grids that will be written. From here on, a parent
    // that was dropped counts as missing.
    std::vector<int> kept;
    for (int i = 0; i < count; ++i)
        if (!isDropped(grid.pSubGrids[i]))
            kept.push_back(i);
    // Depth by following PARENT names among the kept entries; a missing parent or a circle
    // ends the walk.
    auto parentOf = [&](int i) -> int {
        const SubGridInfo& g = grid.pSubGrids[i];
        // A result of -1 stands both for a declared top-level grid and for a parent that cannot be
        // found, so an orphan is written as a top-level grid.
        if (sameName(g.PARENT, kTopLevelParent))
            return -1;
        for (int j : kept)
            if (j != i && sameName(grid.pSubGrids[j].SUB_NAME, g.PARENT))
                return j;
        return -1;
    };
    std::vector<int> depth(count, 0);
    for (int i : kept) {
        // A chain without a circle has fewer steps than there are entries, so passing count proves
        // a circle. With count 3, a circle stops at d = 4 and the entry gets depth 0, as does any
        // entry whose chain leads into the circle.
        int d = 0;
        for (int p = parentOf(i); p >= 0 && d <= count; p = parentOf(p))
            ++d;
        depth[i] = d > count ? 0 : d;
    }
    // The sort must be stable to keep the table's order within a depth. A table of child, parent,
    // other has depths 1, 0, 0 and comes out as parent, other, child.
    std::stable_sort(kept.begin(), kept.end(), [&](int a, int b) { return depth[a] < depth[b]; });

    std::vector<Ifd> ifds(kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        Ifd& f = ifds[k];
        const SubGridInfo& g = grid.pSubGrids[kept[k]];
        f.entry = kept[k];
        // Steps are the intervals between nodes, so 10 steps make 11 nodes. The narrowing relies
        // on writeGtg having checked the range beforehand.
        f.width = static_cast<std::uint32_t>(columnSteps(g, unit) + 1);
        f.height = static_cast<std::uint32_t>(rowSteps(g, unit) + 1);
        // A grid that fits in one tile in both directions is stored as a single strip per sample
        // instead, which avoids padding. Past that size in either direction it is tiled.
        f.tiled = f.width > kTileSize || f.height > kTileSize;
        f.blockWidth = f.tiled ? kTileSize : f.width;
        f.blockHeight = f.tiled ? kTileSize : f.height;
        // Division rounded up, so that a partly filled block at the edge counts. A width of 600
        // with blocks of 256 gives (600 + 255) / 256 = 3.
        f.across = (f.width + f.blockWidth - 1) / f.blockWidth;
        f.down = (f.height + f.blockHeight - 1) / f.blockHeight;
        f.samples = samples;
        // Each sample has its own set of blocks, hence the factor: 6 blocks and 4 samples need 24
        // entries.
        f.blockOffsets.assign(static_cast<std::size_t>(f.blocks()) * samples, 0);
        f.blockCounts.assign(f.blockOffsets.size(), 0);
    }
    // Parents are linked in a second pass because indexes among the IFDs exist only after the
    // sort. Depth 0 is skipped even when parentOf finds a name, which keeps members of a circle
    // from being written as each other's parents.
    for (std::size_t k = 0; k < ifds.size(); ++k) {
        const int p = parentOf(ifds[k].entry);
        if (depth[ifds[k].entry] == 0 || p < 0)
            continue;
        for (std::size_t j = 0; j < ifds.size(); ++j)
            if (ifds[j].entry == p) {
                ifds[k].parent = static_cast<int>(j);
                ++ifds[j].children;
            }
    }
    return ifds;
}

// What scanAccuracies finds out. The default, meaningful, also holds when no scan is made, so
// metadata then records no fill value.
struct AccuracyScan {
    bool meaningful = true;
    float fill = 0.0f; // the one value every accuracy has when not meaningful
};

// Accuracies are left out when every one of them is 0 or every one -1: NTv2's ways of
// saying there are none.
int scanAccuracies(const GridFileInfo& grid, const std::vector<Ifd>& ifds,
                   CGtgShiftSource& source, AccuracyScan& scan) {
    // Each node is four floats: latitude shift, longitude shift and their two accuracies. Long
    // rows are read in pieces so that the buffer stays the same size whatever the grid's width.
    std::vector<float> nodes(static_cast<std::size_t>(kNodesPerRead) * 4);
    std::uint32_t first = 0;
    bool seen = false;
    for (const Ifd& f : ifds) {
        for (std::int64_t row = 0; row < f.height; ++row) {
            for (std::int64_t column = 0; column < f.width; column += kNodesPerRead) {
                const std::int64_t n = std::min<std::int64_t>(kNodesPerRead, f.width - column);
                if (int code = source.ReadNodes(f.entry, row, column, n, nodes.data());
                    code != kSuccess)
                    return code;
                for (std::int64_t k = 0; k < n; ++k) {
                    for (int a = 2; a < 4; ++a) {
                        std::uint32_t bits;
                        std::memcpy(&bits, &nodes[4 * k + a], sizeof bits);
                        if (!seen) {
                            first = bits;
                            seen = true;
                        }
                        // The comparison is on bits, where 0 is 0.0f and 0xBF800000 is -1.0f. One
                        // value that is neither, or a mixture of the two, settles that the
                        // accuracies are real and ends the scan early. A file of 0, 0, -1
                        // therefore keeps its accuracies.
                        if (bits != first || (bits != 0u && bits != 0xBF800000u)) {
                            scan.meaningful = true;
                            return kSuccess;
                        }
                    }
                }
            }
        }
    }
    (void)grid;
    // Reached only when every value seen was the same 0 or -1, or when no node was read; in the
    // latter case the accuracies still count as meaningful.
    scan.meaningful = !seen;
    std::memcpy(&scan.fill, &first, sizeof first);
    return kSuccess;
}

// One attempt at writing the file, classic or BigTIFF as fixed at construction. The attempt keeps
// its running position, block counts and compressor state, so a restart needs a new writer and a
// freshly planned set of Ifd records.
class CTiffWriter {
public:
    CTiffWriter(std::FILE* out, const GridFileInfo& grid, CGtgShiftSource& source,
                const GtgWriteOptions& options, std::vector<Ifd>& ifds, const AccuracyScan& scan,
                bool bigTiff, const GtgProgress& progress)
        : m_out(out), m_grid(grid), m_source(source), m_options(options), m_ifds(ifds),
          m_scan(scan), m_big(bigTiff), m_progress(progress) {}

    // Writes the whole file from position 0. Returns kRestartAsBigTiff when a classic file would
    // need an offset beyond 32 bits, which can come before anything is written or in the middle of
    // the blocks.
    int Write(std::string& detail);
    // Where the blocks start: the header, every IFD and the strile arrays before them (starts:
    // each IFD's offset, then the end of the last).
    std::uint64_t DataStart(std::vector<std::uint64_t>& starts);

private:
    std::vector<Entry> entries(std::size_t k) const;
    std::vector<MetadataItem> metadata(std::size_t k) const;
    // The IFD's bytes (entries, next pointer, out-of-line values) for an IFD at offset, with
    // the strile arrays' values at stribeAt (out of line) when they do not fit in the entry.
    void serialize(std::size_t k, std::uint64_t offset, std::uint64_t next,
                   std::uint64_t& strileAt, CBytes& bytes);
    // The size of an entry's value field. Values up to this size are stored in the field itself
    // and larger ones are pointed to from it.
    std::uint64_t inlineSize() const { return m_big ? 8 : 4; }
    // Tag and type take 2 bytes each; count and value field take 4 each in classic TIFF and 8 each
    // in BigTIFF: 2 + 2 + 4 + 4 = 12, or 2 + 2 + 8 + 8 = 20.
    std::uint64_t entrySize() const { return m_big ? 20 : 12; }
    std::uint16_t offsetType() const { return m_big ? kLong8 : kLong; }
    int writeBlocks(bool accuracies, std::string& detail);
    int fillBlock(const Ifd& f, std::uint32_t bx, std::uint32_t by, int firstValue,
                  std::string& detail);
    int encodeAndWrite(Ifd& f, std::size_t strile, const float* plane, std::string& detail);
    // Appends and advances m_position, which is where the block offsets come from. Anything
    // written in sequence has to go through here; the final patching, which jumps about in the
    // file, must not.
    bool put(const void* bytes, std::size_t size) {
        if (size > 0 && std::fwrite(bytes, 1, size, m_out) != size)
            return false;
        m_position += size;
        return true;
    }

    std::FILE* m_out;
    const GridFileInfo& m_grid;
    CGtgShiftSource& m_source;
    const GtgWriteOptions& m_options;
    std::vector<Ifd>& m_ifds;
    const AccuracyScan& m_scan;
    bool m_big;
    const GtgProgress& m_progress;
    std::uint64_t m_position = 0;
    std::uint64_t m_blocksDone = 0, m_blocksTotal = 0;
    // The two samples being filled from the same read of the source: both shifts in one pass, both
    // accuracies in the other.
    std::vector<float> m_planes[2];
    std::vector<float> m_nodes;
    std::vector<unsigned char> m_shuffled, m_packed;
    z_stream m_zip{};
    // Set once deflateInit has succeeded, so that the destructor releases only a stream that
    // exists, on every way out of Write.
    bool m_zipReady = false;

public:
    ~CTiffWriter() {
        if (m_zipReady)
            deflateEnd(&m_zip);
    }
};

// The GDAL metadata items of one IFD: first those any GTG reader understands, then this tool's
// own, which hold the NTv2 header fields exactly. Facts about the whole grid go on the first IFD
// only.
std::vector<MetadataItem> CTiffWriter::metadata(std::size_t k) const {
    const Ifd& f = m_ifds[k];
    const SubGridInfo& g = m_grid.pSubGrids[f.entry];
    std::vector<MetadataItem> items;
    items.push_back({"grid_name", -1, "", trimmedName(g.SUB_NAME)});
    // Depends on the planned parent, not on the PARENT field, so the file does not name a parent
    // that was dropped, missing or part of a circle. The field as it stood is still kept in the
    // tool's own PARENT item.
    if (f.parent >= 0)
        items.push_back({"parent_grid_name", -1, "", trimmedName(g.PARENT)});
    if (f.children > 0)
        items.push_back({"number_of_nested_grids", -1, "", std::to_string(f.children)});
    if (m_options.targetEpsg > 0)
        items.push_back({"target_crs_epsg_code", -1, "", std::to_string(m_options.targetEpsg)});
    items.push_back({"TYPE", -1, "", kHorizontalOffset});
    if (k == 0 && !m_options.areaOfUse.empty())
        items.push_back({"area_of_use", -1, "", m_options.areaOfUse});
    for (int s = 0; s < f.samples; ++s) {
        const bool metres = s >= 2 && m_options.accuracyUnit == AccuracyUnit::Metre;
        items.push_back({"UNITTYPE", s, "unittype", metres ? kMetre : kArcSecond});
        items.push_back({"DESCRIPTION", s, "description", kSampleDescriptions[s]});
        // True of the file because fillBlock negates the longitude shift, which NTv2 counts
        // positive west. The two must change together.
        if (s == kLongitudeSample)
            items.push_back({"positive_value", s, "", "east"});
    }
    // The NTv2 fields with no GTG home, so that the grid converts back to its own bytes.
    if (k == 0) {
        items.push_back({item("NUM_OREC"), -1, "", std::to_string(m_grid.NUM_OREC)});
        items.push_back({item("NUM_SREC"), -1, "", std::to_string(m_grid.NUM_SREC)});
        items.push_back({item("GS_TYPE"), -1, "", encodeHeaderText(m_grid.GS_TYPE)});
        items.push_back({item("VERSION"), -1, "", encodeHeaderText(m_grid.VERSION)});
        items.push_back({item("SYSTEM_F"), -1, "", encodeHeaderText(m_grid.SYSTEM_F)});
        items.push_back({item("SYSTEM_T"), -1, "", encodeHeaderText(m_grid.SYSTEM_T)});
        items.push_back({item("MAJOR_F"), -1, "", exactNumber(m_grid.MAJOR_F)});
        items.push_back({item("MINOR_F"), -1, "", exactNumber(m_grid.MINOR_F)});
        items.push_back({item("MAJOR_T"), -1, "", exactNumber(m_grid.MAJOR_T)});
        items.push_back({item("MINOR_T"), -1, "", exactNumber(m_grid.MINOR_T)});
        items.push_back({item("BYTE_ORDER"), -1, "",
                         m_grid.byteOrder == ByteOrder::Big ? "big" : "little"});
        // Both keywords must have exactly kNameSize - 1 characters, because that many bytes are
        // copied into held without a further check; otherwise none of the three items is written.
        if (m_options.keepsRecords && m_options.systemFKeyword.size() == kNameSize - 1 &&
            m_options.systemTKeyword.size() == kNameSize - 1) {
            char held[kNameSize];
            std::memcpy(held, m_options.systemFKeyword.data(), kNameSize - 1);
            held[kNameSize - 1] = '\0';
            items.push_back({item("SYSTEM_F_KEYWORD"), -1, "", encodeHeaderText(held)});
            std::memcpy(held, m_options.systemTKeyword.data(), kNameSize - 1);
            items.push_back({item("SYSTEM_T_KEYWORD"), -1, "", encodeHeaderText(held)});
            items.push_back({item("END"), -1, "", exactNumber(m_options.endValue)});
        }
        // The accuracy samples are not in the file in this case, so the single value they all
        // shared is recorded here, 0 or -1, and the two kinds of grid can still be told apart.
        if (!m_scan.meaningful && m_options.accuracies)
            items.push_back({item("ACCURACY"), -1, "", exactNumber(m_scan.fill)});
    }
    items.push_back({item("SUB_NAME"), -1, "", encodeHeaderText(g.SUB_NAME)});
    items.push_back({item("PARENT"), -1, "", encodeHeaderText(g.PARENT)});
    items.push_back({item("CREATED"), -1, "", encodeHeaderText(g.CREATED)});
    items.push_back({item("UPDATED"), -1, "", encodeHeaderText(g.UPDATED)});
    // The extents and increments are stored as exact numbers because the GeoTIFF tags hold them
    // divided into degrees, a division that can round.
    items.push_back({item("S_LAT"), -1, "", exactNumber(g.S_LAT)});
    items.push_back({item("N_LAT"), -1, "", exactNumber(g.N_LAT)});
    items.push_back({item("E_LONG"), -1, "", exactNumber(g.E_LONG)});
    items.push_back({item("W_LONG"), -1, "", exactNumber(g.W_LONG)});
    items.push_back({item("LAT_INC"), -1, "", exactNumber(g.LAT_INC)});
    items.push_back({item("LONG_INC"), -1, "", exactNumber(g.LONG_INC)});
    items.push_back({item("GS_COUNT"), -1, "", std::to_string(g.GS_COUNT)});
    // The sub-grid's place in the original table, which sorting by depth loses. If a child stood
    // before its parent there, the parent's IFD comes first in the file but carries INDEX 1, and
    // the child's carries 0.
    items.push_back({item("INDEX"), -1, "", std::to_string(f.entry)});
    return items;
}

// Builds the tags of one IFD. TIFF requires entries in ascending tag order and nothing sorts them
// later, so a new tag has to be added at its numeric place, which is why the strip and tile tags
// are spread over several conditions.
std::vector<Entry> CTiffWriter::entries(std::size_t k) const {
    const Ifd& f = m_ifds[k];
    const SubGridInfo& g = m_grid.pSubGrids[f.entry];
    std::vector<Entry> list;
    // The reference returned points into the vector and is valid only until the next add, so each
    // entry has to be filled before another is started.
    auto add = [&](std::uint16_t tag, std::uint16_t type, std::uint64_t count) -> Entry& {
        list.push_back(Entry{tag, type, count, {}, Strile::None});
        return list.back();
    };
    auto shorts = [&](std::uint16_t tag, std::initializer_list<unsigned> values) {
        Entry& e = add(tag, kShort, values.size());
        for (unsigned v : values)
            e.data.u16(v);
    };
    auto repeated = [&](std::uint16_t tag, unsigned value, int n) {
        Entry& e = add(tag, kShort, static_cast<std::uint64_t>(n));
        for (int i = 0; i < n; ++i)
            e.data.u16(value);
    };
    auto longValue = [&](std::uint16_t tag, std::uint32_t value) { add(tag, kLong, 1).data.u32(value); };
    auto text = [&](std::uint16_t tag, const std::string& value) {
        Entry& e = add(tag, kAscii, value.size() + 1);
        e.data.text(value);
    };

    const std::uint64_t strileCount = f.blockOffsets.size();
    // Zero marks a full image. Nested sub-grids are images in their own right, not reduced
    // versions of the first.
    longValue(kNewSubfileType, 0);
    longValue(kImageWidth, f.width);
    longValue(kImageLength, f.height);
    repeated(kBitsPerSample, 32, f.samples);
    shorts(kCompression, {kCompressionDeflate});
    shorts(kPhotometric, {kMinIsBlack});
    if (k == 0)
        text(kImageDescription, descriptionText(m_grid, g, m_options));
    if (!f.tiled) {
        add(kStripOffsets, offsetType(), strileCount).strile = Strile::Offsets;
    }
    shorts(kSamplesPerPixel, {static_cast<unsigned>(f.samples)});
    if (!f.tiled) {
        // One strip holds the full height, so an untiled IFD has exactly one block per sample.
        longValue(kRowsPerStrip, f.height);
        add(kStripByteCounts, kLong, strileCount).strile = Strile::Counts;
    }
    shorts(kPlanarConfiguration, {kPlanarSeparate});
    if (k == 0)
        text(kDateTime, dateTimeText(m_options));
    shorts(kPredictor, {kPredictorFloat});
    if (f.tiled) {
        longValue(kTileWidth, f.blockWidth);
        longValue(kTileLength, f.blockHeight);
        add(kTileOffsets, offsetType(), strileCount).strile = Strile::Offsets;
        add(kTileByteCounts, kLong, strileCount).strile = Strile::Counts;
    }
    // MinIsBlack accounts for one sample, so the remaining ones must be declared as extra: one for
    // shifts alone, three with accuracies. The 0 says their meaning is unspecified.
    repeated(kExtraSamples, 0, f.samples - 1);
    repeated(kSampleFormat, kSampleIeeeFloat, f.samples);
    if (k == 0 && !m_options.copyright.empty())
        text(kCopyright, m_options.copyright);
    {
        Entry& e = add(kModelPixelScale, kDouble, 3);
        e.data.f64(g.LONG_INC / kSecondsPerDegree);
        e.data.f64(g.LAT_INC / kSecondsPerDegree);
        e.data.f64(0.0);
    }
    {
        // Ties raster position 0, 0 to the north-west node itself. With the raster type
        // PixelIsPoint set below, no half-cell shift applies.
        Entry& e = add(kModelTiepoint, kDouble, 6);
        e.data.f64(0.0);
        e.data.f64(0.0);
        e.data.f64(0.0);
        e.data.f64(-g.W_LONG / kSecondsPerDegree); // east positive
        e.data.f64(g.N_LAT / kSecondsPerDegree);
        e.data.f64(0.0);
    }
    {
        const bool crs = m_options.sourceEpsg > 0;
        // The directory is made of groups of four shorts: one header and one group per key. Two
        // keys give 4 * 3 = 12 and three give 16. The header's fourth number is the key count and
        // has to agree, and the keys must be in ascending order.
        Entry& e = add(kGeoKeyDirectory, kShort, crs ? 16 : 12);
        for (unsigned v : {1u, 1u, 1u, crs ? 3u : 2u, unsigned{kModelTypeKey}, 0u, 1u,
                           unsigned{kModelTypeGeographic}, unsigned{kRasterTypeKey}, 0u, 1u,
                           unsigned{kRasterPixelIsPoint}})
            e.data.u16(v);
        if (crs)
            for (unsigned v : {unsigned{kGeodeticCrsKey}, 0u, 1u,
                               static_cast<unsigned>(m_options.sourceEpsg)})
                e.data.u16(v);
    }
    text(kGdalMetadata, metadataXml(metadata(k)));
    return list;
}

// Expects bytes to be empty, since positions are reckoned from its size. It also sets the IFD's
// offsetsAt and countsAt, so the values that count are those of the last call, made by Write with
// the real strileAt. The size produced must not depend on next or strileAt, because DataStart
// measures with zeros in their place.
void CTiffWriter::serialize(std::size_t k, std::uint64_t offset, std::uint64_t next,
                            std::uint64_t& strileAt, CBytes& bytes) {
    std::vector<Entry> list = entries(k);
    Ifd& f = m_ifds[k];
    // Entry count, entries and next pointer; the out-of-line values follow directly. For 20
    // entries that is 2 + 240 + 4 = 246 bytes in classic TIFF and 8 + 400 + 8 = 416 in BigTIFF.
    const std::uint64_t head = (m_big ? 8 : 2) + list.size() * entrySize() + (m_big ? 8 : 4);
    std::uint64_t valuesAt = offset + head;
    if (m_big)
        bytes.u64(list.size());
    else
        bytes.u16(static_cast<unsigned>(list.size()));
    CBytes values;
    for (const Entry& e : list) {
        const std::uint64_t entryAt = offset + bytes.size();
        bytes.u16(e.tag);
        bytes.u16(e.type);
        if (m_big)
            bytes.u64(e.count);
        else
            bytes.u32(static_cast<std::uint32_t>(e.count));
        // The value field follows tag, type and count: 8 bytes into a classic entry, 12 into a
        // BigTIFF one.
        const std::uint64_t fieldAt = entryAt + 4 + (m_big ? 8 : 4);
        std::uint64_t size = e.data.size();
        if (e.strile != Strile::None)
            size = e.count * (e.type == kLong8 ? 8 : 4);
        std::uint64_t at;
        // An untiled grid with two samples shows the cases. Its counts take 2 * 4 = 8 bytes, which
        // fit in the field in BigTIFF but not in classic TIFF. Its offsets take 8 or 16 bytes and
        // are out of line in both.
        if (size <= inlineSize()) {
            at = fieldAt;
        } else if (e.strile != Strile::None) {
            // TIFF wants values at even offsets. DataStart allows one spare byte per array for
            // this step.
            strileAt += strileAt & 1;
            at = strileAt;
            strileAt += size;
        } else {
            // Even alignment again, this time judged by the position in the file rather than in
            // the values buffer.
            if ((valuesAt + values.size()) & 1)
                values.u8(0);
            at = valuesAt + values.size();
            values.zeros(0);
        }
        if (e.strile == Strile::Offsets)
            f.offsetsAt = at;
        else if (e.strile == Strile::Counts)
            f.countsAt = at;
        if (size <= inlineSize()) {
            if (e.strile == Strile::None) {
                for (std::size_t i = 0; i < e.data.size(); ++i)
                    bytes.u8(e.data.data()[i]);
                // Short values sit at the start of the field, and the rest is padded so that every
                // entry keeps its fixed size.
                bytes.zeros(inlineSize() - e.data.size());
            } else {
                bytes.zeros(inlineSize());
            }
        } else {
            if (m_big)
                bytes.u64(at);
            else
                bytes.u32(static_cast<std::uint32_t>(at));
            if (e.strile == Strile::None)
                for (std::size_t i = 0; i < e.data.size(); ++i)
                    values.u8(e.data.data()[i]);
        }
    }
    if (m_big)
        bytes.u64(next);
    else
        bytes.u32(static_cast<std::uint32_t>(next));
    for (std::size_t i = 0; i < values.size(); ++i)
        bytes.u8(values.data()[i]);
    // Keeps the size even, so that the next IFD, which starts right here, is at an even offset
    // too.
    if (bytes.size() & 1)
        bytes.u8(0);
}

// Measures the file up to the first block by serializing each IFD at its final offset and
// discarding the bytes. Building them for real keeps the measure in step with whatever entries
// produces.
std::uint64_t CTiffWriter::DataStart(std::vector<std::uint64_t>& starts) {
    // Layout: the IFDs with their values, then every strile array, then the blocks.
    const std::uint64_t headerSize = m_big ? 16 : 8;
    std::uint64_t strileBytes = 0;
    for (const Ifd& f : m_ifds) {
        const std::uint64_t n = f.blockOffsets.size();
        const std::uint64_t offsets = n * (m_big ? 8 : 4), counts = n * 4;
        // Arrays that fit in their entry need no room here. The test must match the one in
        // serialize, or the arrays would run into the first block.
        strileBytes += (offsets > inlineSize() ? offsets + 1 : 0) + (counts > inlineSize() ? counts + 1 : 0);
    }
    starts.assign(m_ifds.size() + 1, 0);
    std::uint64_t position = headerSize;
    for (std::size_t k = 0; k < m_ifds.size(); ++k) {
        starts[k] = position;
        CBytes bytes;
        std::uint64_t ignored = 0;
        serialize(k, position, 0, ignored, bytes);
        position += bytes.size();
    }
    starts[m_ifds.size()] = position;
    return position + strileBytes + ((position + strileBytes) & 1);
}

int CTiffWriter::Write(std::string& detail) {
    const std::uint64_t headerSize = m_big ? 16 : 8;
    std::vector<std::uint64_t> starts;
    const std::uint64_t dataStart = DataStart(starts);
    // The arrays begin where the last IFD ends. serialize moves this on from one IFD to the next,
    // so the IFDs must be written in order.
    std::uint64_t strileAt = starts.back();
    if (!m_big && dataStart > 0xFFFFFFFFull)
        return kRestartAsBigTiff;

    // A classic header is the byte order mark, 42 and the offset of the first IFD, 8. BigTIFF has
    // 43, the offset size 8, a reserved 0 and the first IFD's offset as eight bytes, 16.
    CBytes header;
    header.u8('I');
    header.u8('I');
    if (m_big) {
        header.u16(43);
        header.u16(8);
        header.u16(0);
        header.u64(headerSize);
    } else {
        header.u16(42);
        header.u32(static_cast<std::uint32_t>(headerSize));
    }
    if (!seekTo(m_out, 0) || !put(header.data(), header.size()))
        return kOutputWriteFailed;
    for (std::size_t k = 0; k < m_ifds.size(); ++k) {
        CBytes bytes;
        // A next offset of 0 ends the chain.
        const std::uint64_t next = k + 1 < m_ifds.size() ? starts[k + 1] : 0;
        serialize(k, starts[k], next, strileAt, bytes);
        if (!put(bytes.data(), bytes.size()))
            return kOutputWriteFailed;
    }
    // The strile arrays, written for now as zeros and filled in once the blocks are out.
    std::vector<unsigned char> zeros(static_cast<std::size_t>(dataStart - m_position), 0);
    if (!put(zeros.data(), zeros.size()))
        return kOutputWriteFailed;

    if (deflateInit(&m_zip, kDeflateLevel) != Z_OK) {
        detail = "The compressor could not be started.";
        return kOutputWriteFailed;
    }
    m_zipReady = true;
    // Counts the blocks of all samples, so progress runs to 1 over both passes.
    for (const Ifd& f : m_ifds)
        m_blocksTotal += f.blockOffsets.size();
    // The shifts of every sub-grid come before any accuracies, so a reader that wants only shifts
    // finds them close together.
    if (int code = writeBlocks(false, detail); code != kSuccess)
        return code;
    if (m_ifds.empty() == false && m_ifds[0].samples == 4)
        if (int code = writeBlocks(true, detail); code != kSuccess)
            return code;

    // Every offset and size is known now. For arrays stored inside their entry, offsetsAt and
    // countsAt point at the value field itself, so both cases are patched alike.
    for (const Ifd& f : m_ifds) {
        CBytes offsets, counts;
        for (std::size_t i = 0; i < f.blockOffsets.size(); ++i) {
            if (m_big)
                offsets.u64(f.blockOffsets[i]);
            else
                offsets.u32(static_cast<std::uint32_t>(f.blockOffsets[i]));
            counts.u32(f.blockCounts[i]);
        }
        if (!seekTo(m_out, static_cast<std::int64_t>(f.offsetsAt)) ||
            std::fwrite(offsets.data(), 1, offsets.size(), m_out) != offsets.size() ||
            !seekTo(m_out, static_cast<std::int64_t>(f.countsAt)) ||
            std::fwrite(counts.data(), 1, counts.size(), m_out) != counts.size())
            return kOutputWriteFailed;
    }
    // Buffered data may reach the disk only here, so a full disk can show up as late as this.
    if (std::fflush(m_out) != 0)
        return kOutputWriteFailed;
    return kSuccess;
}

// Writes two samples of every block of every IFD, either the shifts or the accuracies, with the
// two samples of a block next to each other in the file.
int CTiffWriter::writeBlocks(bool accuracies, std::string& detail) {
    const int firstValue = accuracies ? 2 : 0;
    for (Ifd& f : m_ifds) {
        const std::size_t blockValues = static_cast<std::size_t>(f.blockWidth) * f.blockHeight;
        for (auto& plane : m_planes)
            plane.assign(blockValues, 0.0f);
        for (std::uint32_t by = 0; by < f.down; ++by) {
            for (std::uint32_t bx = 0; bx < f.across; ++bx) {
                if (int code = fillBlock(f, bx, by, firstValue, detail); code != kSuccess)
                    return code;
                const std::size_t block = static_cast<std::size_t>(by) * f.across + bx;
                for (int s = 0; s < 2; ++s) {
                    // The arrays run sample by sample although the file alternates between
                    // samples. With 3 blocks across and 2 down, the last block is 5; its longitude
                    // shifts are entry 1 * 6 + 5 = 11 and its first accuracies entry 2 * 6 + 5 =
                    // 17.
                    const std::size_t strile = (firstValue + s) * f.blocks() + block;
                    if (int code = encodeAndWrite(f, strile, m_planes[s].data(), detail);
                        code != kSuccess)
                        return code;
                }
            }
        }
    }
    return kSuccess;
}

int CTiffWriter::fillBlock(const Ifd& f, std::uint32_t bx, std::uint32_t by, int firstValue,
                           std::string& detail) {
    const std::uint32_t c0 = bx * f.blockWidth, r0 = by * f.blockHeight;
    const std::uint32_t w = std::min(f.blockWidth, f.width - c0);
    const std::uint32_t h = std::min(f.blockHeight, f.height - r0);
    // Blocks are stored at full size, so those at the east and south edges have a margin without
    // nodes. Clearing it removes what the previous block left there; a full block overwrites every
    // value.
    if (w < f.blockWidth || h < f.blockHeight)
        for (auto& plane : m_planes)
            std::fill(plane.begin(), plane.end(), 0.0f);
    m_nodes.resize(static_cast<std::size_t>(w) * 4);
    // Only the longitude shift changes sign, from positive west to positive east. Accuracies are
    // magnitudes and stay as they are.
    const double sign[4] = {1.0, -1.0, 1.0, 1.0};
    for (std::uint32_t r = 0; r < h; ++r) {
        // GTG rows run north to south and columns west to east; NTv2's the other way.
        const std::int64_t row = static_cast<std::int64_t>(f.height) - 1 - (r0 + r);
        // The NTv2 column of the block's easternmost node. With width 600 and blocks of 256, the
        // first block starts at 600 - 0 - 256 = 344, and the last, with c0 = 512 and w = 88, at 0,
        // the east edge.
        const std::int64_t column = static_cast<std::int64_t>(f.width) - c0 - w;
        if (int code = m_source.ReadNodes(f.entry, row, column, w, m_nodes.data());
            code != kSuccess) {
            detail = "The shift records of sub-grid " + trimmedName(m_grid.pSubGrids[f.entry].SUB_NAME) +
                     " could not be read.";
            return code;
        }
        float* lineA = m_planes[0].data() + static_cast<std::size_t>(r) * f.blockWidth;
        float* lineB = m_planes[1].data() + static_cast<std::size_t>(r) * f.blockWidth;
        for (std::uint32_t k = 0; k < w; ++k) {
            // The nodes come east to west, so they are taken from the end: k = 0, the west side of
            // the block, is node w - 1.
            const float* node = &m_nodes[static_cast<std::size_t>(w - 1 - k) * 4];
            lineA[k] = sign[firstValue] < 0 ? -node[firstValue] : node[firstValue];
            lineB[k] = sign[firstValue + 1] < 0 ? -node[firstValue + 1] : node[firstValue + 1];
        }
    }
    return kSuccess;
}

// Applies the predictor, compresses one plane, appends it and records its place under strile. The
// plane must hold the full block, margin included.
int CTiffWriter::encodeAndWrite(Ifd& f, std::size_t strile, const float* plane,
                                std::string& detail) {
    const std::size_t width = f.blockWidth, rows = f.blockHeight;
    const std::size_t rowBytes = width * 4;
    m_shuffled.resize(rowBytes * rows);
    // The floating-point predictor, row by row: the bytes of each value spread over four
    // planes, most significant first, then each byte minus the one before it.
    for (std::size_t r = 0; r < rows; ++r) {
        unsigned char* line = m_shuffled.data() + r * rowBytes;
        const float* values = plane + r * width;
        for (std::size_t k = 0; k < width; ++k) {
            std::uint32_t bits;
            std::memcpy(&bits, &values[k], sizeof bits);
            // The most significant byte goes first whatever the host's order, as the predictor
            // prescribes. 1.0f is 0x3F800000, so 3F goes to k, 80 to width + k and 00 to the other
            // two places. Neighbouring values share their high bytes, which then compress well.
            line[k] = static_cast<unsigned char>(bits >> 24);
            line[width + k] = static_cast<unsigned char>(bits >> 16);
            line[2 * width + k] = static_cast<unsigned char>(bits >> 8);
            line[3 * width + k] = static_cast<unsigned char>(bits);
        }
        // Runs from the end so that line[i - 1] is still the original byte when it is subtracted:
        // 10, 12, 15 becomes 10, 2, 3. Differences wrap modulo 256, so 5 after 7 is stored as 254.
        // The first byte of each row stays as it is.
        for (std::size_t i = rowBytes - 1; i > 0; --i)
            line[i] = static_cast<unsigned char>(line[i] - line[i - 1]);
    }
    // With room for deflateBound bytes, a single deflate call with Z_FINISH completes the stream,
    // so anything but Z_STREAM_END is an error.
    m_packed.resize(deflateBound(&m_zip, static_cast<uLong>(m_shuffled.size())));
    // Starts a new zlib stream for each block, so that a reader can unpack any block by itself,
    // while the compressor's memory is reused.
    deflateReset(&m_zip);
    m_zip.next_in = m_shuffled.data();
    m_zip.avail_in = static_cast<uInt>(m_shuffled.size());
    m_zip.next_out = m_packed.data();
    m_zip.avail_out = static_cast<uInt>(m_packed.size());
    if (deflate(&m_zip, Z_FINISH) != Z_STREAM_END) {
        detail = "A block could not be compressed.";
        return kOutputWriteFailed;
    }
    const std::size_t size = m_packed.size() - m_zip.avail_out;
    // Checked before the block is recorded or written, so every offset kept for a classic file
    // fits in 32 bits.
    if (!m_big && m_position + size > 0xFFFFFFFFull)
        return kRestartAsBigTiff;
    f.blockOffsets[strile] = m_position;
    f.blockCounts[strile] = static_cast<std::uint32_t>(size);
    if (!put(m_packed.data(), size))
        return kOutputWriteFailed;
    ++m_blocksDone;
    if (m_progress)
        m_progress(static_cast<double>(m_blocksDone) / static_cast<double>(m_blocksTotal));
    return kSuccess;
}

} // namespace

int writeGtg(std::FILE* out, const GridFileInfo& grid, CGtgShiftSource& source,
             const GtgWriteOptions& options, std::string* detail, const GtgProgress& progress) {
    // The caller may pass no detail; the messages then go to a local string.
    std::string ignored;
    std::string& message = detail ? *detail : ignored;
    message.clear();
    const double unit =
        options.unitSeconds > 0.0 ? options.unitSeconds : secondsPerAngleUnit(grid.GS_TYPE);
    if (grid.pSubGrids == nullptr || grid.NUM_FILE <= 0) {
        message = "The grid has no sub-grid to write.";
        return kGridHasErrors;
    }
    // Must come before planIfds, which narrows these counts to 32 bits unchecked. Dropped
    // sub-grids are passed over because their nodes are never read.
    for (int i = 0; i < grid.NUM_FILE; ++i) {
        const SubGridInfo& g = grid.pSubGrids[i];
        if (isDropped(g))
            continue;
        const std::int64_t columns = columnSteps(g, unit) + 1, rows = rowSteps(g, unit) + 1;
        if (columns < 1 || rows < 1 || columns > 0x7FFFFFFF || rows > 0x7FFFFFFF) {
            message = "Sub-grid " + trimmedName(g.SUB_NAME) + " has no whole number of nodes.";
            return kGridHasErrors;
        }
    }
    AccuracyScan scan;
    // The plan made for the scan serves only for the entries and their dimensions, so its sample
    // count has no effect.
    if (options.accuracies)
        if (int code = scanAccuracies(grid, planIfds(grid, unit, 2), source, scan); code != kSuccess) {
            message = "The shift records could not be read.";
            return code;
        }
    const int samples = options.accuracies && scan.meaningful ? 4 : 2;
    // The first attempt is classic unless BigTIFF is forced, and the second is BigTIFF. Each plans
    // its IFDs anew because the writer stores offsets in them. A restart writes from position 0
    // and reports progress from the beginning again.
    for (bool big : {options.forceBigTiff, true}) {
        std::vector<Ifd> ifds = planIfds(grid, unit, samples);
        CTiffWriter writer(out, grid, source, options, ifds, scan, big, progress);
        const int code = writer.Write(message);
        if (code != kRestartAsBigTiff)
            return code;
        if (big)
            break;
    }
    message = "The file would pass what BigTIFF addresses.";
    return kOutputWriteFailed;
}

std::uint64_t gtgFileBytesBound(const GridFileInfo& grid, const GtgWriteOptions& options) {
    // Satisfies the writer's constructor. Only DataStart is called, which reads no nodes and
    // leaves the null file alone.
    struct CNoSource : CGtgShiftSource {
        int ReadNodes(int, std::int64_t, std::int64_t, std::int64_t, float*) override { return kSuccess; }
    } none;
    if (grid.pSubGrids == nullptr || grid.NUM_FILE <= 0)
        return 0;
    const double unit =
        options.unitSeconds > 0.0 ? options.unitSeconds : secondsPerAngleUnit(grid.GS_TYPE);
    // Four samples unless told otherwise: accuracies left out only make the file smaller.
    const int samples = options.accuracies ? 4 : 2;
    const AccuracyScan scan;
    std::uint64_t bytes = 0;
    // Follows the choice made in writeGtg: the classic figure stands if it fits in 32 bits,
    // otherwise the sum is made again with BigTIFF's larger entries.
    for (bool big : {options.forceBigTiff, true}) {
        std::vector<Ifd> ifds = planIfds(grid, unit, samples);
        CTiffWriter writer(nullptr, grid, none, options, ifds, scan, big, {});
        std::vector<std::uint64_t> starts;
        bytes = writer.DataStart(starts);
        for (const Ifd& f : ifds) {
            // Edge blocks count at full size, as they are stored. compressBound covers data that
            // does not compress and comes out slightly larger than it went in.
            const uLong blockBytes = static_cast<uLong>(f.blockWidth) * f.blockHeight * 4;
            bytes += static_cast<std::uint64_t>(f.blocks()) * static_cast<std::uint64_t>(f.samples) *
                     compressBound(blockBytes);
        }
        if (big || bytes <= 0xFFFFFFFFull)
            break;
    }
    return bytes;
}

// Accepts either spelling in any case; a null type is no match.
bool isGtgType(const char* fileType) {
    return fileType != nullptr &&
           (sameTextIgnoringCase(fileType, "tif") || sameTextIgnoringCase(fileType, "tiff"));
}
