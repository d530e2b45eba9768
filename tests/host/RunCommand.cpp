/*
 * Starts a program in a child process with a changed environment, sends its output to two files in
 * the work directory, waits for it and reads the files back. The small file helpers also serve
 * tests directly.
 */
#include "RunCommand.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

CommandResult runRidgehaul(const std::vector<std::string>& args, const std::string& workDir,
                           const std::vector<std::string>& env, const std::string& program) {
    CommandResult result;
    // The names are appended as they are, so workDir must end with a slash.
    std::string outPath = workDir + "stdout.txt", errPath = workDir + "stderr.txt";
    // The child's environment, made before the fork: ours with `env` applied.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // An entry without "=" is compared whole, since find gives npos; it drops the variable and
        // the loop below adds nothing back.
        for (const std::string& change : env) replaced = replaced || change.substr(0, change.find('=')) == name;
        if (!replaced) environment.push_back(entry);
    }
    for (const std::string& change : env)
        if (change.find('=') != std::string::npos) environment.push_back(change);
    // These point into the strings of `environment`, which must not change from here on.
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // Opened before chdir, so a relative workDir still resolves from the parent's directory.
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || chdir(workDir.c_str()) != 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        std::string path = program;
        argv.push_back(path.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    // If the fork fails or a signal ends the child, the status stays -1.
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}
