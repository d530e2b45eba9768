/*
 * Supplies two scene nodes that build their vertices by hand and submit them straight to the
 * renderer, one as a quad and one as a strip. Each create call fills in the node and leaves it to
 * the autorelease pool, so a caller has to add it to a parent or retain it to keep it. When drawn,
 * both turn node-space points into world space themselves and use premultiplied-alpha blending.
 */
#pragma once
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

// Nodes that submit their own vertices, as custom-drawn game nodes do.

// A texture over the node's content rectangle, texture coordinates 0..uMax, 0..vMax.
class TexturedQuadNode : public engine::Node {
public:
    static TexturedQuadNode* create(engine::TextureId texture, const engine::Size& size, float uMax = 1,
                                    float vMax = 1) {
        auto* node = new TexturedQuadNode();
        node->texture_ = texture;
        node->uMax_ = uMax;
        node->vMax_ = vMax;
        node->setContentSize(size);
        node->autorelease();
        return node;
    }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& toWorld) override {
        float w = contentSize_.width, h = contentSize_.height;
        engine::Color4B white{255, 255, 255, 255};
        // Each row is x, y, u, v, in the order origin, along x, along y, far corner. With uMax 2
        // the far edge samples at u = 2, so a repeating texture shows twice across the width.
        const float corners[4][4] = {{0, 0, 0, 0}, {w, 0, uMax_, 0}, {0, h, 0, vMax_}, {w, h, uMax_, vMax_}};
        engine::Vertex quad[4];
        for (int i = 0; i < 4; ++i) {
            engine::Vec2 p = toWorld.apply(engine::Vec2(corners[i][0], corners[i][1]));
            quad[i] = engine::Vertex{p.x, p.y, corners[i][2], corners[i][3], white};
        }
        renderer.addQuad(texture_, engine::BlendFunc::alphaPremultiplied(), quad);
    }

private:
    engine::TextureId texture_ = 0;
    float uMax_ = 1, vMax_ = 1;
};

// A triangle strip in node space, drawn as given.
class TexturedStripNode : public engine::Node {
public:
    static TexturedStripNode* create(engine::TextureId texture, std::vector<engine::Vertex> vertices) {
        auto* node = new TexturedStripNode();
        node->texture_ = texture;
        node->vertices_ = std::move(vertices);
        node->autorelease();
        return node;
    }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& toWorld) override {
        // Works on a copy so that vertices_ stays in node space; transforming the member itself
        // would apply the transform again on each draw and make the strip drift.
        std::vector<engine::Vertex> world = vertices_;
        for (engine::Vertex& v : world) {
            engine::Vec2 p = toWorld.apply(engine::Vec2(v.x, v.y));
            v.x = p.x;
            v.y = p.y;
        }
        renderer.addStrip(texture_, engine::BlendFunc::alphaPremultiplied(), world);
    }

private:
    engine::TextureId texture_ = 0;
    std::vector<engine::Vertex> vertices_;
};
