/*
 * Writes settings copies to disk on a background thread, or inside submit() in a browser build.
 * submit() puts a copy in the single pending slot and returns a rising ticket; writePending()
 * empties the slot, stores the file with the lock released and then publishes that ticket. mutex_
 * guards the slot, the tickets and the last result, while a process-wide table counts unwritten
 * copies per path for waitForPath().
 */
#include "engine/io/SettingsWriter.h"

#include "engine/core/Log.h"
#include "engine/io/WholeFile.h"

namespace engine {

namespace {

// Files with copies still to be written, across every writer of the process.
struct FilesInFlight {
    std::mutex mutex;
    std::condition_variable done;
    std::map<std::string, int> count;
};

FilesInFlight& inFlight() {
    static FilesInFlight* files = new FilesInFlight();  // outlives every writer, even at exit
    return *files;
}

void addInFlight(const std::string& path, int delta) {
    FilesInFlight& files = inFlight();
    std::lock_guard<std::mutex> lock(files.mutex);
    int& n = files.count[path];
    n += delta;
    if (n <= 0) {
        files.count.erase(path);
        files.done.notify_all();
    }
}

} // namespace

#ifdef __EMSCRIPTEN__
// A page has no threads to spare: each copy is written in the frame that hands it
// over (the browser host then copies the folder to IndexedDB in the background).
SettingsWriter::SettingsWriter() = default;
#else
// The thread can enter run() before this constructor returns, so the members run() uses must be
// constructed ahead of thread_.
SettingsWriter::SettingsWriter() : thread_([this] { run(); }) {}
#endif

SettingsWriter::~SettingsWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that run() cannot miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::uint64_t SettingsWriter::submit(const std::string& path, Values values) {
    std::uint64_t ticket = 0;
    bool replaced = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ticket = ++submitted_;
        replaced = pending_.has_value();
        if (replaced && pending_->path != path) {
            addInFlight(pending_->path, -1);
            replaced = false;
        }
        // A copy that replaces one for the same path inherits its count. If the older one is
        // already being written, the slot is empty, the count goes to 2 and waitForPath() waits
        // for both.
        if (!replaced) addInFlight(path, 1);
        pending_ = Job{path, std::move(values), ticket};
    }
    changed_.notify_all();
#ifdef __EMSCRIPTEN__
    std::unique_lock<std::mutex> lock(mutex_);
    writePending(lock);
#endif
    return ticket;
}

SettingsWriter::Wait SettingsWriter::waitFor(std::uint64_t ticket, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Tickets can be skipped: if 3 replaces 2 in the slot, written_ goes from 1 to 3, which also
    // ends a wait for 2. The result is that of the latest finished write.
    if (!changed_.wait_for(lock, limit, [&] { return written_ >= ticket; })) return Wait::TimedOut;
    return lastOk_ ? Wait::Written : Wait::Failed;
}

SettingsWriter::Wait SettingsWriter::waitForAll(std::chrono::milliseconds limit) {
    std::uint64_t ticket = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ticket = submitted_;
    }
    return waitFor(ticket, limit);
}

bool SettingsWriter::lastWriteOk() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastOk_;
}

void SettingsWriter::waitForPath(const std::string& path) {
    FilesInFlight& files = inFlight();
    std::unique_lock<std::mutex> lock(files.mutex);
    // Failed writes leave the table too, so returning does not mean the file was saved.
    files.done.wait(lock, [&] { return files.count.count(path) == 0; });
}

bool SettingsWriter::waitForPath(const std::string& path, std::chrono::milliseconds limit) {
    FilesInFlight& files = inFlight();
    std::unique_lock<std::mutex> lock(files.mutex);
    return files.done.wait_for(lock, limit, [&] { return files.count.count(path) == 0; });
}

void SettingsWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return pending_.has_value() || stopping_; });
        if (!pending_) return;  // stopping with nothing left to write
        writePending(lock);
    }
}

void SettingsWriter::writePending(std::unique_lock<std::mutex>& lock) {
    Job job = std::move(*pending_);
    pending_.reset();
    lock.unlock();
    std::string error;
    const bool ok = WholeFile::write(job.path, SettingsStore::serialize(job.values), &error);
    if (!ok)
        logWarning("SettingsStore: flush of %s failed: %s; the previous file is kept", job.path.c_str(),
            error.c_str());
    // Called without mutex_: submit() takes mutex_ first and the table's mutex second, and the
    // reverse order could deadlock.
    addInFlight(job.path, -1);
    lock.lock();
    written_ = job.ticket;
    lastOk_ = ok;
    changed_.notify_all();
}

} // namespace engine
