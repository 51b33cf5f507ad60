// The dialog's one use of the Windows registry, without Qt so that the cross-build compiles
// and tests it: one text value under HKEY_LOCAL_MACHINE, read-only, in the registry's 32-bit
// view (the companion product is a 32-bit program, so its keys live there even when a 64-bit
// build reads them).
#pragma once

#include <string>

enum class MachineValue { Found, ValueMissing, KeyMissing };

// Reads keyPath\valueName (REG_SZ or REG_EXPAND_SZ, taken as it stands) into value; value is
// emptied otherwise. Windows only.
MachineValue readMachineText(const std::wstring& keyPath, const std::wstring& valueName,
                             std::wstring& value);
