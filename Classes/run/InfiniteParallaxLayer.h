#pragma once
#include <array>
#include <string>

#include "engine/designer/DesignerBinding.h"
#include "engine/scene/Layer.h"

namespace engine {
class ParallaxScrollNode;
}

// A location's scenery behind the terrain: three bands of three images (far,
// middle, near) that scroll endlessly at 1 %, 2.5 % and 7 % of the truck's
// movement. Built from "Location<n>Background.ccbi", whose nine sprites the
// layer takes out of the designer's tree and hands to a parallax scroll node.
class InfiniteParallaxLayer : public engine::Layer, public engine::MemberBinder, public engine::NodeLoadedListener {
public:
    static constexpr const char* kMemberNames[9] = {"backLayer",  "back2Layer",  "back3Layer",
                                                    "frontLayer", "front2Layer", "front3Layer",
                                                    "midLayer",   "mid2Layer",   "mid3Layer"};

    static InfiniteParallaxLayer* create();
    ~InfiniteParallaxLayer() override;

    // Member binding: true for the nine band names (kept when the node is a sprite).
    bool assignMember(const std::string& name, engine::Node* node);
    // The designer file has finished this layer: build the bands.
    void onNodeLoaded();
    // The designer reader's callbacks (the file's root is this layer).
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    // The truck moved; the driving screen passes (-dx, 0) and the frame time.
    void updateWithVelocity(const engine::Vec2& velocity, float dt);

    engine::ParallaxScrollNode* getScrollNode() const { return scrollNode_; }
    engine::Node* getMember(const std::string& name) const;

protected:
    friend class InfiniteParallaxLayerLoader;
    InfiniteParallaxLayer();

private:
    int indexOf(const std::string& name) const;

    std::array<engine::Node*, 9> members_{};
    engine::ParallaxScrollNode* scrollNode_ = nullptr;
};
