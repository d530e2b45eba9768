#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The debug log: every line goes to standard error and to any registered sinks.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

using LogSink = std::function<void(const std::string&)>;
int addLogSink(LogSink sink);
void removeLogSink(int id);
// Lines are still delivered to sinks when the standard-error copy is muted.
void setLogToStderr(bool enabled);

// Collects log lines for as long as it lives (tests read them back).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& text) const;
    std::size_t count(const std::string& text) const;
    void clear() { lines_.clear(); }

private:
    int sinkId_;
    std::vector<std::string> lines_;
};

} // namespace engine
