#pragma once
#include <memory>
#include <string>

namespace engine {

// An exclusive lock on a folder for the life of the process: a lock file in the
// folder held with flock, so a second process asking for the same folder is
// told at once, and the lock goes with the process however it ends (a crash or
// a kill leaves no stale lock behind).
class FolderLock {
public:
    static constexpr const char* kFileName = "ridgehaul.lock";

    // The lock on `dir`, or null with `error` saying why: another process holds
    // it (`held` set), or the lock file cannot be made.
    static std::unique_ptr<FolderLock> acquire(const std::string& dir, std::string& error, bool* held = nullptr);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace engine
