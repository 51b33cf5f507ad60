/*
 * Runs the program as a child process whose two output streams go to files under one temporary
 * base name, then reads those files once it has ended. Runs in one call start and collect
 * together; startCli and finishCli split these steps so that a test can signal or poll in between.
 * Collect each started process once, and do not signal it afterwards: collecting reaps it, after
 * which the system may reuse its pid.
 */
#include "CliRunner.h"

#include "TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A fresh name that no other run, in this or another test process, uses at the same time.
std::string tempBase() {
    // mkstemp replaces the X characters and creates the file, which stays behind to reserve the
    // name until collect removes it.
    char name[] = "/tmp/tessel-cli-run-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0)
        close(fd);
    return name;
}
} // namespace

namespace {
pid_t spawn(const std::vector<std::string>& args, const std::string& cwd,
            const std::vector<std::string>& env, const std::string& base, int input = -1,
            int inputWriter = -1) {
    const std::string outPath = base + ".out", errPath = base + ".err";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(TESSEL_CLI));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // While the child held a write end of its own input pipe, it would never see the end of
        // its input.
        if (inputWriter >= 0)
            close(inputWriter);
        int in = input >= 0 ? input : open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // copied from the test process. The parent sees a failed setup as status 127.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(127);
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        execv(TESSEL_CLI, argv.data());
        _exit(127);
    }
    return pid;
}

CliRun collect(pid_t pid, const std::string& base) {
    CliRun run;
    int wstatus = 0;
    // The test on pid matters after a failed fork: waitpid with -1 would wait for any child. The
    // run then keeps its status of -1.
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid) {
        if (WIFEXITED(wstatus))
            run.status = WEXITSTATUS(wstatus);
        else if (WIFSIGNALED(wstatus))
            run.signal = WTERMSIG(wstatus);
    }
    const std::string outPath = base + ".out", errPath = base + ".err";
    run.out = fileBytes(outPath);
    run.err = fileBytes(errPath);
    // The base file goes last, so the name stays reserved until both output files are gone.
    for (const std::string& p : {outPath, errPath, base})
        std::remove(p.c_str());
    return run;
}
} // namespace

CliRun runCli(const std::vector<std::string>& args, const std::string& cwd,
              const std::vector<std::string>& env) {
    const std::string base = tempBase();
    return collect(spawn(args, cwd, env, base), base);
}

CliRun runCliWithInput(const std::vector<std::string>& args, const std::string& input,
                       const std::string& cwd, const std::vector<std::string>& env) {
    const std::string base = tempBase();
    int ends[2];
    if (pipe(ends) != 0)
        return {};
    // Started before SIGPIPE is ignored, since an ignored signal stays ignored across exec and
    // would change how the program behaves.
    const pid_t pid = spawn(args, cwd, env, base, ends[0], ends[1]);
    close(ends[0]);
    // A program that stops reading early closes the pipe: the write then fails, not the test.
    void (*before)(int) = std::signal(SIGPIPE, SIG_IGN);
    // A write may take only part of the bytes, so the loop goes on from where it stopped. The
    // program prints to files, so it cannot block on its output while this loop feeds it.
    for (std::size_t at = 0; at < input.size();) {
        const ssize_t wrote = write(ends[1], input.data() + at, input.size() - at);
        if (wrote <= 0)
            break;
        at += static_cast<std::size_t>(wrote);
    }
    // Closing gives the program its end of input; it has to come before collect, which would
    // otherwise wait for a program that is still reading.
    close(ends[1]);
    std::signal(SIGPIPE, before);
    return collect(pid, base);
}

CliProcess startCli(const std::vector<std::string>& args, const std::string& cwd) {
    CliProcess process;
    process.base = tempBase();
    process.pid = spawn(args, cwd, {}, process.base);
    return process;
}

bool signalCli(const CliProcess& process, int signal) {
    // kill with a pid of -1 would signal every process the user may signal, so a failed start is
    // ruled out first.
    return process.pid > 0 && kill(process.pid, signal) == 0;
}

bool cliRunning(const CliProcess& process) {
    siginfo_t info{};
    // WNOWAIT: looks without reaping, so finishCli still collects the status.
    return process.pid > 0 &&
           waitid(P_PID, static_cast<id_t>(process.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

CliRun finishCli(const CliProcess& process) {
    return collect(process.pid, process.base);
}
