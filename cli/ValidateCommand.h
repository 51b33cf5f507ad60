// tessel-cli validate: the release check of a grid, its findings as text or as JSON.
#pragma once

#include "Arguments.h"
#include "GridValidator.h"
#include "JsonSchema.h"

#include <cstdio>
#include <string>

// Exit status of a check that found something wrong (errors, or warnings with --strict).
inline constexpr int kNotSound = 1;

// One finding as a line of the text report, and as an element of the JSON findings array.
std::string findingText(const ValidationFinding& f);
std::string findingJson(const ValidationFinding& f);

std::string validationText(const ValidationReport& report, const std::string& path, bool strict);
std::string validationJson(const ValidationReport& report, const std::string& path, bool strict);

// Checks GRID and prints the findings to out. Returns 0 when sound, kNotSound otherwise; a
// file that cannot be opened prints the reader's message to err and returns its code (1).
int runValidate(const CliCommand& command, std::FILE* out, std::FILE* err);
