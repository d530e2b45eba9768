#pragma once
#include <string>
#include <vector>

// DIR/report.html from the CSV files in DIR, drawn by report.py (Python with
// matplotlib). The script is started directly, without a shell, so directory
// names are never read as commands.
class ReportMaker {
public:
    static bool make(const std::string& dir, std::string& error);
    static std::string scriptPath();
    // Runs a script of the lab with Debian's Python; its exit status, or -1
    // (with `error`) when it could not be started.
    static int runScript(const std::string& script, const std::vector<std::string>& args, std::string& error);
};
