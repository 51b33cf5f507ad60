#include "DialogResource.h"

#include "DialogTemplate.h"

#include <cstdio>

namespace {
// A resource compiler's string: quotes doubled, the text UTF-8 (the script declares it).
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string styleFlags(const ControlTemplate& row) {
    std::string flags;
    auto add = [&flags](const char* flag) {
        if (!flags.empty())
            flags += " | ";
        flags += flag;
    };
    switch (row.kind) {
    case ControlKind::Edit:
        if (row.styles & kStyleReadOnly)
            add("ES_READONLY");
        if (row.styles & kStyleRightAlign)
            add("ES_RIGHT");
        if (row.styles & kStyleAutoScroll)
            add("ES_AUTOHSCROLL");
        if (row.styles & kStyleMultiLine)
            add("ES_MULTILINE");
        if (!(row.styles & kStyleTabStop))
            add("NOT WS_TABSTOP");
        break;
    case ControlKind::Combo:
        add("CBS_DROPDOWNLIST");
        if (row.styles & kStyleVScroll)
            add("WS_VSCROLL");
        break;
    case ControlKind::Radio:
        add("BS_AUTORADIOBUTTON");
        break;
    default:
        break;
    }
    if (row.styles & kStyleGroup)
        add("WS_GROUP");
    if ((row.styles & kStyleTabStop) && row.kind != ControlKind::Edit)
        add("WS_TABSTOP");
    return flags;
}

std::string controlLine(const ControlTemplate& row) {
    char place[64];
    std::snprintf(place, sizeof place, "%d, %d, %d, %d", row.x, row.y, row.width, row.height);
    const std::string id = std::to_string(row.id);
    const std::string text = quoted(row.text);
    const std::string flags = styleFlags(row);
    const std::string tail = flags.empty() ? std::string() : ", " + flags;
    switch (row.kind) {
    case ControlKind::GroupBox:
        return "    GROUPBOX        " + text + ", " + id + ", " + place + tail;
    case ControlKind::Label:
        return "    LTEXT           " + text + ", " + id + ", " + place + tail;
    case ControlKind::Edit:
        return "    EDITTEXT        " + id + ", " + place + tail;
    case ControlKind::Button:
        return "    PUSHBUTTON      " + text + ", " + id + ", " + place + tail;
    case ControlKind::DefaultButton:
        return "    DEFPUSHBUTTON   " + text + ", " + id + ", " + place + tail;
    case ControlKind::Radio:
        return "    CONTROL         " + text + ", " + id + ", \"Button\", " + flags + ", " + place;
    case ControlKind::Combo:
        return "    COMBOBOX        " + id + ", " + place + tail;
    }
    return {};
}
} // namespace

std::string dialogResourceScript() {
    std::string lines[] = {
        "// Made by tessel-dialog-rc from the dialog template table; do not edit by hand.",
        "#include <windows.h>",
        "#pragma code_page(65001)",
        "",
        "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US",
        "",
        "1 24 \"tessel.manifest\"",
        std::to_string(kIconResourceId) + " ICON \"tessel.ico\"",
        "",
        std::to_string(kDialogTemplateId) + " DIALOGEX 0, 0, " + std::to_string(kDialogWidthDu) +
            ", " + std::to_string(kDialogHeightDu),
        "STYLE DS_SETFONT | DS_SHELLFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | "
        "WS_SYSMENU | WS_MINIMIZEBOX",
        std::string("CAPTION ") + quoted(kDialogCaption),
        "FONT 8, \"MS Shell Dlg\", 0, 0, 0x1",
        "BEGIN",
    };
    std::string script;
    for (const std::string& line : lines)
        script += line + "\r\n";
    for (const ControlTemplate& row : dialogTemplate())
        script += controlLine(row) + "\r\n";
    script += "END\r\n\r\nSTRINGTABLE\r\nBEGIN\r\n";
    for (int id = 0; id < 65536; ++id)
        if (const std::string text = stringResource(id); !text.empty())
            script += "    " + std::to_string(id) + ", " + quoted(text) + "\r\n";
    script += "END\r\n";
    return script;
}
