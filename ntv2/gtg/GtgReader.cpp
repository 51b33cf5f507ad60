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
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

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

constexpr std::size_t kCacheBudget = std::size_t{32} << 20;
// Threads decoding at once, the reader's own among them: a row of blocks across a grid is
// decoded in a few milliseconds on these, more only contend for the memory bus.
constexpr unsigned kMostThreads = 8;
// A block is inflated this many bytes at a time, so a decoder holds no block-sized buffer.
constexpr std::size_t kInflateRun = std::size_t{256} << 10;
// Stored bytes read for one batch of slabs: past this the rest waits for the next batch.
constexpr std::size_t kRawBudget = std::size_t{16} << 20;
// Decoded bytes a batch behind gathers from small slab rows (a grid of one-row strips), so
// that a thread's handover is not paid for every row.
constexpr std::size_t kAheadBytes = std::size_t{4} << 20;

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

struct IfdLayout {
    tdir_t directory = 0;
    toff_t offset = 0; // of the IFD in the file: read again from there, not by walking the chain
    std::uint32_t width = 0, height = 0;
    int samples = 0;
    bool separate = true;
    std::uint32_t blockWidth = 0, blockHeight = 0, across = 1, down = 1;
    bool tiled = false;
    int sampleOf[4] = {0, 1, -1, -1};
    bool longitudeEast = true;
    float accuracyFill = 0.0f;
    // Blocks this reader decodes itself (raw bytes, zlib, the predictor undone in one pass):
    // uncompressed or Deflate, no predictor or the floating-point one. Others go through libtiff.
    bool ownDecode = false;
    bool deflate = false;
    bool floatPredictor = false;
    // The stored planes the four values come from (samples for separate planes, else the one
    // plane of pixels), the plane of each value (-1: the accuracy fill), and the rows of a
    // block decoded together: all of them unless a row of blocks across the image would not
    // fit half the cache.
    std::vector<int> planes;
    int slotOf[4] = {-1, -1, -1, -1};
    std::uint32_t slabRows = 1;
    bool threaded = false; // large enough for the decoding threads to pay for their start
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

// Rows [part x slabRows, ...) of one block: the unit the cache holds and a thread decodes.
struct SlabKey {
    int subGrid = 0;
    std::uint32_t strile = 0, part = 0;
    bool operator==(const SlabKey&) const = default;
};
struct SlabKeyHash {
    std::size_t operator()(const SlabKey& k) const {
        const std::uint64_t h = (std::uint64_t{k.strile} << 32 | k.part) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h ^ (h >> 31) ^ static_cast<std::uint32_t>(k.subGrid));
    }
};

// Floats left unset when made: the decoder writes every one before it is read.
struct Floats {
    std::unique_ptr<float[]> values;
    std::size_t size = 0;
    float* data() const { return values.get(); }
};

struct Slab {
    SlabKey key;
    Floats values; // its rows, each the block's width of values
    std::uint64_t usedBy = 0;  // the read that needs it: not evicted before that read is served
};

// A slab to decode: the stored bytes are read on the reader's thread (libtiff's handle is
// its alone), the decoding runs on any.
struct Job {
    const IfdLayout* layout = nullptr;
    SlabKey key;
    std::uint32_t first = 0, rows = 0; // the slab's rows of the block
    std::uint32_t blockRows = 0;       // the rows the block holds
    std::vector<unsigned char> raw;
    Floats values;
    bool failed = false;
    std::string why;
};

struct Decoder {
    z_stream zip{};
    bool zipReady = false;
    std::vector<unsigned char> plain;
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() {
        if (zipReady)
            inflateEnd(&zip);
    }
};

// The slab's rows out of the block's stored bytes (uncompressed or Deflate, the predictor
// undone); the rows after the slab's are not inflated.
void decodeSlab(Decoder& d, Job& job) {
    const IfdLayout& l = *job.layout;
    const std::size_t perNode = l.separate ? 1 : static_cast<std::size_t>(l.samples);
    const std::size_t rowValues = static_cast<std::size_t>(l.blockWidth) * perNode;
    const std::size_t rowBytes = rowValues * 4;
    const std::size_t end = std::size_t{job.first} + job.rows;
    auto take = [&](unsigned char* bytes, std::size_t row) {
        float* out = job.values.data() + (row - job.first) * rowValues;
        if (l.floatPredictor)
            undoFloatPredictor(bytes, rowValues, perNode, out);
        else
            std::memcpy(out, bytes, rowBytes);
    };
    if (!l.deflate) {
        if (job.raw.size() < job.blockRows * rowBytes) {
            job.failed = true;
            job.why = "it holds fewer bytes than the block";
            return;
        }
        for (std::size_t row = job.first; row < end; ++row)
            take(job.raw.data() + row * rowBytes, row);
        return;
    }
    if (!d.zipReady) {
        if (inflateInit(&d.zip) != Z_OK) {
            job.failed = true;
            job.why = "the decompressor could not be started";
            return;
        }
        d.zipReady = true;
    } else {
        inflateReset(&d.zip);
    }
    const std::size_t run = std::max<std::size_t>(1, kInflateRun / rowBytes);
    d.plain.resize(std::min(run, end) * rowBytes);
    d.zip.next_in = job.raw.data();
    d.zip.avail_in = static_cast<uInt>(job.raw.size());
    for (std::size_t row = 0; row < end;) {
        const std::size_t n = std::min(run, end - row);
        d.zip.next_out = d.plain.data();
        d.zip.avail_out = static_cast<uInt>(n * rowBytes);
        int state = Z_OK;
        while (d.zip.avail_out > 0 && state == Z_OK)
            state = inflate(&d.zip, Z_NO_FLUSH);
        if (d.zip.avail_out > 0 || (state != Z_OK && state != Z_STREAM_END && state != Z_BUF_ERROR)) {
            job.failed = true;
            job.why = d.zip.avail_out > 0 && (state == Z_STREAM_END || state == Z_BUF_ERROR)
                          ? "it inflates to fewer bytes than the block holds"
                          : std::string("its Deflate stream is damaged") +
                                (d.zip.msg ? std::string(" (") + d.zip.msg + ")" : "");
            return;
        }
        for (std::size_t i = 0; i < n; ++i, ++row)
            if (row >= job.first)
                take(d.plain.data() + i * rowBytes, row);
    }
    if (d.plain.capacity() > 2 * kInflateRun)
        d.plain = {}; // a very wide strip's rows: not kept for the next block
}

// Threads that decode the jobs of one batch at a time. The reader's thread posts a batch and
// touches neither it nor another before wait() has returned.
class CDecodePool {
public:
    explicit CDecodePool(unsigned wanted) {
        try {
            for (unsigned i = 0; i < wanted; ++i)
                m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // The threads the system gave, or none: the reader's own thread decodes the rest.
        }
    }
    ~CDecodePool() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    CDecodePool(const CDecodePool&) = delete;
    CDecodePool& operator=(const CDecodePool&) = delete;

    std::size_t Threads() const { return m_threads.size(); }
    void Post(const std::vector<Job*>& jobs) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_jobs = &jobs;
            m_next = 0;
            m_left = jobs.size();
        }
        m_wake.notify_all();
    }
    // The caller decodes too, until no job is left to start.
    void Help(Decoder& d) {
        std::unique_lock<std::mutex> lock(m_lock);
        while (m_jobs && m_next < m_jobs->size())
            runOne(d, lock);
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(m_lock);
        m_finished.wait(lock, [this] { return m_left == 0; });
        m_jobs = nullptr;
    }

private:
    void runOne(Decoder& d, std::unique_lock<std::mutex>& lock) {
        Job* job = (*m_jobs)[m_next++];
        lock.unlock();
        decodeSlab(d, *job);
        lock.lock();
        if (--m_left == 0)
            m_finished.notify_all();
    }
    void work() {
        Decoder d;
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || (m_jobs && m_next < m_jobs->size()); });
            if (m_stop)
                return;
            runOne(d, lock);
        }
    }

    std::vector<std::thread> m_threads;
    std::mutex m_lock;
    std::condition_variable m_wake, m_finished;
    const std::vector<Job*>* m_jobs = nullptr;
    std::size_t m_next = 0, m_left = 0;
    bool m_stop = false;
};

// n nodes of NTv2 records from the block rows of the four values (nullptr: fill), walking
// westward from index at: value i of a record is src[.][(at - i) * stride].
void gatherRun(const float* const src[4], std::size_t at, std::size_t stride, bool flip, float fill,
               std::size_t n, float* out) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if (stride == 1 && src[0] && src[1]) {
        const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(flip ? static_cast<int>(0x80000000u) : 0));
        const __m128 filled = _mm_set1_ps(fill);
        auto backwards = [](const float* p) {
            const __m128 v = _mm_loadu_ps(p);
            return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
        };
        for (; i + 4 <= n; i += 4) {
            const std::size_t from = at - i - 3;
            __m128 a = backwards(src[0] + from);
            __m128 b = _mm_xor_ps(backwards(src[1] + from), sign);
            __m128 c = src[2] ? backwards(src[2] + from) : filled;
            __m128 e = src[3] ? backwards(src[3] + from) : filled;
            _MM_TRANSPOSE4_PS(a, b, c, e);
            _mm_storeu_ps(out + 4 * i, a);
            _mm_storeu_ps(out + 4 * i + 4, b);
            _mm_storeu_ps(out + 4 * i + 8, c);
            _mm_storeu_ps(out + 4 * i + 12, e);
        }
    }
#endif
    for (; i < n; ++i)
        for (int k = 0; k < 4; ++k) {
            const float v = src[k] ? src[k][(at - i) * stride] : fill;
            out[4 * i + k] = k == 1 && flip ? -v : v;
        }
}

} // namespace

struct CGtgReader::Impl {
    Stream stream;
    TIFF* tif = nullptr;
    std::string libtiffError;
    std::vector<IfdLayout> layouts; // in sub-grid order
    tdir_t current = static_cast<tdir_t>(-1);
    std::list<Slab> cache; // most recent first
    std::unordered_map<SlabKey, std::list<Slab>::iterator, SlabKeyHash> where;
    // Bytes of the cache's slabs, of the batch decoding behind and of the spare storage: the
    // evicted slabs', taken again by the next of their size (no allocation, no page faults).
    std::size_t held = 0;
    std::vector<Floats> spare;
    std::size_t budget = kCacheBudget;
    unsigned threads = 0; // decoding threads beside the reader's own
    std::unique_ptr<CDecodePool> pool;
    bool poolTried = false;
    Decoder own;
    // The slabs of the next row of blocks, decoded behind while the reader serves this one.
    std::vector<Job> ahead;
    std::vector<Job*> aheadJobs;
    bool aheadPosted = false;
    std::vector<float> whole; // a block libtiff decoded
    std::uint64_t reads = 0;
    // The rows and block columns of the last slab row loaded, for the guess of the next, and
    // the rows its batch behind reached, in which direction.
    struct Span {
        int subGrid = -1;
        std::uint32_t top = 0, bottom = 0, bx0 = 0, bx1 = 0;
        bool south = false;
        std::uint32_t reachTop = 0, reachBottom = 0;
    } last;
    std::vector<const float*> lines; // the row read, per plane and block column

    Impl() {
        const unsigned cores = std::thread::hardware_concurrency();
        threads = cores > 1 ? std::min(cores, kMostThreads) - 1 : 0;
    }
    ~Impl() {
        pool.reset(); // its threads stopped before the jobs and the handle go
        if (tif)
            TIFFClose(tif);
        if (stream.file)
            std::fclose(stream.file);
    }

    void setSlabRows();
    bool gather(int subGrid, std::uint32_t y, std::uint32_t bx0, std::uint32_t bx1, std::string& detail);
    bool find(int subGrid, std::uint32_t y, std::uint32_t bx0, std::uint32_t bx1);
    bool load(int subGrid, std::uint32_t y, std::uint32_t bx0, std::uint32_t bx1, std::string& detail);
    void readAhead(int subGrid, std::uint32_t y, std::uint32_t bx0, std::uint32_t bx1);
    bool plan(int subGrid, std::uint32_t y, std::uint32_t bx0, std::uint32_t bx1, std::vector<Job>& jobs,
              std::string& detail);
    bool fetch(Job& job);
    void settle();
    Floats obtain(std::size_t count);
    void release(Floats& f) {
        if (f.data())
            spare.push_back(std::move(f));
    }
    void insert(Job& job);
    CDecodePool* decoders();
};

CDecodePool* CGtgReader::Impl::decoders() {
    if (!poolTried && threads > 0) {
        poolTried = true;
        pool.reset(new (std::nothrow) CDecodePool(threads));
        if (pool && pool->Threads() == 0)
            pool.reset();
    }
    return pool.get();
}

void CGtgReader::Impl::setSlabRows() {
    for (IfdLayout& l : layouts) {
        const std::size_t perNode = l.separate ? 1 : static_cast<std::size_t>(l.samples);
        const std::size_t rowBytes =
            static_cast<std::size_t>(l.blockWidth) * perNode * 4 * l.planes.size() * l.across;
        l.slabRows = static_cast<std::uint32_t>(
            std::clamp<std::size_t>(budget / 2 / std::max<std::size_t>(rowBytes, 1), 1, l.blockHeight));
        l.threaded = std::uint64_t{l.width} * l.height * l.planes.size() * 4 * (l.separate ? 1 : l.samples) >=
                     (std::uint64_t{4} << 20);
    }
}

namespace {
struct SlabPlace {
    std::uint32_t block, part, first, rows, blockRows;
};
SlabPlace placeOf(const IfdLayout& l, std::uint32_t y, std::uint32_t bx) {
    SlabPlace p;
    const std::uint32_t by = y / l.blockHeight, inY = y % l.blockHeight;
    p.block = by * l.across + bx;
    p.part = inY / l.slabRows;
    p.first = p.part * l.slabRows;
    p.blockRows = l.tiled ? l.blockHeight : std::min(l.blockHeight, l.height - by * l.blockHeight);
    p.rows = std::min(l.slabRows, p.blockRows - p.first);
    return p;
}
std::uint32_t strileOf(const IfdLayout& l, std::size_t plane, std::uint32_t block) {
    return l.separate ? static_cast<std::uint32_t>(l.planes[plane]) * l.across * l.down + block : block;
}
} // namespace

// Points lines at row y in every slab it needs; false when one is not cached.
bool CGtgReader::Impl::find(int subGrid, std::uint32_t y, std::uint32_t bx0, std::uint32_t bx1) {
    const IfdLayout& l = layouts[static_cast<std::size_t>(subGrid)];
    const std::size_t tiles = bx1 - bx0 + 1;
    const std::size_t rowValues = static_cast<std::size_t>(l.blockWidth) * (l.separate ? 1 : l.samples);
    lines.assign(l.planes.size() * tiles, nullptr);
    bool all = true;
    for (std::uint32_t bx = bx0; bx <= bx1; ++bx) {
        const SlabPlace p = placeOf(l, y, bx);
        for (std::size_t j = 0; j < l.planes.size(); ++j) {
            auto it = where.find(SlabKey{subGrid, strileOf(l, j, p.block), p.part});
            if (it == where.end()) {
                all = false;
                continue;
            }
            cache.splice(cache.begin(), cache, it->second);
            it->second->usedBy = reads;
            lines[j * tiles + (bx - bx0)] =
                it->second->values.data() + static_cast<std::size_t>(y % l.blockHeight - p.first) * rowValues;
        }
    }
    return all;
}

// Storage for count floats within the budget: a spare one of that size, else the spares of
// other sizes let go and the least recently used slabs evicted, one at a time (never one the
// current read needs), until the new one fits.
Floats CGtgReader::Impl::obtain(std::size_t count) {
    for (;;) {
        for (std::size_t i = 0; i < spare.size(); ++i)
            if (spare[i].size == count) {
                Floats taken = std::move(spare[i]);
                spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(i));
                return taken;
            }
        if (held + count * 4 <= budget)
            break;
        if (!spare.empty()) {
            held -= spare.back().size * 4;
            spare.pop_back();
        } else if (!cache.empty() && cache.back().usedBy != reads) {
            spare.push_back(std::move(cache.back().values));
            where.erase(cache.back().key);
            cache.pop_back();
        } else {
            break;
        }
    }
    Floats made;
    made.values.reset(new float[count]);
    made.size = count;
    held += count * 4;
    return made;
}

void CGtgReader::Impl::insert(Job& job) {
    cache.push_front(Slab{job.key, std::move(job.values), reads});
    where[job.key] = cache.begin();
}

// The batch decoded behind, waited for and its slabs cached; one that failed is left out, to
// fail again, with its reason, when it is read.
void CGtgReader::Impl::settle() {
    if (!aheadPosted)
        return;
    pool->Wait();
    aheadPosted = false;
    for (Job& job : ahead) {
        job.raw = {};
        if (!job.failed && where.find(job.key) == where.end())
            insert(job);
        else
            release(job.values);
    }
    ahead.clear();
    aheadJobs.clear();
}

namespace {
std::string blockFailure(const IfdLayout& l, const Job& job) {
    return ifdName(l.directory) + (l.tiled ? " TileOffsets/TileByteCounts" : " StripOffsets/StripByteCounts") +
           ": block " + std::to_string(job.key.strile) + " could not be decoded" +
           (job.why.empty() ? "." : " (" + job.why + ").");
}
} // namespace

// Jobs for the slabs of row y that are not cached; false when the IFD cannot be read again.
bool CGtgReader::Impl::plan(int subGrid, std::uint32_t y, std::uint32_t bx0, std::uint32_t bx1,
                            std::vector<Job>& jobs, std::string& detail) {
    const IfdLayout& l = layouts[static_cast<std::size_t>(subGrid)];
    if (current != l.directory) {
        // By its offset: TIFFSetDirectory walks the chain from the first IFD, which over a
        // grid of many sub-grids made the whole read quadratic.
        if (!TIFFSetSubDirectory(tif, l.offset)) {
            detail = ifdName(l.directory) + " could not be read again.";
            current = static_cast<tdir_t>(-1);
            return false;
        }
        current = l.directory;
    }
    for (std::uint32_t bx = bx0; bx <= bx1; ++bx) {
        const SlabPlace p = placeOf(l, y, bx);
        for (std::size_t j = 0; j < l.planes.size(); ++j) {
            const SlabKey key{subGrid, strileOf(l, j, p.block), p.part};
            if (where.find(key) != where.end())
                continue;
            Job job;
            job.layout = &l;
            job.key = key;
            job.first = p.first;
            job.rows = p.rows;
            job.blockRows = p.blockRows;
            jobs.push_back(std::move(job));
        }
    }
    return true;
}

// The job's stored bytes read, or with a codec of libtiff's its rows decoded by libtiff;
// false, with the reason in the job, when the block cannot be read.
bool CGtgReader::Impl::fetch(Job& job) {
    const IfdLayout& l = *job.layout;
    const std::size_t rowValues = static_cast<std::size_t>(l.blockWidth) * (l.separate ? 1 : l.samples);
    libtiffError.clear();
    if (l.ownDecode) {
        // No encoding takes twice a block's size: a larger count is damaged, and reading it
        // for every block of a row could take gigabytes.
        const std::uint64_t stored = TIFFGetStrileByteCount(tif, job.key.strile);
        const std::uint64_t most = 2 * std::uint64_t{rowValues} * 4 * job.blockRows + 65536;
        if (stored == 0 || stored > most) {
            job.failed = true;
            job.why = "its byte count is " + std::to_string(stored);
            return false;
        }
        job.raw.resize(static_cast<std::size_t>(stored));
        const tmsize_t got =
            l.tiled ? TIFFReadRawTile(tif, job.key.strile, job.raw.data(), static_cast<tmsize_t>(stored))
                    : TIFFReadRawStrip(tif, job.key.strile, job.raw.data(), static_cast<tmsize_t>(stored));
        if (got != static_cast<tmsize_t>(stored)) {
            job.failed = true;
            job.why = libtiffError.empty() ? "it is cut short" : libtiffError;
            return false;
        }
        return true;
    }
    const std::size_t count = rowValues * l.blockHeight;
    whole.resize(count);
    const tmsize_t got =
        l.tiled ? TIFFReadEncodedTile(tif, job.key.strile, whole.data(), static_cast<tmsize_t>(count * 4))
                : TIFFReadEncodedStrip(tif, job.key.strile, whole.data(), static_cast<tmsize_t>(count * 4));
    if (got < 0) {
        job.failed = true;
        job.why = libtiffError;
        return false;
    }
    // A short strip at the foot of the image: libtiff leaves the rest as it was.
    const std::size_t filled = std::min<std::size_t>(count, static_cast<std::size_t>(got) / 4);
    std::fill(whole.begin() + static_cast<std::ptrdiff_t>(filled), whole.end(), 0.0f);
    const float* from = whole.data() + std::size_t{job.first} * rowValues;
    job.values = obtain(std::size_t{job.rows} * rowValues);
    std::copy(from, from + job.values.size, job.values.data());
    return true;
}

bool CGtgReader::Impl::gather(int subGrid, std::uint32_t y, std::uint32_t bx0, std::uint32_t bx1,
                              std::string& detail) {
    ++reads;
    if (find(subGrid, y, bx0, bx1))
        return true;
    settle();
    if (!find(subGrid, y, bx0, bx1) && !load(subGrid, y, bx0, bx1, detail))
        return false;
    readAhead(subGrid, y, bx0, bx1);
    return true;
}

// The slabs of row y that are not cached, decoded on the pool and this thread, a few MiB of
// stored bytes at a time.
bool CGtgReader::Impl::load(int subGrid, std::uint32_t y, std::uint32_t bx0, std::uint32_t bx1,
                            std::string& detail) {
    const IfdLayout& l = layouts[static_cast<std::size_t>(subGrid)];
    const std::size_t rowValues = static_cast<std::size_t>(l.blockWidth) * (l.separate ? 1 : l.samples);
    std::vector<Job> jobs;
    if (!plan(subGrid, y, bx0, bx1, jobs, detail))
        return false;
    auto fail = [&](const Job& job) {
        detail = blockFailure(l, job);
        for (Job& each : jobs)
            release(each.values);
        return false;
    };
    std::vector<Job*> toDecode;
    for (std::size_t from = 0; from < jobs.size();) {
        toDecode.clear();
        std::size_t to = from, stored = 0;
        for (; to < jobs.size() && (to == from || stored < kRawBudget); ++to) {
            Job& job = jobs[to];
            if (!fetch(job))
                return fail(job);
            stored += job.raw.size();
            if (l.ownDecode) {
                job.values = obtain(std::size_t{job.rows} * rowValues);
                toDecode.push_back(&job);
            }
        }
        CDecodePool* p = toDecode.size() > 1 && l.threaded ? decoders() : nullptr;
        if (p) {
            p->Post(toDecode);
            p->Help(own);
            p->Wait();
        } else {
            for (Job* job : toDecode)
                decodeSlab(own, *job);
        }
        for (Job* job : toDecode) {
            job->raw = {};
            if (job->failed)
                return fail(*job);
        }
        from = to;
    }
    for (Job& job : jobs)
        insert(job);
    if (!find(subGrid, y, bx0, bx1)) {
        detail = ifdName(l.directory) + ": a block was not kept."; // the cache holds a row of blocks
        return false;
    }
    return true;
}

// The next slab rows in the direction of travel, decoded behind while this one is served:
// one, or as many as make 4 MiB (a grid of one-row strips); northward (NTv2's order) unless
// the reads go south. What cannot be read is left to fail, with its reason, when it is read.
void CGtgReader::Impl::readAhead(int subGrid, std::uint32_t y, std::uint32_t bx0, std::uint32_t bx1) {
    const IfdLayout& l = layouts[static_cast<std::size_t>(subGrid)];
    const std::size_t rowValues = static_cast<std::size_t>(l.blockWidth) * (l.separate ? 1 : l.samples);
    const SlabPlace here = placeOf(l, y, bx0);
    const std::uint32_t top = y - (y % l.blockHeight - here.first), bottom = top + here.rows;
    const bool same = last.subGrid == subGrid && last.bx0 == bx0 && last.bx1 == bx1;
    // Inside the rows the last batch took: on in its direction; else south only right after
    // the slab row above.
    const bool south = same && (top >= last.reachTop && bottom <= last.reachBottom ? last.south : last.bottom == top);
    std::uint32_t reachTop = top, reachBottom = bottom;
    std::vector<Job> planned;
    // libtiff's codecs decode on this thread only: nothing to gain behind.
    if (l.threaded && l.ownDecode && decoders()) {
        const std::size_t rowBytes = rowValues * 4 * l.planes.size() * (bx1 - bx0 + 1);
        std::size_t bytes = 0, walked = 0;
        std::string unused;
        while (bytes < std::min(budget / 2, kAheadBytes) && walked < budget / 2) {
            if (south ? reachBottom >= l.height : reachTop == 0)
                break;
            const std::uint32_t next = south ? reachBottom : reachTop - 1;
            const std::size_t before = planned.size();
            if (!plan(subGrid, next, bx0, bx1, planned, unused))
                break;
            for (std::size_t i = before; i < planned.size(); ++i)
                bytes += std::size_t{planned[i].rows} * rowValues * 4;
            const SlabPlace p = placeOf(l, next, bx0);
            walked += std::size_t{p.rows} * rowBytes;
            const std::uint32_t first = next - (next % l.blockHeight - p.first);
            if (south)
                reachBottom = first + p.rows;
            else
                reachTop = first;
        }
    }
    last = Span{subGrid, top, bottom, bx0, bx1, south, reachTop, reachBottom};
    std::size_t stored = 0;
    for (Job& job : planned) {
        if (stored >= kRawBudget)
            break;
        if (!fetch(job))
            continue;
        stored += job.raw.size();
        job.values = obtain(std::size_t{job.rows} * rowValues);
        ahead.push_back(std::move(job));
    }
    if (ahead.empty())
        return;
    for (Job& job : ahead)
        aheadJobs.push_back(&job);
    pool->Post(aheadJobs);
    aheadPosted = true;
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

int CGtgReader::finishOpen() {
    registerTags();
    m_table.clear();
    m_facts.clear();
    m_warnings.clear();
    m_detail.clear();
    m_header = GridFileInfo{};
    m_writtenWith = GtgWriteOptions{};
    Impl& im = *m_impl;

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
        if (ifd >= 100000) {
            m_detail = "More IFDs than a grid holds.";
            return kGridCorrupt;
        }
        Raw r;
        IfdLayout& l = r.layout;
        l.directory = static_cast<tdir_t>(ifd);
        l.offset = TIFFCurrentDirOffset(im.tif);
        r.facts.ifd = ifd;
        const std::string where = ifdName(ifd);
        std::uint16_t bps = 0, format = SAMPLEFORMAT_UINT, spp = 1, planar = PLANARCONFIG_CONTIG;
        std::uint32_t subfile = 0;
        if (TIFFGetField(im.tif, TIFFTAG_SUBFILETYPE, &subfile) && subfile != 0) {
            ++ifd;
            continue; // a reduced-resolution image or a mask: no grid of its own
        }
        if (!TIFFGetField(im.tif, TIFFTAG_IMAGEWIDTH, &l.width) ||
            !TIFFGetField(im.tif, TIFFTAG_IMAGELENGTH, &l.height) || l.width == 0 || l.height == 0) {
            m_detail = where + " ImageWidth/ImageLength: missing or 0.";
            return kGridCorrupt;
        }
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
            std::uint32_t rows = l.height;
            TIFFGetFieldDefaulted(im.tif, TIFFTAG_ROWSPERSTRIP, &rows);
            l.blockWidth = l.width;
            l.blockHeight = std::min(rows, l.height);
        }
        if (l.blockWidth == 0 || l.blockHeight == 0 ||
            static_cast<std::uint64_t>(l.blockWidth) * l.blockHeight * (l.separate ? 1 : spp) * 4 >
                (std::uint64_t{64} << 20)) {
            m_detail = where + (l.tiled ? " TileWidth/TileLength" : " RowsPerStrip") +
                       ": blocks of " + std::to_string(l.blockWidth) + " x " +
                       std::to_string(l.blockHeight) + " are not read.";
            return kInputTypeUnsupported;
        }
        l.across = (l.width + l.blockWidth - 1) / l.blockWidth;
        l.down = (l.height + l.blockHeight - 1) / l.blockHeight;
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
        if (!(std::isfinite(r.tiepoint[3]) && std::isfinite(r.tiepoint[4]) && r.scale[0] > 0 &&
              r.scale[1] > 0 && std::isfinite(r.scale[0]) && std::isfinite(r.scale[1]))) {
            m_detail = where + " ModelPixelScaleTag/ModelTiepointTag: not a grid's georeferencing.";
            return kGridCorrupt;
        }
        std::uint16_t* keys = nullptr;
        r.pixelIsPoint = false;
        if (TIFFGetField(im.tif, kGeoKeyDirectory, &n, &keys) && keys && n >= 4) {
            const int count = std::min<int>(keys[3], (n - 4) / 4);
            for (int k = 0; k < count; ++k) {
                const std::uint16_t* key = keys + 4 + 4 * k;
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
        l.longitudeEast = !(positive && *positive == "west");
        if (const std::string* g = findItem(r.items, "grid_name"))
            f.gridName = *g;
        if (const std::string* p = findItem(r.items, "parent_grid_name"))
            f.parentName = *p;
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
    auto own = [&](const std::vector<MetadataItem>& items, const char* name) {
        return findItem(items, std::string(kItemPrefix) + name);
    };
    GridFileInfo& h = m_header;
    std::vector<std::string> filled;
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
        std::memset(&g, 0, sizeof g);
        const IfdLayout& l = r.layout;
        // PixelIsArea names the corner of the first cell; the node is half a cell inside.
        const double half = r.pixelIsPoint ? 0.0 : 0.5;
        const double west = -(r.tiepoint[3] + half * r.scale[0]) * kSecondsPerDegree;
        const double north = (r.tiepoint[4] - half * r.scale[1]) * kSecondsPerDegree;
        const double longInc = r.scale[0] * kSecondsPerDegree;
        const double latInc = r.scale[1] * kSecondsPerDegree;
        g.W_LONG = west;
        g.N_LAT = north;
        g.LONG_INC = longInc;
        g.LAT_INC = latInc;
        g.E_LONG = west - (l.width - 1.0) * longInc;
        g.S_LAT = north - (l.height - 1.0) * latInc;
        g.GS_COUNT = static_cast<std::int32_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(l.width) * l.height, 0x7FFFFFFF));
        // Our own values, when they still describe this georeferencing, keep every bit.
        double v[6];
        const char* names[6] = {"S_LAT", "N_LAT", "E_LONG", "W_LONG", "LAT_INC", "LONG_INC"};
        bool exact = true;
        for (int i = 0; i < 6 && exact; ++i) {
            const std::string* t = own(r.items, names[i]);
            exact = t && parseNumber(*t, v[i]) && std::isfinite(v[i]);
        }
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
                if (k == 0)
                    filled.push_back(field);
            }
        }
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
            for (std::size_t j = 0; j < count; ++j)
                if (j != k && raws[j].facts.gridName == r.facts.parentName) {
                    copyName(g.PARENT, table[j].SUB_NAME);
                    found = true;
                    break;
                }
            r.facts.namedParentMissing = !found;
            if (!found)
                padName(r.facts.parentName, g.PARENT);
            continue;
        }
        if (!r.facts.gridName.empty() && findItem(r.items, "parent_grid_name") == nullptr &&
            findItem(r.items, "number_of_nested_grids") != nullptr)
            continue; // named as a top grid
        int best = -1;
        double bestArea = 0;
        for (std::size_t j = 0; j < k; ++j) {
            const SubGridInfo& p = table[j];
            const double eps = 1e-6 * std::max(p.LAT_INC, p.LONG_INC);
            if (p.S_LAT <= g.S_LAT + eps && p.N_LAT >= g.N_LAT - eps && p.E_LONG <= g.E_LONG + eps &&
                p.W_LONG >= g.W_LONG - eps && (p.LAT_INC > g.LAT_INC || p.LONG_INC > g.LONG_INC)) {
                const double area = (p.N_LAT - p.S_LAT) * (p.W_LONG - p.E_LONG);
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
        if (!permutation)
            for (std::size_t k = 0; k < count; ++k)
                order[k] = k;
    }
    m_table.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        m_table[k] = table[order[k]];
        m_facts.push_back(raws[order[k]].facts);
        im.layouts.push_back(raws[order[k]].layout);
    }
    for (IfdLayout& l : im.layouts) {
        for (int k = 0; k < 4; ++k) {
            const int s = l.sampleOf[k];
            if (s < 0)
                continue;
            const int plane = l.separate ? s : 0;
            const auto at = std::find(l.planes.begin(), l.planes.end(), plane);
            l.slotOf[k] = static_cast<int>(at - l.planes.begin());
            if (at == l.planes.end())
                l.planes.push_back(plane);
        }
    }
    im.setSlabRows();
    m_writtenWith.accuracies = raws[0].layout.sampleOf[2] >= 0 || fillKnown;
    h.NUM_FILE = static_cast<std::int32_t>(count);
    h.pSubGrids = m_table.data();
    return kSuccess;
}

void CGtgReader::Tune(std::size_t cacheBytes, int threads) {
    Impl& im = *m_impl;
    im.settle();
    im.cache.clear();
    im.where.clear();
    im.spare.clear();
    im.held = 0;
    im.last = Impl::Span{};
    im.pool.reset();
    im.poolTried = false;
    im.budget = std::max<std::size_t>(cacheBytes, 1);
    im.threads = static_cast<unsigned>(std::clamp(threads, 0, 64));
    im.setSlabRows();
    for (IfdLayout& l : im.layouts)
        l.threaded = true;
}

int CGtgReader::ReadNodes(int subGrid, std::int64_t row, std::int64_t column, std::int64_t count,
                          float* values) {
    Impl& im = *m_impl;
    if (subGrid < 0 || static_cast<std::size_t>(subGrid) >= im.layouts.size()) {
        m_detail = "No such sub-grid.";
        return kBinaryShiftReadFailed;
    }
    const IfdLayout& l = im.layouts[static_cast<std::size_t>(subGrid)];
    if (row < 0 || row >= l.height || column < 0 || count < 0 || column + count > l.width) {
        m_detail = "A read outside " + ifdName(l.directory) + ".";
        return kBinaryShiftReadFailed;
    }
    if (count == 0)
        return kSuccess;
    const std::uint32_t y = l.height - 1 - static_cast<std::uint32_t>(row); // north to south
    // NTv2 column c is TIFF column width - 1 - c: the read walks westward, TIFF columns down.
    const std::uint32_t east = l.width - 1 - static_cast<std::uint32_t>(column);
    const std::uint32_t west = east + 1 - static_cast<std::uint32_t>(count);
    const std::uint32_t bx0 = west / l.blockWidth, bx1 = east / l.blockWidth;
    if (!im.gather(subGrid, y, bx0, bx1, m_detail))
        return kBinaryShiftReadFailed;
    const std::size_t tiles = bx1 - bx0 + 1;
    const std::size_t stride = l.separate ? 1 : static_cast<std::size_t>(l.samples);
    std::int64_t done = 0;
    while (done < count) {
        const std::uint32_t x = east - static_cast<std::uint32_t>(done);
        const std::uint32_t bx = x / l.blockWidth;
        const std::uint32_t firstX = bx * l.blockWidth;
        const std::int64_t run = std::min<std::int64_t>(count - done, x - firstX + 1);
        const float* src[4];
        for (int k = 0; k < 4; ++k) {
            const int slot = l.slotOf[k];
            src[k] = slot < 0 ? nullptr
                              : im.lines[static_cast<std::size_t>(slot) * tiles + (bx - bx0)] +
                                    (l.separate ? 0 : l.sampleOf[k]);
        }
        gatherRun(src, x - firstX, stride, l.longitudeEast, l.accuracyFill,
                  static_cast<std::size_t>(run), values + 4 * done);
        done += run;
    }
    return kSuccess;
}
