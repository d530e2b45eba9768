#pragma once
#include <functional>
#include <string>

namespace engine {

// The one way the game writes a file that must survive a crash, and the one way
// it keeps a damaged file for whoever can rescue it.
class WholeFile {
public:
    // Writes `bytes` to a temporary file of its own beside `path` (`path` + "." and
    // six unique characters), syncs it, renames it over `path` and syncs the folder,
    // so a crash at any moment leaves either the old file or the new one, never a
    // torn one, and writers of one file at once (threads or processes) each put a
    // whole file in place. On failure (a failed file or folder sync included) the
    // old file stays unless only the folder sync failed, the temporary file is
    // removed, and `error` (when given) says why. Safe to call from any thread.
    static bool write(const std::string& path, const std::string& bytes, std::string* error = nullptr);

    // For tests: runs on the writing thread once the bytes are written and before
    // they are synced, as a slow or hung disk would hold them there. Empty: none.
    static void setBeforeSyncHook(std::function<void(const std::string& path)> hook);

    // Removes what writes of `path` left behind when the process died between
    // making their temporary file and renaming it (`path` + "." + six letters or
    // digits). Only for a caller that knows no other writer of `path` is running,
    // such as the holder of the data folder's lock. Returns how many it removed.
    static int removeLeftovers(const std::string& path);

    // Moves a damaged `path` aside as `path` + "." + `label` + "-" + seconds since
    // the epoch (and "-1", "-2", ... when that exists), never over an earlier one.
    // Returns the name it was kept under, or "" (and `error`) when it could not move.
    static std::string setAside(const std::string& path, const std::string& label, std::string* error = nullptr);
};

} // namespace engine
