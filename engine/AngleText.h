// The degrees-minutes-seconds display form of a packed angle text ([-]D.MMSS), purely
// textual: nothing is parsed, rounded or carried. UTF-8 in and out; the degree sign is U+00B0.
//   "-27.3015" -> "-27° 30' 15\""    "27" -> "27° 00' 00\""    ".25" -> "0° 25' 00\""
#pragma once

#include <string>

std::string packedToDmsText(const std::string& packedText);
// A packed angle number as the dialog stores it: printed with "%.4f".
std::string packedText(double packed);
