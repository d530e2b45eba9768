#include "engine/ui/MenuItem.h"

#include "engine/core/Log.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"

namespace engine {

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
    MenuHandler handler = handler_;
    handler(this);
    release();
}

bool MenuItem::containsWorldPoint(const Vec2& world) const {
    Vec2 local = convertToNodeSpace(world);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

MenuItemImage* MenuItemImage::create() {
    auto* item = new MenuItemImage();
    item->autorelease();
    return item;
}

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
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(0, 0);
        addChild(image);
    }
    updateImagesVisibility();
}

void MenuItemImage::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    if (image) setContentSize(image->getContentSize());
}

void MenuItemImage::setSelectedImage(Node* image) { replaceImage(selectedImage_, image); }

void MenuItemImage::setDisabledImage(Node* image) { replaceImage(disabled_, image); }

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    if (frame) setNormalImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    if (frame) setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    if (frame) setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::selected() {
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
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setColor(color);
}

void MenuItemImage::updateImagesVisibility() {
    Node* shown = normal_;
    if (!enabled_ && disabled_) shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_) shown = selectedImage_;
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(image == shown);
}

} // namespace engine
