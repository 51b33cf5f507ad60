/*
 * Checks header texts and puts them into a new grid's header. headerTextProblem and
 * isEditableField judge a text and a field name, and should be asked first, because
 * applyHeaderEdits itself refuses nothing: it cuts long texts and passes over unknown fields.
 * Edits run in their given order, so the last one for a field stands.
 */
#include "HeaderEdits.h"

#include "HeaderText.h"

#include <cstring>

namespace {
constexpr std::size_t kTextBytes = kNameSize - 1;

// The held form: eight bytes blank-padded, then the NUL.
void holdEdit(char* field, const std::string& text) {
    // Blanks first, then the text over them: "2024" is held as four digits and four blanks.
    std::memset(field, ' ', kTextBytes);
    std::memcpy(field, text.data(), text.size() < kTextBytes ? text.size() : kTextBytes);
    field[kTextBytes] = '\0';
}

char* fieldOf(SubGridInfo& g, const std::string& field) {
    if (field == "CREATED")
        return g.CREATED;
    if (field == "UPDATED")
        return g.UPDATED;
    return nullptr;
}

bool isKept(const SubGridInfo& g) {
    return !sameName(g.SUB_NAME, kDroppedName);
}
} // namespace

std::string headerTextProblem(std::string_view text) {
    if (text.empty())
        return "is empty: a header text has one to eight characters";
    if (text.size() > kTextBytes)
        return "is longer than the eight bytes a header text holds";
    if (text.front() == ' ')
        return "begins with a blank, which an ASCII grid's line does not keep";
    for (char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and
        // count as control characters.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < ' ' || byte == 0x7f)
            return "holds a control character, which no grid reader takes in a header text";
    }
    return {};
}

bool isEditableField(std::string_view field, bool ofOneSubGrid) {
    if (field == "CREATED" || field == "UPDATED")
        return true;
    return !ofOneSubGrid && (field == "SYSTEM_F" || field == "SYSTEM_T");
}

void applyHeaderEdits(const HeaderEdits& edits, const GridFileInfo& parent,
                      GridFileInfo& newGrid, int tableSize) {
    if (edits.keepVersion)
        copyName(newGrid.VERSION, parent.VERSION);
    // Comes after the kept version, so a version given outright wins when both are set.
    if (edits.version)
        holdEdit(newGrid.VERSION, *edits.version);
    for (const HeaderTextEdit& edit : edits.texts) {
        if (edit.field == "SYSTEM_F") {
            holdEdit(newGrid.SYSTEM_F, edit.text);
            continue;
        }
        if (edit.field == "SYSTEM_T") {
            holdEdit(newGrid.SYSTEM_T, edit.text);
            continue;
        }
        for (int i = 0; i < tableSize; ++i) {
            SubGridInfo& g = newGrid.pSubGrids[i];
            // Dropped sub-grids still take up entries in the table, so they are skipped here.
            if (!isKept(g) || (!edit.subGrid.empty() && trimmedHeaderFieldText(g.SUB_NAME) != edit.subGrid))
                continue;
            if (char* field = fieldOf(g, edit.field))
                holdEdit(field, edit.text);
        }
    }
}
