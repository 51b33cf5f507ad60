/*
 * Converts in two passes, one to count and one to fill a string of exactly that size. Lengths are
 * passed explicitly, so no closing NUL is counted.
 */
#include "WideText.h"

#include "WinApi.h"

std::wstring wideText(const std::string& utf8) {
    // The API treats a length of zero as an error, so empty text returns early.
    if (utf8.empty())
        return {};
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(std::size_t(count > 0 ? count : 0), L'\0');
    if (count > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), count);
    return wide;
}

std::string utf8OfWide(const std::wstring& wide) {
    if (wide.empty())
        return {};
    const int count =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    // A failed count gives an empty string.
    std::string utf8(std::size_t(count > 0 ? count : 0), '\0');
    if (count > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), count, nullptr,
                            nullptr);
    return utf8;
}
