// Template 102 as a Windows resource script: the Win32 dialog's .rc is this text, so the
// native dialog and the Qt dialog are laid out from the same table.
#pragma once

#include <string>

// The whole script (CR LF line ends, as resource compilers and Windows editors expect).
std::string dialogResourceScript();
