/*
 * Checks what callers see of the engine besides grid data: the text for each result code, the
 * recognised file types, the state of a new engine and the formatting of times. LoadMessages fills
 * a table the caller owns, indexed by result code, while resultMessage looks up a single code and
 * gives null outside the range. The tests are independent of each other, but the last one switches
 * the locale of the whole process and has to put it back.
 */
#include "GridEngine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <iterator>
#include <string>

TEST(ResultCodes, LoadMessagesFillsCodedEntriesAndLeavesTheRestEmpty) {
    MessageTable table;
    // Filled with x so that an entry LoadMessages fails to write shows up as wrong text instead of
    // looking empty.
    std::memset(table, 'x', sizeof table);
    // Ends each entry inside its own bounds, so that the string comparisons below stop there even
    // if the entry was never written.
    for (auto& entry : table)
        entry[kMessageSize - 1] = '\0';
    // Emptied beforehand, so the last loop proves that LoadMessages leaves these entries alone,
    // not that it clears them.
    for (int k = kLastMessageCode + 1; k < kMessageCount; ++k)
        table[k][0] = '\0';

    CGridEngine::LoadMessages(table);

    // The position in this list is the result code, so a new text belongs at the index of its
    // code.
    const char* const expected[] = {
        "The new grid file was successfully extracted.\n",
        "The specified grid file could not be opened for reading.\n",
        "The specified grid filetype is not supported.\n",
        "The specified grid file is corrupt.\n",
        "The specified grid file contains errors.\n",
        "The file position could not be set in the specified ASCII file.\n",
        "The file position could not be set in the specified Binary file.\n",
        "The grid shifts could not be read from the specified ASCII file.\n",
        "The grid shifts could not be read from the specified Binary file.\n",
        "The output grid file could not be opened for writing.\n",
        "The output grid filetype is not supported.\n",
        "The input and output file names can not be the same.\n",
        "No sub grids were found within the specified extraction limits.\n",
        "Please enter a northern latitude limit that is north of the southern latitude limit.\n",
        "Please enter a western longitude limit that is west of the eastern longitude limit.\n",
        "The output grid file could not be written completely.\n",
        "The grid file name is too long: at most 600 characters are supported.\n",
        "The output path is not a regular file: devices, pipes and folders are refused.\n",
        "A shift value is not finite or does not fit the ten columns of an ASCII grid.\n",
        "The specified grid file names a sub-grid NULL or NONE: those names are reserved.\n",
        "The new grid's header angles would not read back: they miss their node lines in its unit.\n",
        "An earlier file of the new name is write-protected: it was not replaced.\n",
        "The output file is in use by another program and could not be replaced.\n",
        "The output path is longer than the system allows.\n",
        "The grid file changed while it was being read: rewritten, replaced or cut.\n",
        "The extraction was cancelled.\n",
    };
    // A code added without its text here, or the reverse, stops the build instead of letting the
    // loop read past the list.
    static_assert(std::size(expected) == kLastMessageCode + 1);
    for (int k = 0; k <= kLastMessageCode; ++k)
        EXPECT_STREQ(table[k], expected[k]) << "code " << k;
    // The longest text fits its entry with room for the terminator.
    EXPECT_EQ(std::strlen(table[13]), 85u);
    for (int k = 0; k <= kLastMessageCode; ++k) {
        ASSERT_LT(std::strlen(table[k]), static_cast<size_t>(kMessageSize));
        // Each text brings its own line feed, so printing it as it stands finishes the line.
        ASSERT_EQ(table[k][std::strlen(table[k]) - 1], '\n') << "code " << k;
    }
    for (int k = kLastMessageCode + 1; k < kMessageCount; ++k)
        EXPECT_STREQ(table[k], "");
}

// Probes below the range and just past its end; a caller has to test for null before printing.
TEST(ResultCodes, ValuesOutsideTheTableHaveNoMessage) {
    EXPECT_EQ(resultMessage(-2), nullptr);
    EXPECT_EQ(resultMessage(kLastMessageCode + 1), nullptr);
    EXPECT_NE(resultMessage(14), nullptr);
}

// The type is the extension without its dot and must match as a whole: gsbx is refused although it
// begins with gsb. Null and empty text give the unknown type.
TEST(GridFileType, IgnoresCaseAndRefusesEverythingElse) {
    EXPECT_EQ(CGridEngine::GridFileType("asc"), kTypeAscii);
    EXPECT_EQ(CGridEngine::GridFileType("ASC"), kTypeAscii);
    EXPECT_EQ(CGridEngine::GridFileType("GsB"), kTypeBinary);
    EXPECT_EQ(CGridEngine::GridFileType("gsbx"), kTypeUnknown);
    EXPECT_EQ(CGridEngine::GridFileType(""), kTypeUnknown);
    EXPECT_EQ(CGridEngine::GridFileType(nullptr), kTypeUnknown);
}

// This is what a polling thread reads before the first sub-grid is reached: a single blank, not an
// empty string.
TEST(GridEngine, StartsWithZeroProgressAndABlankName) {
    CGridEngine engine;
    EXPECT_EQ(engine.GetProgress(), 0);
    EXPECT_EQ(engine.GetSubGridName(), " ");
}

TEST(GridEngine, FormatTimeUsesEnglishNamesWhateverTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // may be missing; then the test shows nothing new
    char text[100];
    CGridEngine::FormatTime(text, "%p %B");
    // Restored before the checks, so that the other tests in this process do not run under the
    // German locale.
    std::setlocale(LC_ALL, saved.c_str());
    std::string s(text);
    EXPECT_TRUE(s.rfind("AM ", 0) == 0 || s.rfind("PM ", 0) == 0) << s;
    static const char* const months[] = {"January", "February", "March",     "April",
                                         "May",     "June",     "July",      "August",
                                         "September", "October", "November", "December"};
    // The current month is not known here, so any of the twelve English names will do. It starts
    // at index 3, after "AM " or "PM ".
    bool english = false;
    for (const char* m : months)
        english = english || s.substr(3) == m;
    EXPECT_TRUE(english) << s;
}
