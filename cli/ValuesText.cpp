#include "ValuesCommands.h"

#include "ResultCodes.h"

#include <charconv>
#include <cmath>

std::string jsonFixed(double value, int decimals) {
    if (!std::isfinite(value))
        return "null";
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, end.ptr);
}

int gridRefused(const std::string& path, int code, std::FILE* err) {
    const char* message = resultMessage(code);
    std::fprintf(err, "tessel-cli: %s: %s", path.c_str(),
                 message != nullptr && *message != '\0' ? message
                                                        : "the grid file could not be read.\n");
    return code;
}
