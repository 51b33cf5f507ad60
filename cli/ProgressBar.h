// A one-line progress bar on a terminal, redrawn in place with a carriage return.
#pragma once

#include <cstdio>
#include <string>

// The line for percent (clamped to 0..100) and the sub-grid being copied, always the same
// number of characters so that a redraw covers the last one.
std::string progressLine(int percent, const std::string& subGridName);

class CProgressBar {
public:
    // Draws nothing when enabled is false (not a terminal, or --quiet).
    CProgressBar(std::FILE* stream, bool enabled);
    void Show(int percent, const std::string& subGridName);
    // Clears the line, so that what follows starts on a clean one.
    void Finish();

private:
    std::FILE* m_pStream;
    bool m_bEnabled;
    size_t m_nShown = 0; // characters on the line now
};

// True when stream is a terminal.
bool isTerminal(std::FILE* stream);
