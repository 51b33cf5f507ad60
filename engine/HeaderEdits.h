// The header texts a release sets in its new grid instead of what the selection copies and
// stamps: VERSION given or kept as the input has it, and SYSTEM_F, SYSTEM_T, CREATED and
// UPDATED (the last two for every sub-grid or for one). No edits: the new grid is written
// exactly as without them.
#pragma once

#include "GridFileInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HeaderTextEdit {
    std::string subGrid; // a sub-grid's name as shown (trimmed, letter case counts); "" for all
    std::string field;   // "SYSTEM_F", "SYSTEM_T" (overview), "CREATED", "UPDATED"
    std::string text;    // at most eight bytes, checked by headerTextProblem
};

struct HeaderEdits {
    std::optional<std::string> version; // VERSION as given
    bool keepVersion = false;           // VERSION as the input has it, not stamped
    std::vector<HeaderTextEdit> texts;  // in the order given; a later one wins
    bool empty() const { return !version && !keepVersion && texts.empty(); }
};

// Why text cannot be a header text, as the readers would refuse or change it; "" when it can.
// A text is one to eight bytes (blank-padded), no control character, no blank in front (an
// ASCII grid's line does not keep it).
std::string headerTextProblem(std::string_view text);

// True for the fields an edit may name: with a sub-grid CREATED and UPDATED, without one also
// SYSTEM_F and SYSTEM_T.
bool isEditableField(std::string_view field, bool ofOneSubGrid);

// Sets the edited texts in the new grid's record after the selection; parent gives the
// VERSION kept. tableSize: the entries of newGrid's table (the parent's NUM_FILE).
void applyHeaderEdits(const HeaderEdits& edits, const GridFileInfo& parent,
                      GridFileInfo& newGrid, int tableSize);
