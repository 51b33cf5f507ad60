// tessel-makegrid: writes a deterministic NTv2 grid (see tests/fixtures/FixtureGrids.h).
#include "FixtureGrids.h"
#include "ResultCodes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Returned for wrong arguments, whereas a failed read, write or grid generation returns one of the
// codes of ResultCodes.h.
constexpr int kUsageError = 64;

const char kUsage[] =
    "usage: tessel-makegrid nested|large OUT.gsb|OUT.asc [--nodes N] [--wide] [--gs-type UNIT]\n"
    "       tessel-makegrid big-endian IN.gsb OUT.gsb\n"
    "\n"
    "Writes a deterministic NTv2 grid; the encoding follows OUT's extension.\n"
    "  nested          TOP01 > MID01 > FINE01 and TOP02, 36S..27S 150E..156E, 598 nodes\n"
    "  large           one sub-grid LARGE of at least N nodes (default 10000), every 10\"\n"
    "  --nodes N       node count of the large grid\n"
    "  --wide          some shift values of 100 or more, filling their 10 ASCII columns\n"
    "  --gs-type UNIT  header angle unit: SECONDS (default), MINUTES, DEGREES or RADIANS\n"
    "  big-endian      copies a little-endian binary grid with every number big-endian\n";

// Prints the problem above the help on stderr and hands back the exit status, so that main can
// return the call's value directly.
int usage(const char* problem) {
    std::fprintf(stderr, "tessel-makegrid: %s\n%s", problem, kUsage);
    return kUsageError;
}

int bigEndianCopy(const char* from, const char* to) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The buffer iterators above leave the stream's own state untouched, so a file that did not
    // open still carries its failbit without eofbit here and is told apart from an empty one.
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "tessel-makegrid: %s cannot be read\n", from);
        return kInputNotOpened;
    }
    const std::string big = bigEndianCopyOf(bytes);
    std::ofstream out(to, std::ios::binary);
    out.write(big.data(), static_cast<std::streamsize>(big.size()));
    // Closing flushes the last buffered bytes, so it has to come before the test: a disk that
    // fills up at the flush is then reported too.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tessel-makegrid: %s cannot be written\n", to);
        return kOutputWriteFailed;
    }
    return kSuccess;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc < 3)
        return usage("a kind and an output file are needed");
    // Handled before the kinds because its arguments are two paths and no options: exactly four
    // argv entries, program name included, or the usage error.
    if (std::strcmp(argv[1], "big-endian") == 0)
        return argc == 4 ? bigEndianCopy(argv[2], argv[3]) : usage("big-endian IN.gsb OUT.gsb");
    FixtureKind kind;
    if (std::strcmp(argv[1], "nested") == 0)
        kind = FixtureKind::Nested;
    else if (std::strcmp(argv[1], "large") == 0)
        kind = FixtureKind::Large;
    else
        return usage("the kind is nested or large");
    const std::string path = argv[2];
    FixtureOptions options;
    for (int i = 3; i < argc; ++i) {
        // An option typed last without its value fails the i + 1 test and ends as an unknown
        // argument, so argv is not read past its end.
        if (std::strcmp(argv[i], "--nodes") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long long nodes = std::strtoll(argv[++i], &end, 10);
            // The whole text has to be a number: "12k" stops at the k and "abc" leaves end at its
            // start. A count too large for long long comes back as LLONG_MAX and fails the upper
            // limit.
            if (end == argv[i] || *end != '\0' || nodes < 1 || nodes > 2000000000LL)
                return usage("--nodes takes a count from 1 to 2000000000");
            options.nodes = nodes;
        } else if (std::strcmp(argv[i], "--wide") == 0) {
            options.wideValues = true;
        } else if (std::strcmp(argv[i], "--gs-type") == 0 && i + 1 < argc) {
            options.gsType = argv[++i];
        } else {
            return usage((std::string("unknown argument ") + argv[i]).c_str());
        }
    }
    int code = writeFixtureGrid(path, kind, options);
    if (code != kSuccess) {
        // The format string has no newline of its own, so the fallback text for a code without a
        // message brings one.
        const char* message = resultMessage(code);
        std::fprintf(stderr, "tessel-makegrid: %s: %s", path.c_str(),
                     message != nullptr ? message : "failed\n");
    }
    return code;
}
