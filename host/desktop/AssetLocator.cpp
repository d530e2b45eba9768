/*
 * Probes candidate folders for a published directory, with error codes instead of exceptions, so a
 * path that cannot be examined counts as a miss.
 */
#include "AssetLocator.h"

#include <filesystem>
#include <system_error>

#ifndef RIDGEHAUL_DATA_FROM_BINDIR
#define RIDGEHAUL_DATA_FROM_BINDIR "../share/games/ridgehaul"
#endif

namespace {
namespace fs = std::filesystem;

bool holdsAssets(const fs::path& root) {
    std::error_code ec;
    return fs::is_directory(root / "published", ec);
}

constexpr int kBuildTreeLevels = 3;  // build/tests/<suite>/program
} // namespace

const char* AssetLocator::dataFromProgramDir() { return RIDGEHAUL_DATA_FROM_BINDIR; }

std::string AssetLocator::programDir() {
    std::error_code ec;
    // Where this link cannot be read the result is empty, and find() then gives up at once.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return self.parent_path().string();
}

std::string AssetLocator::find(const std::string& programDir) {
    if (programDir.empty()) return {};
    const fs::path dir(programDir);
    const fs::path installed = (dir / RIDGEHAUL_DATA_FROM_BINDIR).lexically_normal();
    if (holdsAssets(installed)) return installed.string();
    fs::path up = dir;
    // From build/tests/suite this checks that folder, build/tests, build and the folder holding
    // build: four places for three levels.
    for (int level = 0; level <= kBuildTreeLevels && !up.empty(); ++level) {
        if (holdsAssets(up / "assets")) return (up / "assets").string();
        // A filesystem root is its own parent.
        if (up == up.parent_path()) break;
        up = up.parent_path();
    }
    return {};
}
