/*
 * Turns a named key into a finger on a button: press() searches the running scene for the target,
 * sends a touch to its centre through the Director's touch dispatcher, and remembers the id and
 * point under the key's name. release() and cancelAll() work from that remembered copy alone, so
 * they need no button to be there still. The "back", "select" and "pause" keys choose among
 * reachableItems() by handler name, where the order of the handler lists decides. Pedals and
 * power-ups are looked up by member name instead.
 */
#include "KeyBindings.h"

#include <algorithm>

#include "ScriptRunner.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

using engine::KeyDispatcher;

namespace {

engine::Node* runningScene() { return engine::Director::shared().getRunningScene(); }

// A hidden node hides its whole subtree. Parents are added before their children and siblings in
// child order, which reachableItems() counts on when it reverses the list.
void collectMenus(engine::Node* node, std::vector<engine::Menu*>& menus) {
    if (!node->isVisible()) return;
    if (auto* menu = dynamic_cast<engine::Menu*>(node); menu && menu->isEnabled() && menu->isRegistered())
        menus.push_back(menu);
    for (engine::Node* child : node->getChildren()) collectMenus(child, menus);
}

} // namespace

const std::vector<std::string>& KeyBindings::backHandlers() {
    // Last, the results screen's Quit: its only way back, to the map as Quit goes.
    static const std::vector<std::string> handlers = {"clickedResume", "clickedClose", "clickedCloseCredits",
                                                      "clickedBack", "clickedPause", "clickedQuit"};
    return handlers;
}

const std::vector<std::string>& KeyBindings::selectHandlers() {
    static const std::vector<std::string> handlers = {"clickedPlay",  "clickedPlayAgain", "clickedResume",
                                                      "clickedNext",  "clickedClose",     "clickedCloseCredits"};
    return handlers;
}

const std::vector<std::string>& KeyBindings::pauseHandlers() {
    static const std::vector<std::string> handlers = {"clickedResume", "clickedPause"};
    return handlers;
}

namespace {
// The handler order outranks the item order: with backHandlers(), a "clickedClose" item wins over
// a "clickedPause" item that stands earlier in `items`. Item order only settles ties within one
// handler.
engine::MenuItem* firstWithHandler(const std::vector<engine::MenuItem*>& items,
                                   const std::vector<std::string>& handlers) {
    for (const std::string& handler : handlers)
        for (engine::MenuItem* item : items)
            if (item->getHandlerName() == handler) return item;
    return nullptr;
}
} // namespace

std::vector<engine::MenuItem*> KeyBindings::reachableItems() {
    std::vector<engine::MenuItem*> items;
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) return items;
    std::vector<engine::Menu*> menus;
    collectMenus(scene, menus);
    // Lower priorities get touches first; of equals, the one drawn later is on top.
    std::reverse(menus.begin(), menus.end());
    // The sort must be stable to keep the reversed order among equals: menus collected as A (0), B
    // (-1), C (0) are reversed to C, B, A and end as B, C, A.
    std::stable_sort(menus.begin(), menus.end(), [](const engine::Menu* a, const engine::Menu* b) {
        return a->getTouchPriority() < b->getTouchPriority();
    });
    for (engine::Menu* menu : menus)
        for (engine::Node* child : menu->getChildren())
            if (auto* item = dynamic_cast<engine::MenuItem*>(child); item && item->isVisible() && item->isEnabled())
                items.push_back(item);
    return items;
}

engine::MenuItem* KeyBindings::focusedItem() const {
    // A shown focus counts only while its item is still running; otherwise the pointer and then
    // the handler list decide.
    if (focus_.isShown() && focus_.focused() && focus_.focused()->isRunning()) return focus_.focused();
    std::vector<engine::MenuItem*> items = reachableItems();
    if (pointer_)
        for (engine::MenuItem* item : items)
            if (item->containsWorldPoint(*pointer_)) return item;
    return firstWithHandler(items, selectHandlers());
}

void KeyBindings::refreshFocus() { focus_.refresh(runningScene()); }

bool KeyBindings::moveFocus(engine::FocusNavigator::Direction direction) {
    return focus_.move(runningScene(), direction);
}

bool KeyBindings::isDriving() {
    engine::Node* pedal = ScriptRunner::findTapTarget(kForwardPedal);
    if (!pedal) return false;
    std::vector<engine::MenuItem*> items = engine::FocusNavigator::candidates(runningScene());
    // With no candidates the pedal alone is enough, and the empty test also guards front().
    // Otherwise the first candidate must share the pedal's scope.
    return items.empty() || engine::FocusNavigator::scopeOf(items.front()) == engine::FocusNavigator::scopeOf(pedal);
}

bool KeyBindings::pauseRun() {
    if (!isDriving()) return false;
    engine::MenuItem* pause = firstWithHandler(engine::FocusNavigator::candidates(runningScene()), {"clickedPause"});
    if (!pause) return false;
    engine::Vec2 point = ScriptRunner::centreOf(pause);
    auto& touches = engine::Director::shared().getTouchDispatcher();
    // Both halves of the tap are sent here, so nothing enters held_ and no release() has to
    // follow.
    touches.touchBegan(kPauseTouchId, point);
    touches.touchEnded(kPauseTouchId, point);
    return true;
}

engine::MenuItem* KeyBindings::backItem() { return firstWithHandler(reachableItems(), backHandlers()); }

bool KeyBindings::press(const std::string& name) {
    // A name already held puts down no second finger, so one release() is enough to lift it.
    if (held_.count(name)) return false;
    const engine::Node* target = nullptr;
    int id = 0;
    if (name == KeyDispatcher::kForward) {
        target = ScriptRunner::findTapTarget(kForwardPedal);
        id = kForwardTouchId;
    } else if (name == KeyDispatcher::kReverse) {
        target = ScriptRunner::findTapTarget(kReversePedal);
        id = kReverseTouchId;
    } else if (name == KeyDispatcher::kBack) {
        target = backItem();
        id = kBackTouchId;
    } else if (name == KeyDispatcher::kSelect) {
        target = focusedItem();
        id = kSelectTouchId;
    } else if (name == KeyDispatcher::kPause) {
        // Resume comes before pause in the list, so when both can be reached this key resumes.
        target = firstWithHandler(reachableItems(), pauseHandlers());
        id = kPauseTouchId;
    } else if (name == kNitrous || name == kDoubler || name == kWrench) {
        // The pedals need only their tap target, but a power-up also needs the driving screen to
        // have the controls.
        if (!isDriving()) return false;
        target = ScriptRunner::findTapTarget(name == kNitrous   ? kNitrousButton
                                             : name == kDoubler ? kDoublerButton
                                                                : kWrenchButton);
        id = name == kNitrous ? kNitrousTouchId : name == kDoubler ? kDoublerTouchId : kWrenchTouchId;
    }
    // Unknown names end here too, as no branch gave them a target.
    if (!target) return false;
    Finger finger{id, ScriptRunner::centreOf(target)};
    held_[name] = finger;
    engine::Director::shared().getTouchDispatcher().touchBegan(finger.id, finger.point);
    return true;
}

void KeyBindings::release(const std::string& name) {
    auto it = held_.find(name);
    if (it == held_.end()) return;
    Finger finger = it->second;
    // The entry goes before the touch ends, so code run by that touch already finds the key up;
    // the finger was copied first because erasing invalidates `it`.
    held_.erase(it);
    engine::Director::shared().getTouchDispatcher().touchEnded(finger.id, finger.point);
}

void KeyBindings::cancelAll() {
    std::map<std::string, Finger> fingers;
    // Emptying held_ first keeps the loop apart from changes made during the cancels, and a later
    // release() of these names does nothing.
    fingers.swap(held_);
    for (const auto& [name, finger] : fingers)
        engine::Director::shared().getTouchDispatcher().touchCancelled(finger.id, finger.point);
}
