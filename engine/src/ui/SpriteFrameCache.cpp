/*
 * Loads JSON atlases into named sprite frames and hands them out by name. A file goes through path
 * lookup, a check against loadedFiles_, the choice of a texture and then the JSON parser, which
 * turns each usable entry into a frame. The cache holds one reference for each name in frames_.
 * Removing all frames, or the unused ones, also forgets the loaded files, so their atlases can be
 * read again.
 */
#include "engine/ui/SpriteFrameCache.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture2D.h"
#include "engine/ui/TextureCache.h"

namespace engine {

namespace {

// A missing key or a value of another type reads as 0, which the size checks in the atlas loader
// then reject or replace.
float number(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return 0;
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsNumber() ? it->value.GetFloat() : 0;
}

// The value must already be known to be an object, since FindMember requires one; the atlas loader
// checks each entry first.
bool flag(const rapidjson::Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

std::string directoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    // The slash is kept so that a file name can be appended: "art/menu.json" gives "art/", and a
    // bare name gives an empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

SpriteFrameCache& SpriteFrameCache::shared() {
    static SpriteFrameCache cache;
    return cache;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& atlasFile) {
    return addSpriteFramesWithFile(atlasFile, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& atlasFile, Texture2D* texture) {
    std::string full = FileUtils::shared().fullPathForFilename(atlasFile);
    if (full.empty()) {
        logWarning("SpriteFrameCache: atlas %s not found", atlasFile.c_str());
        return false;
    }
    // A known atlas succeeds at once, before any texture is looked at, so a second call with a
    // different texture changes nothing.
    if (std::find(loadedFiles_.begin(), loadedFiles_.end(), full) != loadedFiles_.end()) return true;
    auto text = FileUtils::readFile(full);
    if (!text) {
        logWarning("SpriteFrameCache: cannot read atlas %s", full.c_str());
        return false;
    }
    // The JSON is parsed here just to find the image name; a caller that passes a texture skips
    // this, and the frames are read in a separate parse below.
    if (!texture) {
        rapidjson::Document doc;
        doc.Parse(text->data(), text->size());
        if (doc.HasParseError() || !doc.IsObject()) {
            logWarning("SpriteFrameCache: atlas %s is not valid JSON", full.c_str());
            return false;
        }
        std::string image;
        if (doc.IsObject() && doc.HasMember("meta") && doc["meta"].IsObject() &&
            doc["meta"].HasMember("image") && doc["meta"]["image"].IsString())
            image = doc["meta"]["image"].GetString();
        if (image.empty()) {
            logWarning("SpriteFrameCache: atlas %s names no image (meta.image)", full.c_str());
            return false;
        }
        std::string beside = directoryOf(full) + image;
        // An image next to the atlas is preferred; otherwise the bare name goes to the texture
        // cache.
        texture = FileUtils::fileExists(beside) ? TextureCache::shared().addImage(beside)
                                                : TextureCache::shared().addImage(image);
        if (!texture) {
            logWarning("SpriteFrameCache: atlas %s: image %s cannot be loaded", full.c_str(), image.c_str());
            return false;
        }
    }
    if (!addSpriteFramesWithJson(*text, texture, full)) return false;
    // The path is noted only after success, so a failed atlas can be tried again.
    loadedFiles_.push_back(full);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithJson(const std::string& json, Texture2D* texture,
                                               const std::string& what) {
    if (!texture) {
        log("SpriteFrameCache: atlas %s has no texture", what.c_str());
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(json.data(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        logWarning("SpriteFrameCache: atlas %s is not valid JSON", what.c_str());
        return false;
    }
    auto frames = doc.FindMember("frames");
    if (frames == doc.MemberEnd() || !frames->value.IsObject()) {
        log("SpriteFrameCache: atlas %s has no \"frames\" object", what.c_str());
        return false;
    }
    // Atlas numbers are pixels while frames are measured in points, so every length is divided by
    // this scale.
    const float scale = texture->getScaleFactor();
    int skipped = 0;
    for (auto& entry : frames->value.GetObject()) {
        const rapidjson::Value& f = entry.value;
        if (!f.IsObject() || !f.HasMember("frame") || !f["frame"].IsObject()) {
            ++skipped;
            continue;
        }
        const rapidjson::Value& r = f["frame"];
        float x = number(r, "x"), y = number(r, "y"), w = number(r, "w"), h = number(r, "h");
        bool rotated = flag(f, "rotated");
        // The area the piece covers in the image must lie inside it.
        float coverW = rotated ? h : w, coverH = rotated ? w : h;
        // A rotated piece of w 30 and h 50 covers 50 across and 30 down, and that area is what
        // must fit. A bad entry is skipped and the rest of the atlas still loads.
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + coverW > texture->getPixelsWide() ||
            y + coverH > texture->getPixelsHigh()) {
            log("SpriteFrameCache: atlas %s: frame %s lies outside its image", what.c_str(),
                entry.name.GetString());
            ++skipped;
            continue;
        }
        float sourceW = w, sourceH = h, trimX = 0, trimY = 0;
        if (f.HasMember("sourceSize") && f["sourceSize"].IsObject()) {
            sourceW = number(f["sourceSize"], "w");
            sourceH = number(f["sourceSize"], "h");
        }
        if (f.HasMember("spriteSourceSize") && f["spriteSourceSize"].IsObject()) {
            trimX = number(f["spriteSourceSize"], "x");
            trimY = number(f["spriteSourceSize"], "y");
        }
        // A source size that is missing a side or is not positive falls back to the piece's own
        // size.
        if (sourceW <= 0 || sourceH <= 0) {
            sourceW = w;
            sourceH = h;
        }
        // Centre of the trimmed piece relative to the centre of the original, y up.
        Vec2 offset(trimX + w / 2 - sourceW / 2, sourceH / 2 - (trimY + h / 2));
        // A 60x40 piece trimmed at (25, 30) from a 100x80 original has offset (25 + 30 - 50, 40 -
        // 50) = (5, -10). At scale 2 the frame stores (2.5, -5), a 30x20 rect size and a 50x40
        // original.
        SpriteFrame* frame = SpriteFrame::create(texture, Rect(x / scale, y / scale, w / scale, h / scale),
                                                 rotated, offset / scale, Size(sourceW / scale, sourceH / scale));
        addSpriteFrame(frame, entry.name.GetString());
    }
    if (skipped) log("SpriteFrameCache: atlas %s: %d frame(s) skipped", what.c_str(), skipped);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retaining comes before the old entry is released, so adding a frame again under its own name
    // cannot destroy it in between. A different frame under that name is replaced.
    frame->retain();
    auto it = frames_.find(name);
    if (it != frames_.end()) it->second->release();
    frames_[name] = frame;
}

// The reference stays with the cache, so a caller must retain the frame to keep it beyond its
// removal.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        log("SpriteFrameCache: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    it->second->release();
    frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    // The map is emptied before any frame is released, so the cache no longer lists frames that
    // are being destroyed. The clear is needed because a moved-from map has no guaranteed content.
    auto frames = std::move(frames_);
    frames_.clear();
    loadedFiles_.clear();
    for (auto& [name, frame] : frames) frame->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means that the cache's own reference is the last one.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
    // Dropped frames come back only if their atlas is read again, so the files must count as not
    // loaded. Such a reload also puts new objects in place of frames that were still in use; their
    // holders keep the old ones.
    loadedFiles_.clear();
}

} // namespace engine
