// The dialog's registry reader on the values that CTest's set-up wrote with `reg add` into the
// Wine prefix (see CMakeLists.txt beside this file): the companion product's key in the 32-bit
// view, a value of another type, and a key that only the 64-bit view holds.
#include "MachineRegistry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const std::wstring kProductKey = L"SOFTWARE\\Trevanic\\Zelt 3.0\\3.0\\Application\\FileLocations";

struct Lookup {
    const char* name;
    std::wstring key;
    std::wstring valueName;
    MachineValue expected;
    std::wstring text;
};

// Test names and failure lines show the case's name, not its bytes.
void PrintTo(const Lookup& lookup, std::ostream* out) {
    *out << lookup.name;
}

class MachineRegistry : public testing::TestWithParam<Lookup> {};

TEST_P(MachineRegistry, ReadsTheValueAsWritten) {
    const Lookup& lookup = GetParam();
    std::wstring text = L"left over";
    EXPECT_EQ(readMachineText(lookup.key, lookup.valueName, text), lookup.expected);
    EXPECT_TRUE(text == lookup.text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, MachineRegistry,
    testing::Values(
        // Written with /reg:32, letters beyond ASCII included.
        Lookup{"defaultGrid", kProductKey, L"DistortionGrid", MachineValue::Found,
               L"C:\\Grids\\Qu\u00e9bec \u00f1.gsb"},
        Lookup{"keyNameInOtherCase", L"software\\TREVANIC\\zelt 3.0\\3.0\\application\\filelocations",
               L"distortiongrid", MachineValue::Found, L"C:\\Grids\\Qu\u00e9bec \u00f1.gsb"},
        Lookup{"notWritten", kProductKey, L"ObsoleteFormatInfoUrl", MachineValue::ValueMissing,
               L""},
        Lookup{"numberNotText", kProductKey, L"GridCount", MachineValue::ValueMissing, L""},
        // Only in the 64-bit view: the reader must not see it.
        Lookup{"only64BitView", L"SOFTWARE\\Trevanic\\Only64\\FileLocations", L"DistortionGrid",
               MachineValue::KeyMissing, L""},
        Lookup{"noSuchKey", L"SOFTWARE\\Trevanic\\Nothing Here", L"DistortionGrid",
               MachineValue::KeyMissing, L""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
