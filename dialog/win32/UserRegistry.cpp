/*
 * Reads and writes single text values under the current user's registry root. Each call opens its
 * own key and closes it again, so nothing is kept between calls.
 */
#include "UserRegistry.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::wstring readUserText(const std::wstring& keyPath, const std::wstring& valueName) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return std::wstring();
    std::wstring value;
    DWORD type = 0;
    DWORD size = 0;
    // The first query only measures, in bytes, and the second fetches. Any type but REG_SZ leaves
    // the result empty.
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) ==
            ERROR_SUCCESS &&
        type == REG_SZ) {
        // One more character: a stored text need not end with its NUL.
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                             reinterpret_cast<LPBYTE>(buffer.data()), &got) == ERROR_SUCCESS)
            value.assign(buffer.c_str());
    }
    RegCloseKey(key);
    return value;
}

bool writeUserText(const std::wstring& keyPath, const std::wstring& valueName,
                   const std::wstring& value) {
    HKEY key = nullptr;
    // Creates the missing keys along the path, or opens the key if it is there.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    // The size is in bytes and counts the closing NUL: "abc" gives 8.
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const bool written = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(value.c_str()),
                                        bytes) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}
