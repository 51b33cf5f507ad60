// Shift values of a sub-grid as the release check sees them: every value must be a number,
// and shifts and accuracies must lie where a datum shift can (in seconds of arc).
#include "GridWalk.h"

#include <cmath>

namespace {
// Checks records in blocks and keeps, for each of a record's four values, the first fault and the
// number of faults of two kinds: not finite, and out of range. Sound blocks are only counted; a
// block with a fault is gone through again record by record, and note keeps what is wrong.
// Findings are made only in finish, at most eight per sub-grid. The names stand in the order of
// the values in a record.
const char* const kValueNames[4] = {"latitude shift", "longitude shift", "latitude accuracy",
                                    "longitude accuracy"};
}

CShiftCheck::CShiftCheck(ValidationReport& report, int index, std::int64_t columns)
    : m_report(report), m_index(index), m_columns(columns) {}

void CShiftCheck::addBlock(const float* values, std::size_t records) {
    bool sound = true;
    for (std::size_t r = 0; r < records; ++r) {
        const float* v = values + 4 * r;
        // & rather than &&: no branch, so the loop vectorises.
        sound &= (v[0] >= m_lowest[0]) & (v[0] <= kHighest) & (v[1] >= m_lowest[1]) &
                 (v[1] <= kHighest) & (v[2] >= m_lowest[2]) & (v[2] <= kHighest) &
                 (v[3] >= m_lowest[3]) & (v[3] <= kHighest);
    }
    // The pass above leaves m_records alone, so the second pass numbers the block's records
    // correctly from its first one.
    if (sound) {
        m_records += static_cast<std::int64_t>(records);
        return;
    }
    for (std::size_t r = 0; r < records; ++r)
        add(values + 4 * r);
}

void CShiftCheck::note(int value, float number) {
    // An infinity counts as non-finite, not as out of range; an accuracy of -1 is finite and so
    // implausible.
    Fault& fault = std::isfinite(number) ? m_implausible[value] : m_nonFinite[value];
    if (fault.count++ == 0) {
        // add raises m_records only after a record's four values, so here it is still this
        // record's index, from 0.
        fault.first = m_records;
        fault.value = number;
    }
}

// The record is numbered from 1, row and column from 0: index 25 with 10 columns gives record 26,
// row 2, column 5.
std::string CShiftCheck::recordText(std::int64_t record) const {
    if (m_columns > 0)
        return formatText("shift record %lld (row %lld, column %lld)",
                          static_cast<long long>(record + 1),
                          static_cast<long long>(record / m_columns),
                          static_cast<long long>(record % m_columns));
    return formatText("shift record %lld", static_cast<long long>(record + 1));
}

void CShiftCheck::finish() {
    for (int v = 0; v < 4; ++v) {
        auto others = [](const Fault& f) {
            // The count includes the record already named, so 5 faults read as 4 more.
            return f.count > 1 ? formatText(" (and %lld more records)",
                                            static_cast<long long>(f.count - 1))
                               : std::string();
        };
        if (m_nonFinite[v].count > 0)
            addFinding(m_report, FindingSeverity::Error, m_index, kValueNames[v],
                       recordText(m_nonFinite[v].first) + " holds " +
                           (std::isnan(m_nonFinite[v].value) ? "NaN" : "an infinity") +
                           others(m_nonFinite[v]));
        if (m_implausible[v].count > 0) {
            const bool accuracy = v >= 2;
            addFinding(m_report, FindingSeverity::Error, m_index, kValueNames[v],
                       recordText(m_implausible[v].first) +
                           formatText(" holds %g seconds, %s", m_implausible[v].value,
                                      accuracy ? "an accuracy below 0 or above 3600"
                                               : "a shift of more than a degree") +
                           others(m_implausible[v]));
        }
    }
    // Added to the total of the sub-grids before; a second call would count these records twice.
    m_report.shiftRecords += m_records;
}
