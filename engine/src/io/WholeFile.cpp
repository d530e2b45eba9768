#include "engine/io/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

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

} // namespace

bool WholeFile::write(const std::string& path, const std::string& bytes, std::string* error) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        say(error, "cannot write " + temp + ": " + std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int failure = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        say(error, std::strerror(failure));
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is only durable once the folder that holds the name is.
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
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
