// tessel: the NTv2 Tessel dialog. tessel [GRID] opens GRID at start-up; --help and --version
// print and end before any window or display is needed.
#include "MainApp.h"
#include "StartupLine.h"

#include <QApplication>

#include <cstdio>

namespace {
constexpr int kUsageError = 64; // sysexits' EX_USAGE, as tessel-cli
constexpr int kOutputNotWritten = 74;

int print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : kOutputNotWritten;
}
} // namespace

int main(int argc, char** argv) {
    switch (startupAnswer(argc, argv)) {
    case StartupAnswer::Help:
        return print(startupUsageText());
    case StartupAnswer::Version:
        return print(startupVersionText());
    case StartupAnswer::None:
        break;
    }
    QApplication application(argc, argv);
    const StartupLine line = parseStartupLine(QCoreApplication::arguments().mid(1));
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "tessel: %s (see tessel --help)\n", qPrintable(line.error));
        return kUsageError;
    }
    theApp.m_strStartupGrid = line.grid;
    theApp.InitInstance();
    return 0;
}
