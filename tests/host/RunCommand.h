#pragma once
#include <string>
#include <vector>

// Runs the ridgehaul program with arguments; gives its exit status and output.
struct CommandResult {
    int status = -1;
    std::string out, err;
};
CommandResult runRidgehaul(const std::vector<std::string>& args, const std::string& workDir);
std::string writeFile(const std::string& path, const std::string& text);
