// tessel-cli transform GRID [--inverse] [--json] [--input FILE]: "latitude longitude" lines
// carried through the grid, one output line per input line, streaming.
#include "CommandLine.h"
#include "ValuesCommands.h"

#include "ExtractCommand.h"
#include "Output.h"

#include "GridFileInfo.h"
#include "PointQuery.h"
#include "ResultCodes.h"
#include "Utf8Path.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {
constexpr char kInput[] = "--input";
constexpr std::size_t kBlock = std::size_t{1} << 20;
// A line longer than this is no coordinate line: skipped without being held.
constexpr std::size_t kLongestLine = std::size_t{64} << 10;
// Only the JSON numbers are rounded with this; the text output takes its ten decimals from
// fixedTenDecimals, so the two must be changed together.
constexpr int kDecimals = 10;

void define(CLI::App& app, CliCommand& command) {
    addFlagOption(app, "--inverse", command.inverse,
                  "carry the points back: the point the grid shifts onto each one");
    addFlagOption(app, "--json", command.json, "the points as JSON");
    addValuesOption(app, kInput, 1, "FILE", "read the points from FILE, not the standard input");
}

// A given but empty --input is refused here, so that runTransform can read an empty inputFile as
// the option not given. The value is taken with [0] only once the count is known to be 1.
bool finish(const CLI::App& app, const std::vector<std::string>& positional, CliCommand& command,
            std::string& error) {
    if (timesGiven(app, kInput) > 1) {
        error = "--input given twice";
        return false;
    }
    if (timesGiven(app, kInput) == 1) {
        command.inputFile = typedValues(app, kInput)[0];
        if (command.inputFile.empty()) {
            error = "the value of --input is empty";
            return false;
        }
    }
    return takePositionals("transform", positional, {&command.grid}, "GRID", error);
}

// The carriage return counts as a blank, so a line ending in CR LF parses like one ending in LF
// alone.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Output gathered into large blocks.
class COutput {
public:
    // put flushes only after appending, so the text can pass kBlock by the length of the last
    // piece; the spare 256 bytes take a short one without a reallocation.
    explicit COutput(std::FILE* out) : m_out(out) { m_text.reserve(kBlock + 256); }
    ~COutput() { flush(); }
    void put(std::string_view text) {
        m_text.append(text);
        if (m_text.size() >= kBlock)
            flush();
    }
    // Appends without a size check and leaves the flush to the next put, which follows each number
    // in runTransform.
    void number(double value) {
        char text[kFixedTextSize];
        m_text.append(text, fixedTenDecimals(value, text));
    }
    // A short write sets m_failed for good, and the text is dropped even then, so the buffer
    // cannot grow without end on a full disk.
    void flush() {
        if (!m_text.empty() && std::fwrite(m_text.data(), 1, m_text.size(), m_out) != m_text.size())
            m_failed = true;
        m_text.clear();
    }
    bool failed() const { return m_failed; }

private:
    std::FILE* m_out;
    std::string m_text;
    bool m_failed = false;
};

// One coordinate line read: the two numbers and what follows them, or why not.
struct PointLine {
    double latitude = 0, longitude = 0;
    // A view into the line it was read from, so it holds only until the next CLineReader::next.
    std::string_view rest; // after the second number, blanks before it dropped
    const char* problem = nullptr;
};

std::string_view withoutBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A number ending at a blank, a comma or the end of the text; the text moves past it.
bool takeNumber(std::string_view& text, double& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars accepts a minus but no plus, so a leading plus is stepped over first.
    if (first < last && *first == '+')
        ++first;
    const auto [stop, error] = std::from_chars(first, last, value);
    // The number must end at a separator: 12.5,7 gives 12.5 and leaves ",7", while 12.5N is
    // refused as a whole instead of being read as 12.5.
    if (error != std::errc() || stop == first || (stop < last && !isBlank(*stop) && *stop != ','))
        return false;
    text.remove_prefix(static_cast<std::size_t>(stop - text.data()));
    return true;
}

// Passes at most one comma, with blanks on either side. In "1,,2" the second comma stays, and the
// longitude is then refused as not a number.
void skipSeparator(std::string_view& text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == ',')
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
}

// Example: "51.5, -0.12 Site A" gives latitude 51.5, longitude -0.12 and the rest "Site A".
PointLine readPoint(std::string_view text) {
    PointLine p;
    text = withoutBlanks(text);
    if (!takeNumber(text, p.latitude)) {
        p.problem = "the latitude is not a number";
        return p;
    }
    skipSeparator(text);
    if (text.empty()) {
        p.problem = "a latitude and a longitude are needed";
        return p;
    }
    if (!takeNumber(text, p.longitude)) {
        p.problem = "the longitude is not a number";
        return p;
    }
    skipSeparator(text);
    p.rest = text;
    // std::from_chars also reads inf and nan. A NaN compares false with any limit, so the finite
    // test has to stand beside the range test.
    if (!std::isfinite(p.latitude) || std::fabs(p.latitude) > 90.0)
        p.problem = "the latitude lies beyond 90 degrees";
    else if (!std::isfinite(p.longitude) || std::fabs(p.longitude) > 360.0)
        p.problem = "the longitude lies beyond 360 degrees";
    return p;
}

// Every line of the input, handed over without its line end; a line longer than kLongestLine
// comes as too long, without its text.
class CLineReader {
public:
    explicit CLineReader(std::FILE* in) : m_in(in), m_block(new char[kBlock]) {}
    // False at the end of the input (or on a read error: see failed()).
    bool next(std::string_view& line, bool& tooLong) {
        tooLong = false;
        // The line handed out before may be a view of m_carry or of m_block, so a caller must be
        // done with it before calling again.
        m_carry.clear();
        bool skipping = false;
        for (;;) {
            if (m_at == m_end && !fill()) {
                // A last line without a newline still counts: "a\nb" gives a and b, while "a\n"
                // gives a alone and no empty line after it.
                if (m_carry.empty() && !skipping)
                    return false;
                tooLong = skipping;
                line = m_carry;
                return true;
            }
            const char* start = m_block.get() + m_at;
            const auto* newline =
                static_cast<const char*>(std::memchr(start, '\n', m_end - m_at));
            const std::size_t length =
                newline != nullptr ? static_cast<std::size_t>(newline - start) : m_end - m_at;
            if (newline != nullptr && m_carry.empty() && !skipping) {
                line = std::string_view(start, length); // the common case: no copy
                m_at += length + 1;
                return true;
            }
            if (!skipping) {
                // The limit is on the gathered pieces: 40 KiB carried plus 30 KiB more pass 64
                // KiB, so the text is dropped and the bytes up to the newline are only stepped
                // over.
                if (m_carry.size() + length > kLongestLine) {
                    skipping = true;
                    m_carry.clear();
                } else {
                    m_carry.append(start, length);
                }
            }
            m_at += length + (newline != nullptr ? 1 : 0);
            if (newline != nullptr) {
                tooLong = skipping;
                line = m_carry;
                return true;
            }
        }
    }
    bool failed() const { return m_failed; }

private:
    bool fill() {
        m_at = 0;
        m_end = std::fread(m_block.get(), 1, kBlock, m_in);
        // fread gives 0 both at the end and on an error; only ferror tells them apart, and
        // runTransform asks failed() after its loop.
        if (m_end == 0 && std::ferror(m_in))
            m_failed = true;
        return m_end > 0;
    }

    std::FILE* m_in;
    std::unique_ptr<char[]> m_block;
    std::size_t m_at = 0, m_end = 0;
    std::string m_carry;
    bool m_failed = false;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
} // namespace

const SubcommandLine kTransformLine = {
    "transform",
    CliAction::Transform,
    "transform GRID [--inverse] [--json] [--input FILE]",
    "carries \"latitude longitude\" lines (decimal degrees, north and east positive) through\n"
    "GRID, as PROJ's hgridshift does, from the standard input or FILE to the standard output.",
    "transform writes one line per input line, the new latitude and longitude with 10\n"
    "decimals (and whatever followed them on the line); lines that are blank or begin with #\n"
    "pass through as they are. A point outside every sub-grid and a line that cannot be read\n"
    "give a line beginning with # that says so; the counts go to stderr and the exit status is\n"
    "1. --inverse iterates to the point that the forward shift carries onto the given one.\n",
    define,
    finish,
};

// Reads a line, shifts it and writes its result before the next, so the whole input is never held.
// A line that fails is counted and marked in place while the run goes on; a failed grid read ends
// the loop, but the output so far is still completed.
int runTransform(const CliCommand& command, std::FILE* in, std::FILE* out, std::FILE* err) {
    std::unique_ptr<std::FILE, FileCloser> opened;
    if (!command.inputFile.empty() && command.inputFile != "-") {
        opened.reset(openUtf8File(command.inputFile, "rb"));
        if (!opened) {
            std::fprintf(err, "tessel-cli: %s: the input cannot be opened for reading: %s\n",
                         command.inputFile.c_str(), systemReason(errno).c_str());
            return kInputNotOpened;
        }
        in = opened.get();
    }
    // The grid is read from gridPath when that is set, while messages and JSON keep naming it as
    // command.grid.
    CPointQuery query(command.gridPath.empty() ? command.grid : command.gridPath);
    if (query.code() > 0)
        return gridRefused(command.grid, query.code(), err);

    // Declared before json, whose sink refers to it, so that it is destroyed after the writer.
    COutput output(out);
    CLineReader lines(in);
    std::int64_t number = 0, outside = 0, unread = 0, points = 0;
    const char* const source = command.inputFile.empty() ? "input" : command.inputFile.c_str();
    std::unique_ptr<JsonWriter> json;
    if (command.json) {
        json = std::make_unique<JsonWriter>([&output](const std::string& piece) { output.put(piece); });
        json->member("file", jsonText(command.grid));
        json->member("direction", command.inverse ? "inverse" : "forward");
        json->beginArray("points");
    }
    const auto element = [&](std::int64_t line, const PointLine& p) {
        Json e;
        e["line"] = line;
        if (p.problem != nullptr) {
            e["problem"] = p.problem;
        } else {
            e["latitude"] = jsonNumber(p.latitude);
            e["longitude"] = jsonNumber(p.longitude);
        }
        return e;
    };
    std::string_view line;
    bool tooLong = false;
    int failure = kSuccess;
    while (lines.next(line, tooLong)) {
        ++number;
        const std::string_view text = withoutBlanks(line);
        // A line flagged as too long arrives without its text and would look blank, so tooLong is
        // tested first.
        if (!tooLong && (text.empty() || text.front() == '#')) {
            if (!json) {
                output.put(line);
                output.put("\n");
            }
            continue;
        }
        PointLine p;
        if (tooLong)
            p.problem = "the line is too long";
        else
            p = readPoint(line);
        // The problem goes to err and also into the output at the line's place, so text output
        // keeps one line for each input line.
        if (p.problem != nullptr) {
            ++unread;
            std::fprintf(err, "tessel-cli: %s line %lld: %s\n", source,
                         static_cast<long long>(number), p.problem);
            if (json) {
                json->element(element(number, p));
            } else {
                output.put("# line " + std::to_string(number) + " skipped, " + p.problem + ": ");
                output.put(tooLong ? std::string_view("...") : text);
                output.put("\n");
            }
            continue;
        }
        // The query changes its arguments in place; p keeps the given coordinates, which the JSON
        // shows beside the shifted ones.
        double lat = p.latitude, lon = p.longitude;
        const PointStatus status = command.inverse ? query.inverse(lat, lon) : query.forward(lat, lon);
        if (status == PointStatus::ReadFailed) {
            failure = query.readError();
            reportFailure(err, command.grid, resultMessage(failure));
            reportProblem(err, query.readProblem());
            break;
        }
        // Points outside count here too, since this is the total in "3 of 120 points lie outside";
        // unread lines do not.
        ++points;
        // An inverse that does not converge is counted in outside as well, with its own wording
        // and JSON key.
        if (status != PointStatus::Inside) {
            ++outside;
            const char* why = status == PointStatus::Outside
                                  ? "outside every sub-grid"
                                  : "the inverse does not converge";
            if (json) {
                Json e = element(number, p);
                e[status == PointStatus::Outside ? "outside" : "notConverged"] = true;
                json->element(e);
            } else {
                output.put("# line " + std::to_string(number) + " " + why + ": ");
                output.put(text);
                output.put("\n");
            }
            continue;
        }
        if (json) {
            Json e = element(number, p);
            e["shiftedLatitude"] = jsonNumber(roundedTo(lat, kDecimals));
            e["shiftedLongitude"] = jsonNumber(roundedTo(lon, kDecimals));
            json->element(e);
        } else {
            output.number(lat);
            output.put(" ");
            output.number(lon);
            if (!p.rest.empty()) {
                output.put(" ");
                output.put(p.rest);
            }
            output.put("\n");
        }
    }
    // The totals are known only now, so they follow the array. This also runs after a failed grid
    // read, so the JSON is still closed.
    if (json) {
        json->endArray();
        json->member("pointCount", points);
        json->member("outside", outside);
        json->member("skippedLines", unread);
        json->finish();
    }
    // Written out here and not left to the destructor, since failed() is asked below and must
    // cover the last block.
    output.flush();
    // The first cause that applies sets the status: input, grid, output, and only then the counts
    // of flagged lines.
    if (lines.failed()) {
        std::fprintf(err, "tessel-cli: %s could not be read completely\n", source);
        return kInputNotOpened;
    }
    if (failure != kSuccess)
        return failure;
    if (output.failed())
        return kLogNotWritten;
    if (outside > 0)
        reportProblem(err, std::to_string(outside) + " of " + std::to_string(points) +
                               (points == 1 ? " point lies" : " points lie") +
                               " outside every sub-grid" +
                               (command.inverse ? " or does not converge" : ""));
    if (unread > 0)
        reportProblem(err, std::to_string(unread) + (unread == 1 ? " line" : " lines") +
                               " could not be read and " + (unread == 1 ? "was" : "were") +
                               " skipped");
    return outside > 0 || unread > 0 ? 1 : kSuccess;
}
