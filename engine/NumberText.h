// printf-style number fields that do not depend on the C locale: a front end may switch
// LC_NUMERIC (Qt does), and a grid written under a comma locale would no longer be NTv2.
// std::to_chars gives exactly the digits of printf's "%.<precision>f" in the C locale.
#pragma once

#include <cstdint>
#include <string>

// As "%<width>.<precision>f".
void appendFixed(std::string& text, double value, int width, int precision);
std::string fixedText(double value, int width, int precision);
// As "%<width>d".
void appendInteger(std::string& text, std::int64_t value, int width);
// As "%-<width>s" of a held text field of at most width characters (stops at a NUL).
void appendLeft(std::string& text, const char* held, int width);
