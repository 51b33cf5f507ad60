// The parts of the release check (GridValidator.h) that its walks over the two encodings
// share: findings, the shift value check and the header checks run once a walk is done.
// Engine-internal.
#pragma once

#include "GridValidator.h"
#include "HeaderFields.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// A held 8-character text without its trailing blanks.
std::string trimmedText(const char* held);

// Adds a finding about sub-grid `index` of the report (its name taken from the report's
// table when it holds that entry, else from name), or about the file when index is -1.
void addFinding(ValidationReport& report, FindingSeverity severity, int index,
                std::string_view field, std::string message, const char* name = nullptr);

// The field of an overlap between siblings.
inline constexpr const char* kOverlapField = "S_LAT/N_LAT/E_LONG/W_LONG";

// Printf-style text for findings.
std::string formatText(const char* pattern, ...)
#if defined(__MINGW32__)
    __attribute__((format(gnu_printf, 1, 2))) // MinGW's C99 printf, as on Linux
#elif defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The shift records of one sub-grid, checked value by value as a walk reads them. Only the
// first faulty record of each kind is named, with the count of the others, so that a grid
// of millions of bad values still gets a short report.
class CShiftCheck {
public:
    // columns: nodes per row from the sub-grid's header, or 0 when they cannot be told.
    CShiftCheck(ValidationReport& report, int index, std::int64_t columns);
    CShiftCheck(const CShiftCheck&) = delete;
    CShiftCheck& operator=(const CShiftCheck&) = delete;

    // The four values of the next record: latitude shift, longitude shift, their accuracies.
    void add(const float values[4]) {
        for (int v = 0; v < 4; ++v)
            if (!(values[v] >= m_lowest[v] && values[v] <= kHighest)) // NaN fails both
                note(v, values[v]);
        ++m_records;
    }
    // Many records at once, four values each: a pass without branches first, so that a block
    // of sound values costs no more than reading it.
    void addBlock(const float* values, std::size_t records);
    // A record whose four values the caller found in range.
    void addSound() { ++m_records; }
    std::int64_t records() const { return m_records; }
    // Writes the findings of the records seen; call once, after the last record.
    void finish();

private:
    static constexpr float kHighest = 3600.0f; // seconds: no datum shift comes near a degree
    void note(int value, float number);
    std::string recordText(std::int64_t record) const;

    ValidationReport& m_report;
    int m_index;
    std::int64_t m_columns;
    std::int64_t m_records = 0;
    float m_lowest[4] = {-kHighest, -kHighest, 0.0f, 0.0f}; // accuracies are never negative
    struct Fault {
        std::int64_t count = 0;
        std::int64_t first = 0;
        float value = 0.0f;
    };
    Fault m_nonFinite[4];
    Fault m_implausible[4];
};

// Once a walk has read the headers: the overview fields, each sub-grid's own fields, then the
// tree (parents, cycles, nesting, siblings, names).
void checkOverviewFields(ValidationReport& report);
void checkSubGridFields(ValidationReport& report, int index);
// An ASCII grid in DEGREES or RADIANS whose interval, in seconds, is no round value: its six
// decimals may have moved the far nodes from where the grid's maker had them (a warning).
void checkAsciiAngleDecimals(ValidationReport& report, int index);
void checkSubGridTree(ValidationReport& report);

// The walks: read the whole file from its start, filling the report.
void walkBinaryGrid(std::FILE* file, std::int64_t length, ValidationReport& report);
void walkAsciiGrid(std::FILE* file, std::int64_t length, ValidationReport& report);
// A .tif: read through the GTG reader (the file's own structure is libtiff's to check).
void walkGtgGrid(const std::string& path, ValidationReport& report);

// The read size of both walks: records are taken in big blocks, never one by one.
inline constexpr std::size_t kWalkBlockSize = std::size_t(4) << 20;
// The block for a file of that length: no bigger than the file (rounded up to a record).
inline std::size_t blockFor(std::int64_t length) {
    constexpr std::size_t kRecord = 16;
    const std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
    return wanted >= kWalkBlockSize ? kWalkBlockSize : (wanted / kRecord + 1) * kRecord;
}
