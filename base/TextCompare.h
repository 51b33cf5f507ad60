// Case-insensitive comparison of ASCII texts: file types, keywords, paths on Windows. ASCII
// only, so the user's locale never decides whether a file type or keyword matches.
#pragma once

#include <string_view>

bool sameTextIgnoringCase(std::string_view a, std::string_view b);

// True when text begins with prefix, letter case aside.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
