/*
 * Implements a sprite that can carry a Box2D body, converting between the engine's points and
 * degrees and the world's metres and radians. initWithDef stores the definition and sets up the
 * picture; createBody then builds body and fixtures from the stored data. Later changes to scale,
 * type, sensor or filter are written to that data as well as to the live body, so rebuilt fixtures
 * keep them. After a physics step updateFromBody carries the body's movement back to the sprite.
 * Animations are independent of the body: prepareAnimation selects one and a scheduled callback
 * changes its frames.
 */
#include "levelkit/LevelSprite.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/ui/SpriteFrameCache.h"
#include "levelkit/LevelLoader.h"

namespace levelkit {
namespace {
constexpr float kDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;
const char* const kAnimationKey = "levelkit.animation";

// Box2D asserts on a shape it cannot give a mass: one too small or thin for its
// float arithmetic, or so far from its body that the corners lose their
// precision. Only a damaged file or an extreme scale makes one; it is left out.
constexpr double kFarthest = 1000;                   // metres from the body's origin
constexpr double kThinnest = b2_linearSlop;          // metres across
constexpr double kClosestCorners = b2_linearSlop / 2;  // Box2D merges corners nearer than this

// Infinite and NaN coordinates count as too far. The limit applies to x and y separately, so a
// corner at (1000, 1000) still passes.
bool near(const b2Vec2& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kFarthest && std::fabs(p.y) <= kFarthest;
}

// Why a convex polygon (corners in metres, in order) would trip Box2D; null when sound.
const char* unsoundPolygon(const b2Vec2* corners, int count) {
    if (count < 3) return "has fewer than three corners";
    double twiceArea = 0, longest = 0;
    for (int i = 0; i < count; ++i) {
        const b2Vec2& a = corners[i];
        const b2Vec2& b = corners[(i + 1) % count];
        if (!near(a)) return "lies too far from its body";
        // Compares all pairs, not just neighbours, because Box2D merges any two corners this close
        // and may be left with fewer than three.
        for (int j = i + 1; j < count; ++j)
            if (std::hypot(double(corners[j].x) - a.x, double(corners[j].y) - a.y) < kClosestCorners)
                return "has corners too close together";
        // Shoelace sum: its sign depends on the winding, so the absolute value is taken below.
        // Doubles keep small areas from being lost in rounding.
        twiceArea += double(a.x) * b.y - double(b.x) * a.y;
        longest = std::max(longest, std::hypot(double(b.x) - a.x, double(b.y) - a.y));
    }
    // Twice the area over the longest edge is a triangle's height on that edge. Corners (0, 0),
    // (1, 0) and (0.5, 0.004) give 0.004 / 1, below the default slop of 0.005, so the triangle is
    // refused although its corners lie far apart. The corner test above guarantees that longest is
    // not zero.
    if (std::fabs(twiceArea) / longest < kThinnest) return "is too thin";
    return nullptr;
}

engine::Node* nodeOfFixture(b2Fixture* fixture) {
    if (auto p = fixture->GetUserData().pointer) return reinterpret_cast<engine::Node*>(p);
    if (auto p = fixture->GetBody()->GetUserData().pointer) return reinterpret_cast<engine::Node*>(p);
    return nullptr;
}
} // namespace

LevelSprite::LevelSprite() = default;

LevelSprite::~LevelSprite() {
    // The loader destroys bodies before it lets a sprite go; if one is left, make
    // sure nothing in the world still points here.
    if (body_) {
        // The body itself stays in the world; with the pointers at zero, nodeOfFixture finds no
        // node for it.
        body_->GetUserData().pointer = 0;
        for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->GetUserData().pointer = 0;
    }
}

LevelSprite* LevelSprite::fromNode(engine::Node* node) { return dynamic_cast<LevelSprite*>(node); }

bool LevelSprite::initWithDef(const SpriteDef& def, const std::string& sheet, const std::string& atlas,
                              LevelLoader* loader) {
    uniqueName_ = def.name;
    sheetName_ = sheet;
    atlasName_ = atlas;
    loader_ = loader;
    bodyDef_ = def.body;
    setName(def.name);
    setTag(def.tag);
    setAnchorPoint({0.5f, 0.5f});
    // Must be set before setFrame, which falls back to this size when the frame is not found.
    fileSize_ = def.size;
    setContentSize(def.size);
    setFrame(def.frame);
    if (!frameShown_)
        engine::log("levelkit: no sprite frame \"%s\" for \"%s\"; it keeps the size in its file",
                    def.frame.c_str(), def.name.c_str());
    setPosition(def.position);
    setRotation(def.rotation);
    setScaleX(def.scale.x);
    setScaleY(def.scale.y);
    // Kept apart from the node's own scale: createFixtures reads this one, so a plain setScaleX
    // changes the picture but not the shapes.
    shapeScale_ = def.scale;
    setOpacity(def.opacity);
    setVisible(def.visible);
    setLocalZOrder(def.depth);
    return true;
}

// Shows the frame if the cache has it; otherwise clears the texture and returns to the size from
// the file. The name is stored in both cases.
void LevelSprite::setFrame(const std::string& frameName) {
    frameName_ = frameName;
    auto& frames = engine::SpriteFrameCache::shared();
    if (frames.hasSpriteFrame(frameName)) {
        setSpriteFrame(frames.getSpriteFrameByName(frameName));
        frameShown_ = true;
        return;
    }
    // Silent when nothing was shown before, as on the first call from initWithDef, which logs its
    // own message.
    if (frameShown_ || getTexture())
        engine::log("levelkit: no sprite frame \"%s\" for \"%s\"", frameName.c_str(), uniqueName_.c_str());
    frameShown_ = false;
    setTexture(nullptr);
    setContentSize(fileSize_);
}

// Returns false when the definition has no body. True means the body exists, even if all its
// fixtures were left out as unsound.
bool LevelSprite::createBody(b2World* world, float pointsPerMeter) {
    if (!bodyDef_ || !world) return false;
    world_ = world;
    ptm_ = pointsPerMeter;
    b2BodyDef def;
    switch (bodyDef_->type) {
        case BodyType::Static: def.type = b2_staticBody; break;
        case BodyType::Kinematic: def.type = b2_kinematicBody; break;
        case BodyType::Dynamic: def.type = b2_dynamicBody; break;
    }
    // The sprite's position within its parent is taken as the world position, with no parent
    // offset added. At 32 points per metre, x = 320 becomes 10 m.
    def.position.Set(getPositionX() / ptm_, getPositionY() / ptm_);
    // The engine turns clockwise in degrees, Box2D counterclockwise in radians, so 90 degrees
    // becomes about -1.571. The other conversions here flip the sign the same way.
    def.angle = -getRotation() / kDegreesPerRadian;
    def.fixedRotation = bodyDef_->fixedRotation;
    def.bullet = bodyDef_->bullet;
    def.awake = bodyDef_->awake;
    def.gravityScale = bodyDef_->gravityScale;
    def.linearDamping = bodyDef_->linearDamping;
    def.angularDamping = bodyDef_->angularDamping;
    def.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<engine::Node*>(this));
    body_ = world->CreateBody(&def);
    createFixtures();
    return true;
}

// Builds the fixtures from bodyDef_ at shapeScale_. Used by createBody and again after scaling;
// body_ must exist, and an unsound shape is skipped without stopping the rest.
void LevelSprite::createFixtures() {
    const float sx = shapeScale_.x, sy = shapeScale_.y;
    for (std::size_t index = 0; index < bodyDef_->fixtures.size(); ++index) {
        const FixtureDef& f = bodyDef_->fixtures[index];
        b2PolygonShape polygon;
        b2CircleShape circle;
        b2FixtureDef fd;
        const char* unsound = nullptr;
        switch (f.shape) {
            case ShapeType::Box: {
                // Half extents, as SetAsBox expects: a width of 64 points at scale 0.5 and 32
                // points per metre gives 64 / 2 * 0.5 / 32 = 0.5 m. The scale acts along the box's
                // own axes, before its rotation.
                const float hx = f.size.width / 2 * sx / ptm_, hy = f.size.height / 2 * sy / ptm_;
                const b2Vec2 center(f.center.x * sx / ptm_, f.center.y * sy / ptm_);
                const b2Rot rotation(-f.angle / kDegreesPerRadian);
                const b2Vec2 corners[4] = {center + b2Mul(rotation, b2Vec2(-hx, -hy)),
                                           center + b2Mul(rotation, b2Vec2(hx, -hy)),
                                           center + b2Mul(rotation, b2Vec2(hx, hy)),
                                           center + b2Mul(rotation, b2Vec2(-hx, hy))};
                unsound = unsoundPolygon(corners, 4);
                if (!unsound) polygon.SetAsBox(hx, hy, center, rotation.GetAngle());
                fd.shape = &polygon;
                break;
            }
            case ShapeType::Circle:
                // A circle stays round: it follows the larger of the two scales.
                circle.m_radius = f.radius * std::max(sx, sy) / ptm_;
                circle.m_p.Set(f.center.x * sx / ptm_, f.center.y * sy / ptm_);
                // Written as a negated comparison so that a NaN radius is refused too.
                if (!near(circle.m_p) || !(circle.m_radius > 0) || circle.m_radius > kFarthest)
                    unsound = "lies too far from its body or has no size";
                fd.shape = &circle;
                break;
            case ShapeType::Polygon: {
                b2Vec2 points[b2_maxPolygonVertices];
                // Box2D polygons have a fixed maximum of corners; points beyond it are dropped.
                const int n = static_cast<int>(std::min<std::size_t>(f.points.size(), b2_maxPolygonVertices));
                for (int i = 0; i < n; ++i) points[i].Set(f.points[i].x * sx / ptm_, f.points[i].y * sy / ptm_);
                unsound = unsoundPolygon(points, n);
                if (!unsound) polygon.Set(points, n);
                fd.shape = &polygon;
                break;
            }
        }
        if (unsound) {
            engine::log("levelkit: fixture %zu of \"%s\" %s for the physics engine; left out", index,
                        uniqueName_.c_str(), unsound);
            continue;
        }
        fd.density = f.density;
        fd.friction = f.friction;
        fd.restitution = f.restitution;
        fd.isSensor = f.sensor;
        fd.filter.categoryBits = f.filter.category;
        fd.filter.maskBits = f.filter.mask;
        fd.filter.groupIndex = f.filter.group;
        fd.userData.pointer = reinterpret_cast<uintptr_t>(static_cast<engine::Node*>(this));
        // CreateFixture clones the shape, so the local polygon and circle may go out of scope.
        body_->CreateFixture(&fd);
    }
}

// Does not test the world's lock itself: removeBody and removeAllPhysics do so before calling,
// because DestroyBody must not run during a step. The fixtures go with the body.
void LevelSprite::destroyBodyNow() {
    if (!body_) return;
    body_->GetUserData().pointer = 0;
    if (world_) world_->DestroyBody(body_);
    body_ = nullptr;
}

// False has two meanings: there is no body, which is silent, or the world is inside its step,
// which is logged with what as the refused action. Callers for whom a missing body is fine test
// body_ first.
bool LevelSprite::canChangeBody(const char* what) const {
    if (!body_) return false;
    if (world_ && world_->IsLocked()) {
        engine::log("levelkit: %s of \"%s\" refused inside the physics step", what, uniqueName_.c_str());
        return false;
    }
    return true;
}

bool LevelSprite::removeBody() {
    if (!body_) return true;
    if (!canChangeBody("removing the body")) return false;
    destroyBodyNow();
    return true;
}

std::vector<engine::Node*> LevelSprite::getContactNodes() const {
    std::vector<engine::Node*> nodes;
    if (!body_) return nodes;
    for (b2ContactEdge* edge = body_->GetContactList(); edge; edge = edge->next) {
        b2Contact* c = edge->contact;
        // The list also holds pairs whose bounding boxes merely overlap.
        if (!c->IsTouching()) continue;
        b2Fixture* other = c->GetFixtureA()->GetBody() == body_ ? c->GetFixtureB() : c->GetFixtureA();
        engine::Node* node = nodeOfFixture(other);
        // Two bodies touching through several fixtures have several contacts, so a node is added
        // once.
        if (node && std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
    }
    return nodes;
}

std::vector<LevelSprite*> LevelSprite::getContactSprites() const {
    std::vector<LevelSprite*> sprites;
    // Nodes that are not LevelSprites, such as other objects with bodies, are dropped here.
    for (engine::Node* node : getContactNodes())
        if (auto* s = fromNode(node)) sprites.push_back(s);
    return sprites;
}

bool LevelSprite::isTouchingTag(int tag) const {
    for (engine::Node* node : getContactNodes())
        if (node->getTag() == tag) return true;
    return false;
}

// Moves the sprite even without a body. The body keeps its angle and velocity, and is woken
// because SetTransform alone leaves a sleeping body asleep.
void LevelSprite::setPositionWithBody(const engine::Vec2& position) {
    setPosition(position);
    if (!body_) return;
    body_->SetTransform(b2Vec2(position.x / ptm_, position.y / ptm_), body_->GetAngle());
    body_->SetAwake(true);
}

void LevelSprite::setRotationWithBody(float degrees) {
    setRotation(degrees);
    if (!body_) return;
    body_->SetTransform(body_->GetPosition(), -degrees / kDegreesPerRadian);
    body_->SetAwake(true);
}

void LevelSprite::setTransformWithBody(const engine::Vec2& position, float degrees) {
    setPosition(position);
    setRotation(degrees);
    if (!body_) return;
    body_->SetTransform(b2Vec2(position.x / ptm_, position.y / ptm_), -degrees / kDegreesPerRadian);
    body_->SetAwake(true);
}

void LevelSprite::setScaleWithBody(float scale) { setScaleWithBody(scale, scale); }

// Without a body the scale is still stored, and a later createBody uses it. Zero, negative and NaN
// factors are refused before anything changes.
void LevelSprite::setScaleWithBody(float scaleX, float scaleY) {
    if (!(scaleX > 0) || !(scaleY > 0)) {
        engine::log("levelkit: scale %g x %g of \"%s\" refused", scaleX, scaleY, uniqueName_.c_str());
        return;
    }
    // Refusing before the node is scaled keeps picture and shapes at the same size.
    if (body_ && !canChangeBody("scaling")) return;
    setScaleX(scaleX);
    setScaleY(scaleY);
    shapeScale_ = {scaleX, scaleY};
    if (!body_) return;
    while (b2Fixture* f = body_->GetFixtureList()) body_->DestroyFixture(f);
    // Box2D shapes cannot be scaled in place, so the fixtures are rebuilt from bodyDef_, with the
    // sensor flag and filters the setters stored there.
    createFixtures();
    body_->SetAwake(true);
}

// Meant to be called after the world's step. The angle is not wrapped: a body at -4 pi radians
// gives 720 degrees, not 0.
void LevelSprite::updateFromBody() {
    if (!body_) return;
    const b2Vec2& p = body_->GetPosition();
    setPosition(p.x * ptm_, p.y * ptm_);
    setRotation(-body_->GetAngle() * kDegreesPerRadian);
}

bool LevelSprite::makeStatic() {
    if (!canChangeBody("making static")) return false;
    body_->SetType(b2_staticBody);
    // Stored so that a body created again later gets this type, not the one from the level file.
    if (bodyDef_) bodyDef_->type = BodyType::Static;
    return true;
}

bool LevelSprite::makeDynamic() {
    if (!canChangeBody("making dynamic")) return false;
    body_->SetType(b2_dynamicBody);
    body_->SetAwake(true);
    if (bodyDef_) bodyDef_->type = BodyType::Dynamic;
    return true;
}

bool LevelSprite::makeKinematic() {
    if (!canChangeBody("making kinematic")) return false;
    body_->SetType(b2_kinematicBody);
    if (bodyDef_) bodyDef_->type = BodyType::Kinematic;
    return true;
}

void LevelSprite::setSensor(bool sensor) {
    if (bodyDef_)
        for (auto& f : bodyDef_->fixtures) f.sensor = sensor;
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(sensor);
}

bool LevelSprite::isSensor() const {
    // A body without fixtures is no sensor; the loop alone would answer true for it.
    if (!body_ || !body_->GetFixtureList()) return false;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        if (!f->IsSensor()) return false;
    return true;
}

void LevelSprite::setCollisionFilter(std::uint16_t category, std::uint16_t mask) {
    if (bodyDef_)
        for (auto& f : bodyDef_->fixtures) {
            f.filter.category = category;
            f.filter.mask = mask;
        }
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        // Starts from the current filter so that the group index survives. SetFilterData has Box2D
        // check existing contacts against the new filter at the next step.
        b2Filter filter = f->GetFilterData();
        filter.categoryBits = category;
        filter.maskBits = mask;
        f->SetFilterData(filter);
    }
}

void LevelSprite::setCollisionMask(std::uint16_t mask) {
    if (bodyDef_)
        for (auto& f : bodyDef_->fixtures) f.filter.mask = mask;
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        filter.maskBits = mask;
        f->SetFilterData(filter);
    }
}

void LevelSprite::setCollisionCategory(std::uint16_t category) {
    if (bodyDef_)
        for (auto& f : bodyDef_->fixtures) f.filter.category = category;
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        filter.categoryBits = category;
        f->SetFilterData(filter);
    }
}

// When two fixtures share a nonzero group, it decides alone: positive collides, negative does not,
// and category and mask are ignored.
void LevelSprite::setCollisionGroup(std::int16_t group) {
    if (bodyDef_)
        for (auto& f : bodyDef_->fixtures) f.filter.group = group;
    if (!body_) return;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        b2Filter filter = f->GetFilterData();
        filter.groupIndex = group;
        f->SetFilterData(filter);
    }
}

// Looks in the sprite's sheet first, then in the level. If neither has the name, the current
// animation carries on untouched. Success stops it and shows the first frame, so the definition
// needs at least one; playAnimation must follow to start it.
bool LevelSprite::prepareAnimation(const std::string& name) {
    const AnimationDef* def = nullptr;
    if (loader_) {
        def = loader_->sheetAnimation(sheetName_, name);
        if (!def) def = loader_->levelAnimation(name);
    }
    if (!def) {
        engine::log("levelkit: no animation \"%s\" for sprite \"%s\"", name.c_str(), uniqueName_.c_str());
        return false;
    }
    pauseAnimation();
    animation_ = *def;
    animationPrepared_ = true;
    animationFrame_ = 0;
    animationClock_ = 0;
    setFrame(animation_.frames.front());
    return true;
}

// Continues from the stored frame and clock, so it also resumes after pauseAnimation. The test for
// playing prevents a second callback.
void LevelSprite::playAnimation() {
    if (!animationPrepared_ || animationPlaying_) return;
    animationPlaying_ = true;
    schedule([this](float dt) { advanceAnimation(dt); }, kAnimationKey);
}

void LevelSprite::pauseAnimation() {
    if (!animationPlaying_) return;
    animationPlaying_ = false;
    unschedule(kAnimationKey);
}

void LevelSprite::advanceAnimation(float dt) {
    if (!animationPlaying_) return;
    animationClock_ += dt;
    const int count = static_cast<int>(animation_.frames.size());
    bool changed = false;
    // Time left over carries into the next call. With a delay of 0.1, a dt of 0.25 moves on two
    // frames and leaves 0.05 on the clock; just the last frame reached is set, after the loop.
    while (animationClock_ >= animation_.delay) {
        animationClock_ -= animation_.delay;
        if (animationFrame_ + 1 < count) {
            ++animationFrame_;
        } else if (animation_.loop) {
            animationFrame_ = 0;
        } else {
            // The animation stays on its last frame; prepareAnimation is what returns it to the
            // first. Leaving here keeps changed as it was, so a step made earlier in this call is
            // still shown.
            pauseAnimation();
            break;
        }
        changed = true;
    }
    if (changed) setFrame(animation_.frames[animationFrame_]);
}

} // namespace levelkit
