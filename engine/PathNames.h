// Path pieces and file identity, shared by the writer and both front ends. No Qt here.
#pragma once

#include <string>

// Path pieces, split at the platform's separator ('/' here; '\\' or '/' on Windows).
std::string folderOf(const std::string& path);    // before the last separator, "" without one
std::string fileNameOf(const std::string& path);  // after the last separator, "" without one
std::string extensionOf(const std::string& path); // after the last point anywhere, "" without

// True when both paths name one existing file (same device and file), whatever the spelling.
bool sameFile(const std::string& a, const std::string& b);
