/*
 * Finds assets by name under a root folder and reads files whole. A lookup combines the root, the
 * search paths and the resolution folders into candidate paths and returns the first that is a
 * regular file; getFileData then reads it. The static helpers take plain paths and ignore those
 * settings. The writable folder is kept apart from the asset lookup.
 */
#include "engine/io/FileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
// An empty part adds no slash, so an empty root with "ui" stays the relative "ui" and does not
// become "/ui".
std::string joinPath(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    if (a.back() == '/') return a + b;
    return a + "/" + b;
}
} // namespace

FileUtils& FileUtils::shared() {
    // Never destroyed: lives to the end of the process, so no exit-time destructor
    // races a host thread that still reaches it.
    static FileUtils& utils = *new FileUtils();
    return utils;
}

// Kept absolute: a path this returns is handed back to it (an atlas's page beside
// its frame map), and a relative root would be joined onto itself.
void FileUtils::setAssetRoot(const std::string& root) {
    std::error_code ec;
    const fs::path absolute = root.empty() ? fs::path() : fs::absolute(root, ec);
    // If the path cannot be made absolute, the root is kept as given.
    assetRoot_ = ec ? root : absolute.string();
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    resolutions_ = order;
}

// Search paths outrank resolutions. With root /g, paths a and b, resolution hd and name x.png, the
// order is /g/a/hd/x.png, /g/a/x.png, /g/b/hd/x.png, /g/b/x.png. Returns an empty string when none
// exists.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') return fileExists(name) ? name : "";
    // A name that walks out of the asset tree is never an asset.
    for (const auto& part : fs::path(name))
        if (part == "..") return "";
    std::vector<std::string> paths = searchPaths_;
    // Without search paths the root itself is searched; once some are set, it is searched only if
    // an empty one is among them.
    if (paths.empty()) paths.push_back("");
    for (const std::string& searchPath : paths) {
        std::string base = joinPath(assetRoot_, searchPath);
        for (const std::string& resolution : resolutions_) {
            std::string candidate = joinPath(joinPath(base, resolution), name);
            if (fileExists(candidate)) return candidate;
        }
        std::string candidate = joinPath(base, name);
        if (fileExists(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::optional<std::string> FileUtils::getFileData(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) {
        logWarning("FileUtils: asset not found: %s", name.c_str());
        return std::nullopt;
    }
    return readFile(path);
}

void FileUtils::setWritablePath(const std::string& dir) {
    writablePath_ = dir;
    // The trailing slash lets callers append a bare file name, as SettingsStore does.
    if (!writablePath_.empty() && writablePath_.back() != '/') writablePath_ += '/';
    if (!writablePath_.empty() && !makeDirectories(writablePath_))
        logError("FileUtils: cannot create writable directory %s", writablePath_.c_str());
}

std::optional<std::string> FileUtils::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // An empty file sets the fail bit on out, not on in, so it yields an empty string and not
    // nullopt.
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return out.str();
}

// Tells a missing file from an unreadable one: SettingsStore starts empty on the first but stays
// closed on the second. After a failure bytes is empty, never a partial file.
FileUtils::Read FileUtils::readWhole(const std::string& path, std::string& bytes, std::string* error) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Read::Missing;
        if (error) *error = std::strerror(errno);
        return Read::Failed;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Taken before close, which may change errno.
            if (error) *error = std::strerror(errno);
            ::close(fd);
            bytes.clear();
            return Read::Failed;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return Read::Ok;
}

FileUtils::Read FileUtils::canRead(const std::string& path, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Read::Missing;
        if (error) *error = std::strerror(errno);
        return Read::Failed;
    }
    // Opening is not proof enough: a directory opens read-only, and only the read fails. An empty
    // file reads 0 bytes and counts as readable.
    char byte;
    ssize_t n;
    do n = ::read(fd, &byte, 1);
    while (n < 0 && errno == EINTR);
    const int failure = errno;
    ::close(fd);
    if (n < 0) {
        if (error) *error = std::strerror(failure);
        return Read::Failed;
    }
    return Read::Ok;
}

bool FileUtils::fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool FileUtils::makeDirectories(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Judged by the end result, because create_directories returns false for a folder that already
    // exists.
    return fs::is_directory(dir, ec);
}

// Clears the lookup settings only; the writable path stays.
void FileUtils::reset() {
    assetRoot_.clear();
    searchPaths_.clear();
    resolutions_.clear();
}

} // namespace engine
