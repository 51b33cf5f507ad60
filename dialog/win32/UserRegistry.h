// The user's own settings of tessel.exe (the last folder, the recent grid files, whether the
// preview was open): text values under HKEY_CURRENT_USER\Software\NTv2 Tessel\tessel, where a
// Qt build of the dialog keeps them on Windows too, made on the first write. Nothing else of
// the registry is written.
#pragma once

#include <string>

inline constexpr const wchar_t* kUserSettingsKey = L"Software\\NTv2 Tessel\\tessel";

// The value's text; empty when it was never written or cannot be read.
std::wstring readUserText(const std::wstring& keyPath, const std::wstring& valueName);
// false when the key cannot be made or the value not written.
bool writeUserText(const std::wstring& keyPath, const std::wstring& valueName,
                   const std::wstring& value);
