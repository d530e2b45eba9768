#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Shared set-up for the reader fuzz targets: a quiet log, a fresh director and a
// scratch directory (on tmpfs when there is one, since some readers sync files)
// that is the writable path and holds files written from the input.
namespace fuzzsupport {

// Once per process: mutes the log's standard-error copy (RIDGEHAUL_FUZZ_LOG=1
// keeps it), makes the scratch directory, points the asset root at the
// checkout's assets.
void initOnce();
// The scratch directory, ending in '/'.
const std::string& scratchDir();
// Writes `bytes` to scratchDir() + name and returns the full path.
std::string writeScratch(const std::string& name, const std::string& bytes);
// Makes scratchDir() + "assets/" the asset root (no search paths), holding copies
// of the named files (asset names or absolute paths), for readers that find
// their file by asset name.
// Returns the new root, ending in '/'.
std::string useScratchAssets(const std::vector<std::string>& copiedAssets);

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

} // namespace fuzzsupport
