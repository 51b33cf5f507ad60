// The release check of a grid file: everything a maintainer must know before shipping it,
// each finding naming the sub-grid and the header field (or shift value) it is about.
//
// Unlike the header reader, which refuses a grid at its first fault, the check reads as far
// as the file lets it: a wrong GS_COUNT, a keyword out of place or a file cut short are
// reported and the walk goes on where it can, so one run lists every fault it can see.
#pragma once

#include "GridFileInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

enum class FindingSeverity { Warning, Error };

struct ValidationFinding {
    FindingSeverity severity = FindingSeverity::Error;
    int subGridIndex = -1; // position in the file (from 0), -1 for the file as a whole
    std::string subGrid;   // SUB_NAME without its padding; empty for the file as a whole
    std::string field;     // NTv2 keyword ("GS_COUNT"), or a shift value's name
    std::string message;   // one sentence, no line end
};

// What the walk found in the file, whether or not it is sound.
//
// Findings are handed to onFinding as they are made when it is set (the CLI streams them),
// else kept in findings. Either way one kind of finding (its field) is given at most
// kMaxRepeats times per sub-grid; the rest are counted and summed up in one finding each
// when the walk ends ("and 3,997 more overlaps of OVR0001"), so a report stays short and
// small whatever the file.
struct ValidationReport {
    static constexpr int kMaxRepeats = 3;

    std::string encoding;   // "binary", "binary, obsolete layout", "ASCII"; empty if unread
    bool bigEndian = false; // a binary file in big-endian byte order
    GridFileInfo overview{}; // overview fields as read (pSubGrids unused)
    std::vector<SubGridInfo> subGrids; // every sub-grid header read, angles in seconds
    std::int64_t shiftRecords = 0;     // shift records read and checked
    std::vector<ValidationFinding> findings;
    std::function<void(const ValidationFinding&)> onFinding;

    int errors() const { return static_cast<int>(m_errors); }
    int warnings() const { return static_cast<int>(m_warnings); }
    std::int64_t findingCount() const { return m_errors + m_warnings; }
    // Sound: no error. strict: no warning either.
    bool sound(bool strict) const { return errors() == 0 && (!strict || warnings() == 0); }

    // Adds a finding (see addFinding in GridWalk.h); false when it was over its kind's cap.
    bool add(ValidationFinding finding);
    // Counts count more findings of that kind than were made one by one.
    void addMore(int index, const std::string& field, FindingSeverity severity,
                 const std::string& subGrid, std::int64_t count);
    // The summaries of the findings over their caps; called once, when the walk is done.
    void finishRepeats();

private:
    struct Repeats {
        int shown = 0;
        std::int64_t more = 0;
        FindingSeverity severity = FindingSeverity::Error;
        std::string subGrid;
    };
    Repeats& repeatsOf(int index, const std::string& field);
    std::unordered_map<std::uint64_t, Repeats> m_repeats; // by sub-grid index and field number
    std::map<std::string, std::uint32_t> m_fieldNumbers;  // the few field names, numbered
    std::vector<std::string> m_fields;
    std::int64_t m_errors = 0, m_warnings = 0;
};

// Checks the grid at path. Returns 0 when the file could be opened and read as bytes (the
// report then says what is wrong, if anything), or 1 when it cannot be opened for reading.
// The encoding is the one the first bytes show, as the header reader takes it; an extension
// other than gsb, asc or tif, or one that names another encoding, is a warning.
// nameless: the file has no name of its own (a copy of a stream), so no extension to weigh.
int validateGrid(const std::string& path, ValidationReport& report, bool nameless = false);
