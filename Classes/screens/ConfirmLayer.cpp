/*
 * Builds a two-button question in code as a modal overlay and runs the action that belongs to the
 * answer. ask() gives back the overlay already over the parent, or makes a new one, stores its
 * question and actions and has build() lay out backdrop, panel and buttons before it joins the
 * scene. While the layer is on the stage it listens to the back key. Buttons and key all end in
 * answer(), which lets only the first call through.
 */
#include "screens/ConfirmLayer.h"

#include "shell/OverlayLayer.h"
#include "shell/ScreenLayer.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace {

constexpr float kPanelWidth = 300;
constexpr float kPanelHeight = 150;
constexpr float kButtonWidth = 116;
constexpr float kButtonHeight = 36;
constexpr engine::Color4B kFrame{110, 62, 26, 255};
constexpr engine::Color4B kCream{255, 246, 226, 255};
constexpr engine::Color3B kInk{74, 46, 24};

// A flat button drawn from a coloured box and its word.
engine::MenuItem* button(const std::string& word, const char* handler, const engine::Color4B& colour,
                         std::function<void()> pressed) {
    engine::MenuItem* item = engine::MenuItem::create([pressed = std::move(pressed)](engine::Ref*) { pressed(); });
    // One string serves as handler name and node name; firstFocus() names the cancel button by it,
    // so the two must stay in step.
    item->setHandlerName(handler);
    item->setName(handler);
    item->setContentSize(engine::Size(kButtonWidth, kButtonHeight));
    item->addChild(engine::LayerColor::create(colour, kButtonWidth, kButtonHeight));
    // Without a label the button is still returned, with its box and its action.
    if (engine::LabelTTF* label = engine::LabelTTF::create(word, engine::LabelTTF::kDefaultFont, 15)) {
        label->setColor(engine::Color3B{255, 255, 255});
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setPosition(engine::Vec2(kButtonWidth / 2, kButtonHeight / 2));
        item->addChild(label);
    }
    return item;
}

} // namespace

ConfirmLayer* ConfirmLayer::ask(engine::Node* parent, const std::string& question, const std::string& yes,
                                const std::string& no, Action onYes, Action onNo) {
    if (!parent) return nullptr;
    // A second question over the same parent is dropped, actions included: the caller gets the
    // overlay that is already up.
    if (ConfirmLayer* showing = showingOver(parent)) return showing;
    auto* layer = new ConfirmLayer();
    layer->autorelease();
    // Must be set before build(), which reads it for the text label.
    layer->question_ = question;
    layer->onYes_ = std::move(onYes);
    layer->onNo_ = std::move(onNo);
    layer->build(yes, no);
    parent->addChild(layer, 10000);
    return layer;
}

ConfirmLayer* ConfirmLayer::showingOver(engine::Node* parent) {
    // A node of another type under this name also gives null.
    return parent ? dynamic_cast<ConfirmLayer*>(parent->getChildByName(kName)) : nullptr;
}

void ConfirmLayer::build(const std::string& yes, const std::string& no) {
    setName(kName);
    const engine::Size win = engine::Director::shared().getWinSize();
    setContentSize(win);
    OverlayLayer* backdrop = OverlayLayer::create();
    backdrop->setColor(engine::Color3B{0, 0, 0});
    backdrop->setOpacity(150);
    backdrop->setContentSize(win);
    addChild(backdrop);

    // Centres the panel: in a window 480 wide, x0 is (480 - 300) / 2 = 90. The frame starts 4
    // lower and is 8 larger, so 4 points of it show on each side.
    const float x0 = (win.width - kPanelWidth) / 2, y0 = (win.height - kPanelHeight) / 2;
    engine::LayerColor* frame = engine::LayerColor::create(kFrame, kPanelWidth + 8, kPanelHeight + 8);
    frame->setPosition(engine::Vec2(x0 - 4, y0 - 4));
    addChild(frame);
    engine::LayerColor* panel = engine::LayerColor::create(kCream, kPanelWidth, kPanelHeight);
    panel->setPosition(engine::Vec2(x0, y0));
    addChild(panel);
    if (engine::LabelTTF* text = engine::LabelTTF::create(question_, engine::LabelTTF::kDefaultFont, 15,
                                                          engine::Size(kPanelWidth - 30, 70))) {
        text->setName("question");
        text->setColor(kInk);
        text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        text->setPosition(engine::Vec2(kPanelWidth / 2, kPanelHeight - 48));
        panel->addChild(text);
    }
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(engine::Vec2(0, 0));
    // Above the backdrop, which swallows every other touch.
    menu->setTouchPriority(ScreenLayer::kRaisedPriority);
    engine::MenuItem* yesButton = button(yes, kConfirmHandler, engine::Color4B{196, 70, 30, 255}, [this] { answer(true); });
    engine::MenuItem* noButton = button(no, kCancelHandler, engine::Color4B{60, 120, 50, 255}, [this] { answer(false); });
    // The x positions come to 82 and 218, so 136 apart: one button width of 116 and a gap of 20.
    yesButton->setPosition(engine::Vec2(kPanelWidth / 2 - kButtonWidth / 2 - 10, 34));
    noButton->setPosition(engine::Vec2(kPanelWidth / 2 + kButtonWidth / 2 + 10, 34));
    menu->addChild(yesButton);
    menu->addChild(noButton);
    panel->addChild(menu);
}

void ConfirmLayer::onEnter() {
    engine::Layer::onEnter();
    // The way back is the safe answer; it is taken from the screen below while this is up.
    engine::Director::shared().getKeyDispatcher().addHandler(this, engine::KeyDispatcher::kBack, [this](bool pressed) {
        if (pressed) cancel();
    });
}

void ConfirmLayer::onExit() {
    // The handler captures `this`, so it must not stay registered once the layer has left the
    // stage.
    engine::Director::shared().getKeyDispatcher().removeHandlers(this);
    engine::Layer::onExit();
}

void ConfirmLayer::confirm() { answer(true); }
void ConfirmLayer::cancel() { answer(false); }

void ConfirmLayer::answer(bool yes) {
    // The layer lives on until the frame's end, so a second press or key can still arrive here; it
    // must not run another action.
    if (answered_) return;
    answered_ = true;
    Action action = yes ? onYes_ : onNo_;
    // Called from one of our own buttons or keys: stay alive to the frame's end.
    retain();
    autorelease();
    removeFromParent();
    // Runs after the removal, so an action that asks a new question over the same parent gets a
    // new overlay and not this one.
    if (action) action();
}
