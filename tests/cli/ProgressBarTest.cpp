/*
 * Checks that progressLine keeps one width and lets no carriage return or escape character
 * through.
 */
#include "ProgressBar.h"

#include <gtest/gtest.h>

TEST(ProgressBar, LineKeepsItsWidthWhateverItShows) {
    const std::string half = progressLine(50, "NZNAT   ");
    EXPECT_EQ(half, "Extracting NZNAT   ... [###############               ]  50%");
    // Percents outside the range show as 0 and 100, and the 17-character name has to be cut to the
    // eight columns NZNAT fills with its blanks.
    for (auto [percent, name] : std::vector<std::pair<int, std::string>>{
             {-5, ""}, {0, " "}, {100, "LONGNAME_AND_MORE"}, {250, "\x1b[2J\r"}}) {
        std::string line = progressLine(percent, name);
        EXPECT_EQ(line.size(), half.size()) << line;
        EXPECT_EQ(line.find_first_of("\r\x1b"), std::string::npos) << line;
    }
    EXPECT_NE(progressLine(250, "").find("[##############################] 100%"),
              std::string::npos);
    EXPECT_NE(progressLine(-5, "").find("[                              ]   0%"),
              std::string::npos);
}
