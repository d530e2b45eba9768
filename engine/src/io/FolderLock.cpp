/*
 * Lets one holder at a time use a folder, through a non-blocking exclusive flock on a file inside
 * it. The lock lasts as long as the returned object.
 */
#include "engine/io/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

std::unique_ptr<FolderLock> FolderLock::acquire(const std::string& dir, std::string& error, bool* held) {
    if (held) *held = false;
    std::string path = dir;
    if (!path.empty() && path.back() != '/') path += '/';
    path += kFileName;
    // Close-on-exec matters here: a started child program inheriting the descriptor would keep the
    // lock after the game ends.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot make the lock file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    int rc;
    do rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int failure = errno;
        ::close(fd);
        if (failure == EWOULDBLOCK) {
            if (held) *held = true;
            error = "another copy of the game is already using " + dir;
        } else {
            error = "cannot lock " + path + ": " + std::strerror(failure);
        }
        return nullptr;
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

// Closing releases the lock; the file stays behind, and its mere presence locks nothing.
FolderLock::~FolderLock() { ::close(fd_); }

} // namespace engine
