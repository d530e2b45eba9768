/*
 * Keeps the window's size and fullscreen flag as a small JSON object, written by save() and read
 * back by load(). Loading is all or nothing: one missing, mistyped or out-of-range value makes the
 * caller's fallback replace all three. Both sides build the path the same way, so they must be
 * given the same folder.
 */
#include "WindowState.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "engine/io/WholeFile.h"

namespace {
constexpr int kMinSide = 16, kMaxSide = 16384;

std::string pathIn(const std::string& dir) {
    // "cfg" and "cfg/" both give "cfg/window.json"; an empty folder gives the bare name, relative
    // to the working directory.
    return dir.empty() || dir.back() == '/' ? dir + WindowState::kFileName : dir + "/" + WindowState::kFileName;
}
} // namespace

WindowState WindowState::load(const std::string& dir, const WindowState& fallback) {
    std::ifstream in(pathIn(dir), std::ios::binary);
    // No file is normal on a first launch, so this case logs nothing.
    if (!in) return fallback;
    std::ostringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    auto side = [&](const char* key) {
        // Text that does not parse leaves the document null. IsObject() must come first, as
        // HasMember() may only be asked of an object; the fullscreen test below relies on side()
        // having passed.
        return doc.IsObject() && doc.HasMember(key) && doc[key].IsInt() && doc[key].GetInt() >= kMinSide &&
               doc[key].GetInt() <= kMaxSide;
    };
    if (!side("width") || !side("height") || !doc.HasMember("fullscreen") || !doc["fullscreen"].IsBool()) {
        engine::logWarning("%s is damaged; the window starts at its default size", pathIn(dir).c_str());
        return fallback;
    }
    WindowState state;
    state.width = doc["width"].GetInt();
    state.height = doc["height"].GetInt();
    state.fullscreen = doc["fullscreen"].GetBool();
    return state;
}

bool WindowState::save(const std::string& dir) const {
    const std::string path = pathIn(dir);
    const std::string text = "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
                             ",\"fullscreen\":" + (fullscreen ? "true" : "false") + "}\n";
    std::string error;
    if (!engine::WholeFile::write(path, text, &error)) {
        engine::logWarning("cannot write %s (%s); the window size is not kept", path.c_str(), error.c_str());
        return false;
    }
    return true;
}
