/*
 * Cuts paths into folder, name and extension by plain text search, and tells what the file system
 * would make of a name or of two paths. The textual cuts rest on one separator search, which knows
 * both slashes on Windows and '/' elsewhere. The file system itself is asked in one place, the
 * comparison of two files.
 */
#include "PathNames.h"
#include "TextCompare.h"
#include "Utf8Path.h"

#include <filesystem>
#include <system_error>

namespace {
std::string::size_type lastSeparator(const std::string& path) {
#if defined(_WIN32)
    return path.find_last_of("\\/");
#else
    return path.rfind('/');
#endif
}

// Where the last name begins.
std::string::size_type lastNameStart(const std::string& path) {
    const auto at = lastSeparator(path);
    return at == std::string::npos ? 0 : at + 1;
}
} // namespace

std::string folderOf(const std::string& path) {
    auto at = lastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string fileNameOf(const std::string& path) {
    auto at = lastSeparator(path);
    return at == std::string::npos ? std::string() : path.substr(at + 1);
}

std::string extensionOf(const std::string& path) {
    const auto start = lastNameStart(path);
    const auto at = path.rfind('.');
    return at == std::string::npos || at < start ? std::string() : path.substr(at + 1);
}

std::string withoutTrailingPoints(const std::string& path) {
    const auto start = lastNameStart(path);
    auto end = path.size();
    while (end > start && (path[end - 1] == '.' || path[end - 1] == ' '))
        --end;
    // "." and ".." are folders, not names with a point too many.
    const std::string name = path.substr(start);
    // A name of nothing but points and blanks, as in "d/...", would shrink to its folder "d/", so
    // the path comes back whole.
    if (end == start || name == "." || name == "..")
        return path;
    return path.substr(0, end);
}

bool isWindowsDeviceName(const std::string& path) {
    std::string stem = path.substr(lastNameStart(path));
    // Cut at the first point, not the last: "NUL.tar.gz" is tested as "NUL".
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (sameTextIgnoringCase(stem, device))
            return true;
    if (stem.size() == 4 && stem[3] >= '0' && stem[3] <= '9')
        return sameTextIgnoringCase(stem.substr(0, 3), "COM") ||
               sameTextIgnoringCase(stem.substr(0, 3), "LPT");
    return false;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    // A path that cannot be looked up gives false through error instead of an exception.
    return std::filesystem::equivalent(utf8Path(a), utf8Path(b), error) && !error;
}
