/*
 * Carries out a parsed script a frame at a time. step() counts down the block in progress, ends
 * the touch a tap or hold left open, then feeds commands to run() until one blocks, one fails or
 * the list ends. Input goes out through the Target, typed text through the focused edit box, and
 * most expectations are read from the running scene. next_, blockedFrames_ and onUnblock_ carry
 * the position from one call to the next, so a second call within a frame would shorten every
 * wait.
 */
#include "ScriptRunner.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <typeinfo>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/MenuItem.h"

namespace {

std::string demangle(const char* mangled) {
    int status = 0;
    // Given no buffer, __cxa_demangle allocates the result with malloc, so it is released with
    // free. If it fails, the mangled name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

// Depth first, a parent before its children and children in their list order; the first match
// wins. An invisible node hides its whole subtree from the search, even children that are visible
// themselves.
engine::Node* search(engine::Node* node, const std::function<bool(const engine::Node*)>& matches) {
    if (!node->isVisible()) return nullptr;
    if (matches(node)) return node;
    for (engine::Node* child : node->getChildren())
        if (engine::Node* found = search(child, matches)) return found;
    return nullptr;
}

// The first visible node of the running scene with this name, or null.
engine::Node* findNamed(const std::string& name) {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) return nullptr;
    return search(scene, [&](const engine::Node* n) { return n->getName() == name; });
}

// nullopt means the node shows no text of a known type, which is different from a label whose text
// is empty.
std::optional<std::string> labelText(const engine::Node* node) {
    if (auto* bm = dynamic_cast<const engine::LabelBMFont*>(node)) return bm->getString();
    if (auto* ttf = dynamic_cast<const engine::LabelTTF*>(node)) return ttf->getString();
    if (auto* box = dynamic_cast<const engine::EditBox*>(node)) return box->getText();
    return std::nullopt;
}

} // namespace

engine::Vec2 ScriptRunner::centreOf(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    // A node of 100 by 40 gives the local point (50, 20), which its transforms then carry into the
    // world.
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

// A dt of zero or less falls back to 1/60, which keeps framesFor() from dividing by zero. The
// target is held by reference and must outlive the runner.
ScriptRunner::ScriptRunner(Script script, Target& target, float dt)
    : script_(std::move(script)), target_(target), dt_(dt > 0 ? dt : 1.0f / 60) {}

// With a dt of 1/60, 0.5 seconds give 30 frames, 0.01 give 1 (0.6 rounded) and 0.005 give 0.
long ScriptRunner::framesFor(float seconds) const { return std::lround(seconds / dt_); }

int ScriptRunner::currentLine() const {
    if (state_ == State::Finished) return 0;
    if (next_ == 0) return 0;
    // next_ is already past the command last started, so that one is at next_ - 1, also after a
    // failure.
    return script_.commands()[next_ - 1].line;
}

engine::Node* ScriptRunner::findTapTarget(const std::string& name) {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) return nullptr;
    if (engine::Node* node = search(scene, [&](const engine::Node* n) { return n->getName() == name; }))
        return node;
    // A second walk, made only when no visible node has the name, so a node's own name wins over a
    // handler's wherever the two lie in the tree.
    return search(scene, [&](const engine::Node* n) {
        auto* item = dynamic_cast<const engine::MenuItem*>(n);
        return item && item->getHandlerName() == name;
    });
}

std::string ScriptRunner::runningScreenClass() {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene) return {};
    const auto& children = scene->getChildren();
    const engine::Node* screen = children.empty() ? scene : children.front();
    // typeid needs the object, not the pointer, to give the class the screen really has instead of
    // Node.
    return demangle(typeid(*screen).name());
}

bool ScriptRunner::classMatches(const std::string& actual, const std::string& expected) {
    if (actual == expected) return true;
    // "engine::Scene" also answers to "Scene".
    auto colons = actual.rfind("::");
    // For "engine::Scene" rfind gives 6 and the text from 8 on is "Scene". Only the last part
    // counts: "a::b::C" answers to "C" but not to "b::C".
    return colons != std::string::npos && actual.substr(colons + 2) == expected;
}

// Returns false so that run() can end with `return fail(...)`. The state is final: step() does
// nothing more after it.
bool ScriptRunner::fail(const Script::Command& command, const std::string& why) {
    state_ = State::Failed;
    failure_ = "script line " + std::to_string(command.line) + ": " + command.text + ": " + why;
    return false;
}

ScriptRunner::State ScriptRunner::step() {
    if (state_ != State::Running) return state_;
    // A count of 1 drops to 0 and goes on in this same call, so a block of N frames ends in the
    // Nth step after the one that set it.
    if (blockedFrames_ > 0 && --blockedFrames_ > 0) return state_;
    if (onUnblock_) {
        // Moved out and cleared before the call, so the touch ends once and the member is free for
        // the next tap.
        auto unblock = std::move(onUnblock_);
        onUnblock_ = nullptr;
        unblock();
    }
    // Commands that do not block all run in one step: a key's down and up with no wait between
    // them reach the target in the same frame.
    while (next_ < script_.commands().size()) {
        const Script::Command& command = script_.commands()[next_++];
        if (!run(command)) return state_;
        // Also taken after the last command, so a closing tap gets its touch end in a later step
        // before the state turns to Finished.
        if (blockedFrames_ > 0) return state_;
    }
    state_ = State::Finished;
    return state_;
}

bool ScriptRunner::run(const Script::Command& c) {
    using Kind = Script::Kind;
    switch (c.kind) {
    case Kind::Wait: blockedFrames_ = framesFor(c.seconds); return true;
    case Kind::TapName:
    case Kind::HoldName:
    case Kind::TapPoint:
    case Kind::HoldPoint: {
        engine::Vec2 point(c.x, c.y);
        if (c.kind == Kind::TapName || c.kind == Kind::HoldName) {
            engine::Node* node = findTapTarget(c.name);
            if (!node) return fail(c, "no visible node or menu item named " + c.name + " in the running scene");
            point = centreOf(node);
        }
        // A hold too short for one frame still blocks for one, so its touch ends a step after it
        // began, as a tap's does.
        bool hold = c.kind == Kind::HoldName || c.kind == Kind::HoldPoint;
        target_.touchBegan(point);
        // A tap lifts the finger in the next frame; a hold after its time.
        blockedFrames_ = hold ? std::max(1L, framesFor(c.seconds)) : 1;
        // The point is captured by value: the finger lifts where it went down, even if the node
        // has moved or gone since.
        onUnblock_ = [this, point] { target_.touchEnded(point); };
        return true;
    }
    case Kind::Key:
        if (c.down) target_.pressKey(c.name);
        else target_.releaseKey(c.name);
        return true;
    case Kind::Tilt: target_.tilt(c.x); return true;
    case Kind::Screenshot: target_.screenshot(c.name); return true;
    case Kind::Type:
        if (!engine::EditBox::insertText(c.words)) return fail(c, "no edit box has the keyboard focus");
        return true;
    case Kind::ExpectText: {
        engine::Node* node = findNamed(c.name);
        if (!node) return fail(c, "no visible node named " + c.name + " in the running scene");
        std::optional<std::string> shown = labelText(node);
        if (!shown) return fail(c, c.name + " is not a label");
        // The comparison is exact, with letter case and spaces.
        if (*shown != c.words) return fail(c, c.name + " shows \"" + *shown + "\"");
        return true;
    }
    case Kind::Pad: {
        std::string error;
        if (!target_.padButton(c.name, c.down, error)) return fail(c, error);
        return true;
    }
    case Kind::Axis: {
        std::string error;
        if (!target_.padAxis(c.name, c.x, error)) return fail(c, error);
        return true;
    }
    case Kind::Unplug: target_.unplugPad(); return true;
    case Kind::ExpectFocus: {
        const engine::MenuItem* item = target_.focusedItem();
        if (!item) return fail(c, "no button has the focus");
        if (item->getHandlerName() != c.name && item->getName() != c.name)
            return fail(c, "the focus is on " + (item->getName().empty() ? item->getHandlerName()
                                                                         : item->getName() + " (" + item->getHandlerName() + ")"));
        return true;
    }
    case Kind::ExpectScene: {
        std::string actual = runningScreenClass();
        if (actual.empty()) return fail(c, "no scene is running");
        if (!classMatches(actual, c.name)) return fail(c, "the running screen is " + actual);
        return true;
    }
    }
    // Each Kind returns inside the switch. A new one without a case would end up here and count as
    // done.
    return true;
}
