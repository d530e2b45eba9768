/*
 * Lays a panel of key buttons over a scene and sends each press to whichever EditBox has the
 * focus. show() puts up at most one keyboard under a scene, finding an earlier one by its name,
 * and build() makes the panel and its menu. The keyboard never closes directly on a key: done and
 * back only end the field's focus, and a scheduled watch then removes the keyboard once no field
 * is focused. Focus lost in some other way closes it by the same path.
 */
#include "engine/ui/OnScreenKeyboard.h"

#include <vector>

#include "engine/input/KeyDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace engine {

namespace {

constexpr float kKey = 30;    // a key's side, in points
constexpr float kGap = 4;
constexpr float kMargin = 6;
constexpr const char* kWatchKey = "keyboardWatch";

// The rows as shown; the last row's words are the two long keys.
const std::vector<std::vector<std::string>>& rows() {
    static const std::vector<std::vector<std::string>> keys = {
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "delete"},
        {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p", "@"},
        {"a", "s", "d", "f", "g", "h", "j", "k", "l", ".", "_"},
        {"z", "x", "c", "v", "b", "n", "m", "-", "+", "done"},
    };
    return keys;
}

// A long key covers two ordinary keys and the gap between them, 2 * 30 + 4 = 64, so it keeps to
// the column grid.
float keyWidth(const std::string& key) { return key == "delete" || key == "done" ? 2 * kKey + kGap : kKey; }

std::string label(const std::string& key) {
    if (key == "delete") return "delete";
    if (key == "done") return "done";
    return key;
}

} // namespace

// Punctuation is spelled out to keep the names plain; the rest are used as they are, so "a" gives
// "key_a" and "done" gives "key_done".
std::string OnScreenKeyboard::keyName(const std::string& key) {
    if (key == "@") return "key_at";
    if (key == ".") return "key_dot";
    if (key == "_") return "key_underscore";
    if (key == "-") return "key_dash";
    if (key == "+") return "key_plus";
    return "key_" + key;
}

// Looks among the scene's direct children only; a null scene gives null.
OnScreenKeyboard* OnScreenKeyboard::showingIn(Node* scene) {
    return scene ? dynamic_cast<OnScreenKeyboard*>(scene->getChildByName(kName)) : nullptr;
}

OnScreenKeyboard* OnScreenKeyboard::show(Node* scene) {
    // Without a focused field the watch set up in onEnter would take the keyboard straight down
    // again.
    if (!scene || !EditBox::getFocused()) return nullptr;
    if (OnScreenKeyboard* up = showingIn(scene)) return up;
    auto* keyboard = new OnScreenKeyboard();
    keyboard->autorelease();
    keyboard->setName(kName);
    keyboard->build();
    scene->addChild(keyboard, 100000);
    return keyboard;
}

void OnScreenKeyboard::build() {
    const Size win = Director::shared().getWinSize();
    float widest = 0;
    for (const auto& row : rows()) {
        // Starts one gap short, which cancels the gap added after the row's last key.
        float width = -kGap;
        for (const std::string& key : row) width += keyWidth(key) + kGap;
        widest = std::max(widest, width);
    }
    // Four rows give 4 * 34 - 4 + 12 = 144. The top row is the widest, ten keys and delete making
    // 404, so the panel is 416 wide; in a window 480 wide it sits at x = 32.
    const float height = static_cast<float>(rows().size()) * (kKey + kGap) - kGap + 2 * kMargin;
    const float width = widest + 2 * kMargin;
    auto* panel = LayerColor::create(Color4B{40, 26, 14, 235}, width, height);
    panel->setPosition(Vec2((win.width - width) / 2, 2));
    addChild(panel);
    Menu* menu = Menu::create();
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kTouchPriority);
    // The bottom edge of the top row. It steps down by 34 from 108 through 74 and 40 to 6, which
    // leaves exactly the margin below the last row.
    float y = height - kMargin - kKey;
    for (const auto& row : rows()) {
        float x = kMargin;
        for (const std::string& key : row) {
            const float w = keyWidth(key);
            // Captures its own copy of the key and a plain pointer to the keyboard, which holds
            // the item through its panel and menu.
            MenuItem* item = MenuItem::create([this, key](Ref*) { press(key); });
            item->setName(keyName(key));
            // The same name in both places, so FocusNavigator's search by name or by handler name
            // finds the key.
            item->setHandlerName(keyName(key));
            item->setContentSize(Size(w, kKey));
            item->setPosition(Vec2(x + w / 2, y + kKey / 2));
            const bool wide = w > kKey;
            item->addChild(LayerColor::create(wide ? Color4B{196, 104, 30, 255} : Color4B{255, 246, 226, 255}, w, kKey));
            // A key without a caption still works, so a label that cannot be made is simply left
            // out.
            if (LabelTTF* text = LabelTTF::create(label(key), LabelTTF::kDefaultFont, 15)) {
                text->setColor(wide ? Color3B{255, 255, 255} : Color3B{74, 46, 24});
                text->setAnchorPoint(Vec2(0.5f, 0.5f));
                text->setPosition(Vec2(w / 2, kKey / 2));
                item->addChild(text);
            }
            menu->addChild(item);
            x += w + kGap;
        }
        y -= kKey + kGap;
    }
    panel->addChild(menu);
}

void OnScreenKeyboard::press(const std::string& key) {
    // The two word keys must be caught before insertText, or their names would be typed. With no
    // field focused, all three calls do nothing.
    if (key == "delete") EditBox::deleteBackward();
    else if (key == "done") EditBox::returnKey();
    else EditBox::insertText(key);
}

void OnScreenKeyboard::onEnter() {
    Layer::onEnter();
    // Back leaves the typing (the page's own way back waits until the keyboard is gone).
    Director::shared().getKeyDispatcher().addHandler(this, KeyDispatcher::kBack, [](bool pressed) {
        // Ends only the focus; the watch below removes the keyboard afterwards.
        if (pressed && EditBox::getFocused()) EditBox::getFocused()->detachWithIME();
    });
    schedule(
        [this](float) {
            if (EditBox::getFocused()) return;
            // This runs from the keyboard's own scheduled function, so the object must outlive its
            // removal from the parent. The extra reference is given back when the pool drains,
            // which Director::drawFrame does after the scheduler has finished updating.
            retain();
            autorelease();
            removeFromParent();
        },
        kWatchKey);
}

void OnScreenKeyboard::onExit() {
    // The back handler was added with this object as its key and must not stay behind once the
    // keyboard is off the stage.
    Director::shared().getKeyDispatcher().removeHandlers(this);
    Layer::onExit();
}

} // namespace engine
