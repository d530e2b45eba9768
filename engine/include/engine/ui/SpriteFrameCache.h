#pragma once
#include <map>
#include <string>
#include <vector>

namespace engine {

class SpriteFrame;
class Texture2D;

// Named sprite frames from atlases. An atlas is a JSON file in the "JSON hash"
// layout:
//   { "frames": { "name.png": { "frame": {"x","y","w","h"}, "rotated": bool,
//                               "trimmed": bool, "spriteSourceSize": {"x","y","w","h"},
//                               "sourceSize": {"w","h"} }, ... },
//     "meta": { "image": "atlas.png" } }
// Numbers are pixels of the atlas image; "frame" w/h is the upright size of the
// piece (a rotated piece covers h by w in the image). The image is looked up next
// to the atlas file first, then as an asset name.
class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();
    ~SpriteFrameCache();

    // Loads every frame of an atlas (asset name); loading the same file again
    // does nothing. False and a log line when the file or its image is bad.
    bool addSpriteFramesWithFile(const std::string& atlasFile);
    // Same, with the texture given instead of meta.image.
    bool addSpriteFramesWithFile(const std::string& atlasFile, Texture2D* texture);
    // Parses atlas JSON text; `what` names it in log lines.
    bool addSpriteFramesWithJson(const std::string& json, Texture2D* texture, const std::string& what);

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null and a log line when unknown.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    std::size_t size() const { return frames_.size(); }
    // The name `frame` is cached under, "" when it is not (a look through them all).
    std::string nameOf(const SpriteFrame* frame) const;

private:
    std::map<std::string, SpriteFrame*> frames_;
    std::vector<std::string> loadedFiles_;
};

} // namespace engine
