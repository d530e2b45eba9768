/*
 * Turns a parsed level into layer, batch and sprite nodes with Box2D bodies, creates further
 * sprites on demand, and passes contacts to handlers chosen by tag. A loader starts as plain data;
 * addObjectsToWorld gives it the world and parent node that sprite creation depends on, and
 * succeeds at most once per loader. Sprites of the level and later ones both go through
 * makeSprite, which loads the atlas, builds the body and records the sprite. The loader keeps a
 * reference to the nodes it makes and drops them in its destructor, after the physics.
 */
#include "levelkit/LevelLoader.h"

#include <box2d/box2d.h>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/ui/SpriteFrameCache.h"
#include "levelkit/FileReader.h"
#include "levelkit/LevelSprite.h"

namespace levelkit {

// Box2D reports every contact of the world here, inside its step.
class ContactDispatcher : public b2ContactListener {
public:
    explicit ContactDispatcher(LevelLoader& loader) : loader_(loader) {}
    void BeginContact(b2Contact* contact) override { loader_.dispatch(contact, ContactPhase::Begin); }
    void EndContact(b2Contact* contact) override { loader_.dispatch(contact, ContactPhase::End); }

private:
    // The loader owns this listener through dispatcher_, so the reference stays valid while the
    // listener exists.
    LevelLoader& loader_;
};

namespace {
// The fixture's own pointer wins over its body's, and zero means no node. Whoever fills user data
// must store an engine::Node*, converted from the derived type first, because reinterpret_cast
// adjusts nothing on the way back.
engine::Node* nodeOfFixture(b2Fixture* fixture) {
    if (auto p = fixture->GetUserData().pointer) return reinterpret_cast<engine::Node*>(p);
    if (auto p = fixture->GetBody()->GetUserData().pointer) return reinterpret_cast<engine::Node*>(p);
    return nullptr;
}

// Layers and batches are plain nodes named after their unique name.
engine::Node* makeGroup(const std::string& name, int depth, engine::Node* parent) {
    engine::Node* node = engine::Node::create();
    node->setName(name);
    // This is the reference the destructor releases; it keeps the pointers in layers_ and batches_
    // valid even if the parent drops the node.
    node->retain();
    parent->addChild(node, depth);
    return node;
}
} // namespace

std::unique_ptr<LevelLoader> LevelLoader::loadFile(const std::string& levelFile) {
    auto level = readLevelFile(levelFile);
    if (!level) return nullptr;
    return fromDefinition(std::move(*level), levelFile);
}

std::unique_ptr<LevelLoader> LevelLoader::fromDefinition(LevelDef level, const std::string& label) {
    return std::unique_ptr<LevelLoader>(new LevelLoader(std::move(level), label));
}

// ptm_ reads level_, not the moved-from parameter, so level_ must be declared before ptm_ in the
// class.
LevelLoader::LevelLoader(LevelDef level, std::string label)
    : level_(std::move(level)), label_(std::move(label)), ptm_(level_.pointsPerMeter) {}

// Bodies go first, while the world is still there: unless removeAllPhysics has already run, the
// world must outlive the loader. Sprites that the game still retains survive this, so their
// loader_ is cleared, and prepareAnimation tests it before use.
LevelLoader::~LevelLoader() {
    if (world_ && !physicsRemoved_) removeAllPhysics();
    for (LevelSprite* sprite : sprites_) {
        sprite->removeFromParent();
        sprite->loader_ = nullptr;
        sprite->release();
    }
    for (auto& [name, node] : batches_) {
        node->removeFromParent();
        node->release();
    }
    for (auto& [name, node] : layers_) {
        node->removeFromParent();
        node->release();
    }
}

bool LevelLoader::addObjectsToWorld(b2World* world, engine::Node* parent) {
    if (!world || !parent) {
        engine::log("levelkit: \"%s\" needs a world and a parent node", label_.c_str());
        return false;
    }
    if (world_) {
        engine::log("levelkit: \"%s\" is already in a world", label_.c_str());
        return false;
    }
    // Must be set before the loops below, since makeSprite creates bodies only when world_ is
    // known.
    world_ = world;
    parent_ = parent;
    dispatcher_ = std::make_unique<ContactDispatcher>(*this);
    // A b2World holds a single contact listener, so this replaces one set earlier.
    world_->SetContactListener(dispatcher_.get());
    for (const LayerDef& layer : level_.layers) {
        engine::Node* layerNode = makeGroup(layer.name, layer.depth, parent);
        layers_.emplace_back(layer.name, layerNode);
        for (const BatchDef& batch : layer.batches) {
            engine::Node* batchNode = makeGroup(batch.name, batch.depth, layerNode);
            batches_.emplace_back(batch.name, batchNode);
            for (const SpriteDef& def : batch.sprites) makeSprite(def, "", batch.atlas, batchNode);
        }
        for (const SpriteDef& def : layer.sprites) makeSprite(def, "", "", layerNode);
    }
    return true;
}

LevelSprite* LevelLoader::makeSprite(const SpriteDef& def, const std::string& sheet, const std::string& atlas,
                                     engine::Node* parent) {
    // The name is recorded before the load is tried, so a failing atlas is logged once, not once
    // per sprite. Loading has to come before initWithDef, which looks up the frame in the cache.
    if (!atlas.empty() && atlasesTried_.insert(atlas).second &&
        !engine::SpriteFrameCache::shared().addSpriteFramesWithFile(atlas))
        engine::log("levelkit: atlas \"%s\" of \"%s\" did not load; its sprites show no art", atlas.c_str(),
                    label_.c_str());
    auto* sprite = new LevelSprite();
    sprite->initWithDef(def, sheet, atlas, this);
    // After removeAllPhysics new sprites still appear, but without a body.
    if (world_ && !physicsRemoved_) sprite->createBody(world_, ptm_);
    sprites_.push_back(sprite);  // keeps the creation reference
    if (parent) parent->addChild(sprite, def.depth);
    return sprite;
}

engine::Node* LevelLoader::layerWithUniqueName(const std::string& name) const {
    for (auto& [n, node] : layers_)
        if (n == name) return node;
    return nullptr;
}

engine::Node* LevelLoader::batchWithUniqueName(const std::string& name) const {
    for (auto& [n, node] : batches_)
        if (n == name) return node;
    return nullptr;
}

std::vector<LevelSprite*> LevelLoader::spritesWithTag(int tag) const {
    std::vector<LevelSprite*> found;
    for (LevelSprite* sprite : sprites_)
        if (sprite->getTag() == tag) found.push_back(sprite);
    return found;
}

LevelSprite* LevelLoader::spriteWithUniqueName(const std::string& name) const {
    for (LevelSprite* sprite : sprites_)
        if (sprite->getUniqueName() == name) return sprite;
    return nullptr;
}

// Reads a sprite file on first use and keeps it in spriteFiles_, where the returned pointer
// points. A file that fails to read is not recorded, so the next request reads it again.
const SheetDef* LevelLoader::findSheet(const std::string& spriteFile, const std::string& sheet) {
    auto it = spriteFiles_.find(spriteFile);
    if (it == spriteFiles_.end()) {
        auto file = readSpriteFile(spriteFile);
        if (!file) return nullptr;
        it = spriteFiles_.emplace(spriteFile, std::move(*file)).first;
    }
    auto s = it->second.sheets.find(sheet);
    if (s == it->second.sheets.end()) {
        engine::log("levelkit: \"%s\" has no sheet \"%s\"", spriteFile.c_str(), sheet.c_str());
        return nullptr;
    }
    return &s->second;
}

// Returns null, with nothing created, when there is no world or the file, sheet or sprite is not
// found. The loader keeps its own reference to the result, so a caller that did not retain it must
// not release it.
LevelSprite* LevelLoader::createSpriteInNode(const std::string& spriteFile, const std::string& sheet,
                                             const std::string& name, engine::Node* parent) {
    if (!world_) {
        engine::log("levelkit: sprite \"%s\" asked for before \"%s\" was added to a world", name.c_str(),
                    label_.c_str());
        return nullptr;
    }
    const SheetDef* sheetDef = findSheet(spriteFile, sheet);
    if (!sheetDef) return nullptr;
    auto def = sheetDef->sprites.find(name);
    if (def == sheetDef->sprites.end()) {
        engine::log("levelkit: sheet \"%s\" of \"%s\" has no sprite \"%s\"", sheet.c_str(), spriteFile.c_str(),
                    name.c_str());
        return nullptr;
    }
    return makeSprite(def->second, sheet, sheetDef->atlas, parent);
}

LevelSprite* LevelLoader::createSprite(const std::string& spriteFile, const std::string& sheet,
                                       const std::string& name) {
    return createSpriteInNode(spriteFile, sheet, name, parent_);
}

LevelSprite* LevelLoader::createBatchSprite(const std::string& spriteFile, const std::string& sheet,
                                            const std::string& name, int tag) {
    // Without a world this call just logs the reason and returns null, before a batch is made
    // under a null parent_.
    if (!world_) return createSpriteInNode(spriteFile, sheet, name, nullptr);
    const SheetDef* sheetDef = findSheet(spriteFile, sheet);
    if (!sheetDef) return nullptr;
    // Batches are found by sheet name, so a level batch of that name is reused; otherwise one is
    // added at depth 0 and shared by later calls.
    engine::Node* batch = batchWithUniqueName(sheet);
    if (!batch) {
        batch = makeGroup(sheet, 0, parent_);
        batches_.emplace_back(sheet, batch);
    }
    LevelSprite* sprite = createSpriteInNode(spriteFile, sheet, name, batch);
    // Replaces the tag from the definition. The body already exists by now, but dispatch reads
    // tags at contact time, so handlers see the new one.
    if (sprite) sprite->setTag(tag);
    return sprite;
}

const AnimationDef* LevelLoader::levelAnimation(const std::string& name) const {
    auto it = level_.animations.find(name);
    return it == level_.animations.end() ? nullptr : &it->second;
}

// Searches just the sprite files findSheet has read so far. Sprites of the level itself have an
// empty sheet name and get null here, which sends prepareAnimation on to levelAnimation.
const AnimationDef* LevelLoader::sheetAnimation(const std::string& sheet, const std::string& name) const {
    if (sheet.empty()) return nullptr;
    for (auto& [file, def] : spriteFiles_) {
        auto s = def.sheets.find(sheet);
        if (s == def.sheets.end()) continue;
        auto a = s->second.animations.find(name);
        if (a != s->second.animations.end()) return &a->second;
    }
    return nullptr;
}

// The order of the tags matters: the handler receives the tagA node first. Registering the same
// ordered pair again replaces its handler.
void LevelLoader::registerContactHandler(int tagA, int tagB, ContactHandler handler) {
    handlers_[{tagA, tagB}] = std::move(handler);
}

void LevelLoader::removeContactHandler(int tagA, int tagB) { handlers_.erase({tagA, tagB}); }

void LevelLoader::dispatch(b2Contact* contact, ContactPhase phase) {
    if (physicsRemoved_ || handlers_.empty()) return;
    // Box2D also ends contacts when a body is destroyed, outside the step (the
    // terrain replaces its ground body as the camera moves). What rested on the old
    // body touches the new one at the next step, so reporting that end would tell
    // the game something left the ground when it never did.
    if (!world_->IsLocked()) return;
    engine::Node* a = nodeOfFixture(contact->GetFixtureA());
    engine::Node* b = nodeOfFixture(contact->GetFixtureB());
    if (!a || !b) return;
    const int ta = a->getTag();
    const int tb = b->getTag();
    // Copies: a handler may register or remove handlers while it runs.
    auto forward = handlers_.find({ta, tb});
    ContactHandler first = forward != handlers_.end() ? forward->second : ContactHandler();
    ContactHandler second;
    // Box2D decides which fixture is A, so both orders are looked up. With tags 2 and 1 on A and
    // B, a handler for {1, 2} is found here and called with the nodes swapped. Equal tags would
    // find the same handler twice, hence the test.
    if (ta != tb) {
        auto backward = handlers_.find({tb, ta});
        if (backward != handlers_.end()) second = backward->second;
    }
    if (first) first(Contact{a, b, phase, contact});
    if (second) second(Contact{b, a, phase, contact});
}

// Box2D forbids destroying bodies during its step, so a call from a contact handler is refused and
// has to be repeated afterwards. A second call after success does nothing.
void LevelLoader::removeAllPhysics() {
    if (!world_ || physicsRemoved_) return;
    if (world_->IsLocked()) {
        engine::log("levelkit: removing the physics of \"%s\" refused inside the physics step", label_.c_str());
        return;
    }
    // Destroying bodies ends their contacts; the game is past caring about those.
    physicsRemoved_ = true;
    for (LevelSprite* sprite : sprites_) sprite->destroyBodyNow();
    if (dispatcher_) world_->SetContactListener(nullptr);
}

} // namespace levelkit
