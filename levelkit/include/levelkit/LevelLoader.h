#pragma once
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <box2d/b2_math.h>

#include "engine/core/Geometry.h"
#include "levelkit/Definitions.h"

class b2Contact;
class b2World;

namespace engine {
class Node;
}

namespace levelkit {

class LevelSprite;
class ContactDispatcher;

enum class ContactPhase { Begin, End };

// One contact as a handler sees it: `a` carries the handler's first tag, `b` its
// second. Either may be a level sprite (LevelSprite::fromNode) or another node
// that stands for something in the world, such as the terrain's ground node.
struct Contact {
    engine::Node* a = nullptr;
    engine::Node* b = nullptr;
    ContactPhase phase = ContactPhase::Begin;
    b2Contact* contact = nullptr;
};
using ContactHandler = std::function<void(const Contact&)>;

// A level file loaded and, once added, its sprites and bodies in a world. It owns
// its sprites (and those it creates from sprite-sheet files) and must be
// destroyed before the world. Body and fixture user data in that world must be
// null or an engine::Node.
class LevelLoader {
public:
    // Null (and a log line) when the file is missing or broken.
    static std::unique_ptr<LevelLoader> loadFile(const std::string& levelFile);
    static std::unique_ptr<LevelLoader> fromDefinition(LevelDef level, const std::string& label);
    ~LevelLoader();
    LevelLoader(const LevelLoader&) = delete;
    LevelLoader& operator=(const LevelLoader&) = delete;

    // Builds the layers, batches and sprites under `parent` (positions as in the
    // file, nothing stretched to the screen) and their bodies in `world`, and
    // takes over the world's contact listener. Once only.
    bool addObjectsToWorld(b2World* world, engine::Node* parent);
    b2World* getWorld() const { return world_; }
    engine::Node* getParent() const { return parent_; }

    // Points per meter (32 unless the level file sets another) and conversions.
    float getPointsPerMeter() const { return ptm_; }
    b2Vec2 toMeters(const engine::Vec2& points) const { return {points.x / ptm_, points.y / ptm_}; }
    engine::Vec2 toPoints(const b2Vec2& meters) const { return {meters.x * ptm_, meters.y * ptm_}; }

    engine::Node* layerWithUniqueName(const std::string& name) const;
    engine::Node* batchWithUniqueName(const std::string& name) const;
    // Sprites with that tag now, in file order, then those created later in order.
    std::vector<LevelSprite*> spritesWithTag(int tag) const;
    LevelSprite* spriteWithUniqueName(const std::string& name) const;
    const std::vector<LevelSprite*>& allSprites() const { return sprites_; }

    // A sprite named `name` of sheet `sheet` of a sprite-sheet file, with its body:
    // plain (under the level's parent), in the sheet's batch with a tag (the batch
    // is made under the parent when the level has none of that name), or as a child
    // of the given node. Null (and a log line) when any of the names is unknown.
    LevelSprite* createSprite(const std::string& spriteFile, const std::string& sheet,
                              const std::string& name);
    LevelSprite* createBatchSprite(const std::string& spriteFile, const std::string& sheet,
                                   const std::string& name, int tag);
    LevelSprite* createSpriteInNode(const std::string& spriteFile, const std::string& sheet,
                                    const std::string& name, engine::Node* parent);

    // Called from inside the world's step at the begin and the end of every contact
    // between a fixture tagged tagA and one tagged tagB (tags as they are then).
    // Contacts ended by destroying a body outside the step are not reported.
    void registerContactHandler(int tagA, int tagB, ContactHandler handler);
    void removeContactHandler(int tagA, int tagB);

    // Destroys every body of the level's sprites and stops contact reports; the
    // sprites stay on screen. No handler runs for the contacts this ends.
    void removeAllPhysics();

    // Animations named in the level file (sheets carry their own).
    const AnimationDef* levelAnimation(const std::string& name) const;
    const AnimationDef* sheetAnimation(const std::string& sheet, const std::string& name) const;

private:
    friend class ContactDispatcher;
    LevelLoader(LevelDef level, std::string label);
    LevelSprite* makeSprite(const SpriteDef& def, const std::string& sheet, const std::string& atlas,
                            engine::Node* parent);
    const SheetDef* findSheet(const std::string& spriteFile, const std::string& sheet);
    void dispatch(b2Contact* contact, ContactPhase phase);

    LevelDef level_;
    std::string label_;
    float ptm_ = kDefaultPointsPerMeter;
    b2World* world_ = nullptr;
    engine::Node* parent_ = nullptr;
    std::vector<std::pair<std::string, engine::Node*>> layers_;
    std::vector<std::pair<std::string, engine::Node*>> batches_;
    std::vector<LevelSprite*> sprites_;
    std::map<std::string, SpriteFileDef> spriteFiles_;
    std::map<std::pair<int, int>, ContactHandler> handlers_;
    std::unique_ptr<ContactDispatcher> dispatcher_;
    std::set<std::string> atlasesTried_;
    bool physicsRemoved_ = false;
};

} // namespace levelkit
