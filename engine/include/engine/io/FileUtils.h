#pragma once
#include <optional>
#include <string>
#include <vector>

namespace engine {

// Finds assets under a read-only root through search paths (each tried with the
// resolution directory first, then without), and owns the writable directory.
class FileUtils {
public:
    static FileUtils& shared();

    void setAssetRoot(const std::string& root);
    const std::string& getAssetRoot() const { return assetRoot_; }
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    const std::vector<std::string>& getSearchResolutionsOrder() const { return resolutions_; }

    // Full path of an asset, or "" when no search location holds it. Absolute
    // paths are returned as they are when the file exists.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // Whole file by asset name (or absolute path); nullopt when missing or unreadable.
    std::optional<std::string> getFileData(const std::string& name) const;

    // The writable directory, always ending with '/'; created when set.
    void setWritablePath(const std::string& dir);
    const std::string& getWritablePath() const { return writablePath_; }

    // Plain file helpers on real paths.
    static std::optional<std::string> readFile(const std::string& path);
    // The whole file at `path`. Missing only when there is no such file: a save
    // that is there but cannot be read (no permission, an I/O error, a folder in
    // its place) is Failed, with `error` saying why, and must not be taken for a
    // first start.
    enum class Read { Ok, Missing, Failed };
    static Read readWhole(const std::string& path, std::string& bytes, std::string* error = nullptr);
    // The same answer without keeping the bytes: opens the file and reads its first byte.
    static Read canRead(const std::string& path, std::string* error = nullptr);
    static bool fileExists(const std::string& path);
    static bool makeDirectories(const std::string& dir);

    // Back to no root, no search paths and no resolution order.
    void reset();

private:
    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
    std::vector<std::string> resolutions_;
    std::string writablePath_;
};

} // namespace engine
