// UTF-8 (the model's texts and paths) to and from the wide text of the Windows API.
#pragma once

#include <string>

std::wstring wideText(const std::string& utf8);
std::string utf8OfWide(const std::wstring& wide);
