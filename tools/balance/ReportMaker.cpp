/*
 * Runs the report script as a child process and waits for it to end. make hands the directory to
 * runScript as the script's one argument and folds the int it gets back into a bool. A negative
 * status means no child was started and `error` is already set; a positive one means the script
 * itself failed, and make words that error.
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
#define RIDGEHAUL_BALANCE_REPORT_SCRIPT "tools/balance/report.py"
#endif

namespace {
constexpr const char* kSystemPython = "/usr/bin/python3";
}

std::string ReportMaker::scriptPath() { return RIDGEHAUL_BALANCE_REPORT_SCRIPT; }

int ReportMaker::runScript(const std::string& script, const std::vector<std::string>& args, std::string& error) {
    // Debian's own Python, which has Debian's matplotlib and CMA-ES, before
    // whatever else the PATH finds first.
    std::string python = access(kSystemPython, X_OK) == 0 ? kSystemPython : "python3";
    std::vector<std::string> words = {python, script};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `words`, so `words` must stay unchanged until the spawn; the
    // null pointer ends the list.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, python.c_str(), nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        error = std::string("python3 could not be started: ") + std::strerror(spawned);
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait with EINTR before the child has ended.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A script killed by signal 9 gives 137, so it counts as failed, not as never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool ReportMaker::make(const std::string& dir, std::string& error) {
    const int status = runScript(scriptPath(), {dir}, error);
    if (status < 0) return false;
    if (status != 0) {
        error = "the report script " + scriptPath() + " failed (is python3-matplotlib installed?)";
        return false;
    }
    return true;
}
