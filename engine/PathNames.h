// Path pieces and file identity, shared by the writer and both front ends. No Qt here.
#pragma once

#include <string>

// Path pieces, split at the platform's separator ('/' here; '\\' or '/' on Windows).
std::string folderOf(const std::string& path);    // before the last separator, "" without one
std::string fileNameOf(const std::string& path);  // after the last separator, "" without one
// After the last point of the last name, "" without one: a point in a folder's name
// ("d.v2/new") is no extension of the file.
std::string extensionOf(const std::string& path);

// path with the points and blanks at the end of its last name removed, as Windows removes
// them when it opens a file ("e.gsb." and "e.gsb " open "e.gsb"). Done on every platform, so a
// name is read alike in both builds and never becomes "e.gsb..gsb".
std::string withoutTrailingPoints(const std::string& path);

// True when the last name of path is one of Windows' device names (CON, PRN, AUX, NUL,
// COM0-9, LPT0-9, CONIN$, CONOUT$), in any letter case, with any extension, with blanks before
// the extension ("CON .gsb"): Windows opens the device, never a file, under such a name.
bool isWindowsDeviceName(const std::string& path);

// True when both paths name one existing file (same device and file), whatever the spelling.
bool sameFile(const std::string& a, const std::string& b);
