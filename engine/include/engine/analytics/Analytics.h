#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace engine {

// Analytics client. Every call is kept in memory; when a file is set (the desktop
// host sets one in the writable directory) each is also appended as a JSON line.
class Analytics {
public:
    using Params = std::map<std::string, std::string>;

    struct Entry {
        std::string kind;   // "session", "event", "timedEvent", "endTimedEvent", "pageView"
        std::string name;   // the application key for "session"
        Params params;
    };

    static Analytics& shared();

    // An application key is 20 upper-case letters or digits; others are refused (logged).
    static bool isValidApplicationKey(const std::string& key);
    bool startSession(const std::string& applicationKey);
    bool sessionStarted() const { return sessionStarted_; }

    void logEvent(const std::string& name, const Params& params = {}, bool timed = false);
    void endTimedEvent(const std::string& name, const Params& params = {});
    void logPageView();

    // With a limit the file keeps only its newest lines: once it grows past
    // `maxBytes` the oldest lines go, down to three quarters of the limit, so a
    // long-lived installation's log stays small without a rewrite per event.
    void setOutputFile(const std::string& path, std::size_t maxBytes = 0);
    const std::vector<Entry>& entries() const { return entries_; }
    void clear();

private:
    void record(Entry entry);
    void trimOutputFile();

    bool sessionStarted_ = false;
    std::string outputPath_;
    std::size_t maxBytes_ = 0;
    std::vector<Entry> entries_;
};

} // namespace engine
