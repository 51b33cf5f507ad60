// The shift values' text form "%10.6f" and its reading, without printf or scanf: the copy
// loops format and parse tens of millions of values, and neither may depend on the C locale.
//
// formatShiftValue gives exactly the characters of printf("%.6f", (double)value) in the C
// locale (correct rounding, ties to even, "-0.000000" for negative zero); parseShiftValue
// gives exactly the float of strtof in the C locale for the decimal texts it accepts.
#pragma once

#include "Layout.h"

#include <cstddef>
#include <string_view>

// Room for any float in fixed notation with 6 decimals, sign included.
inline constexpr std::size_t kShiftValueTextMax = 48;

// Writes the "%.6f" text of value into text (kShiftValueTextMax bytes); returns its length.
std::size_t formatShiftValue(float value, char* text);

// Writes value right-aligned in the kShiftColumnWidth characters at column, as "%10.6f";
// false, column untouched or not, when the text needs more room.
inline constexpr std::size_t kShiftColumnWidth = 10;
bool formatShiftColumn(float value, char* column);

// Parses one number filling [begin, end), blanks before it allowed; true when a number was
// read. *stop, when given, receives where the number ended.
bool parseShiftValue(const char* begin, const char* end, float& value, const char** stop = nullptr);

// True when the column is in exactly the form "%10.6f" gives for a value below 1000 in
// magnitude: at most three digits before the point, six after it, blanks and a minus sign
// before the digits; negative receives the sign. Tells the shape without reading the number.
inline bool isPlainColumn(const char* c, bool& negative) {
    const auto digit = [](char d) { return static_cast<unsigned>(d - '0') <= 9; };
    bool shape = c[3] == '.' && digit(c[2]);
    for (int k = 4; k < 10; ++k)
        shape &= digit(c[k]);
    if (!shape)
        return false;
    negative = false;
    if (digit(c[1])) {
        if (c[0] == '-')
            negative = true;
        else if (c[0] != ' ' && !digit(c[0]))
            return false;
    } else if (c[1] == '-' || c[1] == ' ') {
        negative = c[1] == '-';
        if (c[0] != ' ')
            return false;
    } else {
        return false;
    }
    return true;
}

// A column of the isPlainColumn form: read without the general parser. False when the column
// has any other form (parseShiftValue then decides).
bool parsePlainColumn(const char* column, float& value);

// True when the column is the "%10.6f" text of a value below 8 in magnitude. Formatting the
// float read from such a text gives the very same characters again (a float there is finer
// than a millionth), so a copy from ASCII to ASCII may keep them as they stand.
bool isStableColumn(const char* column);

// Parses the text of one shift line (its line end removed). A 40-character line is read by
// its four 10-character columns, since a value of 100 or more fills its column and touches
// the value before it; any other line is split at white space. False unless four numbers.
bool parseAsciiShift(std::string_view text, float values[kShiftValueCount]);
