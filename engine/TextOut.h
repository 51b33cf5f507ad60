// Text output with CR LF line ends on every platform.
//
// Every text file the system writes (the log, ASCII grids) must be byte-identical whatever
// the host, so streams are opened in binary mode and each "\n" of a text is written here as
// the two bytes CR LF. Both functions return false when the stream did not take every byte
// (disk full, I/O error, a null stream).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

// Writes text, each '\n' turned into CR LF.
bool writeText(std::FILE* out, std::string_view text);

// printf-style: formats, then writes the result as writeText does.
#if defined(__MINGW32__)
__attribute__((format(gnu_printf, 2, 3))) // MinGW's C99 printf, as on Linux
#elif defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
bool printText(std::FILE* out, const char* format, ...);
