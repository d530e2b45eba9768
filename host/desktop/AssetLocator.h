#pragma once
#include <string>

// Finds the read-only asset tree from where the program itself lies, so an
// installed or copied program runs from any working directory: first the
// installed layout (the data directory relative to the program's directory),
// then a build tree (an `assets` folder, or link to one, beside the program or
// a few folders above it, where test programs sit).
class AssetLocator {
public:
    // The directory holding the running program ("" when it cannot be told).
    static std::string programDir();
    // The asset root (the folder holding published/), or "" when none is found.
    static std::string find(const std::string& programDir);
    static std::string find() { return find(programDir()); }
    // The installed data directory relative to the program's ("../share/games/ridgehaul").
    static const char* dataFromProgramDir();
};
