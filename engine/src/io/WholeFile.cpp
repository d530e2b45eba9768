#include "engine/io/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>

namespace engine {

namespace {

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

void say(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::mutex hookMutex;
std::function<void(const std::string&)> beforeSync;

void runBeforeSyncHook(const std::string& path) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = beforeSync;
    }
    if (hook) hook(path);
}

} // namespace

bool WholeFile::write(const std::string& path, const std::string& bytes, std::string* error) {
    // A name of its own for every write: two writers of one file (two processes,
    // or two threads) never write into, or rename, each other's half-done file.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        say(error, "cannot write beside " + path + ": " + std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; the saves keep the usual mode.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, bytes);
    int failure = errno;
    std::string what;
    if (ok) runBeforeSyncHook(path);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        failure = errno;
        what = "sync failed: ";
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        say(error, what + std::strerror(failure));
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is only durable once the folder that holds the name is; until
    // then a crash may bring the old file back, so a folder that cannot be
    // synced is a write that did not happen as far as the caller knows.
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        say(error, "folder sync failed: " + std::string(std::strerror(errno)));
        if (dir >= 0) ::close(dir);
        return false;
    }
    ::close(dir);
    return true;
}

void WholeFile::setBeforeSyncHook(std::function<void(const std::string& path)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex);
    beforeSync = std::move(hook);
}

int WholeFile::removeLeftovers(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string prefix = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1) + ".";
    std::error_code ec;
    int removed = 0;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        // mkstemp's six characters are letters and digits; a file set aside has a
        // label and a dash, so it never looks like one.
        const bool temporary = std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(),
                                           [](unsigned char c) { return std::isalnum(c) != 0; });
        if (temporary && it->is_regular_file(ec) && ::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

std::string WholeFile::setAside(const std::string& path, const std::string& label, std::string* error) {
    const std::string stem = path + "." + label + "-" + std::to_string(std::time(nullptr));
    for (int i = 0; i < 1000; ++i) {
        const std::string aside = i == 0 ? stem : stem + "-" + std::to_string(i);
        // A hard link fails when the name is taken, so an earlier copy is never
        // replaced, not even by another process setting a file aside at once.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT) {
            say(error, std::strerror(errno));
            return "";
        }
        // A file system without hard links: take the first free name.
        if (::access(aside.c_str(), F_OK) == 0) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        say(error, std::strerror(errno));
        return "";
    }
    say(error, "no free name beside " + path);
    return "";
}

} // namespace engine
