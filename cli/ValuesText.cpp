#include "ValuesCommands.h"

#include "Output.h"

#include <charconv>
#include <cmath>

std::string fixedDecimals(double value, int decimals) {
    if (!std::isfinite(value))
        return "null";
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, end.ptr);
}

double roundedTo(double value, int decimals) {
    double parsed = value;
    const std::string text = fixedDecimals(value, decimals);
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    return parsed;
}

int gridRefused(const std::string& path, int code, std::FILE* err) {
    reportFailure(err, path, gridReadFailure(path, code));
    return code;
}
