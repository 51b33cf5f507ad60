// Runs the built tessel-cli as a separate process, as a script would, and collects what it
// printed and its exit status.
#pragma once

#include <string>
#include <vector>

struct CliRun {
    int status = -1; // exit status, or -1 when the process did not exit normally
    int signal = 0;  // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
};

// Runs tessel-cli with args in folder cwd (the current one when empty), stdin from the null
// device, with extra environment entries NAME=VALUE.
CliRun runCli(const std::vector<std::string>& args, const std::string& cwd = "",
              const std::vector<std::string>& env = {});

// As runCli, with input's bytes on the standard input through a pipe.
CliRun runCliWithInput(const std::vector<std::string>& args, const std::string& input,
                       const std::string& cwd = "", const std::vector<std::string>& env = {});

// A tessel-cli run in progress, for tests that signal it mid-run.
struct CliProcess {
    int pid = -1;
    std::string base; // its output files' common name
};

CliProcess startCli(const std::vector<std::string>& args, const std::string& cwd = "");
// Sends a signal (kill(2)); false when the process is gone.
bool signalCli(const CliProcess& process, int signal);
// True while the process has not ended (it is not reaped).
bool cliRunning(const CliProcess& process);
// Waits for the end and collects what it printed.
CliRun finishCli(const CliProcess& process);
