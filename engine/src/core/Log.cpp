#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {

namespace {
struct LogState {
    std::map<int, LogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
};
LogState& state() {
    static LogState s;
    return s;
}
// Host threads log too (a host answer read off the game's thread): one line at
// a time, and a sink may log or remove itself from inside its call.
std::recursive_mutex& logMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
} // namespace

void logLine(const std::string& line) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    LogState& s = state();
    if (s.toStderr) std::fprintf(stderr, "%s\n", line.c_str());
    // Copy so a sink may remove itself while being called.
    auto sinks = s.sinks;
    for (auto& [id, sink] : sinks) sink(line);
}

void log(const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    logLine(buffer);
}

int addLogSink(LogSink sink) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    LogState& s = state();
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void removeLogSink(int id) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    state().sinks.erase(id);
}

void setLogToStderr(bool enabled) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    state().toStderr = enabled;
}

LogCapture::LogCapture() {
    sinkId_ = addLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { removeLogSink(sinkId_); }

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

std::size_t LogCapture::count(const std::string& text) const {
    std::size_t n = 0;
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace engine
