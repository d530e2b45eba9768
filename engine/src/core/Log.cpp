#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {

namespace {
// Lines may come from any thread (the settings writer logs a failed write), so
// sinks see one line at a time. Recursive: a sink may log or remove itself.
struct LogState {
    // The settings writer and host threads log too (a host answer read off the
    // game's thread): one line at a time, sinks included, and a sink may log or
    // remove itself from inside its call.
    std::recursive_mutex mutex;
    std::map<int, LevelLogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
    LogLevel threshold = LogLevel::Warning;
    std::string prefix;
};
LogState& state() {
    static LogState* s = new LogState();  // lives past every static, for lines logged at exit
    return *s;
}

void logFormatted(LogLevel level, const char* format, va_list args) {
    char buffer[2048];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    logLine(level, buffer);
}
} // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Error: return "error";
    case LogLevel::Warning: return "warning";
    case LogLevel::Info: return "info";
    case LogLevel::Debug: return "debug";
    }
    return "debug";
}

bool parseLogLevel(const std::string& name, LogLevel& level) {
    for (LogLevel l : {LogLevel::Error, LogLevel::Warning, LogLevel::Info, LogLevel::Debug}) {
        if (name == logLevelName(l)) {
            level = l;
            return true;
        }
    }
    return false;
}

void logLine(LogLevel level, const std::string& line) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (s.toStderr && level <= s.threshold) {
        std::string text = s.prefix.empty() ? std::string() : s.prefix + ": ";
        // Info lines are the ordinary ones; the others say what they are.
        if (level != LogLevel::Info) text += std::string(logLevelName(level)) + ": ";
        text += line;
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    // Copy so a sink may remove itself (or log) while being called.
    const std::map<int, LevelLogSink> sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(level, line);
}

void logLine(const std::string& line) { logLine(LogLevel::Debug, line); }

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatted(LogLevel::Debug, format, args);
    va_end(args);
}

void logInfo(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatted(LogLevel::Info, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatted(LogLevel::Warning, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logFormatted(LogLevel::Error, format, args);
    va_end(args);
}

void setLogLevel(LogLevel level) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().threshold = level;
}

LogLevel logLevel() {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    return state().threshold;
}

void setLogPrefix(const std::string& prefix) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().prefix = prefix;
}

int addLogSink(LevelLogSink sink) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

int addLogSink(LogSink sink) {
    return addLogSink(LevelLogSink([sink = std::move(sink)](LogLevel, const std::string& line) { sink(line); }));
}

void removeLogSink(int id) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().sinks.erase(id);
}

void setLogToStderr(bool enabled) {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    state().toStderr = enabled;
}

LogCapture::LogCapture() {
    sinkId_ = addLogSink(LevelLogSink([this](LogLevel level, const std::string& line) {
        lines_.push_back(line);
        levels_.push_back(level);
    }));
}

LogCapture::~LogCapture() { removeLogSink(sinkId_); }

std::vector<std::string> LogCapture::lines(LogLevel level) const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == level) out.push_back(lines_[i]);
    return out;
}

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

bool LogCapture::contains(LogLevel level, const std::string& text) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == level && lines_[i].find(text) != std::string::npos) return true;
    return false;
}

std::size_t LogCapture::count(const std::string& text) const {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    std::size_t n = 0;
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace engine
