#pragma once
#include <map>
#include <string>

namespace engine {

class Texture2D;

// Textures by resolved file path, so two names reaching the same file share one
// texture. The cache holds one reference to each texture.
class TextureCache {
public:
    static TextureCache& shared();
    ~TextureCache();

    // The texture of an image asset (resolved through FileUtils), loading it on
    // first use. Null and a log line when the file is missing or unreadable.
    Texture2D* addImage(const std::string& name);
    // Puts a texture made elsewhere under a key of the caller's choosing.
    void addTexture(const std::string& key, Texture2D* texture);
    Texture2D* getTextureForKey(const std::string& name) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& name);
    // Drops the textures no one else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t size() const { return textures_.size(); }

private:
    std::string keyFor(const std::string& name) const;
    std::map<std::string, Texture2D*> textures_;
};

} // namespace engine
