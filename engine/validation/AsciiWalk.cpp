// The release check's walk over an ASCII grid (.asc): header lines "KEYWORD value", shift
// lines of four numbers, an END line (layout: see ntv2/Layout.h).
//
// The walk goes by what each line is rather than by counts: a header is the run of lines
// that begin with a letter, shift lines are the run that begin with a number. So a GS_COUNT
// that disagrees with the lines that follow, a header record missing or out of place, or an
// END line too early are each reported and the walk reads on. The engine reads shift lines
// by position, so each must be 40 characters and CR LF.
#include "GridWalk.h"

#include "HeaderFields.h"
#include "LineReader.h"
#include "NumberParse.h"
#include "ShiftText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {
// Judges by the first nonblank character alone, so "-abc" counts as a shift line and is later
// reported as not holding four numbers, while a blank line is none and ends a run of shift lines.
bool isShiftLine(std::string_view text) {
    text = trimmed(text);
    return !text.empty() && (std::strchr("0123456789+-.", text.front()) != nullptr);
}

// Cuts the text to 40 characters and turns control characters into question marks, so that a
// garbage line can neither flood nor break up the report. Bytes above 0x7f pass unchanged.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text.substr(0, 40))
        out += static_cast<unsigned char>(c) >= ' ' && c != '\x7f' ? c : '?';
    return out + (text.size() > 40 ? "...\"" : "\"");
}

// A shift line of the usual shape whose four values lie in range: shifts of that shape always
// do (below 1000 seconds), accuracies when they are not negative. Told without reading the
// numbers, at a fraction of the cost of the copy loops' exact reading; any other shape is
// read in full.
bool plainSoundLine(const char* line) {
    // Column k starts at character 10 * k, so flags 2 and 3 belong to the accuracies. A negative
    // accuracy fails the test here, and the caller then parses the line and hands its values to
    // check.add.
    bool negative[4];
    for (int k = 0; k < 4; ++k)
        if (!isPlainColumn(line + 10 * k, negative[k]))
            return false;
    return !negative[2] && !negative[3];
}

// Walks the file with one line of lookahead: m_line is the current line, not yet consumed, and
// m_haveLine tells whether there is one. Each reading step starts at that line and leaves the
// first line it did not take for the next step. Results go into the report, where a sub-grid's
// index is its place in subGrids.
class CAsciiWalk {
public:
    CAsciiWalk(std::FILE* file, std::int64_t length, ValidationReport& report)
        : m_lines(file, blockFor(length)), m_length(length), m_report(report) {}

    void run();

private:
    bool nextLine();
    // Collects the header lines from the current one up to the next shift line, SUB_NAME
    // line (after the first) or END line.
    // Past kMaxHeaderLines lines a block keeps only their count, in m_uncollected.
    void collectHeader(std::vector<std::string>& texts, std::vector<std::int64_t>& numbers);
    static constexpr std::size_t kMaxHeaderLines = 256;
    // Counts up in collectHeader and is reported and set back to zero by extraLines, so the two
    // must be called in pairs, one pair for a header block.
    std::int64_t m_uncollected = 0;
    void readOverview();
    void readSubGrid(int index);
    void checkShiftLines(int index, std::int64_t columns);
    void checkEnd(int subGrids);

    // The records of a header block in their order; a finding for each one missing, out of
    // place or unknown.
    struct HeaderBlock {
        // texts, numbers and used run in parallel: entry i is one nonblank header line, its line
        // number in the file, and whether a record has claimed it. The lines are copied because
        // m_line is replaced as the walk reads on.
        std::vector<std::string> texts;
        std::vector<std::int64_t> numbers;
        std::vector<bool> used;
        std::size_t furthest = 0; // line of the record found furthest down so far
    };
    bool find(HeaderBlock& block, const Keyword& keyword, int index,
              const char* name, std::string_view& value);
    void extraLines(const HeaderBlock& block, int index, const char* name);
    void text(HeaderBlock& b, const Keyword& k, int index, const char* name, char* field);
    void integer(HeaderBlock& b, const Keyword& k, int index, const char* name,
                 std::int32_t& number);
    void real(HeaderBlock& b, const Keyword& k, int index, const char* name,
              double& number);

    CLineReader m_lines;
    std::int64_t m_length;
    ValidationReport& m_report;
    Line m_line;
    bool m_haveLine = false;
    // Set at the first LF warning, so a file written with LF throughout gets one such warning and
    // not one for each header line.
    bool m_lfHeaderNoted = false;
};

// Makes the next line current. Shift lines are left out of the LF warning because checkShiftLines
// counts their line ends as layout errors of the sub-grid.
bool CAsciiWalk::nextLine() {
    m_haveLine = m_lines.next(m_line);
    if (m_haveLine && m_line.end == LineEnd::Lf && !isShiftLine(m_line.text) && !m_lfHeaderNoted) {
        m_lfHeaderNoted = true;
        addFinding(m_report, FindingSeverity::Warning, -1, "line end",
                   formatText("line %lld ends with LF alone: the grid's lines should end with "
                              "CR LF",
                              static_cast<long long>(m_line.number)));
    }
    return m_haveLine;
}

// Expects m_line to be the block's first line. A shift line or a line with control characters
// stops it at once, even as the first line, and stays current for the caller.
void CAsciiWalk::collectHeader(std::vector<std::string>& texts, std::vector<std::int64_t>& numbers) {
    std::string_view ignored;
    bool first = true;
    while (m_haveLine && !isShiftLine(m_line.text) && !m_line.control) {
        // A sub-grid's header begins with its own SUB_NAME line, so the stop test must pass over
        // the first line, or the block would come out empty and the walk would not move on.
        if (!first && (recordValue(m_line.text, kw::subName, ignored) ||
                       recordValue(m_line.text, kw::end, ignored)))
            break;
        // Blank lines are dropped and do not count towards the limit. With 300 nonblank lines, 256
        // are kept and m_uncollected becomes 44, which bounds the memory a file of stray text can
        // take.
        if (!trimmed(m_line.text).empty() && texts.size() >= kMaxHeaderLines) {
            ++m_uncollected;
        } else if (!trimmed(m_line.text).empty()) {
            texts.emplace_back(m_line.text);
            numbers.push_back(m_line.number);
        }
        first = false;
        nextLine();
    }
}

// Claims the first unclaimed line that holds the keyword and returns its value; a missing record
// gives a finding and false. A duplicate stays unclaimed, so extraLines reports it. The callers
// must ask for the records in the order the format gives them, since the out-of-place test
// compares against the records found earlier.
bool CAsciiWalk::find(HeaderBlock& block, const Keyword& keyword, int index,
                      const char* name, std::string_view& value) {
    for (std::size_t i = 0; i < block.texts.size(); ++i) {
        if (block.used[i] || !recordValue(block.texts[i], keyword, value))
            continue;
        block.used[i] = true;
        // Out of place: above a record that belongs before it. A missing record moves the
        // later ones up a line without putting them out of order.
        const bool outOfOrder = i < block.furthest;
        // Take the lines NUM_OREC, NUM_FILE, NUM_SREC: the lookup of NUM_SREC finds index 2 and
        // moves furthest to 2, then NUM_FILE is found at index 1, above it, and gets the finding.
        // The mark does not move back up, so one record far down can put several later lookups out
        // of place.
        block.furthest = std::max(block.furthest, i);
        if (outOfOrder)
            addFinding(m_report, FindingSeverity::Error, index, keyword.name,
                       formatText("the record is on line %lld, out of its place in the header",
                                  static_cast<long long>(block.numbers[i])),
                       name);
        // startsWithKeyword gives the length of the keyword that matched. Length and letters are
        // both compared with the alias, since a name of the same length would pass the length test
        // alone.
        std::size_t used = 0;
        startsWithKeyword(block.texts[i], keyword, &used);
        if (!keyword.alias.empty() && used == keyword.alias.size() &&
            sameTextIgnoringCase(std::string_view(block.texts[i]).substr(0, used), keyword.alias))
            addFinding(m_report, FindingSeverity::Warning, index, keyword.name,
                       "the record's keyword is " + std::string(keyword.alias) + ", not " +
                           std::string(keyword.name) + "; other tools may not read it",
                       name);
        return true;
    }
    addFinding(m_report, FindingSeverity::Error, index, keyword.name,
               "the header has no " + std::string(keyword.name) + " record", name);
    return false;
}

// Must run after the block's last lookup: what is still unclaimed by then is an unknown keyword or
// a repeated record.
void CAsciiWalk::extraLines(const HeaderBlock& block, int index, const char* name) {
    // The count is above zero only once the block holds its full 256 lines, so numbers is not
    // empty here and its last entry is the last line kept.
    if (m_uncollected > 0)
        addFinding(m_report, FindingSeverity::Error, index, "header",
                   formatText("%lld more lines after line %lld are no record of this header",
                              static_cast<long long>(m_uncollected),
                              static_cast<long long>(block.numbers.back())),
                   name);
    m_uncollected = 0;
    for (std::size_t i = 0; i < block.texts.size(); ++i)
        if (!block.used[i])
            addFinding(m_report, FindingSeverity::Error, index, "header",
                       formatText("line %lld is no record of this header: ",
                                  static_cast<long long>(block.numbers[i])) +
                           quoted(block.texts[i]),
                       name);
}

void CAsciiWalk::text(HeaderBlock& b, const Keyword& k, int index, const char* name,
                      char* field) {
    std::string_view value;
    // The field is reset before the lookup, so a missing record does not leave earlier contents in
    // it.
    holdText(field, "", 0);
    if (!find(b, k, index, name, value))
        return;
    if (value.size() > kTextSize)
        addFinding(m_report, FindingSeverity::Error, index, k.name,
                   "the text " + quoted(value) + " is longer than the 8 characters a field holds",
                   name);
    holdText(field, value.data(), value.size());
}

// Leaves zero in number when the record is missing, unreadable or out of range, with a finding in
// each case. The value is parsed wide first, so 3000000000 is read whole, found to be above
// 2147483647 and reported instead of wrapping to a negative count.
void CAsciiWalk::integer(HeaderBlock& b, const Keyword& k, int index,
                         const char* name, std::int32_t& number) {
    std::string_view value;
    number = 0;
    if (!find(b, k, index, name, value))
        return;
    long long wide = 0;
    if (!parseNumber(value, wide) || wide < std::numeric_limits<std::int32_t>::min() ||
        wide > std::numeric_limits<std::int32_t>::max())
        addFinding(m_report, FindingSeverity::Error, index, k.name,
                   "the value " + quoted(value) + " is no 32-bit whole number", name);
    else
        number = static_cast<std::int32_t>(wide);
}

// Leaves NaN in number when there is no usable value. Comparisons with NaN are false, so tests
// such as E_LONG < W_LONG fail for a missing record, where a zero could pass as a real angle.
void CAsciiWalk::real(HeaderBlock& b, const Keyword& k, int index, const char* name,
                      double& number) {
    std::string_view value;
    number = std::numeric_limits<double>::quiet_NaN();
    if (!find(b, k, index, name, value))
        return;
    if (!parseNumber(value, number)) {
        // The failed parse was given number itself, so the NaN is set again whatever the parse
        // left there.
        number = std::numeric_limits<double>::quiet_NaN();
        addFinding(m_report, FindingSeverity::Error, index, k.name,
                   "the value " + quoted(value) + " is no number", name);
    }
}

// Reads the overview block in the order of its records; the index -1 and the null name mark
// findings that belong to no sub-grid. It must come before the first readSubGrid, which takes the
// angle unit from GS_TYPE, and before checkEnd, which compares NUM_FILE.
void CAsciiWalk::readOverview() {
    HeaderBlock b;
    collectHeader(b.texts, b.numbers);
    b.used.assign(b.texts.size(), false);
    GridFileInfo& o = m_report.overview;
    integer(b, kw::numOrec, -1, nullptr, o.NUM_OREC);
    integer(b, kw::numSrec, -1, nullptr, o.NUM_SREC);
    integer(b, kw::numFile, -1, nullptr, o.NUM_FILE);
    text(b, kw::gsType, -1, nullptr, o.GS_TYPE);
    text(b, kw::version, -1, nullptr, o.VERSION);
    text(b, kw::systemF, -1, nullptr, o.SYSTEM_F);
    text(b, kw::systemT, -1, nullptr, o.SYSTEM_T);
    real(b, kw::majorF, -1, nullptr, o.MAJOR_F);
    real(b, kw::minorF, -1, nullptr, o.MINOR_F);
    real(b, kw::majorT, -1, nullptr, o.MAJOR_T);
    real(b, kw::minorT, -1, nullptr, o.MINOR_T);
    extraLines(b, -1, nullptr);
}

// Reads one header, stores it in the report, checks it, then goes on to its shift lines. It adds
// exactly one entry to subGrids whatever is missing, which keeps index equal to the entry's
// position.
void CAsciiWalk::readSubGrid(int index) {
    HeaderBlock b;
    collectHeader(b.texts, b.numbers);
    b.used.assign(b.texts.size(), false);
    SubGridInfo g{};
    std::string_view name;
    // The name is taken from the first line ahead of the regular lookups, so that findings about
    // the header, even about SUB_NAME itself, can say which sub-grid they mean.
    if (!b.texts.empty() && recordValue(b.texts[0], kw::subName, name))
        holdText(g.SUB_NAME, name.data(), std::min<std::size_t>(name.size(), kTextSize));
    // A separate copy is needed because the SUB_NAME lookup below resets g.SUB_NAME while the name
    // is still in use for its findings.
    char held[kNameSize];
    copyName(held, g.SUB_NAME);
    text(b, kw::subName, index, held, g.SUB_NAME);
    text(b, kw::parent, index, held, g.PARENT);
    text(b, kw::created, index, held, g.CREATED);
    text(b, kw::updated, index, held, g.UPDATED);
    real(b, kw::sLat, index, held, g.S_LAT);
    real(b, kw::nLat, index, held, g.N_LAT);
    real(b, kw::eLong, index, held, g.E_LONG);
    real(b, kw::wLong, index, held, g.W_LONG);
    real(b, kw::latInc, index, held, g.LAT_INC);
    real(b, kw::longInc, index, held, g.LONG_INC);
    integer(b, kw::gsCount, index, held, g.GS_COUNT);
    extraLines(b, index, held);
    // Angles are converted to seconds before the entry is stored, because the checks that follow
    // read it from the report and not from g.
    const double unit = secondsPerAngleUnit(m_report.overview.GS_TYPE);
    for (double* angle : {&g.S_LAT, &g.N_LAT, &g.E_LONG, &g.W_LONG, &g.LAT_INC, &g.LONG_INC})
        *angle *= unit;
    m_report.subGrids.push_back(g);
    checkSubGridFields(m_report, index);
    checkAsciiAngleDecimals(m_report, index);
    // Stays 0 when the increment is not positive, the limits are reversed or a value is NaN. The
    // western limit is the larger number here, so the width is W_LONG minus E_LONG.
    std::int64_t columns = 0;
    if (g.LONG_INC > 0.0 && g.E_LONG < g.W_LONG)
        columns = std::max<std::int64_t>(0, nodesAlong(g.W_LONG - g.E_LONG, g.LONG_INC, unit));
    checkShiftLines(index, columns);
}

// Feeds the run of shift lines to the check, starting at the current line. For each kind of fault
// it keeps a count and the first record concerned, so a grid with a million bad lines gets one
// finding per kind and not a million.
void CAsciiWalk::checkShiftLines(int index, std::int64_t columns) {
    CShiftCheck check(m_report, index, columns);
    std::int64_t badLayout = 0, firstBadLayout = 0, unread = 0, firstUnread = 0;
    std::int64_t tabbed = 0, firstTabbed = 0;
    auto noteTab = [&](std::string_view text, std::int64_t record) {
        if (text.find('\t') != std::string_view::npos && tabbed++ == 0)
            firstTabbed = record;
    };
    std::size_t badLength = 0;
    LineEnd badEnd = LineEnd::CrLf;
    float values[4];
    while (m_haveLine && isShiftLine(m_line.text) && !m_line.control) {
        // The number of records added so far is this line's index from zero; the findings add 1 to
        // it.
        const std::int64_t record = check.records();
        // A line of the wrong length or line end is still parsed below, so its values are checked
        // as well; the layout finding shows the length and end of the first such line.
        if (m_line.text.size() != kAsciiShiftText || m_line.end != LineEnd::CrLf) {
            if (badLayout++ == 0) {
                firstBadLayout = record;
                badLength = m_line.text.size();
                badEnd = m_line.end;
            }
        }
        noteTab(m_line.text, record);
        if (parseAsciiShift(m_line.text, values)) {
            check.add(values);
        } else {
            if (unread++ == 0)
                firstUnread = record;
            // An unreadable line still counts as a record, with zeros for its values. Without it
            // the later records would move up one place in their rows, and the count compared with
            // GS_COUNT would fall short.
            const float nothing[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            check.add(nothing);
        }
        // Lines of the usual shape straight from the buffer: four numbers parsed from 40
        // characters hold no line end or control character.
        const char* fixed = nullptr;
        // Runs through the following lines without nextLine, so m_line keeps its old content until
        // the call after this loop. Lines of plain shape are counted without their values, others
        // without a tab are parsed, and the first that fits neither stays in the reader for the
        // full examination above.
        while ((fixed = m_lines.peekFixed(kAsciiShiftLine)) != nullptr) {
            if (plainSoundLine(fixed)) {
                check.addSound();
            } else if (std::memchr(fixed, '\t', kAsciiShiftText) == nullptr &&
                       parseAsciiShift(std::string_view(fixed, kAsciiShiftText), values)) {
                check.add(values);
            } else {
                break;
            }
            m_lines.skip(kAsciiShiftLine);
        }
        nextLine();
    }
    const SubGridInfo& g = m_report.subGrids[static_cast<std::size_t>(index)];
    // The count includes the record the message names, so 3 bad lines give "(and 2 more lines)"
    // and a single one adds nothing.
    auto more = [](std::int64_t n) {
        return n > 1 ? formatText(" (and %lld more lines)", static_cast<long long>(n - 1))
                     : std::string();
    };
    if (badLayout > 0)
        addFinding(m_report, FindingSeverity::Error, index, "shift line",
                   formatText("shift record %lld is %zu characters and %s, not 40 and CR LF: the "
                              "engine reads shift lines by position",
                              static_cast<long long>(firstBadLayout + 1), badLength,
                              badEnd == LineEnd::CrLf ? "CR LF"
                              : badEnd == LineEnd::Lf ? "LF alone"
                                                      : "no line end") +
                       more(badLayout));
    if (tabbed > 0)
        addFinding(m_report, FindingSeverity::Error, index, "shift line",
                   formatText("shift record %lld holds a tab where its columns of "
                              "ten characters have blanks",
                              static_cast<long long>(firstTabbed + 1)) +
                       more(tabbed));
    if (unread > 0)
        addFinding(m_report, FindingSeverity::Error, index, "shift line",
                   formatText("shift record %lld does not hold four numbers",
                              static_cast<long long>(firstUnread + 1)) +
                       more(unread));
    // Compared with the lines found, unreadable ones included, so one bad line does not also show
    // up as a wrong GS_COUNT.
    if (check.records() != g.GS_COUNT)
        addFinding(m_report, FindingSeverity::Error, index, "GS_COUNT",
                   formatText("GS_COUNT is %d, but %lld shift lines follow the header",
                              static_cast<int>(g.GS_COUNT), static_cast<long long>(check.records())));
    // Comes last, once the check has been given the sub-grid's whole run of records.
    check.finish();
}

// Expects the line that ended the sub-grid loop to be current still; subGrids is the number of
// headers read.
void CAsciiWalk::checkEnd(int subGrids) {
    const GridFileInfo& o = m_report.overview;
    if (subGrids != o.NUM_FILE)
        addFinding(m_report, FindingSeverity::Error, -1, "NUM_FILE",
                   formatText("NUM_FILE is %d, but the file holds %d sub-grids",
                              static_cast<int>(o.NUM_FILE), subGrids));
    std::string_view value;
    if (!m_haveLine) {
        addFinding(m_report, FindingSeverity::Error, -1, "END",
                   "the file has no END line after its last sub-grid");
        return;
    }
    if (!recordValue(m_line.text, kw::end, value)) {
        addFinding(m_report, FindingSeverity::Error, -1, "END",
                   formatText("line %lld stands where the END line belongs: ",
                              static_cast<long long>(m_line.number)) +
                       quoted(m_line.text));
        return;
    }
    double end = 0.0;
    // The tolerance is relative, one part in 10^9, or about 3.3e23 at 3.33e32, which leaves room
    // for a value printed with few digits. The comparison is written negated so that NaN gets the
    // warning too.
    if (!parseNumber(value, end) || !(std::fabs(end - kEndValue) <= kEndValue * 1e-9))
        addFinding(m_report, FindingSeverity::Warning, -1, "END",
                   "the END line's value is " + quoted(value) + ", not 3.33e+032");
    // The reader stands just behind the END line, as no line has been fetched since. Reading on
    // before this point would hide trailing bytes from the count.
    const std::int64_t after = m_length - m_lines.position();
    if (after > 0)
        addFinding(m_report, FindingSeverity::Error, -1, "END",
                   formatText("%lld bytes follow the END line", static_cast<long long>(after)));
}

// Runs the steps in the order they depend on: overview, sub-grids, then the tree and the END line.
// A file whose first line is not NUM_OREC gets one finding and no further checks, as the rest
// would be noise.
void CAsciiWalk::run() {
    m_report.encoding = "ASCII";
    if (!nextLine() || m_line.control || m_line.tooLong) {
        addFinding(m_report, FindingSeverity::Error, -1, "NUM_OREC",
                   "the file does not begin with a text line: it is no NTv2 ASCII grid");
        return;
    }
    // The mark is removed from the current line, the one readOverview collects, because the
    // keyword test would otherwise fail on the first record.
    if (m_line.text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        m_line.text.remove_prefix(kByteOrderMark.size());
        addFinding(m_report, FindingSeverity::Warning, -1, "NUM_OREC",
                   "the file begins with a UTF-8 byte order mark, which some readers refuse");
    }
    std::string_view value;
    if (!recordValue(m_line.text, kw::numOrec, value)) {
        addFinding(m_report, FindingSeverity::Error, -1, "NUM_OREC",
                   "the file does not begin with a NUM_OREC line: it is no NTv2 ASCII grid");
        return;
    }
    readOverview();
    checkOverviewFields(m_report);

    int index = 0;
    while (m_haveLine && index < 1000000) {
        // This test must precede the reading: collectHeader and checkShiftLines take no line with
        // control characters, so a SUB_NAME line holding one would yield empty sub-grids round
        // after round without the walk moving on.
        if (m_line.control) {
            addFinding(m_report, FindingSeverity::Error, -1, "header",
                       formatText("line %lld holds control characters: the walk stops here",
                                  static_cast<long long>(m_line.number)));
            checkSubGridTree(m_report);
            return;
        }
        if (recordValue(m_line.text, kw::end, value))
            break;
        if (!recordValue(m_line.text, kw::subName, value)) {
            addFinding(m_report, FindingSeverity::Error, index, "SUB_NAME",
                       formatText("line %lld stands where a SUB_NAME line or the END line "
                                  "belongs: ",
                                  static_cast<long long>(m_line.number)) +
                           quoted(m_line.text));
            // Stray shift lines count for no sub-grid; the next header may still be found.
            while (m_haveLine && (isShiftLine(m_line.text) ||
                                  !(recordValue(m_line.text, kw::subName, value) ||
                                    recordValue(m_line.text, kw::end, value))))
                nextLine();
            // The index is not raised, so the next sub-grid found takes the place after the last
            // one stored.
            continue;
        }
        readSubGrid(index++);
    }
    // Waits until the loop is over, so that the tree is judged with all the sub-grids read,
    // wherever parent and child stand in the file.
    checkSubGridTree(m_report);
    checkEnd(index);
}
} // namespace

// The walker lives for this one call; what it found stays in report.
void walkAsciiGrid(std::FILE* file, std::int64_t length, ValidationReport& report) {
    CAsciiWalk(file, length, report).run();
}
