#pragma once
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

// Endless scrolling scenery: bands of nodes laid end to end that move by a share
// (the band's ratio) of a velocity given each frame. A node that scrolls off the
// visible width is moved to the other end of its band, so a band of a few images
// never runs out. Bands added later draw in front of earlier ones at equal depth.
class ParallaxScrollNode : public Node {
public:
    // Points per velocity unit; the velocity handed in is in world units per second.
    static constexpr float kVelocityScale = 32.0f;

    static ParallaxScrollNode* create();
    ~ParallaxScrollNode() override;

    // Adds a band. The nodes are laid from `start` along `direction` (only its
    // x sign matters: bands repeat in x), each one after the previous one's width
    // plus `padding.x`; a negative padding overlaps neighbours by that much so no
    // seam shows. `relativeVelocity` is added every update on top of the scroll.
    // The nodes become children of this node (retained by it).
    void addInfiniteScrollWithObjects(const std::vector<Node*>& objects, int z, const Vec2& ratio,
                                      const Vec2& start, const Vec2& direction, const Vec2& relativeVelocity,
                                      const Vec2& padding);

    // Moves every band by velocity × kVelocityScale × dt × ratio (+ relative
    // velocity × dt), then wraps the nodes that left the visible width.
    void updateWithVelocity(const Vec2& velocity, float dt);

    // The visible width in this node's space; the window width unless set.
    void setVisibleWidth(float width) { visibleWidth_ = width; }
    float getVisibleWidth() const;

    std::size_t getBandCount() const { return bands_.size(); }
    const std::vector<Node*>& getBandObjects(std::size_t band) const { return bands_.at(band).objects; }
    const Vec2& getBandRatio(std::size_t band) const { return bands_.at(band).ratio; }
    // Length of one repeat of the band in points (widths plus paddings).
    float getBandLength(std::size_t band) const { return bands_.at(band).length; }

protected:
    ParallaxScrollNode();

private:
    struct Band {
        std::vector<Node*> objects;
        Vec2 ratio;
        Vec2 relativeVelocity;
        float length = 0;
    };

    static float widthOf(const Node* node);
    void wrap(Band& band, float dx, float visibleLeft);
    // The screen's left edge (world x 0) in this node's space.
    float screenLeft() const;

    std::vector<Band> bands_;
    float visibleWidth_ = -1;
};

} // namespace engine
