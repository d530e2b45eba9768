#pragma once
#include <string>
#include <vector>

// Runs the ridgehaul program with arguments; gives its exit status and output.
struct CommandResult {
    int status = -1;
    std::string out, err;
};
// The program logs at debug level here unless `env` says otherwise ("NAME=value"
// entries; "NAME" alone removes it), so tests can read every line the game logs.
// `program` is the built one unless a test runs a copy of it elsewhere.
CommandResult runRidgehaul(const std::vector<std::string>& args, const std::string& workDir,
                           const std::vector<std::string>& env = {"RIDGEHAUL_LOG=debug"},
                           const std::string& program = RIDGEHAUL_BINARY);
std::string writeFile(const std::string& path, const std::string& text);
// The whole file, or nothing if it cannot be read.
std::string readFile(const std::string& path);
