#pragma once
#include <string>
#include <vector>

// One line of assets/manifest.txt: "<kind> <name>"; frames belong to the atlas
// line above them.
struct ManifestEntry {
    std::string kind;
    std::string name;
    std::string atlas;  // for frames
    int line = 0;
};

// Reads the manifest; an unreadable file gives an empty list.
std::vector<ManifestEntry> loadManifest(const std::string& path);
std::vector<ManifestEntry> manifestEntriesOfKind(const std::vector<ManifestEntry>& all,
                                                 const std::string& kind);
std::string manifestPath();
