// The one rule that turns bytes from a grid's header into text for people and documents, used
// by every output (the CLI's text, JSON and pictures, the dialog): the bytes as they are when
// they are valid UTF-8, else each byte as its Latin-1 character (the legacy code page older
// grids were written in). Control characters (U+0000-U+001F, U+007F-U+009F) are written as
// "\xNN", so no output carries them raw: XML 1.0 cannot hold them at all and a terminal would
// act on them. The result is always valid UTF-8 without control characters, so the rule may
// run twice without changing anything.
#pragma once

#include <string>
#include <string_view>

// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// bytes as text by the rule above.
std::string headerText(std::string_view bytes);

// A held nine-byte field (eight bytes and a NUL) as text: its eight bytes without the NULs
// that end them, a NUL inside shown as "\x00" (it is no end of the text for the file's
// readers), padding blanks kept.
std::string headerFieldText(const char* held);
// The same without the padding blanks, as names are compared and shown in lines of text.
std::string trimmedHeaderFieldText(const char* held);
