#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/io/SettingsStore.h"

namespace engine {

// The settings store's writer thread. The caller hands it a copy of the store's
// values and goes on at once; the thread writes that copy whole (WholeFile) and
// takes the newest copy handed meanwhile next, skipping the ones in between, so
// the file on disk is always one whole state the store has held, in order.
class SettingsWriter {
public:
    using Values = std::map<std::string, SettingsStore::Value>;

    SettingsWriter();
    // Writes what is still waiting, then joins the thread.
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter&) = delete;
    SettingsWriter& operator=(const SettingsWriter&) = delete;

    // Queues `values` for `path` in place of any copy not yet taken; returns its number.
    std::uint64_t submit(const std::string& path, Values values);
    enum class Wait { Written, Failed, TimedOut };
    // Waits until copy `ticket` (or a later one) is on disk, at most `limit`.
    Wait waitFor(std::uint64_t ticket, std::chrono::milliseconds limit);
    // Waits until every copy handed so far is on disk, at most `limit`.
    Wait waitForAll(std::chrono::milliseconds limit);
    // False when the newest write that finished failed.
    bool lastWriteOk();

    // Waits until no writer of this process has a copy for `path` still to write,
    // so a store opened on the file reads every state handed before.
    static void waitForPath(const std::string& path);
    // The same from any thread, at most `limit`; false when the limit passed first.
    static bool waitForPath(const std::string& path, std::chrono::milliseconds limit);

private:
    struct Job {
        std::string path;
        Values values;
        std::uint64_t ticket = 0;
    };
    void run();
    // Writes the pending copy; `lock` holds mutex_ on entry and on return.
    void writePending(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Job> pending_;
    std::uint64_t submitted_ = 0;
    std::uint64_t written_ = 0;
    bool lastOk_ = true;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace engine
