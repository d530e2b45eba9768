/*
 * Turns the text manifest into a flat list in file order, which the asset tests filter by kind to
 * get the names they look up.
 */
#include "AssetManifest.h"

#include <fstream>
#include <sstream>

std::string manifestPath() { return std::string(RIDGEHAUL_ASSET_DIR) + "/manifest.txt"; }

std::vector<ManifestEntry> loadManifest(const std::string& path) {
    std::vector<ManifestEntry> out;
    std::ifstream in(path);
    std::string text;
    std::string atlas;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        ManifestEntry e;
        words >> e.kind >> e.name;
        e.line = lineNo;
        // The latest atlas line stays current, so order matters: a frame above the first one gets
        // an empty atlas.
        if (e.kind == "atlas") atlas = e.name;
        if (e.kind == "frame") e.atlas = atlas;
        out.push_back(e);
    }
    return out;
}

std::vector<ManifestEntry> manifestEntriesOfKind(const std::vector<ManifestEntry>& all,
                                                 const std::string& kind) {
    std::vector<ManifestEntry> out;
    for (const auto& e : all)
        if (e.kind == kind) out.push_back(e);
    return out;
}
