#pragma once
#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;

// Called with the item that was activated.
using MenuHandler = std::function<void(Ref* sender)>;

// Something a Menu can press. Its touch area is its content rectangle.
class MenuItem : public Node {
public:
    static MenuItem* create(MenuHandler handler = {});

    void setHandler(MenuHandler handler) { handler_ = std::move(handler); }
    bool hasHandler() const { return static_cast<bool>(handler_); }
    // The handler's name in the designer file ("clickedPlay"), so scripted input
    // can find the item; empty for items made in code.
    void setHandlerName(const std::string& name) { handlerName_ = name; }
    const std::string& getHandlerName() const { return handlerName_; }
    // Runs the handler when the item is enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Whether a point in world space lies on the item.
    bool containsWorldPoint(const Vec2& world) const;
    // The keyboard's or gamepad's focus: a focused item is drawn with a two-tone
    // outline around it (yellow inside, near-black outside), above its images.
    void setFocused(bool focused) { focused_ = focused; }
    bool isFocused() const { return focused_; }
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

    static constexpr float kFocusOutline = 3.0f;  // points, the light ring
    static constexpr Color4B kFocusColor{255, 214, 0, 255};
    static constexpr float kFocusEdge = 2.0f;     // points, the dark ring around it
    static constexpr Color4B kFocusEdgeColor{28, 16, 6, 255};

protected:
    MenuItem() { anchorPoint_ = Vec2(0.5f, 0.5f); }
    MenuHandler handler_;
    std::string handlerName_;
    bool selected_ = false;
    bool enabled_ = true;
    bool focused_ = false;
};

// A button drawn from up to three images: normal, selected (while pressed) and
// disabled. A missing selected or disabled image falls back to the normal one.
class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create();
    // Image files through the texture cache; empty names are left out. Null and a
    // log line when the normal image cannot be loaded.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage = "", MenuHandler handler = {});
    ~MenuItemImage() override;

    // Any node will do (usually sprites); the item's size follows the normal image.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    // Colour and opacity go to the images.
    void setOpacity(std::uint8_t opacity) override;
    void setColor(const Color3B& color) override;

protected:
    MenuItemImage() = default;
    void replaceImage(Node*& slot, Node* image);
    void updateImagesVisibility();
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

} // namespace engine
