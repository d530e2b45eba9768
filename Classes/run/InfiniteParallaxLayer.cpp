/*
 * Collects nine named sprites from a designer file and, once the file reports this layer complete,
 * moves them into one scroll node that repeats them sideways. Binding has to come first: the bands
 * are built a single time from what the member table holds then, and a sprite bound later is kept
 * but not scrolled. The table and the scroll node are retained here until the destructor.
 */
#include "run/InfiniteParallaxLayer.h"

#include "engine/core/Log.h"
#include "engine/scene/ParallaxScrollNode.h"
#include "engine/ui/Sprite.h"

namespace {
// Indices into the member table, in the order the bands are detached.
enum { kBack, kBack2, kBack3, kFront, kFront2, kFront3, kMid, kMid2, kMid3 };
} // namespace

InfiniteParallaxLayer* InfiniteParallaxLayer::create() {
    auto* layer = new InfiniteParallaxLayer();
    layer->autorelease();
    return layer;
}

InfiniteParallaxLayer::InfiniteParallaxLayer() = default;

InfiniteParallaxLayer::~InfiniteParallaxLayer() {
    for (engine::Node* member : members_)
        if (member) member->release();
    if (scrollNode_) scrollNode_->release();
}

int InfiniteParallaxLayer::indexOf(const std::string& name) const {
    for (int i = 0; i < 9; ++i)
        if (name == kMemberNames[i]) return i;
    return -1;
}

engine::Node* InfiniteParallaxLayer::getMember(const std::string& name) const {
    const int i = indexOf(name);
    return i < 0 ? nullptr : members_[static_cast<std::size_t>(i)];
}

bool InfiniteParallaxLayer::assignMember(const std::string& name, engine::Node* node) {
    const int i = indexOf(name);
    if (i < 0) return false;
    engine::Node*& slot = members_[static_cast<std::size_t>(i)];
    // A node of another kind is logged and stored as null, yet the call still returns true because
    // the name was known.
    engine::Node* kept = dynamic_cast<engine::Sprite*>(node);
    if (node && !kept) engine::log("%s function:%s line:%d", __FILE__, __func__, __LINE__);
    // Retain comes before release, so binding the same sprite again cannot drop its last reference
    // in between.
    if (kept) kept->retain();
    if (slot) slot->release();
    slot = kept;
    return true;
}

bool InfiniteParallaxLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    if (target != static_cast<engine::Ref*>(this)) return false;
    return assignMember(name, node);
}

void InfiniteParallaxLayer::onNodeLoaded(engine::Node* node, engine::NodeLoader*) {
    if (node == this) onNodeLoaded();
}

void InfiniteParallaxLayer::onNodeLoaded() {
    // A second completion must not build again: it would overwrite the retained scroll node and
    // detach the sprites from it.
    if (scrollNode_) return;
    scrollNode_ = engine::ParallaxScrollNode::create();
    scrollNode_->retain();
    // Start where the designer put the first far image.
    const engine::Vec2 start = members_[kBack] ? members_[kBack]->getPosition() : engine::Vec2();
    // The table's own references keep the sprites alive while they have no parent.
    for (engine::Node* member : members_)
        if (member && member->getParent()) member->removeFromParentAndCleanup(false);
    const struct {
        int a, b, c;
        float ratio;
    } bands[] = {{kBack, kBack2, kBack3, 0.01f}, {kMid, kMid2, kMid3, 0.025f}, {kFront, kFront2, kFront3, 0.07f}};
    for (const auto& band : bands) {
        std::vector<engine::Node*> objects;
        // Unbound images are left out, so a band may hold fewer than three.
        for (int i : {band.a, band.b, band.c})
            if (members_[static_cast<std::size_t>(i)]) objects.push_back(members_[static_cast<std::size_t>(i)]);
        scrollNode_->addInfiniteScrollWithObjects(objects, 1, engine::Vec2(band.ratio, 0), start, engine::Vec2(1, 0),
                                                  engine::Vec2(0, 0), engine::Vec2(-1, -1));
    }
    addChild(scrollNode_);
}

void InfiniteParallaxLayer::updateWithVelocity(const engine::Vec2& velocity, float dt) {
    if (scrollNode_) scrollNode_->updateWithVelocity(velocity, dt);
}
