/*
 * Shares textures by string key, so a second request for a cached image gives back the same
 * object. Each map entry owns one reference, taken with retain() when the entry is made and
 * dropped with release() when it goes. Lookups add no reference for the caller, who must retain a
 * texture to keep it past its removal here.
 */
#include "engine/ui/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/ui/Texture2D.h"

namespace engine {

TextureCache& TextureCache::shared() {
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() { removeAllTextures(); }

std::string TextureCache::keyFor(const std::string& name) const {
    std::string full = FileUtils::shared().fullPathForFilename(name);
    return full.empty() ? name : full;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (name.empty()) {
        log("TextureCache: empty image name");
        return nullptr;
    }
    std::string full = FileUtils::shared().fullPathForFilename(name);
    if (full.empty()) {
        // A name that resolves to no file may still be a key given to addTexture(), which stores
        // keys unresolved.
        auto cached = textures_.find(name);
        if (cached != textures_.end()) return cached->second;
        logWarning("TextureCache: image %s not found", name.c_str());
        return nullptr;
    }
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;
    Texture2D* texture = Texture2D::createWithPngFile(full);
    if (!texture) return nullptr;
    texture->retain();
    textures_[full] = texture;
    return texture;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture) return;
    // Retain comes before release so that storing the same texture again under its key is
    // harmless: a count of 1 goes to 2 and back, never through 0.
    texture->retain();
    auto it = textures_.find(key);
    if (it != textures_.end()) it->second->release();
    textures_[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    if (it == textures_.end()) it = textures_.find(keyFor(name));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // The scan goes on after a match, since one texture may sit under several keys, each with
        // its own reference.
        if (it->second == texture) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& name) {
    auto it = textures_.find(name);
    if (it == textures_.end()) it = textures_.find(keyFor(name));
    if (it == textures_.end()) return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // The map is emptied before any release, so code run by a texture's destruction finds no entry
    // about to die.
    auto textures = std::move(textures_);
    textures_.clear();
    for (auto& [key, texture] : textures) texture->release();
}

} // namespace engine
