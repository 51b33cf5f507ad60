/*
 * Opens a TIFF grid from a file or from memory and serves its nodes in NTv2 order. Both open calls
 * fill a Stream; finishOpen then walks the IFDs through libtiff, checks them, rebuilds the NTv2
 * header and sub-grid table from the metadata and stores one IfdLayout per sub-grid. ReadNodes
 * uses the layouts to map a run of nodes to blocks, which Impl::block takes from a cache or
 * decodes. The libtiff handle, its selected directory, the cache and the inflate state are shared
 * by all reads, so even a read changes the reader. Until an open succeeds, ReadNodes finds no
 * sub-grid.
 */
#include "GtgReader.h"

#include "FilePosition.h"
#include "GtgFormat.h"
#include "GtgMetadata.h"
#include "ResultCodes.h"
#include "Utf8Path.h"

#include <tiffio.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <new>

namespace {
using namespace gtg;

// The GeoTIFF and GDAL tags, known to libtiff only once registered (libgeotiff does the same).
const TIFFFieldInfo kGeoFields[] = {
    {kModelPixelScale, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelPixelScaleTag")},
    {kModelTiepoint, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("ModelTiepointTag")},
    {kGeoKeyDirectory, -1, -1, TIFF_SHORT, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoKeyDirectoryTag")},
    {kGeoDoubleParams, -1, -1, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, const_cast<char*>("GeoDoubleParamsTag")},
    {kGeoAsciiParams, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GeoASCIIParamsTag")},
    {kGdalMetadata, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALMetadata")},
    {kGdalNodata, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, const_cast<char*>("GDALNoDataValue")},
};

// The extender set before ours. extendTags calls it in turn, so tags that other code in the
// process registered stay known.
TIFFExtendProc previousExtender = nullptr;

void extendTags(TIFF* tif) {
    TIFFMergeFieldInfo(tif, kGeoFields, sizeof kGeoFields / sizeof kGeoFields[0]);
    if (previousExtender)
        previousExtender(tif);
}

// Must run once per process: a second TIFFSetTagExtender would hand back extendTags itself as the
// previous extender, and extendTags would then call itself without end.
void registerTags() {
    static std::once_flag once;
    std::call_once(once, [] { previousExtender = TIFFSetTagExtender(extendTags); });
}

// 32 MiB of decoded values. A 256 x 256 tile of one float plane takes 256 KiB, so 128 of them fit.
constexpr std::size_t kCacheBudget = std::size_t{32} << 20;

// What libtiff reads through the callbacks below. Either file or bytes is set. size holds for
// both, while position serves memory alone, since a FILE keeps its own. The memory is borrowed and
// must outlive the reader.
struct Stream {
    std::FILE* file = nullptr;
    const unsigned char* bytes = nullptr;
    std::uint64_t size = 0, position = 0;
};

tmsize_t readProc(thandle_t h, void* buffer, tmsize_t size) {
    auto* s = static_cast<Stream*>(h);
    if (size <= 0)
        return 0;
    if (s->file)
        return static_cast<tmsize_t>(std::fread(buffer, 1, static_cast<std::size_t>(size), s->file));
    // A position at or past the end gives 0 bytes, which libtiff sees as a short read. The test
    // comes first because size - position would wrap round there.
    const std::uint64_t n = s->position >= s->size ? 0 : std::min<std::uint64_t>(size, s->size - s->position);
    if (n > 0)
        std::memcpy(buffer, s->bytes + s->position, static_cast<std::size_t>(n));
    s->position += n;
    return static_cast<tmsize_t>(n);
}
tmsize_t writeProc(thandle_t, void*, tmsize_t) {
    return 0; // read only
}
toff_t seekProc(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<Stream*>(h);
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = s->file ? positionOf(s->file) : static_cast<std::int64_t>(s->position);
    else if (whence == SEEK_END)
        base = static_cast<std::int64_t>(s->size);
    // toff_t is unsigned, so a step backwards arrives as a huge number; the cast makes it negative
    // again. A target past the end is accepted, and for memory the next read then returns nothing.
    const std::int64_t target = base + static_cast<std::int64_t>(offset);
    if (target < 0)
        return static_cast<toff_t>(-1);
    if (s->file) {
        if (!seekTo(s->file, target))
            return static_cast<toff_t>(-1);
    } else {
        s->position = static_cast<std::uint64_t>(target);
    }
    return static_cast<toff_t>(target);
}
// The file stays open here, because the destructor of Impl closes it after TIFFClose.
int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t h) {
    return static_cast<Stream*>(h)->size;
}
// 0 tells libtiff that there is no mapping, so it goes through readProc instead.
int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}

// Keeps the first message, since later ones tend to follow from it; block clears the text before
// each decode so that the message belongs to that block. Returning 1 marks the error as handled
// and keeps libtiff's global handler quiet.
int errorHandler(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* text = static_cast<std::string*>(user);
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    if (text->empty())
        *text = std::string(module ? module : "libtiff") + ": " + message;
    return 1;
}
int warningHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // libtiff's warnings (unknown tags and the like) are no concern of a grid's reader
}

// How one IFD stores its samples, worked out once by finishOpen so that ReadNodes needs no tags.
// directory is the number in the file, which can differ from the sub-grid's number. A block is a
// tile or a strip, and across and down count the blocks of one plane.
struct IfdLayout {
    tdir_t directory = 0;
    std::uint32_t width = 0, height = 0;
    int samples = 0;
    bool separate = true;
    std::uint32_t blockWidth = 0, blockHeight = 0, across = 1, down = 1;
    bool tiled = false;
    // The TIFF sample that holds latitude, longitude, latitude accuracy and longitude accuracy, in
    // this order. -1 means the file has no such sample, and ReadNodes gives accuracyFill in its
    // place. The 0 and 1 stand when no sample is described.
    int sampleOf[4] = {0, 1, -1, -1};
    bool longitudeEast = true;
    float accuracyFill = 0.0f;
    // Blocks this reader decodes itself (raw bytes, zlib, the predictor undone in one pass):
    // uncompressed or Deflate, no predictor or the floating-point one. Others go through libtiff.
    bool ownDecode = false;
    bool deflate = false;
    bool floatPredictor = false;
};

// One decoded block. The strile number, libtiff's common number for strips and tiles, counts
// within one IFD, so the sub-grid is part of the key.
struct CachedBlock {
    int subGrid;
    std::uint32_t strile;
    std::vector<float> values;
};

// The floating-point predictor undone for one row of n values (stride: values per pixel in
// the row's interleaving): the byte differences summed, then the four byte planes (most
// significant first) joined into values. This is libtiff's fpAcc in one pass, without its
// allocation per row; with SSE2 (every x86-64) sixteen bytes at a time.
void sumBytes(unsigned char* bytes, std::size_t total, std::size_t stride) {
    // With interleaved samples each byte is the difference from the byte one pixel back: for
    // stride 2 the bytes 1, 10, 2, 20 become 1, 10, 3, 30. This form stays a plain loop.
    if (stride != 1) {
        for (std::size_t i = stride; i < total; ++i)
            bytes[i] = static_cast<unsigned char>(bytes[i] + bytes[i - stride]);
        return;
    }
    std::size_t i = 0;
    unsigned char carry = 0;
#if defined(__SSE2__)
    // The last sum so far, repeated in all sixteen lanes; zero before the first group.
    __m128i running = _mm_setzero_si128();
    for (; i + 16 <= total; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        // Sums within the sixteen bytes by doubling: after the shift by 1 a byte holds the sum of
        // up to 2 differences, then of 4, 8 and 16. The additions wrap at 256, which undoes the
        // encoder's wrapping subtraction exactly.
        x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi8(x, running);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), x);
        // The last byte, in every lane: the carry into the next sixteen.
        running = _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_unpackhi_epi8(x, x), 0xFF), 0xFF);
    }
    // Hands the last vector sum to the scalar loop, which finishes the bytes that do not fill a
    // group of sixteen.
    if (i > 0)
        carry = bytes[i - 1];
#endif
    for (; i < total; ++i) {
        carry = static_cast<unsigned char>(carry + bytes[i]);
        bytes[i] = carry;
    }
}

// Works on bytes in place and so destroys the stored form. For one value with the bytes 3F 41 80
// 00 the sums are 3F 80 00 00, since 80 + 80 wraps to 00. Joined from the most significant plane
// down they make 0x3F800000, which is 1.0f.
void undoFloatPredictor(unsigned char* bytes, std::size_t n, std::size_t stride, float* out) {
    sumBytes(bytes, n * 4, stride);
    const unsigned char* b0 = bytes;
    const unsigned char* b1 = bytes + n;
    const unsigned char* b2 = bytes + 2 * n;
    const unsigned char* b3 = bytes + 3 * n;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Little-endian floats: byte 3 (least significant plane) first.
    for (; i + 16 <= n; i += 16) {
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b0 + i));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b1 + i));
        const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b2 + i));
        const __m128i p3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b3 + i));
        // Pairs the two low planes and the two high planes byte by byte. Interleaving these pairs
        // as 16-bit units then gives the order p3, p2, p1, p0 in memory for each value, four
        // values to a store.
        const __m128i low32 = _mm_unpacklo_epi8(p3, p2), high32 = _mm_unpackhi_epi8(p3, p2);
        const __m128i low10 = _mm_unpacklo_epi8(p1, p0), high10 = _mm_unpackhi_epi8(p1, p0);
        auto* to = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(low32, low10));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low32, low10));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high32, high10));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high32, high10));
    }
#endif
    // Takes the values left over, or all of them without SSE2. Building the number by shifts makes
    // this loop independent of the machine's byte order.
    for (; i < n; ++i) {
        const std::uint32_t bits = std::uint32_t{b0[i]} << 24 | std::uint32_t{b1[i]} << 16 |
                                   std::uint32_t{b2[i]} << 8 | b3[i];
        std::memcpy(out + i, &bits, 4);
    }
}

std::string ifdName(int ifd) {
    return "IFD " + std::to_string(ifd);
}

// Fills up with blanks and cuts at eight characters: "GRID0" becomes "GRID0" and three blanks. The
// terminating zero is the ninth byte.
void padName(const std::string& text, char* held) {
    std::memset(held, ' ', kNameSize - 1);
    std::memcpy(held, text.data(), std::min<std::size_t>(text.size(), kNameSize - 1));
    held[kNameSize - 1] = '\0';
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

} // namespace

// The state behind one opened grid. Each open replaces the whole object, so no block, layout or
// error text of an earlier file can leak into the next.
struct CGtgReader::Impl {
    Stream stream;
    TIFF* tif = nullptr;
    std::string libtiffError;
    std::vector<IfdLayout> layouts; // in sub-grid order
    // The directory libtiff has selected, as far as block knows; -1 matches none and forces a
    // TIFFSetDirectory before the next decode.
    tdir_t current = static_cast<tdir_t>(-1);
    std::list<CachedBlock> cache; // most recent first
    // Bytes of values held in cache; it has to change together with the list.
    std::size_t cached = 0;
    std::vector<float> spare;              // an evicted block's storage, reused
    std::vector<unsigned char> raw, plain; // one block as stored and as inflated
    z_stream zip{};
    bool zipReady = false;

    // TIFFClose comes before fclose because libtiff still holds the Stream until then.
    ~Impl() {
        if (zipReady)
            inflateEnd(&zip);
        if (tif)
            TIFFClose(tif);
        if (stream.file)
            std::fclose(stream.file);
    }

    const float* block(int subGrid, std::uint32_t strile, std::string& detail);
    bool decodeOwn(const IfdLayout& l, std::uint32_t strile, std::size_t count, float* values,
                   std::string& why);
};

// Decodes one strip or tile of the selected directory into values, which has room for count
// floats. It relies on block having set the directory and cleared libtiffError. On false, why says
// what went wrong and the contents of values do not count.
bool CGtgReader::Impl::decodeOwn(const IfdLayout& l, std::uint32_t strile, std::size_t count,
                                 float* values, std::string& why) {
    const std::size_t perNode = l.separate ? 1 : static_cast<std::size_t>(l.samples);
    const std::size_t rowValues = static_cast<std::size_t>(l.blockWidth) * perNode;
    // A strip at the foot of the image holds only the rows left; a tile is always whole.
    std::size_t rows = l.blockHeight;
    if (!l.tiled) {
        const std::uint32_t blocksPerPlane = l.across * l.down;
        // The first image row of this strip. In separate planes the numbers run on from plane to
        // plane, hence the modulo: for height 300, strips of 256 rows and 2 strips per plane,
        // strip 3 is the second of plane 1, starts at row 256 and holds 44 rows.
        const std::uint32_t first = (strile % blocksPerPlane) / l.across * l.blockHeight;
        rows = std::min<std::size_t>(l.blockHeight, l.height - first);
    }
    const std::size_t wanted = rows * rowValues * 4;
    const std::uint64_t stored = TIFFGetStrileByteCount(tif, strile);
    // The count comes from the file and decides an allocation, so it is bounded at 256 MiB first.
    // The bound also makes it fit zlib's 32-bit avail_in. A count of 0 is a block without stored
    // data.
    if (stored == 0 || stored > (std::uint64_t{256} << 20)) {
        why = "its byte count is " + std::to_string(stored);
        return false;
    }
    raw.resize(static_cast<std::size_t>(stored));
    const tmsize_t got = l.tiled ? TIFFReadRawTile(tif, strile, raw.data(), static_cast<tmsize_t>(stored))
                                 : TIFFReadRawStrip(tif, strile, raw.data(), static_cast<tmsize_t>(stored));
    if (got != static_cast<tmsize_t>(stored)) {
        why = libtiffError.empty() ? "it is cut short" : libtiffError;
        return false;
    }
    unsigned char* bytes = raw.data();
    if (l.deflate) {
        // The inflate state is set up at the first Deflate block and merely reset afterwards,
        // which saves its allocation per block. zipReady tells the destructor whether there is
        // anything to end.
        if (!zipReady) {
            if (inflateInit(&zip) != Z_OK) {
                why = "the decompressor could not be started";
                return false;
            }
            zipReady = true;
        } else {
            inflateReset(&zip);
        }
        // Output is limited to the bytes the block needs, so a stream that would inflate to more
        // stops there.
        plain.resize(wanted);
        zip.next_in = raw.data();
        zip.avail_in = static_cast<uInt>(raw.size());
        zip.next_out = plain.data();
        zip.avail_out = static_cast<uInt>(wanted);
        int state = Z_OK;
        while (zip.avail_out > 0 && state == Z_OK)
            state = inflate(&zip, Z_FINISH);
        // A full output buffer decides. Z_BUF_ERROR with nothing left to fill means the stream
        // goes on past the wanted bytes, and that surplus is ignored; with room left it means the
        // input ran out.
        if (zip.avail_out > 0 || (state != Z_OK && state != Z_STREAM_END && state != Z_BUF_ERROR)) {
            why = zip.avail_out > 0 && (state == Z_STREAM_END || state == Z_BUF_ERROR)
                      ? "it inflates to fewer bytes than the block holds"
                      : std::string("its Deflate stream is damaged") + (zip.msg ? std::string(" (") + zip.msg + ")" : "");
            return false;
        }
        bytes = plain.data();
    } else if (raw.size() < wanted) {
        why = "it holds fewer bytes than the block";
        return false;
    }
    if (l.floatPredictor) {
        // The predictor starts afresh on each row, so each row is undone by itself. A row of an
        // interleaved image holds the values of all samples.
        for (std::size_t r = 0; r < rows; ++r)
            undoFloatPredictor(bytes + r * rowValues * 4, rowValues, perNode, values + r * rowValues);
    } else {
        std::memcpy(values, bytes, wanted);
    }
    // Rows a short strip lacks become 0, because the storage may come from an evicted block and
    // still hold its values.
    if (rows * rowValues < count)
        std::fill(values + rows * rowValues, values + count, 0.0f);
    return true;
}

// Returns the decoded values of one block, or nullptr with detail set. The pointer belongs to the
// cache and may end with the next call, which can evict the block, so the caller has to use it up
// first.
const float* CGtgReader::Impl::block(int subGrid, std::uint32_t strile, std::string& detail) {
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (it->subGrid == subGrid && it->strile == strile) {
            // Moving the entry to the front keeps the list in order of use without copying or
            // moving the values themselves.
            cache.splice(cache.begin(), cache, it);
            return cache.front().values.data();
        }
    const IfdLayout& l = layouts[static_cast<std::size_t>(subGrid)];
    // Selecting a directory makes libtiff read the IFD again, so it is skipped while reads stay in
    // one sub-grid.
    if (current != l.directory) {
        if (!TIFFSetDirectory(tif, l.directory)) {
            detail = ifdName(l.directory) + " could not be read again.";
            return nullptr;
        }
        current = l.directory;
    }
    const std::size_t perNode = l.separate ? 1 : static_cast<std::size_t>(l.samples);
    const std::size_t count = static_cast<std::size_t>(l.blockWidth) * l.blockHeight * perNode;
    // Drops the least recently used blocks until the new one fits. The loop ends with an empty
    // cache, so a block larger than the whole budget is still held, alone. The storage of the last
    // one dropped serves the new block.
    while (!cache.empty() && cached + count * 4 > kCacheBudget) {
        cached -= cache.back().values.size() * 4;
        spare = std::move(cache.back().values);
        cache.pop_back();
    }
    CachedBlock b{subGrid, strile, std::move(spare)};
    // A moved-from vector is valid but unspecified; clear gives it a known state.
    spare.clear();
    b.values.resize(count);
    libtiffError.clear();
    std::string why;
    bool decoded = false;
    if (l.ownDecode) {
        decoded = decodeOwn(l, strile, count, b.values.data(), why);
    } else {
        const tmsize_t got = l.tiled ? TIFFReadEncodedTile(tif, strile, b.values.data(), count * 4)
                                     : TIFFReadEncodedStrip(tif, strile, b.values.data(), count * 4);
        decoded = got >= 0;
        why = libtiffError;
    }
    if (!decoded) {
        detail = ifdName(l.directory) + (l.tiled ? " TileOffsets/TileByteCounts" : " StripOffsets/StripByteCounts") +
                 ": block " + std::to_string(strile) + " could not be decoded" +
                 (why.empty() ? "." : " (" + why + ").");
        // The block is not cached after a failure, so a later request tries it again; its storage
        // is kept for that.
        spare = std::move(b.values);
        return nullptr;
    }
    cached += count * 4;
    cache.push_front(std::move(b));
    return cache.front().values.data();
}

CGtgReader::CGtgReader() : m_impl(new Impl) {}
CGtgReader::~CGtgReader() = default;

// Replacing Impl first closes any file that was open before. The new file belongs to Impl from
// here on, so the error returns need no closing of their own.
int CGtgReader::Open(const std::string& path) {
    m_impl.reset(new Impl);
    m_impl->stream.file = openUtf8File(path, "rb");
    if (!m_impl->stream.file) {
        m_detail = "The file cannot be opened.";
        return kInputNotOpened;
    }
    std::setvbuf(m_impl->stream.file, nullptr, _IOFBF, 1 << 16);
    if (!seekTo(m_impl->stream.file, 0) || std::fseek(m_impl->stream.file, 0, SEEK_END) != 0) {
        m_detail = "The file cannot be read.";
        return kInputNotOpened;
    }
    // The end position serves as the size libtiff asks for and as the base of SEEK_END, so it has
    // to be known before finishOpen.
    m_impl->stream.size = static_cast<std::uint64_t>(positionOf(m_impl->stream.file));
    seekTo(m_impl->stream.file, 0);
    return finishOpen();
}

// Stores the pointer without a copy: later block reads still go to these bytes, so they have to
// stay in place as long as the reader is used.
int CGtgReader::OpenMemory(const unsigned char* bytes, std::size_t size) {
    m_impl.reset(new Impl);
    m_impl->stream.bytes = bytes;
    m_impl->stream.size = size;
    return finishOpen();
}

// Common to both open calls. It gathers the IFDs into raws, then builds the header from the first,
// a sub-grid record from each, the parents, and last the original order. The layouts are stored at
// the very end, so after a failure ReadNodes finds no sub-grid.
int CGtgReader::finishOpen() {
    // The extender acts while a file is being opened, so it must be set before TIFFClientOpenExt;
    // otherwise the GeoTIFF fields would not be registered with the types read below.
    registerTags();
    m_table.clear();
    m_facts.clear();
    m_warnings.clear();
    m_detail.clear();
    m_header = GridFileInfo{};
    m_writtenWith = GtgWriteOptions{};
    Impl& im = *m_impl;

    // Handlers set through the options hold for this handle alone and leave the process-wide ones
    // as they are.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, errorHandler, &im.libtiffError);
    TIFFOpenOptionsSetWarningHandlerExtR(options, warningHandler, nullptr);
    // Bad lengths in a damaged file must not make libtiff reserve gigabytes.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, 256 << 20);
    im.tif = TIFFClientOpenExt("grid", "rm", &im.stream, readProc, writeProc, seekProc, closeProc,
                               sizeProc, mapProc, unmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!im.tif) {
        m_detail = "Not a TIFF file" + (im.libtiffError.empty() ? std::string(".") : ": " + im.libtiffError);
        return kGridCorrupt;
    }

    // What one IFD gives before its sub-grid can be built. It holds copies, because the pointers
    // TIFFGetField returns belong to libtiff and end when the next directory is read.
    struct Raw {
        IfdLayout layout;
        std::vector<MetadataItem> items;
        double tiepoint[6] = {};
        double scale[3] = {};
        bool pixelIsPoint = false;
        GtgIfdFacts facts;
    };
    std::vector<Raw> raws;
    int ifd = 0;
    do {
        // Bounds the walk, and so the memory, for a file with an endless number of directories.
        if (ifd >= 100000) {
            m_detail = "More IFDs than a grid holds.";
            return kGridCorrupt;
        }
        Raw r;
        IfdLayout& l = r.layout;
        l.directory = static_cast<tdir_t>(ifd);
        r.facts.ifd = ifd;
        const std::string where = ifdName(ifd);
        std::uint16_t bps = 0, format = SAMPLEFORMAT_UINT, spp = 1, planar = PLANARCONFIG_CONTIG;
        std::uint32_t subfile = 0;
        if (TIFFGetField(im.tif, TIFFTAG_SUBFILETYPE, &subfile) && subfile != 0) {
            ++ifd;
            // In a do loop, continue goes to the condition, so TIFFReadDirectory still moves on.
            // The skipped IFD is counted all the same, which keeps ifd equal to the number
            // TIFFSetDirectory wants.
            continue; // a reduced-resolution image or a mask: no grid of its own
        }
        if (!TIFFGetField(im.tif, TIFFTAG_IMAGEWIDTH, &l.width) ||
            !TIFFGetField(im.tif, TIFFTAG_IMAGELENGTH, &l.height) || l.width == 0 || l.height == 0) {
            m_detail = where + " ImageWidth/ImageLength: missing or 0.";
            return kGridCorrupt;
        }
        // Absent tags take TIFF's defaults, 1 bit and unsigned integer, so an IFD that does not
        // state its sample type is refused just below.
        TIFFGetFieldDefaulted(im.tif, TIFFTAG_BITSPERSAMPLE, &bps);
        TIFFGetFieldDefaulted(im.tif, TIFFTAG_SAMPLEFORMAT, &format);
        TIFFGetFieldDefaulted(im.tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
        TIFFGetFieldDefaulted(im.tif, TIFFTAG_PLANARCONFIG, &planar);
        if (bps != 32 || format != SAMPLEFORMAT_IEEEFP) {
            m_detail = where + " SampleFormat/BitsPerSample: " + std::to_string(bps) +
                       "-bit samples of format " + std::to_string(format) +
                       "; only 32-bit floating point (3) is read.";
            return kInputTypeUnsupported;
        }
        if (spp < 2) {
            m_detail = where + " SamplesPerPixel: " + std::to_string(spp) +
                       "; a horizontal shift grid has at least two samples.";
            return kInputTypeUnsupported;
        }
        l.samples = spp;
        l.separate = planar == PLANARCONFIG_SEPARATE;
        l.tiled = TIFFIsTiled(im.tif) != 0;
        {
            std::uint16_t compression = COMPRESSION_NONE, predictor = PREDICTOR_NONE,
                          fillOrder = FILLORDER_MSB2LSB;
            TIFFGetFieldDefaulted(im.tif, TIFFTAG_COMPRESSION, &compression);
            TIFFGetFieldDefaulted(im.tif, TIFFTAG_PREDICTOR, &predictor);
            TIFFGetFieldDefaulted(im.tif, TIFFTAG_FILLORDER, &fillOrder);
            // Two compression codes stand for the same zlib stream, the older one and Adobe's.
            l.deflate = compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE;
            l.floatPredictor = predictor == PREDICTOR_FLOATINGPOINT;
            // Without the predictor the values are in the file's byte order: ours only if it is
            // the machine's.
            l.ownDecode = (l.deflate || compression == COMPRESSION_NONE) && fillOrder == FILLORDER_MSB2LSB &&
                          (l.floatPredictor || (predictor == PREDICTOR_NONE && !TIFFIsByteSwapped(im.tif)));
        }
        if (l.tiled) {
            TIFFGetField(im.tif, TIFFTAG_TILEWIDTH, &l.blockWidth);
            TIFFGetField(im.tif, TIFFTAG_TILELENGTH, &l.blockHeight);
        } else {
            // Without RowsPerStrip the image is a single strip. A value larger than the image is
            // cut to its height, so that blocks are no larger than their data.
            std::uint32_t rows = l.height;
            TIFFGetFieldDefaulted(im.tif, TIFFTAG_ROWSPERSTRIP, &rows);
            l.blockWidth = l.width;
            l.blockHeight = std::min(rows, l.height);
        }
        // A zero would divide by zero in the block counts. The limit of 64 MiB decoded per block
        // also keeps the sizes within what zlib's 32-bit fields hold.
        if (l.blockWidth == 0 || l.blockHeight == 0 ||
            static_cast<std::uint64_t>(l.blockWidth) * l.blockHeight * (l.separate ? 1 : spp) * 4 >
                (std::uint64_t{64} << 20)) {
            m_detail = where + (l.tiled ? " TileWidth/TileLength" : " RowsPerStrip") +
                       ": blocks of " + std::to_string(l.blockWidth) + " x " +
                       std::to_string(l.blockHeight) + " are not read.";
            return kInputTypeUnsupported;
        }
        // Rounded up, so a partly filled block at the edge counts: a width of 300 with blocks of
        // 256 gives 555 / 256 = 2.
        l.across = (l.width + l.blockWidth - 1) / l.blockWidth;
        l.down = (l.height + l.blockHeight - 1) / l.blockHeight;
        // Separate planes have their own blocks: 2 x 2 tiles and 4 samples make 16. ReadNodes
        // computes block numbers from these counts, so the file's arrays must have exactly as many
        // entries.
        const std::uint64_t needed = static_cast<std::uint64_t>(l.across) * l.down * (l.separate ? spp : 1);
        if (needed != (l.tiled ? TIFFNumberOfTiles(im.tif) : TIFFNumberOfStrips(im.tif))) {
            m_detail = where + (l.tiled ? " TileOffsets" : " StripOffsets") + ": " +
                       "the count does not match the image's blocks.";
            return kGridCorrupt;
        }

        char* text = nullptr;
        if (TIFFGetField(im.tif, kGdalMetadata, &text) && text) {
            if (!parseMetadataXml(text, r.items)) {
                m_detail = where + " GDAL_METADATA: not a GDALMetadata element of Items.";
                return kGridCorrupt;
            }
        }
        std::uint16_t n = 0;
        double* values = nullptr;
        // The field is registered with a count, so TIFFGetField fills n as well as the pointer.
        // Entries 3 and 4 of the tiepoint are its longitude and latitude.
        if (!TIFFGetField(im.tif, kModelTiepoint, &n, &values) || n < 6 || !values) {
            m_detail = where + " ModelTiepointTag: missing.";
            return kGridCorrupt;
        }
        std::copy(values, values + 6, r.tiepoint);
        if (!TIFFGetField(im.tif, kModelPixelScale, &n, &values) || n < 2 || !values) {
            m_detail = where + " ModelPixelScaleTag: missing.";
            return kGridCorrupt;
        }
        std::copy(values, values + 2, r.scale);
        // Written as a negated conjunction so that a NaN, for which each comparison is false, is
        // refused too. The steps must be positive, as extents and tolerances are computed from
        // them.
        if (!(std::isfinite(r.tiepoint[3]) && std::isfinite(r.tiepoint[4]) && r.scale[0] > 0 &&
              r.scale[1] > 0 && std::isfinite(r.scale[0]) && std::isfinite(r.scale[1]))) {
            m_detail = where + " ModelPixelScaleTag/ModelTiepointTag: not a grid's georeferencing.";
            return kGridCorrupt;
        }
        std::uint16_t* keys = nullptr;
        r.pixelIsPoint = false;
        if (TIFFGetField(im.tif, kGeoKeyDirectory, &n, &keys) && keys && n >= 4) {
            // Four shorts of heading come first, the last of them the number of keys, then four
            // shorts per key: id, location, count, value. The smaller of the stated number and
            // what the array can hold is used: 16 shorts hold (16 - 4) / 4 = 3 keys.
            const int count = std::min<int>(keys[3], (n - 4) / 4);
            for (int k = 0; k < count; ++k) {
                const std::uint16_t* key = keys + 4 + 4 * k;
                // Location 0 means that the value stands in the key itself and not in another tag.
                if (key[0] == kRasterTypeKey && key[1] == 0)
                    r.pixelIsPoint = key[3] == kRasterPixelIsPoint;
                if (key[0] == kGeodeticCrsKey && key[1] == 0 && ifd == 0)
                    m_writtenWith.sourceEpsg = key[3];
            }
        }
        if (ifd == 0) {
            if (TIFFGetField(im.tif, TIFFTAG_DATETIME, &text) && text)
                m_writtenWith.dateTime = text;
            if (TIFFGetField(im.tif, TIFFTAG_COPYRIGHT, &text) && text)
                m_writtenWith.copyright = text;
            if (TIFFGetField(im.tif, TIFFTAG_IMAGEDESCRIPTION, &text) && text) {
                const std::string d = text;
                const std::string from = "Converted from ";
                const std::size_t at = d.find(from), end = d.rfind(" (version ");
                if (at != std::string::npos && end != std::string::npos && end > at)
                    m_writtenWith.sourceName = d.substr(at + from.size(), end - at - from.size());
            }
        }

        // Which sample holds what.
        GtgIfdFacts& f = r.facts;
        f.width = l.width;
        f.height = l.height;
        f.samples = spp;
        f.pixelIsPoint = r.pixelIsPoint;
        // A file without TYPE is accepted, and hasType records that; a TYPE for another kind of
        // grid is refused.
        f.hasType = findItem(r.items, "TYPE") != nullptr;
        if (f.hasType && *findItem(r.items, "TYPE") != kHorizontalOffset) {
            m_detail = where + " GDAL_METADATA TYPE: " + *findItem(r.items, "TYPE") +
                       ", not HORIZONTAL_OFFSET.";
            return kInputTypeUnsupported;
        }
        int described = 0;
        for (int s = 0; s < spp && s < 16; ++s) {
            const std::string* d = findItem(r.items, "DESCRIPTION", s);
            if (!d)
                continue;
            // The samples are found by description, so they may stand in any order. A sample with
            // another description is passed over, and its values are never read.
            for (int k = 0; k < 4; ++k)
                if (*d == kSampleDescriptions[k]) {
                    l.sampleOf[k] = s;
                    ++described;
                }
            const std::string* unit = findItem(r.items, "UNITTYPE", s);
            if (unit && s < 2 && *unit != kArcSecond) {
                m_detail = where + " GDAL_METADATA UNITTYPE of sample " + std::to_string(s) +
                           ": " + *unit + "; shifts are read in arc-second only.";
                return kInputTypeUnsupported;
            }
            if (unit && *d == kSampleDescriptions[2] && *unit == kMetre)
                m_writtenWith.accuracyUnit = AccuracyUnit::Metre;
        }
        if (described == 0) {
            l.sampleOf[0] = 0;
            l.sampleOf[1] = 1;
        }
        if (l.sampleOf[0] < 0 || l.sampleOf[1] < 0) {
            m_detail = where + " GDAL_METADATA DESCRIPTION: no latitude_offset and longitude_offset samples.";
            return kInputTypeUnsupported;
        }
        f.samplesInOrder = l.sampleOf[0] == 0 && l.sampleOf[1] == 1;
        const std::string* positive = findItem(r.items, "positive_value", l.sampleOf[1]);
        // East is assumed unless the longitude sample says west. ReadNodes turns the sign in the
        // first case, as NTv2 counts longitude shifts positive to the west.
        l.longitudeEast = !(positive && *positive == "west");
        if (const std::string* g = findItem(r.items, "grid_name"))
            f.gridName = *g;
        if (const std::string* p = findItem(r.items, "parent_grid_name"))
            f.parentName = *p;
        // r is moved from here, so its references l and f must not be used after this.
        raws.push_back(std::move(r));
        ++ifd;
    } while (TIFFReadDirectory(im.tif));
    if (!im.libtiffError.empty() && raws.empty()) {
        m_detail = im.libtiffError;
        return kGridCorrupt;
    }
    if (raws.empty()) {
        m_detail = "IFD 0: no grid image in the file.";
        return kGridCorrupt;
    }
    // libtiff may stand on a directory it failed to read: the first block sets one afresh.
    im.current = static_cast<tdir_t>(-1);

    // The overview: our own items when present, else what PROJ's files carry.
    const std::vector<MetadataItem>& first = raws[0].items;
    // Looks up an item under this tool's prefix: "VERSION" is found as "ntv2_VERSION".
    auto own = [&](const std::vector<MetadataItem>& items, const char* name) {
        return findItem(items, std::string(kItemPrefix) + name);
    };
    GridFileInfo& h = m_header;
    std::vector<std::string> filled;
    // Takes the field from the file or puts the fallback there and notes its name in filled, which
    // becomes one warning at the end. The fallback also replaces whatever a failed decode left in
    // held.
    auto headerText = [&](const char* name, char* held, const char* fallback) {
        const std::string* v = own(first, name);
        if (!v || !decodeHeaderText(*v, held)) {
            copyName(held, fallback);
            filled.push_back(name);
        }
    };
    auto headerNumber = [&](const char* name, double& value) {
        const std::string* v = own(first, name);
        if (!v || !parseNumber(*v, value)) {
            value = 0.0;
            filled.push_back(name);
        }
    };
    auto headerCount = [&](const char* name, std::int32_t& value) {
        long long n = 0;
        const std::string* v = own(first, name);
        // 11 is the number of records in an NTv2 header. It stands in without a warning when the
        // item is missing, unreadable or outside 0 to 999.
        value = v && parseInteger(*v, n) && n >= 0 && n < 1000 ? static_cast<std::int32_t>(n) : 11;
    };
    headerCount("NUM_OREC", h.NUM_OREC);
    headerCount("NUM_SREC", h.NUM_SREC);
    headerText("GS_TYPE", h.GS_TYPE, kSecondsType);
    headerText("VERSION", h.VERSION, "NTv2.0  ");
    headerText("SYSTEM_F", h.SYSTEM_F, kBlankName);
    headerText("SYSTEM_T", h.SYSTEM_T, kBlankName);
    headerNumber("MAJOR_F", h.MAJOR_F);
    headerNumber("MINOR_F", h.MINOR_F);
    headerNumber("MAJOR_T", h.MAJOR_T);
    headerNumber("MINOR_T", h.MINOR_T);
    if (const std::string* order = own(first, "BYTE_ORDER"))
        h.byteOrder = *order == "big" ? ByteOrder::Big : ByteOrder::Little;
    // A single accuracy for all nodes, used where the file has no accuracy samples. fillKnown
    // keeps a stated 0 apart from a missing value, and so decides whether to warn.
    float fill = 0.0f;
    bool fillKnown = false;
    if (const std::string* a = own(first, "ACCURACY")) {
        double v = 0;
        if (parseNumber(*a, v)) {
            fill = static_cast<float>(v);
            fillKnown = true;
        }
    }
    {
        // The keywords and the END value count together or not at all. They are decoded into local
        // buffers, so an unreadable one leaves m_writtenWith unchanged. The eight characters are
        // kept with their padding.
        char f[kNameSize], t[kNameSize];
        const std::string* keywordF = own(first, "SYSTEM_F_KEYWORD");
        const std::string* keywordT = own(first, "SYSTEM_T_KEYWORD");
        const std::string* end = own(first, "END");
        double endValue = 0;
        if (keywordF && keywordT && end && decodeHeaderText(*keywordF, f) &&
            decodeHeaderText(*keywordT, t) && parseNumber(*end, endValue)) {
            m_writtenWith.keepsRecords = true;
            m_writtenWith.systemFKeyword.assign(f, kNameSize - 1);
            m_writtenWith.systemTKeyword.assign(t, kNameSize - 1);
            m_writtenWith.endValue = endValue;
        }
    }
    if (const std::string* area = findItem(first, "area_of_use"))
        m_writtenWith.areaOfUse = *area;
    if (const std::string* target = findItem(first, "target_crs_epsg_code")) {
        long long code = 0;
        if (parseInteger(*target, code) && code > 0 && code < 1000000)
            m_writtenWith.targetEpsg = static_cast<int>(code);
    }

    // One sub-grid per IFD.
    const std::size_t count = raws.size();
    std::vector<SubGridInfo> table(count);
    bool accuracyMissing = false;
    for (std::size_t k = 0; k < count; ++k) {
        Raw& r = raws[k];
        SubGridInfo& g = table[k];
        // Every byte starts at zero, the gaps between fields included.
        std::memset(&g, 0, sizeof g);
        const IfdLayout& l = r.layout;
        // PixelIsArea names the corner of the first cell; the node is half a cell inside.
        const double half = r.pixelIsPoint ? 0.0 : 0.5;
        // Longitudes change sign because NTv2 counts them positive to the west. For a PixelIsArea
        // corner at 5.0 east and 50.0 north with steps of 0.5 degrees, the first node lies at 5.25
        // east and 49.75 north, so W_LONG is -5.25 degrees in seconds.
        const double west = -(r.tiepoint[3] + half * r.scale[0]) * kSecondsPerDegree;
        const double north = (r.tiepoint[4] - half * r.scale[1]) * kSecondsPerDegree;
        const double longInc = r.scale[0] * kSecondsPerDegree;
        const double latInc = r.scale[1] * kSecondsPerDegree;
        g.W_LONG = west;
        g.N_LAT = north;
        g.LONG_INC = longInc;
        g.LAT_INC = latInc;
        // One step less than there are nodes: in the same example 11 columns span 5 degrees, and
        // E_LONG is -10.25 degrees in seconds. It is below W_LONG, as it should be when west is
        // positive.
        g.E_LONG = west - (l.width - 1.0) * longInc;
        g.S_LAT = north - (l.height - 1.0) * latInc;
        // The product is formed in 64 bits and capped at the largest 32-bit count, so it cannot
        // turn negative.
        g.GS_COUNT = static_cast<std::int32_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(l.width) * l.height, 0x7FFFFFFF));
        // Our own values, when they still describe this georeferencing, keep every bit.
        double v[6];
        const char* names[6] = {"S_LAT", "N_LAT", "E_LONG", "W_LONG", "LAT_INC", "LONG_INC"};
        bool exact = true;
        // Stops at the first missing or non-finite value. The near tests below are reached only
        // when all six of v are set.
        for (int i = 0; i < 6 && exact; ++i) {
            const std::string* t = own(r.items, names[i]);
            exact = t && parseNumber(*t, v[i]) && std::isfinite(v[i]);
        }
        // A millionth of the larger step, for example 0.0003 seconds for steps of 300. It allows
        // for rounding in the conversion to degrees and back, yet notices a grid that was moved or
        // resampled. The six values are taken together or not at all, so limits and steps stay
        // consistent.
        const double tolerance = 1e-6 * std::max(latInc, longInc);
        if (exact && near(v[0], g.S_LAT, tolerance) && near(v[1], g.N_LAT, tolerance) &&
            near(v[2], g.E_LONG, tolerance) && near(v[3], g.W_LONG, tolerance) &&
            near(v[4], g.LAT_INC, tolerance) && near(v[5], g.LONG_INC, tolerance)) {
            g.S_LAT = v[0];
            g.N_LAT = v[1];
            g.E_LONG = v[2];
            g.W_LONG = v[3];
            g.LAT_INC = v[4];
            g.LONG_INC = v[5];
            long long n = 0;
            if (const std::string* c = own(r.items, "GS_COUNT"); c && parseInteger(*c, n) && n == g.GS_COUNT)
                g.GS_COUNT = static_cast<std::int32_t>(n);
        }
        const std::string* name = own(r.items, "SUB_NAME");
        if (!name || !decodeHeaderText(*name, g.SUB_NAME)) {
            // Without a usable SUB_NAME the grid_name serves, and without that a made-up one,
            // GRID0 for the first sub-grid, GRID1 for the next.
            std::string fallback = r.facts.gridName.empty() ? "GRID" + std::to_string(k) : r.facts.gridName;
            if (fallback.size() > kNameSize - 1)
                m_warnings.push_back(ifdName(r.facts.ifd) + " grid_name: " + fallback +
                                     " is longer than eight characters and is cut.");
            padName(fallback, g.SUB_NAME);
        }
        for (auto [field, held] : {std::pair{"CREATED", g.CREATED}, std::pair{"UPDATED", g.UPDATED}}) {
            const std::string* t = own(r.items, field);
            if (!t || !decodeHeaderText(*t, held)) {
                copyName(held, kBlankName);
                // The first sub-grid alone reports missing dates, so the warning names each field
                // once however many sub-grids there are.
                if (k == 0)
                    filled.push_back(field);
            }
        }
        // Each sub-grid starts as top-level; the loop over the parents below changes this where it
        // finds one. It is a separate loop because it needs the names and limits of the other
        // sub-grids.
        copyName(g.PARENT, kTopLevelParent);
        if (l.sampleOf[2] < 0 || l.sampleOf[3] < 0)
            accuracyMissing = !fillKnown;
        r.layout.accuracyFill = fill;
    }
    // Parents: our own PARENT, else parent_grid_name, else the smallest earlier grid that
    // holds this one (as PROJ infers it).
    for (std::size_t k = 0; k < count; ++k) {
        Raw& r = raws[k];
        SubGridInfo& g = table[k];
        const std::string* parent = own(r.items, "PARENT");
        if (parent && decodeHeaderText(*parent, g.PARENT))
            continue;
        if (!r.facts.parentName.empty()) {
            bool found = false;
            // The match is made on grid_name, but PARENT receives the SUB_NAME of the grid found:
            // the two can differ when SUB_NAME came from its own item or was cut to eight
            // characters.
            for (std::size_t j = 0; j < count; ++j)
                if (j != k && raws[j].facts.gridName == r.facts.parentName) {
                    copyName(g.PARENT, table[j].SUB_NAME);
                    found = true;
                    break;
                }
            // The unknown name is still written to PARENT, so the sub-grid shows as an orphan and
            // not as top-level, and the fact is kept for the caller.
            r.facts.namedParentMissing = !found;
            if (!found)
                padName(r.facts.parentName, g.PARENT);
            continue;
        }
        // number_of_nested_grids marks a file that states its nesting, so a named grid without a
        // parent there is top-level and nothing is inferred from its position.
        if (!r.facts.gridName.empty() && findItem(r.items, "parent_grid_name") == nullptr &&
            findItem(r.items, "number_of_nested_grids") != nullptr)
            continue; // named as a top grid
        int best = -1;
        double bestArea = 0;
        // Looks at earlier IFDs alone, since parents come before their children. A grid can
        // therefore not become its own parent, nor can two grids inferred here name each other.
        for (std::size_t j = 0; j < k; ++j) {
            const SubGridInfo& p = table[j];
            const double eps = 1e-6 * std::max(p.LAT_INC, p.LONG_INC);
            // The candidate has to enclose the grid, give or take a millionth of its step, and be
            // coarser in at least one direction. Without the second condition two grids of equal
            // extent and step would count as parent and child.
            if (p.S_LAT <= g.S_LAT + eps && p.N_LAT >= g.N_LAT - eps && p.E_LONG <= g.E_LONG + eps &&
                p.W_LONG >= g.W_LONG - eps && (p.LAT_INC > g.LAT_INC || p.LONG_INC > g.LONG_INC)) {
                const double area = (p.N_LAT - p.S_LAT) * (p.W_LONG - p.E_LONG);
                // The smallest enclosing area is the nearest ancestor: of two enclosing grids with
                // areas 100 and 16 the second is taken. Equal areas keep the earlier grid.
                if (best < 0 || area < bestArea) {
                    best = static_cast<int>(j);
                    bestArea = area;
                }
            }
        }
        if (best >= 0)
            copyName(g.PARENT, table[static_cast<std::size_t>(best)].SUB_NAME);
    }
    if (!filled.empty()) {
        std::string list;
        for (const std::string& f : filled)
            list += (list.empty() ? "" : ", ") + f;
        m_warnings.push_back("IFD 0 GDAL_METADATA: no " + list +
                             " of the NTv2 header; written as blanks and zeros (GS_TYPE SECONDS, VERSION NTv2.0).");
    }
    if (accuracyMissing)
        m_warnings.push_back("The file has no accuracy samples; the NTv2 accuracies are written as 0.");

    // The sub-grids in their original order when the file says it.
    std::vector<std::size_t> order(count);
    for (std::size_t k = 0; k < count; ++k)
        order[k] = k;
    {
        // INDEX gives each IFD's place in the original file. IFDs with INDEX 2, 0, 1 fill order as
        // 1, 2, 0, so the table starts with IFD 1. A missing, repeated or out-of-range INDEX ends
        // the attempt.
        std::vector<long long> index(count, -1);
        std::vector<bool> taken(count, false);
        bool permutation = true;
        for (std::size_t k = 0; k < count && permutation; ++k) {
            const std::string* t = own(raws[k].items, "INDEX");
            long long n = -1;
            permutation = t && parseInteger(*t, n) && n >= 0 && n < static_cast<long long>(count) &&
                          !taken[static_cast<std::size_t>(n)];
            if (permutation) {
                taken[static_cast<std::size_t>(n)] = true;
                order[static_cast<std::size_t>(n)] = k;
            }
        }
        // The attempt may have changed part of order before it failed, so the order of the file is
        // restored in full.
        if (!permutation)
            for (std::size_t k = 0; k < count; ++k)
                order[k] = k;
    }
    // Table, facts and layouts are filled in the same order, so one sub-grid number fits all
    // three.
    m_table.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        m_table[k] = table[order[k]];
        m_facts.push_back(raws[order[k]].facts);
        im.layouts.push_back(raws[order[k]].layout);
    }
    // The first IFD answers for the whole file: accuracies count as present when it has a latitude
    // accuracy sample or a single accuracy was stated.
    m_writtenWith.accuracies = raws[0].layout.sampleOf[2] >= 0 || fillKnown;
    h.NUM_FILE = static_cast<std::int32_t>(count);
    // The header points into m_table, which must therefore keep its size from here on. A copy of
    // the header shares the pointer and is valid no longer than this reader's table.
    h.pSubGrids = m_table.data();
    return kSuccess;
}

// Reads count nodes of one row, counted from the south, starting at column, counted from the east.
// values receives four floats per node: latitude shift, longitude shift and the two accuracies.
// When a block fails, the nodes before it are already written.
int CGtgReader::ReadNodes(int subGrid, std::int64_t row, std::int64_t column, std::int64_t count,
                          float* values) {
    Impl& im = *m_impl;
    if (subGrid < 0 || static_cast<std::size_t>(subGrid) >= im.layouts.size()) {
        m_detail = "No such sub-grid.";
        return kBinaryShiftReadFailed;
    }
    const IfdLayout& l = im.layouts[static_cast<std::size_t>(subGrid)];
    // The run has to lie within one row. A count of 0 passes and reads nothing.
    if (row < 0 || row >= l.height || column < 0 || count < 0 || column + count > l.width) {
        m_detail = "A read outside " + ifdName(l.directory) + ".";
        return kBinaryShiftReadFailed;
    }
    // For a height of 300 row 0 is image row 299; with blocks of 256 rows that is row 43 of the
    // second row of blocks.
    const std::uint32_t y = l.height - 1 - static_cast<std::uint32_t>(row); // north to south
    const std::uint32_t by = y / l.blockHeight, inY = y % l.blockHeight;
    const std::uint32_t blocksPerPlane = l.across * l.down;
    std::int64_t done = 0;
    while (done < count) {
        // NTv2 column c is TIFF column width - 1 - c: walk westward, i.e. TIFF columns downward.
        const std::uint32_t x = l.width - 1 - static_cast<std::uint32_t>(column + done);
        const std::uint32_t bx = x / l.blockWidth;
        const std::uint32_t firstX = bx * l.blockWidth;
        // The part of the run that lies in this block. For a width of 300, blocks of 256 and 100
        // nodes from column 0, x starts at 299: 299 - 256 + 1 = 44 nodes come from the second
        // block, then x is 255 and the other 56 come from the first.
        const std::int64_t run = std::min<std::int64_t>(count - done, x - firstX + 1);
        const std::uint32_t block = by * l.across + bx;
        for (int k = 0; k < 4; ++k) {
            const int s = l.sampleOf[k];
            float* out = values + 4 * done + k;
            if (s < 0) {
                // Fills each fourth float, so the other three values of a node stay untouched.
                for (std::int64_t i = 0; i < run; ++i)
                    out[4 * i] = l.accuracyFill;
                continue;
            }
            // Separate planes are numbered one after another: with 4 blocks per plane, block 3 of
            // sample 1 is strile 7. Interleaved samples share one block, and the sample is picked
            // by offset instead.
            const std::uint32_t strile = l.separate ? static_cast<std::uint32_t>(s) * blocksPerPlane + block : block;
            // The values are copied out before the next call, which may evict this block.
            const float* b = im.block(subGrid, strile, m_detail);
            if (!b)
                return kBinaryShiftReadFailed;
            const std::size_t stride = l.separate ? 1 : static_cast<std::size_t>(l.samples);
            const std::size_t offset = l.separate ? 0 : static_cast<std::size_t>(s);
            // Stored rows are as long as the block is wide, even in an edge tile that the image
            // does not fill, so the block width and not the image width leads to the row.
            const float* line = b + static_cast<std::size_t>(inY) * l.blockWidth * stride;
            // The longitude shift alone changes sign; its accuracy is a magnitude and does not
            // depend on the direction.
            const bool flip = k == 1 && l.longitudeEast;
            for (std::int64_t i = 0; i < run; ++i) {
                const float v = line[(x - i - firstX) * stride + offset];
                out[4 * i] = flip ? -v : v;
            }
        }
        // run is at least 1, since x never lies left of firstX, so the loop always gets on.
        done += run;
    }
    return kSuccess;
}
