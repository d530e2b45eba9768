#pragma once
#include <string>

namespace engine {

// The one way the game writes a file that must survive a crash, and the one way
// it keeps a damaged file for whoever can rescue it.
class WholeFile {
public:
    // Writes `bytes` to a temporary file beside `path` (`path` + ".tmp"), syncs it,
    // renames it over `path` and syncs the folder, so a crash at any moment leaves
    // either the old file or the new one, never a torn one. On failure the old file
    // stays, the temporary file is removed, and `error` (when given) says why.
    static bool write(const std::string& path, const std::string& bytes, std::string* error = nullptr);

    // Moves a damaged `path` aside as `path` + "." + `label` + "-" + seconds since
    // the epoch (and "-1", "-2", ... when that exists), never over an earlier one.
    // Returns the name it was kept under, or "" (and `error`) when it could not move.
    static std::string setAside(const std::string& path, const std::string& label, std::string* error = nullptr);
};

} // namespace engine
