#include "ShiftText.h"


#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kMillion = 1000000;
constexpr int kDecimals = 6;
// Fixed-point work stays within 64 bits up to this exponent of the float's significand.
constexpr int kLargestExactExponent = 15;

std::size_t formatByToChars(float value, char* text) {
    auto result = std::to_chars(text, text + kShiftValueTextMax, static_cast<double>(value),
                                std::chars_format::fixed, kDecimals);
    return static_cast<std::size_t>(result.ptr - text);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Exact powers of ten as doubles.
constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

} // namespace

namespace {

struct MicroUnits {
    std::uint64_t micro; // |value| * 10^6, rounded
    bool negative;
    bool exact; // false for inf, nan and values too large for 64-bit fixed point
};

// |value| * 10^6 rounded to the nearest integer, ties to even, as printf rounds.
inline MicroUnits microUnits(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    const bool negative = (bits >> 31) != 0;
    const std::uint32_t biased = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    // |value| = significand * 2^exponent, exactly.
    const std::uint64_t significand = biased == 0 ? fraction : (fraction | 0x800000);
    const int exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;
    if (biased == 0xFF || exponent > kLargestExactExponent)
        return {0, negative, false};
    const std::uint64_t scaled = significand * kMillion; // < 2^44
    if (exponent >= 0)
        return {scaled << exponent, negative, true};
    const int shift = -exponent;
    if (shift > 45)
        return {0, negative, true}; // below half a millionth
    std::uint64_t micro = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    // Without a branch: the rounding direction of shift values is a coin toss.
    micro += static_cast<std::uint64_t>((rest > half) | ((rest == half) & (micro & 1)));
    return {micro, negative, true};
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the text of micro units backwards so that it ends just before end; returns its
// first character.
inline char* writeBackwards(std::uint64_t micro, bool negative, char* end) {
    std::uint64_t whole = micro / kMillion;
    auto part = static_cast<std::uint32_t>(micro % kMillion);
    char* at = end;
    for (int pair = 0; pair < kDecimals / 2; ++pair) {
        at -= 2;
        std::memcpy(at, kDigitPairs + 2 * (part % 100), 2);
        part /= 100;
    }
    *--at = '.';
    do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative)
        *--at = '-';
    return at;
}

// "000." to "999.": three digits of a column and the point after them.
struct TripleTable {
    char text[4 * 1000];
};

constexpr TripleTable makeTriples() {
    TripleTable table{};
    for (int k = 0; k < 1000; ++k) {
        table.text[4 * k] = static_cast<char>('0' + k / 100);
        table.text[4 * k + 1] = static_cast<char>('0' + k / 10 % 10);
        table.text[4 * k + 2] = static_cast<char>('0' + k % 10);
        table.text[4 * k + 3] = '.';
    }
    return table;
}

constexpr TripleTable kTriples = makeTriples();

} // namespace

std::size_t formatShiftValue(float value, char* text) {
    const MicroUnits units = microUnits(value);
    if (!units.exact)
        return formatByToChars(value, text);
    char* end = text + kShiftValueTextMax;
    char* begin = writeBackwards(units.micro, units.negative, end);
    const auto length = static_cast<std::size_t>(end - begin);
    std::memmove(text, begin, length);
    return length;
}

bool formatShiftColumn(float value, char* column) {
    const MicroUnits units = microUnits(value);
    // 10 characters hold up to 999.999999, or -99.999999.
    if (!units.exact || units.micro >= (units.negative ? 100000000u : 1000000000u))
        return false;
    // Columns: [0..2] the whole part, its leading zeros blank and the sign before its first
    // digit; [3] the point; [4..9] six decimals.
    const auto micro = static_cast<std::uint32_t>(units.micro);
    const std::uint32_t whole = micro / 1000000;
    const std::uint32_t part = micro % 1000000;
    std::memcpy(column, kTriples.text + 4 * whole, 4); // three digits and the point
    std::memcpy(column + 4, kTriples.text + 4 * (part / 1000), 3);
    std::memcpy(column + 7, kTriples.text + 4 * (part % 1000), 3);
    const char sign = units.negative ? '-' : ' ';
    if (whole < 10) {
        column[0] = ' ';
        column[1] = sign;
    } else if (whole < 100) {
        column[0] = sign;
    }
    return true;
}

namespace {

// digits / 10^decimals as the nearest float, or false when the double quotient lies next to
// a midpoint between two floats (where rounding twice could differ from rounding once).
inline bool nearestFloat(std::uint64_t digits, int decimals, bool negative, float& value) {
    const double quotient = static_cast<double>(digits) / kPowers[decimals];
    const std::uint64_t low = std::bit_cast<std::uint64_t>(quotient) & 0x1FFFFFFF;
    constexpr std::uint64_t kMidpoint = 0x10000000;
    if (low + 1 >= kMidpoint && low <= kMidpoint + 1)
        return false;
    const auto single = static_cast<float>(quotient);
    value = negative ? -single : single;
    return true;
}

inline unsigned digitOf(char c) {
    return static_cast<unsigned>(c - '0');
}

} // namespace

bool isStableColumn(const char* c) {
    bool shape =
        c[0] == ' ' && (c[1] == ' ' || c[1] == '-') && c[2] >= '0' && c[2] <= '7' && c[3] == '.';
    for (int k = 4; k < 10; ++k)
        shape = shape && digitOf(c[k]) <= 9;
    return shape;
}

bool parsePlainColumn(const char* c, float& value) {
    bool negative = false;
    if (!isPlainColumn(c, negative))
        return false;
    unsigned fraction = 0;
    for (int k = 4; k < 10; ++k)
        fraction = fraction * 10 + digitOf(c[k]);
    unsigned whole = digitOf(c[2]);
    if (digitOf(c[1]) <= 9) {
        whole += 10 * digitOf(c[1]);
        if (digitOf(c[0]) <= 9)
            whole += 100 * digitOf(c[0]);
    }
    return nearestFloat(std::uint64_t{whole} * kMillion + fraction, kDecimals, negative, value);
}

bool parseShiftValue(const char* begin, const char* end, float& value, const char** stop) {
    const char* at = begin;
    while (at < end && (*at == ' ' || *at == '\t'))
        ++at;
    // The sign is taken here: strtof takes a plus sign, from_chars does not.
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-'))
        negative = *at++ == '-';

    // Plain decimals of up to 15 digits: the integer of all digits over a power of ten is
    // correctly rounded in double; rounding that to float is exact unless the double lies
    // next to a midpoint between two floats, which is left to from_chars.
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = 0;
    bool point = false;
    const char* p = at;
    for (; p < end; ++p) {
        if (isDigit(*p)) {
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
            ++count;
            decimals += point ? 1 : 0;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    const bool plain = count > 0 && count <= 15 &&
                       (p == end || (*p != 'e' && *p != 'E' && *p != 'x' && *p != 'X'));
    if (plain && nearestFloat(digits, decimals, negative, value)) {
        if (stop != nullptr)
            *stop = p;
        return true;
    }
    // Beyond float range (where strtof would give inf or 0) is no shift value either.
    if (at < end && *at == '-')
        return false; // a second sign
    auto result = std::from_chars(at, end, value, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    if (negative)
        value = -value;
    if (stop != nullptr)
        *stop = result.ptr;
    return true;
}

// The shift line: four 10-character columns, then CR LF.

std::size_t formatAsciiShift(const float values[kShiftValueCount], char* line) {
    char* at = line;
    for (std::size_t k = 0; k < kShiftValueCount; ++k) {
        if (formatShiftColumn(values[k], at)) {
            at += kAsciiShiftColumn;
            continue;
        }
        // Wider than its column: the line grows.
        char text[kShiftValueTextMax];
        std::size_t length = formatShiftValue(values[k], text);
        if (length < kAsciiShiftColumn) {
            std::memset(at, ' ', kAsciiShiftColumn - length);
            at += kAsciiShiftColumn - length;
        }
        std::memcpy(at, text, length);
        at += length;
    }
    *at++ = '\r';
    *at++ = '\n';
    return static_cast<std::size_t>(at - line);
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

bool parseAsciiShift(std::string_view text, float values[kShiftValueCount]) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (text.size() == kAsciiShiftText) {
        for (std::size_t k = 0; k < kShiftValueCount; ++k) {
            const char* column = begin + k * kAsciiShiftColumn;
            const char* columnEnd = column + kAsciiShiftColumn;
            if (parsePlainColumn(column, values[k]))
                continue;
            const char* stop = nullptr;
            if (!parseShiftValue(column, columnEnd, values[k], &stop))
                return false;
            while (stop < columnEnd && isBlank(*stop))
                ++stop;
            if (stop != columnEnd)
                return false;
        }
        return true;
    }
    // Other spacing: numbers one after another, separated by white space.
    const char* at = begin;
    for (std::size_t k = 0; k < kShiftValueCount; ++k) {
        while (at < end && (isBlank(*at) || *at == '\v' || *at == '\f'))
            ++at;
        if (at == end || !parseShiftValue(at, end, values[k], &at))
            return false;
    }
    return true;
}
