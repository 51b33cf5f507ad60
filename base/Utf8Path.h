// Every path the programs take (from a command line, a dialog, a grid's header) is UTF-8 text.
// POSIX systems take those bytes as they are; Windows' narrow calls would read them in the
// ANSI code page instead, so there a path goes through its wide (UTF-16) form.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// The path named by UTF-8 text; empty when the text is not valid UTF-8 (Windows only).
std::filesystem::path utf8Path(const std::string& utf8);

// The UTF-8 text of a path, the reverse of utf8Path.
std::string utf8Text(const std::filesystem::path& path);

// std::fopen of a UTF-8 path: null on failure, as fopen.
std::FILE* openUtf8File(const std::string& utf8, const char* mode);
