/*
 * Runs a Python script on one directory as a child process, waits for it to end and turns its exit
 * status into true or an error text.
 */
#include "ReportMaker.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

#ifndef RIDGEHAUL_BALANCE_REPORT_SCRIPT
// A relative path, so it depends on the current directory unless the build defines another.
#define RIDGEHAUL_BALANCE_REPORT_SCRIPT "tools/balance/report.py"
#endif

namespace {
constexpr const char* kSystemPython = "/usr/bin/python3";
}

std::string ReportMaker::scriptPath() { return RIDGEHAUL_BALANCE_REPORT_SCRIPT; }

bool ReportMaker::make(const std::string& dir, std::string& error) {
    // Debian's own Python, which has Debian's matplotlib, before whatever else
    // the PATH finds first.
    std::string python = access(kSystemPython, X_OK) == 0 ? kSystemPython : "python3";
    // Named copies, because the argument list needs writable char pointers that stay valid through
    // the call.
    std::string script = scriptPath(), target = dir;
    std::vector<char*> argv = {python.data(), script.data(), target.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        error = std::string("python3 could not be started: ") + std::strerror(spawned);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A script killed by a signal has no exit code, so a normal exit is tested first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "the report script " + script + " failed (is python3-matplotlib installed?)";
        return false;
    }
    return true;
}
