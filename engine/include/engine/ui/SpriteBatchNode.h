#pragma once
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class Texture2D;

// A parent for many sprites of one texture (usually one atlas). The renderer
// merges consecutive quads of one texture, so the whole batch is one draw call
// as long as its sprites use this texture and have no children of another.
class SpriteBatchNode : public Node {
public:
    // The image through the texture cache; null and a log line when missing.
    static SpriteBatchNode* create(const std::string& imageFile, unsigned capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = 29);
    ~SpriteBatchNode() override;

    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    // Adds a sprite of this batch's texture; another texture is refused with a log line.
    bool addSprite(Sprite* sprite, int zOrder = 0, int tag = -1);

protected:
    SpriteBatchNode() = default;
    Texture2D* texture_ = nullptr;
};

} // namespace engine
