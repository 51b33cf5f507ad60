// The Win32 dialog's resource script is template 102 as the table gives it: a change to the
// table without a new script (or a hand edit of the script) fails here.
#include "DialogResource.h"
#include "DialogTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

TEST(DialogResource, ScriptInTheTreeIsTheTemplates) {
    std::ifstream in(TESSEL_DIALOG_RC, std::ios::binary);
    ASSERT_TRUE(in) << TESSEL_DIALOG_RC;
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(stored, dialogResourceScript())
        << "run: build/tessel-dialog-rc > dialog/win32/Tessel.rc";
}

TEST(DialogResource, EveryControlAndStringIsInTheScript) {
    const std::string script = dialogResourceScript();
    EXPECT_NE(script.find("102 DIALOGEX 0, 0, 221, 276"), std::string::npos);
    EXPECT_NE(script.find("FONT 8, \"MS Shell Dlg\""), std::string::npos);
    // Each control's line names its id and its place in dialog units.
    for (const ControlTemplate& row : dialogTemplate()) {
        if (row.id == kIdNone)
            continue;
        const std::size_t at = script.find(" " + std::to_string(row.id) + ", ");
        ASSERT_NE(at, std::string::npos) << "control " << row.id;
        const std::string line = script.substr(at, script.find('\n', at) - at);
        EXPECT_NE(line.find(std::to_string(row.x) + ", " + std::to_string(row.y) + ", " +
                            std::to_string(row.width) + ", " + std::to_string(row.height)),
                  std::string::npos)
            << line;
    }
    for (int id : kToolTipControls)
        EXPECT_NE(script.find(std::to_string(id) + ", \"" + stringResource(id) + "\""),
                  std::string::npos)
            << "string " << id;
}
