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
    std::recursive_mutex mutex;
    std::map<int, LogSink> sinks;
    int nextId = 1;
    bool toStderr = true;
};
LogState& state() {
    static LogState* s = new LogState();  // lives past every static, for lines logged at exit
    return *s;
}
} // namespace

void logLine(const std::string& line) {
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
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
    LogState& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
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
    sinkId_ = addLogSink([this](const std::string& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { removeLogSink(sinkId_); }

bool LogCapture::contains(const std::string& text) const { return count(text) > 0; }

std::size_t LogCapture::count(const std::string& text) const {
    std::lock_guard<std::recursive_mutex> lock(state().mutex);
    std::size_t n = 0;
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace engine
