// Reading a whole header value as a number, the same in the header reader and in the release
// check's walk: std::from_chars, so the C locale never decides, with a leading '+' allowed.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

// True when text, all of it, is one number of that type.
template <typename Number> bool parseNumber(std::string_view text, Number& number) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, number);
    return error == std::errc() && end == last && !text.empty();
}
