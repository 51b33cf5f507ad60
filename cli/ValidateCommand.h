// tessel-cli validate: the release check of a grid, its findings as text or as JSON.
#pragma once

#include "Arguments.h"
#include "GridValidator.h"

#include <cstdio>
#include <string>

// Exit status of a check that found something wrong (errors, or warnings with --strict).
inline constexpr int kNotSound = 1;
// Exit status when GRID could not be read at all (sysexits' EX_NOINPUT): no finding to give.
inline constexpr int kNotRead = 66;

// quiet: only the findings that fail the check, and no summary when the grid is sound.
std::string validationText(const ValidationReport& report, const std::string& path, bool strict,
                           bool quiet = false);
std::string validationJson(const ValidationReport& report, const std::string& path, bool strict);

// Checks GRID and prints the findings to out. Returns 0 when sound, kNotSound otherwise; a
// file that cannot be read prints the reader's message to err and returns kNotRead.
int runValidate(const CliCommand& command, std::FILE* out, std::FILE* err);
