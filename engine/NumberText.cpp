/*
 * Formats numbers with std::to_chars in a stack buffer and appends them to the caller's string
 * right-aligned, while held text goes in left-aligned.
 */
#include "NumberText.h"

#include <charconv>
#include <cstring>

namespace {
// Room for any double in fixed notation with up to 15 decimals.
constexpr int kNumberBufferSize = 512;

void appendRight(std::string& text, const char* digits, std::size_t length, int width) {
    // The width is a minimum: 123.46 at width 5 still takes six characters. Testing first keeps
    // the unsigned subtraction from wrapping.
    if (static_cast<int>(length) < width)
        text.append(static_cast<std::size_t>(width) - length, ' ');
    text.append(digits, length);
}
} // namespace

void appendFixed(std::string& text, double value, int width, int precision) {
    char buffer[kNumberBufferSize];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (error != std::errc())
        end = buffer; // cannot happen for the precisions used here
    appendRight(text, buffer, static_cast<std::size_t>(end - buffer), width);
}

std::string fixedText(double value, int width, int precision) {
    std::string text;
    appendFixed(text, value, width, precision);
    return text;
}

void appendInteger(std::string& text, std::int64_t value, int width) {
    // The longest value, -9223372036854775808, takes 20 characters.
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    appendRight(text, buffer, static_cast<std::size_t>(end - buffer), width);
}

void appendLeft(std::string& text, const char* held, int width) {
    // At most width characters are read, so text that fills the field needs no NUL, and the
    // padding count cannot wrap. width must not be negative.
    std::size_t length = strnlen(held, static_cast<std::size_t>(width));
    text.append(held, length);
    text.append(static_cast<std::size_t>(width) - length, ' ');
}
