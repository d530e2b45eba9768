#pragma once
#include <string>

// DIR/report.html from the CSV files in DIR, drawn by report.py (Python with
// matplotlib). The script is started directly, without a shell, so directory
// names are never read as commands.
class ReportMaker {
public:
    static bool make(const std::string& dir, std::string& error);
    static std::string scriptPath();
};
