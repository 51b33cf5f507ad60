// Runs the built tessel-cli as a separate process, as a script would, and collects what it
// printed and its exit status.
#pragma once

#include <string>
#include <vector>

struct CliRun {
    int status = -1; // exit status, or -1 when the process did not exit normally
    std::string out;
    std::string err;
};

// Runs tessel-cli with args in folder cwd (the current one when empty), stdin from the null
// device, with extra environment entries NAME=VALUE.
CliRun runCli(const std::vector<std::string>& args, const std::string& cwd = "",
              const std::vector<std::string>& env = {});
