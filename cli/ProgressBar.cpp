/*
 * Draws the progress bar by printing a carriage return and a fixed-width line over the last one.
 * Show builds the line with progressLine and keeps its length in m_nShown, which Finish uses to
 * blank the line out; Finish does nothing when no line is standing.
 */
#include "ProgressBar.h"

#include <algorithm>

#if defined(_WIN32)
#include <io.h>
#define TESSEL_ISATTY _isatty
#define TESSEL_FILENO _fileno
#else
#include <unistd.h>
#define TESSEL_ISATTY isatty
#define TESSEL_FILENO fileno
#endif

namespace {
constexpr int kBarWidth = 30;
constexpr size_t kNameWidth = 8; // an NTv2 name
} // namespace

std::string progressLine(int percent, const std::string& subGridName) {
    percent = std::clamp(percent, 0, 100);
    std::string name = subGridName.substr(0, kNameWidth);
    for (char& c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            c = '?'; // header bytes never move the cursor
    }
    name.resize(kNameWidth, ' ');
    // Integer division rounds down, so the bar is full only at 100: 99 gives 29 marks of 30.
    const int filled = percent * kBarWidth / 100;
    // Room for the longest tail, "] 100%": six characters and the terminating null.
    char tail[8];
    std::snprintf(tail, sizeof tail, "] %3d%%", percent);
    return "Extracting " + name + "... [" + std::string(filled, '#') +
           std::string(kBarWidth - filled, ' ') + tail;
}

CProgressBar::CProgressBar(std::FILE* stream, bool enabled)
    : m_pStream(stream), m_bEnabled(enabled) {}

void CProgressBar::Show(int percent, const std::string& subGridName) {
    if (!m_bEnabled)
        return;
    std::string line = progressLine(percent, subGridName);
    std::fprintf(m_pStream, "\r%s", line.c_str());
    // The line has no line feed, so a buffered stream could hold it back without this.
    std::fflush(m_pStream);
    m_nShown = line.size();
}

void CProgressBar::Finish() {
    if (!m_bEnabled || m_nShown == 0)
        return;
    std::fprintf(m_pStream, "\r%s\r", std::string(m_nShown, ' ').c_str());
    std::fflush(m_pStream);
    m_nShown = 0;
}

bool isTerminal(std::FILE* stream) {
    return TESSEL_ISATTY(TESSEL_FILENO(stream)) != 0;
}
