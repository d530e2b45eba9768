/*
 * Implements menu buttons: a base item that runs a handler, tests points and outlines itself when
 * focused, and an image item that shows one of up to three child pictures. The pictures stay
 * children together, and updateImagesVisibility picks the visible one after a change of picture,
 * selection or enabled state. The normal picture also sets the content size, which both the point
 * test and the outline measure.
 */
#include "engine/ui/MenuItem.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

namespace engine {

// The item is autoreleased, so it must be added to a parent or retained to last. An empty handler
// is accepted and makes activate() do nothing.
MenuItem* MenuItem::create(MenuHandler handler) {
    auto* item = new MenuItem();
    item->handler_ = std::move(handler);
    item->autorelease();
    return item;
}

void MenuItem::activate() {
    if (!enabled_ || !handler_) return;
    // The handler may take the item off the stage; keep it alive until it returns.
    retain();
    // A copy, so the handler may replace handler_ while it runs without destroying the function
    // being executed.
    MenuHandler handler = handler_;
    handler(this);
    release();
}

// Tested in the item's own space, so a rotated or scaled button is hit along its real edges.
bool MenuItem::containsWorldPoint(const Vec2& world) const {
    Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

void MenuItem::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    // First, so that the rings are submitted after the button's own drawing.
    Node::visit(renderer, parentToWorld);
    if (!focused_ || !visible_) return;
    // Two rings just outside the content rectangle, a light one against the
    // button and a dark one around it, so the outline shows on a light button
    // as well as a dark one. In the item's own space, so a scaled or rotated
    // button is outlined along its edges.
    AffineTransform toWorld = parentToWorld.concat(nodeToParentTransform());
    // The rings are divided by the item's scale so that it does not thicken them: at scale 2 a
    // thickness of 3 becomes 1.5 here and is 3 again once transformed. A scale near zero counts as
    // 1 to avoid a huge quotient, and a mirrored item uses the absolute value.
    float sx = std::abs(scaleX_) > 0.01f ? std::abs(scaleX_) : 1, sy = std::abs(scaleY_) > 0.01f ? std::abs(scaleY_) : 1;
    const float w = contentSize_.width, h = contentSize_.height;
    // inset is the gap between the content edge and the ring's inner edge; the thickness grows
    // outwards from there.
    auto ring = [&](float inset, float thickness, const Color4B& color) {
        const float ox = inset / sx, oy = inset / sy, tx = thickness / sx, ty = thickness / sy;
        // The bottom and top bars take in the corners and the side bars fit between them, so
        // nothing overlaps. For a 100 by 40 button with inset 0 and thickness 2, the bottom bar
        // starts at (-2, -2) and is 104 by 2, while the left one starts at (-2, 0) and is 2 by 40.
        const Rect bars[4] = {Rect(-ox - tx, -oy - ty, w + 2 * (ox + tx), ty), Rect(-ox - tx, h + oy, w + 2 * (ox + tx), ty),
                              Rect(-ox - tx, -oy, tx, h + 2 * oy), Rect(w + ox, -oy, tx, h + 2 * oy)};
        for (const Rect& bar : bars) {
            const float x0 = bar.origin.x, y0 = bar.origin.y, x1 = x0 + bar.size.width, y1 = y0 + bar.size.height;
            const Vec2 corners[4] = {toWorld.apply(Vec2(x0, y0)), toWorld.apply(Vec2(x1, y0)), toWorld.apply(Vec2(x0, y1)),
                                     toWorld.apply(Vec2(x1, y1))};
            Vertex quad[4];
            for (int i = 0; i < 4; ++i) quad[i] = Vertex{corners[i].x, corners[i].y, 0, 0, color};
            renderer.addQuad(0, BlendFunc::alphaPremultiplied(), quad);
        }
    };
    ring(0, kFocusOutline, kFocusColor);
    // Its inset is the first ring's thickness, so the dark ring begins where the light one ends.
    ring(kFocusOutline, kFocusEdge, kFocusEdgeColor);
}

MenuItemImage* MenuItemImage::create() {
    auto* item = new MenuItemImage();
    item->autorelease();
    return item;
}

// Only the normal image is required; without it the result is null. A selected or disabled image
// that cannot be loaded leaves its slot empty, and the normal one stands in for that state.
MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, MenuHandler handler) {
    Sprite* normal = Sprite::create(normalImage);
    if (!normal) {
        log("MenuItemImage: normal image %s cannot be loaded", normalImage.c_str());
        return nullptr;
    }
    MenuItemImage* item = create();
    item->setNormalImage(normal);
    if (!selectedImage.empty()) item->setSelectedImage(Sprite::create(selectedImage));
    if (!disabledImage.empty()) item->setDisabledImage(Sprite::create(disabledImage));
    item->setHandler(std::move(handler));
    return item;
}

MenuItemImage::~MenuItemImage() = default;

void MenuItemImage::replaceImage(Node*& slot, Node* image) {
    // Setting the same image again must not go on to remove it from its parent.
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    // The slot is a plain pointer; being a child is what keeps the image alive.
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
        addChild(image);
    }
    // A newly added image has to be hidden if it does not fit the current state.
    updateImagesVisibility();
}

void MenuItemImage::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // Null empties the slot but keeps the last size, so the touch area does not collapse.
    if (image) setContentSize(image->getContentSize());
}

void MenuItemImage::setSelectedImage(Node* image) { replaceImage(selectedImage_, image); }

void MenuItemImage::setDisabledImage(Node* image) { replaceImage(disabled_, image); }

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    // A null frame changes nothing, whereas setNormalImage(nullptr) takes the picture away.
    if (frame) setNormalImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    if (frame) setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    if (frame) setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::selected() {
    // The base call goes first because the choice of picture reads the state it changes.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemImage::setOpacity(std::uint8_t opacity) {
    Node::setOpacity(opacity);
}

void MenuItemImage::setColor(const Color3B& color) {
    Node::setColor(color);
    // Hidden pictures are tinted too, so the colour holds when the state changes.
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setColor(color);
}

// Disabled outranks selected: a disabled item never shows the selected picture and falls back to
// the normal one if it has no disabled picture. An enabled item without a selected picture also
// stays on the normal one while pressed.
void MenuItemImage::updateImagesVisibility() {
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(image == shown);
}

} // namespace engine
