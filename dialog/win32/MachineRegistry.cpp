#include "MachineRegistry.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

MachineValue readMachineText(const std::wstring& keyPath, const std::wstring& valueName,
                             std::wstring& value) {
    value.clear();
    HKEY key = nullptr;
    // Reading is all this program does with the key: ask for nothing more.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY,
                      &key) != ERROR_SUCCESS)
        return MachineValue::KeyMissing;
    DWORD type = 0;
    DWORD size = 0;
    MachineValue result = MachineValue::ValueMissing;
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) ==
            ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One more character: a stored text need not end with its NUL.
        std::wstring buffer(size / sizeof(wchar_t) + 1, L'\0');
        DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                             reinterpret_cast<LPBYTE>(buffer.data()), &got) == ERROR_SUCCESS) {
            value.assign(buffer.c_str()); // up to the first NUL
            result = MachineValue::Found;
        }
    }
    RegCloseKey(key);
    return result;
}
