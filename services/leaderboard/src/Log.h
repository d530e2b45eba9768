#pragma once
// One line per event on stderr, "ridgehaul-leaderboard: LEVEL: text". Secrets, signatures
// and request bodies never reach it.
#include <string>

namespace leaderboard {

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

class Log {
public:
    static void setLevel(LogLevel level);
    static bool parseLevel(const std::string& text, LogLevel& out);
    static bool enabled(LogLevel level);
    static void write(LogLevel level, const std::string& text);
    static void error(const std::string& text) { write(LogLevel::Error, text); }
    static void warning(const std::string& text) { write(LogLevel::Warning, text); }
    static void info(const std::string& text) { write(LogLevel::Info, text); }
};

} // namespace leaderboard
