#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"
#include "levelkit/Definitions.h"

class b2Body;
class b2Fixture;
class b2World;

namespace levelkit {

class LevelLoader;

// A sprite of a level, optionally bound to a Box2D body. The body's user data and
// that of each of its fixtures is this sprite (as an engine::Node), which is how
// contacts find their tags. Moving, rotating or scaling through the *WithBody
// calls keeps sprite and body together; the sprite's rotation is the negative of
// the body angle, in degrees.
class LevelSprite : public engine::Sprite {
public:
    ~LevelSprite() override;

    // The level sprite a node is, or null (for the ground node, a designer node...).
    static LevelSprite* fromNode(engine::Node* node);

    const std::string& getUniqueName() const { return uniqueName_; }
    const std::string& getFrameName() const { return frameName_; }
    const std::string& getSheetName() const { return sheetName_; }
    b2Body* getBody() const { return body_; }
    LevelLoader* getLoader() const { return loader_; }

    // What touches this sprite's body now: the nodes (sprites or the ground node)
    // behind every touching contact, each once.
    std::vector<engine::Node*> getContactNodes() const;
    std::vector<LevelSprite*> getContactSprites() const;
    bool isTouchingTag(int tag) const;

    // Sprite and body together. Positions in points in the parent's space.
    void setPositionWithBody(const engine::Vec2& position);
    void setRotationWithBody(float degrees);
    void setTransformWithBody(const engine::Vec2& position, float degrees);
    // Rebuilds the fixtures at the new scale (shapes are kept unscaled).
    void setScaleWithBody(float scale);
    void setScaleWithBody(float scaleX, float scaleY);
    // Puts the sprite where its body is.
    void updateFromBody();

    // Body kind and collisions. Type changes are refused (false, logged) while the
    // world is inside its step; do them from the frame update instead.
    bool makeStatic();
    bool makeDynamic();
    bool makeKinematic();
    void setSensor(bool sensor);
    bool isSensor() const;
    void setCollisionMask(std::uint16_t mask);
    void setCollisionCategory(std::uint16_t category);
    void setCollisionFilter(std::uint16_t category, std::uint16_t mask);
    void setCollisionGroup(std::int16_t group);
    // Destroys the body (the sprite stays). Refused while the world steps.
    bool removeBody();

    // Frame animations from the sprite's sheet (or the level file).
    bool prepareAnimation(const std::string& name);
    void playAnimation();
    void pauseAnimation();
    bool isAnimationPlaying() const { return animationPlaying_; }
    const std::string& getAnimationName() const { return animation_.name; }
    int getAnimationFrameIndex() const { return animationFrame_; }

    // Shows another frame of the sprite-frame cache. While the frame is missing
    // the sprite keeps its size from the file and draws nothing.
    void setFrame(const std::string& frameName);
    bool hasFrame() const { return frameShown_; }

protected:
    friend class LevelLoader;
    LevelSprite();
    bool initWithDef(const SpriteDef& def, const std::string& sheet, const std::string& atlas,
                     LevelLoader* loader);
    bool createBody(b2World* world, float pointsPerMeter);
    void destroyBodyNow();
    void createFixtures();
    bool canChangeBody(const char* what) const;
    void advanceAnimation(float dt);

    std::string uniqueName_;
    std::string frameName_;
    std::string sheetName_;
    std::string atlasName_;
    LevelLoader* loader_ = nullptr;
    b2Body* body_ = nullptr;
    b2World* world_ = nullptr;
    float ptm_ = kDefaultPointsPerMeter;
    std::optional<BodyDef> bodyDef_;
    engine::Vec2 shapeScale_{1, 1};
    engine::Size fileSize_;
    bool frameShown_ = false;

    AnimationDef animation_;
    bool animationPrepared_ = false;
    bool animationPlaying_ = false;
    int animationFrame_ = 0;
    float animationClock_ = 0;
};

} // namespace levelkit
