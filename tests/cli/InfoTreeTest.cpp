// info --tree and the JSON members scripts need per sub-grid: rows, columns, dates, trimmed
// texts beside the padded ones, and the schema version.
#include "InfoOutput.h"

#include "GridBuilder.h"
#include "Output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {
GridBuilder nested() {
    return GridBuilder{{
        {"TOP01", "NONE", 36, 30, 156, 150, 1800, 1800},
        {"MID01", "TOP01", 34, 32, 154, 152, 600, 600},
        {"FINE01", "MID01", 33.5, 32.5, 153.5, 152.5, 300, 300},
        {"TOP02", "NONE", 30, 27, 156, 150, 1800, 1800},
        {"MID02", "TOP01", 31, 30, 151, 150, 600, 900},
    }};
}

TEST(InfoTree, ChildrenIndentedUnderTheirParents) {
    GridBuilder grid = nested();
    EXPECT_EQ(infoTree(grid.info()), "SUB_NAME    ROWS x COLUMNS  GS_COUNT\n"
                                     "TOP01       13 x 13         169\n"
                                     "  MID01     13 x 13         169\n"
                                     "    FINE01  13 x 13         169\n"
                                     "  MID02     7 x 5           35\n"
                                     "TOP02       7 x 13          91\n");
}

// Every sub-grid once, whatever its PARENT says: a missing parent or a circle of parents
// puts it at the top level with a note, and nothing loops.
TEST(InfoTree, BrokenParentsStillShowEverySubGridOnce) {
    GridBuilder grid = nested();
    setPadded(grid.sub(3).PARENT, "NOWHERE");  // TOP02
    setPadded(grid.sub(0).PARENT, "FINE01");   // TOP01 -> FINE01 -> MID01 -> TOP01
    const std::string tree = infoTree(grid.info());
    EXPECT_EQ(tree, "SUB_NAME    ROWS x COLUMNS  GS_COUNT\n"
                    "TOP02       7 x 13          91  (its PARENT is not in the file)\n"
                    "TOP01       13 x 13         169  (its PARENT names lead back to itself)\n"
                    "  MID01     13 x 13         169\n"
                    "    FINE01  13 x 13         169\n"
                    "  MID02     7 x 5           35\n");
    // A sub-grid that is its own parent.
    GridBuilder self{{{"SELF", "SELF", 36, 30, 156, 150, 1800, 1800}}};
    EXPECT_EQ(infoTree(self.info()), "SUB_NAME  ROWS x COLUMNS  GS_COUNT\n"
                                     "SELF      13 x 13         169  (its PARENT names lead "
                                     "back to itself)\n");
}

TEST(InfoJson, SchemaRowsColumnsDatesAndTrimmedTexts) {
    GridBuilder grid = nested();
    setPadded(grid.sub(1).UPDATED, "20240315");
    const nlohmann::json doc = nlohmann::json::parse(infoJson(grid.info(), "/g/n.gsb", "Binary"));
    EXPECT_EQ(doc["schemaVersion"], kJsonSchemaVersion);
    EXPECT_EQ(doc["GS_TYPE"], "SECONDS ");
    EXPECT_EQ(doc["trimmed"]["GS_TYPE"], "SECONDS");
    EXPECT_EQ(doc["trimmed"]["SYSTEM_T"], "GDA94");
    ASSERT_EQ(doc["subGrids"].size(), 5u);
    for (const nlohmann::json& sub : doc["subGrids"]) {
        EXPECT_EQ(sub["rows"].get<int>() * sub["columns"].get<int>(), sub["GS_COUNT"].get<int>())
            << sub.dump();
        EXPECT_EQ(sub["SUB_NAME"].get<std::string>().size(), 8u);
    }
    const nlohmann::json& mid = doc["subGrids"][4];
    EXPECT_EQ(mid["rows"], 7);
    EXPECT_EQ(mid["columns"], 5);
    EXPECT_EQ(mid["PARENT"], "TOP01   ");
    EXPECT_EQ(mid["trimmed"]["SUB_NAME"], "MID02");
    EXPECT_EQ(mid["trimmed"]["PARENT"], "TOP01");
    EXPECT_EQ(mid["CREATED"], "19990101");
    EXPECT_EQ(doc["subGrids"][1]["UPDATED"], "20240315");
    EXPECT_EQ(doc["subGrids"][1]["trimmed"]["UPDATED"], "20240315");
    // Signed degrees, north and east positive.
    EXPECT_EQ(mid["degrees"]["S_LAT"], -31);
    EXPECT_EQ(mid["degrees"]["E_LONG"], 151);
}
} // namespace

// Past 32 levels the indentation stops growing and the depth is written before the name:
// a chain of 100,000 wrote 20 GB of blanks before.
TEST(InfoTree, DeepChainsShowTheirDepthAsANumber) {
    std::vector<SubGridSpec> chain;
    for (int i = 0; i < 40; ++i)
        chain.push_back({"C" + std::to_string(i), i == 0 ? "NONE" : "C" + std::to_string(i - 1), 36,
                         30, 156, 150, 1800, 1800});
    GridBuilder grid{chain};
    const std::string tree = infoTree(grid.info());
    const std::string indent(64, ' ');
    EXPECT_NE(tree.find("\n" + indent + "C32  "), std::string::npos) << tree;
    EXPECT_NE(tree.find("\n" + indent + "[33] C33  "), std::string::npos) << tree;
    EXPECT_NE(tree.find("\n" + indent + "[39] C39  "), std::string::npos) << tree;
    EXPECT_EQ(tree.find("\n" + indent + "  "), std::string::npos) << "no line indented deeper";
}
