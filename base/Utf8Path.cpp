/*
 * Converts between UTF-8 strings and filesystem paths, and opens files through that conversion on
 * Windows; elsewhere the bytes pass through unchanged.
 */
#include "Utf8Path.h"

#include <cerrno>
#include <string_view>
#include <system_error>

std::filesystem::path utf8Path(const std::string& utf8) {
#if defined(_WIN32)
    // The conversion to UTF-16 throws on malformed text: such a name names no file.
    try {
        return std::filesystem::path(
            std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
    } catch (const std::exception&) {
        return std::filesystem::path();
    }
#else
    return std::filesystem::path(utf8);
#endif
}

std::string utf8Text(const std::filesystem::path& path) {
#if defined(_WIN32)
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
#else
    return path.string();
#endif
}

std::FILE* openUtf8File(const std::string& utf8, const char* mode) {
#if defined(_WIN32)
    const std::filesystem::path path = utf8Path(utf8);
    if (path.empty()) {
        // No open is attempted for an empty path, so errno is set by hand and callers can report a
        // reason as after a failed fopen.
        errno = EINVAL;
        return nullptr;
    }
    // Widening char by char suffices because mode strings are ASCII.
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(utf8.c_str(), mode);
#endif
}
