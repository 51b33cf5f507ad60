// The program's arguments as UTF-8 text, as every path in the programs is. Windows hands a
// narrow main() its arguments in the ANSI code page, which cannot hold every file name: there
// they are taken from the wide command line instead.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's name.
std::vector<std::string> utf8Arguments(int argc, char** argv);
