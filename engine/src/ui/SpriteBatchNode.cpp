/*
 * Gathers sprites that share one texture under a single parent node, which holds its own reference
 * to that texture. The factories set the texture, and addSprite then checks each sprite against it
 * before making it a child.
 */
#include "engine/ui/SpriteBatchNode.h"

#include "engine/core/Log.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture2D.h"
#include "engine/ui/TextureCache.h"

namespace engine {

SpriteBatchNode* SpriteBatchNode::create(const std::string& imageFile, unsigned capacity) {
    Texture2D* texture = TextureCache::shared().addImage(imageFile);
    if (!texture) {
        log("SpriteBatchNode: cannot make a batch from %s", imageFile.c_str());
        return nullptr;
    }
    return createWithTexture(texture, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned) {
    auto* batch = new SpriteBatchNode();
    batch->setTexture(texture);
    batch->autorelease();
    return batch;
}

SpriteBatchNode::~SpriteBatchNode() { setRetained(texture_, static_cast<Texture2D*>(nullptr)); }

void SpriteBatchNode::setTexture(Texture2D* texture) { setRetained(texture_, texture); }

bool SpriteBatchNode::addSprite(Sprite* sprite, int zOrder, int tag) {
    if (!sprite) return false;
    // Textures are compared by pointer, so the same image held in two texture objects does not
    // match. A refused sprite is left unchanged, and the caller learns of it from the false
    // result.
    if (sprite->getTexture() != texture_) {
        log("SpriteBatchNode: a sprite of another texture cannot join the batch");
        return false;
    }
    addChild(sprite, zOrder, tag);
    return true;
}

} // namespace engine
