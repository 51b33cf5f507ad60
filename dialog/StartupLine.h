// tessel's command line: [GRID], --help and --version. --help and --version are answered
// before Qt starts, so they print and end without a window or a display; GRID is read once
// QApplication has taken its own options (-platform, -style, ...).
#pragma once

#include <QString>
#include <QStringList>

#include <string>

enum class StartupAnswer { None, Help, Version };

// --help (-h) or --version among the arguments before "--"; whichever comes first.
StartupAnswer startupAnswer(int argc, const char* const* argv);

// The --help text and the --version text, each ending with a newline.
std::string startupUsageText();
std::string startupVersionText();

struct StartupLine {
    QString grid;  // GRID, empty when none was given
    QString error; // a one-line reason when the line cannot be run as typed
};

// The arguments after the program's name, as QApplication left them.
StartupLine parseStartupLine(const QStringList& args);
