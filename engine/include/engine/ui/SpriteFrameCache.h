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
//
// Frames no node uses can be dropped (removeUnusedSpriteFrames, which the director
// does at every scene change so the atlases of the last screen can go); the cache
// remembers which atlas file each name came from and reads that file again the
// next time the name is asked for.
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
    // Null and a log line when unknown. A dropped frame's atlas is read again.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    // True for a loaded frame and for one that a dropped atlas can give again.
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0 || atlasOf_.count(name) != 0; }
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    // Drops the frames no one else holds; their atlases count as not loaded.
    void removeUnusedSpriteFrames();
    std::size_t size() const { return frames_.size(); }
    // The name `frame` is cached under, "" when it is not (a look through them all).
    std::string nameOf(const SpriteFrame* frame) const;

private:
    bool addSpriteFramesWithJson(const std::string& json, Texture2D* texture, const std::string& what,
                                 const std::string& atlasPath);

    std::map<std::string, SpriteFrame*> frames_;
    std::map<std::string, std::string> atlasOf_;  // frame name -> full path of the atlas file
    std::vector<std::string> loadedFiles_;
};

} // namespace engine
