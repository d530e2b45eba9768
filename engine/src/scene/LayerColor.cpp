/*
 * Fills the layer's content rectangle with one colour. create splits an RGBA value into colour and
 * opacity, and draw joins them again with the displayed opacity and sends the renderer a single
 * quad in world space.
 */
#include "engine/scene/LayerColor.h"

#include "engine/render/Renderer.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor();
    layer->setColor({color.r, color.g, color.b});
    layer->setOpacity(color.a);
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = create(color);
    layer->setContentSize(Size(width, height));
    return layer;
}

LayerColor::LayerColor() = default;

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // The colour is scaled by this below: a red of 200 at alpha 128 becomes 200 * 128 / 255 = 100.
    std::uint8_t alpha = getDisplayedOpacity();
    if (alpha == 0) return;
    // Premultiplied colour, so the default blend applies.
    Color4B c{static_cast<std::uint8_t>(color_.r * alpha / 255),
              static_cast<std::uint8_t>(color_.g * alpha / 255),
              static_cast<std::uint8_t>(color_.b * alpha / 255), alpha};
    float w = contentSize_.width, h = contentSize_.height;
    // Each corner is transformed by itself, so a rotated layer keeps its shape.
    Vec2 corners[4] = {nodeToWorld.apply(Vec2(0, 0)), nodeToWorld.apply(Vec2(w, 0)),
                       nodeToWorld.apply(Vec2(0, h)), nodeToWorld.apply(Vec2(w, h))};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) quad[i] = Vertex{corners[i].x, corners[i].y, 0, 0, c};
    renderer.addQuad(0, BlendFunc::alphaPremultiplied(), quad);
}

} // namespace engine
