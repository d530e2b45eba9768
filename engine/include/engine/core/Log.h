#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

// How much a log line matters, most severe first. Standard error shows the lines
// up to a threshold (warnings by default); sinks receive every line whatever it is.
enum class LogLevel { Error, Warning, Info, Debug };

// The debug log: the engine's and the game's trace lines, failures that are
// handled on the spot included. Most lines go here.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Something the player or packager should hear about: damaged or missing files,
// lost writes. The game goes on.
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The program cannot do what was asked.
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Worth a line when someone asks for more (--verbose): what was set up.
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);  // a debug line
void logLine(LogLevel level, const std::string& line);

const char* logLevelName(LogLevel level);
// "error", "warning", "info" or "debug"; false for anything else.
bool parseLogLevel(const std::string& name, LogLevel& level);

// Standard error shows lines at `level` and above (more severe).
void setLogLevel(LogLevel level);
LogLevel logLevel();
// Put before every standard-error line ("ridgehaul" gives "ridgehaul: warning: ...").
// Sinks get the bare text.
void setLogPrefix(const std::string& prefix);

using LogSink = std::function<void(const std::string&)>;
using LevelLogSink = std::function<void(LogLevel, const std::string&)>;
int addLogSink(LogSink sink);
int addLogSink(LevelLogSink sink);
void removeLogSink(int id);
// Lines are still delivered to sinks when the standard-error copy is muted.
void setLogToStderr(bool enabled);

// Collects log lines of every level for as long as it lives (tests read them back,
// all at once or by level).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string> lines(LogLevel level) const;
    bool contains(const std::string& text) const;
    bool contains(LogLevel level, const std::string& text) const;
    std::size_t count(const std::string& text) const;
    void clear() {
        lines_.clear();
        levels_.clear();
    }

private:
    int sinkId_;
    std::vector<std::string> lines_;
    std::vector<LogLevel> levels_;
};

} // namespace engine
