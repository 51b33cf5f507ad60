#include "AngleText.h"

#include <gtest/gtest.h>

TEST(AngleText, DisplayFormIsPurelyTextual) {
    const std::pair<const char*, const char*> table[] = {
        {"-27.3015", "-27\u00B0 30' 15\""}, {"153.5", "153\u00B0 50' 00\""},
        {"27.3", "27\u00B0 30' 00\""},      {"27", "27\u00B0 00' 00\""},
        {".25", "0\u00B0 25' 00\""},        {"-.5", "-\u00B0 50' 00\""},
        {"27.123456", "27\u00B0 12' 3456\""}, {"27.3060", "27\u00B0 30' 60\""},
        {"", "\u00B0 00' 00\""},
        // A display form holds no point, so it gets a second suffix.
        {"27\u00B0 30' 00\"", "27\u00B0 30' 00\"\u00B0 00' 00\""},
        // Characters, not bytes, count after the point.
        {"1.\u00E9\u00E9x", "1\u00B0 \u00E9\u00E9' x0\""},
    };
    for (const auto& [packed, shown] : table)
        EXPECT_EQ(packedToDmsText(packed), shown) << packed;
}

TEST(AngleText, PackedNumbersPrintWithFourDecimals) {
    EXPECT_EQ(packedText(-10.3), "-10.3000");
    EXPECT_EQ(packedText(0.003), "0.0030");
}
