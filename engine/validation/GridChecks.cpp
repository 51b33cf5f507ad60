// The header checks of the release check: overview values, each sub-grid's own fields, and
// the tree the PARENT names make. All angles are seconds here, latitudes positive north and
// longitudes positive west, so E_LONG < W_LONG as S_LAT < N_LAT.
#include "GridWalk.h"

#include "GridGeometry.h"
#include "SubGridTree.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace {
constexpr double kSmallestAxis = 6.0e6; // metres: every earth ellipsoid lies in between
constexpr double kLargestAxis = 7.0e6;
// In seconds the two limits come to 1,296,000 and 324,000. The wider one also bounds the node
// intervals.
constexpr double kMaxAngleSeconds = 360.0 * kSecondsPerDegree;
constexpr double kMaxLatitudeSeconds = 90.0 * kSecondsPerDegree;

// Only the PARENT text decides this, so the answer does not depend on the tree having been built.
bool isTopLevel(const SubGridInfo& g) {
    return sameName(g.PARENT, kTopLevelParent);
}

// Header angles of a coarser unit are held to six decimals in ASCII files: edges compared
// in seconds differ by that much without being wrong.
double edgeTolerance(double unitSeconds) {
    // The larger of the two wins: fine units keep the fixed floor, while coarse ones get the size
    // of their own last decimal in seconds.
    return std::fmax(kStepTolerance, kSixDecimals * unitSeconds);
}

// True when value lies on a node line of the lattice from edge at interval.
bool onLattice(double value, double edge, double interval, double unitSeconds) {
    // The distance to the nearest node line is what counts. With edge 400 and interval 300, value
    // 1000 is 2 steps away with nothing left over, while 1050 rounds to 2 steps and leaves 50. The
    // interval must not be zero, which callers ensure through usableGeometry.
    const double span = value - edge;
    const double steps = std::round(span / interval);
    return std::fabs(span - steps * interval) <= latticeTolerance(span, interval, unitSeconds);
}

// Gate for the comparisons between sub-grids: those that fail it are skipped there without a
// finding, because checkSubGridFields reports the same defects on the sub-grid itself.
bool usableGeometry(const SubGridInfo& g) {
    // The order tests below would let an infinite edge through, since minus infinity is less than
    // any finite N_LAT.
    for (double v : {g.S_LAT, g.N_LAT, g.E_LONG, g.W_LONG, g.LAT_INC, g.LONG_INC})
        if (!std::isfinite(v))
            return false;
    return g.LAT_INC > 0.0 && g.LONG_INC > 0.0 && g.S_LAT < g.N_LAT && g.E_LONG < g.W_LONG;
}

std::string secondsText(double seconds) {
    return formatText("%.6f", seconds);
}

// Gives at most one finding per text, for the first bad byte. An index of -1 stands for the
// overview header. The last of the kNameSize bytes is not looked at.
void checkText(ValidationReport& report, int index, const char* field, const char* held) {
    for (int i = 0; i < kNameSize - 1; ++i) {
        // Where char is signed, a byte above 0x7f would be negative and would be taken for a
        // control character in the test against the blank.
        const unsigned char c = static_cast<unsigned char>(held[i]);
        if (c == 0) {
            // Held texts end in blanks: this NUL stands inside the text.
            const bool name = std::strcmp(field, "SUB_NAME") == 0 || std::strcmp(field, "PARENT") == 0;
            // A NUL in SUB_NAME or PARENT is an error because those texts link the sub-grids. In
            // the descriptive fields, such as VERSION or CREATED, it is only a warning.
            addFinding(report, name ? FindingSeverity::Error : FindingSeverity::Warning, index, field,
                       formatText("the text holds a NUL byte at its character %d: a reader that "
                                  "stops there reads \"",
                                  i + 1) +
                           std::string(held, static_cast<std::size_t>(i)) + "\"" +
                           (name ? ", and this tool refuses such a name" : ""));
            return;
        }
        if (c < ' ' || c == 0x7f) {
            addFinding(report, FindingSeverity::Error, index, field,
                       formatText("the text holds the control character 0x%02x", c));
            return;
        }
    }
}
} // namespace

std::string trimmedText(const char* held) {
    return trimmedName(held);
}

// printf-style, so each argument must match its pattern: callers cast 64-bit counts to long long
// for %lld. Text past 511 characters is cut off.
std::string formatText(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// The index counts from 0 into report.subGrids, and -1 means the whole file. The name argument is
// used only when the index is not in that table, so a caller can still label a finding for a
// sub-grid the report does not hold.
void addFinding(ValidationReport& report, FindingSeverity severity, int index,
                std::string_view field, std::string message, const char* name) {
    ValidationFinding finding;
    finding.severity = severity;
    finding.subGridIndex = index;
    if (index >= 0 && static_cast<std::size_t>(index) < report.subGrids.size())
        finding.subGrid = trimmedText(report.subGrids[static_cast<std::size_t>(index)].SUB_NAME);
    else if (name != nullptr)
        finding.subGrid = trimmedText(name);
    finding.field = std::string(field);
    finding.message = std::move(message);
    report.add(std::move(finding));
}

// Puts a comma wherever the number of digits still to come is a multiple of three: 1234567 has 6
// left after the first digit and 3 after the fourth, which gives 1,234,567. It expects a count of
// zero or more, as a sign would be counted like a digit.
std::string groupedCount(std::int64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Finds the counters for one pair of sub-grid and field, making them on first use. Each field name
// gets a number equal to its place in m_fields, so the push_back must directly follow a fresh
// emplace.
ValidationReport::Repeats& ValidationReport::repeatsOf(int index, const std::string& field) {
    auto [at, fresh] = m_fieldNumbers.emplace(field, static_cast<std::uint32_t>(m_fields.size()));
    if (fresh)
        m_fields.push_back(field);
    // The upper half holds index + 1, so the file's -1 becomes 0, and the lower half holds the
    // field number. Sub-grid 4 with field number 2 gives 5 in the upper half and 2 in the lower.
    // finishRepeats takes the key apart the same way.
    const std::uint64_t key = std::uint64_t(static_cast<std::uint32_t>(index + 1)) << 32 | at->second;
    return m_repeats[key];
}

// Returns true when the finding was passed on and false when it was only counted. The error and
// warning totals grow in both cases, so they cover the findings held back too.
bool ValidationReport::add(ValidationFinding finding) {
    Repeats& r = repeatsOf(finding.subGridIndex, finding.field);
    (finding.severity == FindingSeverity::Error ? m_errors : m_warnings) += 1;
    // The limit holds per sub-grid and field. Of kMaxRepeats + 3 findings for one pair, the last 3
    // end up in r.more, and finishRepeats turns them into a single line.
    if (r.shown >= kMaxRepeats) {
        // The first finding held back lends its severity and sub-grid name to the closing line.
        // Later ones only raise the count.
        if (r.more++ == 0) {
            r.severity = finding.severity;
            r.subGrid = finding.subGrid;
        }
        return false;
    }
    ++r.shown;
    // With a handler set, findings go straight to it and the findings list is not filled.
    if (onFinding)
        onFinding(finding);
    else
        findings.push_back(std::move(finding));
    return true;
}

// Adds findings that were counted elsewhere without being built one by one. They go into the
// totals here, so count must leave out those already given to add.
void ValidationReport::addMore(int index, const std::string& field, FindingSeverity severity,
                               const std::string& subGrid, std::int64_t count) {
    Repeats& r = repeatsOf(index, field);
    (severity == FindingSeverity::Error ? m_errors : m_warnings) += count;
    if (r.more == 0) {
        r.severity = severity;
        r.subGrid = subGrid;
    }
    r.more += count;
}

// Call this once, after the last check: the counters are not reset, so a second call would give
// the same closing lines again.
void ValidationReport::finishRepeats() {
    // In the order of sub-grid, then field name.
    std::vector<std::tuple<int, std::string, const Repeats*>> over;
    // Undoes the packing of repeatsOf: an upper half of 5 is sub-grid 4, and 0 is the file itself.
    // The pointers into m_repeats are used below, so the table must stay unchanged until the loop
    // ends.
    for (const auto& [key, r] : m_repeats)
        if (r.more > 0)
            over.emplace_back(static_cast<int>(key >> 32) - 1, m_fields[key & 0xffffffffu], &r);
    // Field numbers follow the order of first use, so the names themselves are compared. The
    // file's index of -1 puts its lines first.
    std::sort(over.begin(), over.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    for (const auto& [index, field, r] : over) {
        ValidationFinding f;
        f.severity = r->severity;
        f.subGridIndex = index;
        f.subGrid = r->subGrid;
        f.field = field;
        // People count sub-grids from 1, so an unnamed one at index 4 is shown as "sub-grid #5".
        const std::string place = index < 0 ? std::string("the file")
                                  : r->subGrid.empty() ? "sub-grid #" + std::to_string(index + 1)
                                                       : r->subGrid;
        f.message = "and " + groupedCount(r->more) +
                    (field == kOverlapField ? " more overlaps of " + place
                                            : " more findings of " + field + " for " + place);
        // Counted already when they were made.
        if (onFinding)
            onFinding(f);
        else
            findings.push_back(std::move(f));
    }
}

void checkOverviewFields(ValidationReport& report) {
    const GridFileInfo& o = report.overview;
    const auto error = FindingSeverity::Error;
    if (o.NUM_OREC != 11)
        addFinding(report, error, -1, "NUM_OREC",
                   formatText("NUM_OREC is %d; an NTv2 overview header has 11 records",
                              static_cast<int>(o.NUM_OREC)));
    if (o.NUM_SREC != 11)
        addFinding(report, error, -1, "NUM_SREC",
                   formatText("NUM_SREC is %d; an NTv2 sub-grid header has 11 records",
                              static_cast<int>(o.NUM_SREC)));
    // SECONDS needs no finding, hence the empty branch. The other known units are only a warning,
    // as the grid can still be understood.
    if (sameName(o.GS_TYPE, "SECONDS ")) {
    } else if (sameName(o.GS_TYPE, "MINUTES ") || sameName(o.GS_TYPE, "DEGREES ") ||
               sameName(o.GS_TYPE, kRadiansType)) {
        addFinding(report, FindingSeverity::Warning, -1, "GS_TYPE",
                   "GS_TYPE is " + trimmedText(o.GS_TYPE) +
                       ", not SECONDS: PROJ will not read this grid");
    } else {
        addFinding(report, error, -1, "GS_TYPE",
                   "GS_TYPE \"" + trimmedText(o.GS_TYPE) +
                       "\" names no angle unit (SECONDS, MINUTES, DEGREES or RADIANS); it is "
                       "taken as SECONDS, and PROJ will not read the grid");
    }
    checkText(report, -1, "GS_TYPE", o.GS_TYPE);
    checkText(report, -1, "VERSION", o.VERSION);
    checkText(report, -1, "SYSTEM_F", o.SYSTEM_F);
    checkText(report, -1, "SYSTEM_T", o.SYSTEM_T);
    const struct {
        const char* field;
        double value;
    } axes[] = {{"MAJOR_F", o.MAJOR_F}, {"MINOR_F", o.MINOR_F}, {"MAJOR_T", o.MAJOR_T},
                {"MINOR_T", o.MINOR_T}};
    // The finite test has to come first: a NaN fails both range comparisons and would pass without
    // a finding.
    for (const auto& axis : axes) {
        if (!std::isfinite(axis.value))
            addFinding(report, error, -1, axis.field, "the ellipsoid axis is not a number");
        else if (axis.value < kSmallestAxis || axis.value > kLargestAxis)
            addFinding(report, FindingSeverity::Warning, -1, axis.field,
                       formatText("the ellipsoid axis is %.3f metres, no earth ellipsoid's",
                                  axis.value));
    }
    // Equal axes, a sphere, are accepted. A NaN compares false here, so it gets no second finding.
    if (o.MINOR_F > o.MAJOR_F)
        addFinding(report, FindingSeverity::Warning, -1, "MINOR_F",
                   "the source ellipsoid's minor axis is longer than its major axis");
    if (o.MINOR_T > o.MAJOR_T)
        addFinding(report, FindingSeverity::Warning, -1, "MINOR_T",
                   "the target ellipsoid's minor axis is longer than its major axis");
}

// Works in stages, each relying on the one before: angles that are finite and in range, then
// positive intervals and ordered edges, and only then node counts. Within a stage the checks go on
// after a failure, so one run shows as much as it can.
void checkSubGridFields(ValidationReport& report, int index) {
    const SubGridInfo& g = report.subGrids[static_cast<std::size_t>(index)];
    const auto error = FindingSeverity::Error;
    // The angles in the report are already in seconds. The header's unit serves only to size the
    // tolerances.
    const double unit = secondsPerAngleUnit(report.overview.GS_TYPE);
    checkText(report, index, "SUB_NAME", g.SUB_NAME);
    checkText(report, index, "PARENT", g.PARENT);
    checkText(report, index, "CREATED", g.CREATED);
    checkText(report, index, "UPDATED", g.UPDATED);
    // A file may really carry this name, but the tool would then take the sub-grid for one it had
    // dropped.
    if (sameName(g.SUB_NAME, kDroppedName))
        addFinding(report, error, index, "SUB_NAME",
                   "NULL is the name this tool gives a dropped sub-grid; the grid would be "
                   "written wrongly");
    if (sameName(g.SUB_NAME, kBlankName))
        addFinding(report, error, index, "SUB_NAME", "the sub-grid has no name");

    bool usable = true;
    const struct {
        const char* field;
        double value;
        // The limit applies to the absolute value, so both hemispheres and both signs of longitude
        // share one row.
        double limit;
    } angles[] = {{"S_LAT", g.S_LAT, kMaxLatitudeSeconds},
                  {"N_LAT", g.N_LAT, kMaxLatitudeSeconds},
                  {"E_LONG", g.E_LONG, kMaxAngleSeconds},
                  {"W_LONG", g.W_LONG, kMaxAngleSeconds},
                  {"LAT_INC", g.LAT_INC, kMaxAngleSeconds},
                  {"LONG_INC", g.LONG_INC, kMaxAngleSeconds}};
    for (const auto& a : angles) {
        if (!std::isfinite(a.value)) {
            addFinding(report, error, index, a.field, "the angle is not a number");
            usable = false;
        } else if (std::fabs(a.value) > a.limit + edgeTolerance(unit)) {
            addFinding(report, error, index, a.field,
                       formatText("%s seconds lies beyond %.0f degrees",
                                  secondsText(a.value).c_str(), a.limit / kSecondsPerDegree));
            usable = false;
        }
    }
    // Comparing or subtracting angles that are not numbers would only produce misleading follow-up
    // findings.
    if (!usable)
        return;
    // One finding covers both intervals. It names LAT_INC when both are wrong.
    if (g.LAT_INC <= 0.0 || g.LONG_INC <= 0.0) {
        addFinding(report, error, index, g.LAT_INC <= 0.0 ? "LAT_INC" : "LONG_INC",
                   "the node interval is not positive");
        usable = false;
    }
    // Equal edges fail as well, since a sub-grid needs some height.
    if (g.S_LAT >= g.N_LAT) {
        addFinding(report, error, index, "N_LAT",
                   "N_LAT " + secondsText(g.N_LAT) + " is not north of S_LAT " +
                       secondsText(g.S_LAT));
        usable = false;
    }
    // Positive west: the east limit is the smaller number.
    if (g.E_LONG >= g.W_LONG) {
        addFinding(report, error, index, "W_LONG",
                   "W_LONG " + secondsText(g.W_LONG) + " is not west of E_LONG " +
                       secondsText(g.E_LONG) + " (NTv2 longitudes are positive west)");
        usable = false;
    }
    if (!usable)
        return;
    // A negative result means that the span is not a whole number of intervals. Otherwise it is a
    // count of nodes with both edges included: 3600 seconds at 300 make 13 rows, 7200 make 25
    // columns, and GS_COUNT should then be 325.
    const std::int64_t rows = nodesAlong(g.N_LAT - g.S_LAT, g.LAT_INC, unit);
    const std::int64_t columns = nodesAlong(g.W_LONG - g.E_LONG, g.LONG_INC, unit);
    if (rows < 0)
        addFinding(report, error, index, "N_LAT",
                   formatText("N_LAT - S_LAT (%s seconds) is not a whole number of LAT_INC "
                              "(%s seconds)",
                              secondsText(g.N_LAT - g.S_LAT).c_str(),
                              secondsText(g.LAT_INC).c_str()));
    if (columns < 0)
        addFinding(report, error, index, "W_LONG",
                   formatText("W_LONG - E_LONG (%s seconds) is not a whole number of LONG_INC "
                              "(%s seconds)",
                              secondsText(g.W_LONG - g.E_LONG).c_str(),
                              secondsText(g.LONG_INC).c_str()));
    // Checked only when both counts are known, so that one bad edge does not also show up as a
    // wrong GS_COUNT. The product is formed in 64 bits.
    if (rows > 0 && columns > 0 && rows * columns != g.GS_COUNT)
        addFinding(report, error, index, "GS_COUNT",
                   formatText("GS_COUNT is %d, but %lld rows x %lld columns make %lld nodes",
                              static_cast<int>(g.GS_COUNT), static_cast<long long>(rows),
                              static_cast<long long>(columns),
                              static_cast<long long>(rows * columns)));
}

// Warns when an interval probably lost precision by being written with six decimals of a coarse
// unit. It judges from the values alone and cannot tell how large the real shift is, so it gives
// an upper figure.
void checkAsciiAngleDecimals(ValidationReport& report, int index) {
    constexpr double kRound = 1000.0;             // a thousandth of a second
    constexpr double kMetresPerSecond = 30.887;   // along a great circle of the mean earth
    const double unit = secondsPerAngleUnit(report.overview.GS_TYPE);
    if (unit <= 60.0)
        return; // six decimals of a minute place a node within a millimetre
    const SubGridInfo& g = report.subGrids[static_cast<std::size_t>(index)];
    struct Axis {
        const char* field;
        double interval, span;
    } axes[] = {{"LAT_INC", g.LAT_INC, g.N_LAT - g.S_LAT},
                {"LONG_INC", g.LONG_INC, g.W_LONG - g.E_LONG}};
    for (const Axis& a : axes) {
        // Written as a negated test so that a NaN is skipped too, along with zero and negative
        // values.
        if (!(a.interval > 0.0) || !(a.span > 0.0))
            continue;
        const double steps = std::floor(a.span / a.interval + 0.5);
        // An interval that is a whole number of thousandths counts as round: 0.125 gives 125 and
        // passes, while 3.3333 gives 3333.3 and is reported. With fewer than two steps there is no
        // far node for the error to build up to.
        if (std::fabs(a.interval * kRound - std::round(a.interval * kRound)) < 1e-3 || steps < 2)
            continue;
        // Rounding can move the interval by half of the last decimal, and each step adds that
        // again. In DEGREES, 100 steps give 100 * 0.5 * 0.000001 * 3600 * 30.887, about 5.6 m.
        const double metres = steps * 0.5 * kSixDecimals * unit * kMetresPerSecond;
        addFinding(report, FindingSeverity::Warning, index, a.field,
                   formatText("%s is %.4f\" in seconds, no round value: six decimals of %s "
                              "may have moved the far nodes by up to %.1f m (a binary grid or "
                              "a SECONDS header keeps them)",
                              a.field, a.interval, trimmedText(report.overview.GS_TYPE).c_str(),
                              metres));
        return; // one warning per sub-grid
    }
}

// Three passes over the sub-grids: duplicate names, then each child against its parent, then
// siblings against each other. Defects inside a single sub-grid are left to checkSubGridFields.
void checkSubGridTree(ValidationReport& report) {
    const std::vector<SubGridInfo>& t = report.subGrids;
    const int count = static_cast<int>(t.size());
    const auto error = FindingSeverity::Error;
    const double unit = secondsPerAngleUnit(report.overview.GS_TYPE);
    const double tolerance = edgeTolerance(unit);
    if (count == 0)
        return;

    // Names: the first of each name is the one a PARENT finds.
    std::map<std::string, int> byName;
    for (int i = 0; i < count; ++i) {
        const std::string name(t[i].SUB_NAME, kNameSize);
        // emplace leaves an existing entry alone, so a third sub-grid of the same name is also
        // reported against the first, not the second.
        auto [at, fresh] = byName.emplace(name, i);
        if (!fresh)
            addFinding(report, error, i, "SUB_NAME",
                       formatText("the name is also sub-grid %d's: a PARENT cannot tell them "
                                  "apart",
                                  at->second + 1));
    }
    const SubGridTree tree = buildSubGridTree(t.data(), count);

    bool anyTopLevel = false;
    for (int i = 0; i < count; ++i) {
        if (isTopLevel(t[i])) {
            anyTopLevel = true;
            continue;
        }
        // Below zero means that no sub-grid bears the PARENT name. This must be ruled out before p
        // is used as an index into t.
        const int p = tree.namedParent[i];
        if (p < 0) {
            addFinding(report, error, i, "PARENT",
                       "PARENT \"" + trimmedText(t[i].PARENT) +
                           "\" is no sub-grid of the file (a top-level sub-grid has NONE)");
            continue;
        }
        if (tree.onCycle[i]) {
            addFinding(report, error, i, "PARENT",
                       "the PARENT names lead back to this sub-grid: a cycle with no "
                       "top-level sub-grid above it");
            continue;
        }
        const SubGridInfo& c = t[i];
        const SubGridInfo& q = t[p];
        // onLattice divides by the parent's interval, and the edge tests need ordered, finite
        // limits on both sides.
        if (!usableGeometry(c) || !usableGeometry(q))
            continue;
        const std::string parentName = trimmedText(q.SUB_NAME);
        const struct {
            const char* field;
            bool outside;
            double value, edge, interval;
        } edges[] = {
            {"S_LAT", c.S_LAT < q.S_LAT - tolerance, c.S_LAT, q.S_LAT, q.LAT_INC},
            {"N_LAT", c.N_LAT > q.N_LAT + tolerance, c.N_LAT, q.S_LAT, q.LAT_INC},
            {"E_LONG", c.E_LONG < q.E_LONG - tolerance, c.E_LONG, q.E_LONG, q.LONG_INC},
            {"W_LONG", c.W_LONG > q.W_LONG + tolerance, c.W_LONG, q.E_LONG, q.LONG_INC},
        };
        for (const auto& e : edges) {
            // An edge gets one finding at most: once it is outside the parent, whether it meets a
            // node line no longer matters.
            if (e.outside)
                addFinding(report, error, i, e.field,
                           e.field + std::string(" ") + secondsText(e.value) +
                               " lies outside the parent " + parentName);
            else if (!onLattice(e.value, e.edge, e.interval, unit))
                addFinding(report, error, i, e.field,
                           e.field + std::string(" ") + secondsText(e.value) +
                               " lies off the node lines of the parent " + parentName);
        }
        // A child's interval should divide its parent's, or its node lines miss the parent's.
        if (c.LAT_INC > q.LAT_INC + tolerance || nodesAlong(q.LAT_INC, c.LAT_INC, unit) < 0)
            addFinding(report, FindingSeverity::Warning, i, "LAT_INC",
                       "LAT_INC does not divide the parent " + parentName + "'s LAT_INC");
        // A child interval of 100 fits 3 times into a parent's 300, but 120 fits 2.5 times and is
        // reported. The first test catches a child coarser than its parent.
        if (c.LONG_INC > q.LONG_INC + tolerance || nodesAlong(q.LONG_INC, c.LONG_INC, unit) < 0)
            addFinding(report, FindingSeverity::Warning, i, "LONG_INC",
                       "LONG_INC does not divide the parent " + parentName + "'s LONG_INC");
    }
    if (!anyTopLevel)
        addFinding(report, error, -1, "PARENT",
                   "no sub-grid is top-level (PARENT NONE): no reader can place the others");

    // Siblings share the area of their parent (or of the grid): none may cover another's.
    // Edges that touch are fine. Each family is swept from east to west, so that a grid of
    // many thousands of tiles is checked without comparing every pair.
    std::map<std::string, std::vector<int>> families;
    // Sub-grids are grouped by PARENT text, not by the tree, so those naming the same unknown
    // parent are still compared with each other. Leaving out unusable geometry also keeps NaN out
    // of the sort, which needs a consistent order.
    for (int i = 0; i < count; ++i)
        if (usableGeometry(t[i]))
            families[std::string(t[i].PARENT, kNameSize)].push_back(i);
    // Per later sub-grid: its first overlapping siblings in file order and how many there
    // are. The sweep compares at most kOverlapBudget pairs: thousands of sub-grids on one
    // place would otherwise take hours, and their report says enough long before.
    constexpr std::int64_t kOverlapBudget = 10'000'000;
    const auto kShown = static_cast<std::size_t>(ValidationReport::kMaxRepeats);
    // Only kMaxRepeats partners are kept per sub-grid, while overlapCount holds the full number.
    // This bounds the memory even when thousands of sub-grids lie on one place.
    std::vector<std::vector<int>> firsts(static_cast<std::size_t>(count));
    std::vector<std::int64_t> overlapCount(static_cast<std::size_t>(count), 0);
    std::int64_t compared = 0, pairs = 0;
    bool stopped = false;
    // The sweep reads each family's edges from one array in sweep order, not through the
    // table: its millions of comparisons then stay in the cache.
    struct Box {
        double east, west, south, north;
        int index;
    };
    std::vector<Box> boxes;
    for (auto& [parent, members] : families) {
        // The early break in the sweep depends on this order. Sub-grids with equal E_LONG may come
        // in either order, as a pair is recorded by its indexes in the file.
        std::sort(members.begin(), members.end(),
                  [&](int a, int b) { return t[a].E_LONG < t[b].E_LONG; });
        boxes.clear();
        boxes.reserve(members.size());
        for (int m : members)
            boxes.push_back({t[m].E_LONG, t[m].W_LONG, t[m].S_LAT, t[m].N_LAT, m});
        for (std::size_t a = 0; a < boxes.size() && !stopped; ++a) {
            const Box& x = boxes[a];
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                // Counted across all families together, and before the comparison, so exactly
                // kOverlapBudget pairs are compared. The flag then also keeps the outer loop from
                // starting for the families that remain.
                if (++compared > kOverlapBudget) {
                    stopped = true;
                    break;
                }
                const Box& y = boxes[b];
                // With x reaching from 0 in the east to 100 in the west, a y that starts at 100
                // only touches it and ends the search, while one that starts at 60 goes on to the
                // latitude test. An overlap thinner than the tolerance counts as touching.
                if (y.east >= x.west - tolerance)
                    break; // this one and all after it lie west of x
                // The latitude bands must overlap from both sides: 0 to 100 and 50 to 150 do,
                // while 0 to 100 and 100 to 200 only touch.
                if (x.south < y.north - tolerance && y.south < x.north - tolerance) {
                    const int first = std::min(x.index, y.index);
                    const auto later = static_cast<std::size_t>(std::max(x.index, y.index));
                    ++pairs;
                    ++overlapCount[later];
                    // The smallest indexes seen, kept sorted.
                    std::vector<int>& kept = firsts[later];
                    // Partners arrive in order of longitude, not of index. If three were kept, as
                    // 2, 5 and 9, a new 4 would go in before 5 and push out 9, while a 12 would be
                    // left out. Each pair is met once, so no index comes twice.
                    auto at = std::lower_bound(kept.begin(), kept.end(), first);
                    if (kept.size() < kShown || at != kept.end()) {
                        kept.insert(at, first);
                        if (kept.size() > kShown)
                            kept.pop_back();
                    }
                }
            }
        }
    }
    if (stopped)
        addFinding(report, error, -1, kOverlapField,
                   formatText("the overlap check stopped after comparing %lld pairs of siblings "
                              "(%lld overlapping): more overlaps may follow",
                              static_cast<long long>(kOverlapBudget), static_cast<long long>(pairs)));
    // Reported in file order, on the later of the two.
    for (int later = 0; later < count; ++later) {
        // At most kMaxRepeats are listed here, the same limit that add applies per sub-grid and
        // field.
        for (int first : firsts[static_cast<std::size_t>(later)])
            addFinding(report, error, later, kOverlapField,
                       formatText("the area overlaps its sibling sub-grid %d, ", first + 1) +
                           trimmedText(t[first].SUB_NAME) + ": a point in both has two shifts");
        // The overlaps that were counted but not kept: 12 found with 5 kept would leave 7. addMore
        // puts them into the totals, and their line appears only when finishRepeats runs.
        const std::int64_t more =
            overlapCount[static_cast<std::size_t>(later)] -
            static_cast<std::int64_t>(firsts[static_cast<std::size_t>(later)].size());
        if (more > 0)
            report.addMore(later, kOverlapField, error, trimmedText(t[later].SUB_NAME), more);
    }
}
