/*
 * Turns names into touches on the running scene: a lookup yields a visible node, its centre
 * becomes the touch point, and that point goes into the host's input with a frame run after the
 * begin and another after the end. Taps, holds and waits all pass time through frame(), so the
 * frame count covers them alike.
 */
#include "Player.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ScriptRunner.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/MenuItem.h"

namespace {

std::string handlerOf(const engine::Node* node) {
    auto* item = dynamic_cast<const engine::MenuItem*>(node);
    return item ? item->getHandlerName() : std::string();
}

std::string className(const engine::Node* node) {
    int status = 0;
    // The demangler allocates with malloc, so the buffer goes back through free. A namespace stays
    // in the result, unlike in screen(), which cuts it off.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(*node).name());
}

// Depth first and parent before children, so the earliest match in child order wins; an invisible
// node hides everything below it.
engine::Node* search(engine::Node* node, const std::function<bool(const engine::Node*)>& matches) {
    if (!node->isVisible()) return nullptr;
    if (matches(node)) return node;
    for (engine::Node* child : node->getChildren())
        if (engine::Node* found = search(child, matches)) return found;
    return nullptr;
}

} // namespace

bool Player::frame() {
    ++frames_;
    return host_.runFrame();
}

void Player::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

std::string Player::screen() {
    std::string cls = ScriptRunner::runningScreenClass();
    auto colons = cls.rfind("::");
    return colons == std::string::npos ? cls : cls.substr(colons + 2);
}

bool Player::waitForScreen(const std::string& cls, float maxSeconds) {
    return waitUntil([&] { return screen() == cls; }, maxSeconds);
}

bool Player::waitUntil(const std::function<bool()>& done, float maxSeconds) {
    // Sixty frames count as a second, so 30 seconds allow 1800. The condition is tested before
    // each frame and costs none when it already holds.
    for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
        if (done()) return true;
        frame();
    }
    // Catches a condition that the very last frame made true.
    return done();
}

engine::Node* Player::find(const std::string& name) { return ScriptRunner::findTapTarget(name); }

bool Player::press(const std::string& name) {
    engine::Node* node = find(name);
    if (!node) return false;
    // Kept for release(), which ends the touch at this point even if the node has moved or gone by
    // then.
    pressed_ = ScriptRunner::centreOf(node);
    host_.input().touchBegan(pressed_);
    frame();
    return true;
}

void Player::release() {
    if (!host_.input().isTouching()) return;
    host_.input().touchEnded(pressed_);
    frame();
}

engine::Node* Player::findOverlay(const std::string& cls) {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) return nullptr;
    return search(scene, [&](const engine::Node* n) { return className(n) == cls; });
}

void Player::tapAt(engine::Vec2 point) {
    host_.input().touchBegan(point);
    frame();
    host_.input().touchEnded(point);
    frame();
}

bool Player::tap(const std::string& name) {
    engine::Node* node = find(name);
    if (!node) return false;
    tapAt(ScriptRunner::centreOf(node));
    return true;
}

bool Player::tapIn(engine::Node* root, const std::string& name) {
    if (!root) return false;
    engine::Node* node =
        search(root, [&](const engine::Node* n) { return n->getName() == name || handlerOf(n) == name; });
    if (!node) return false;
    tapAt(ScriptRunner::centreOf(node));
    return true;
}

bool Player::hold(const std::string& name, float s) {
    if (!press(name)) return false;
    seconds(s);
    release();
    return true;
}
