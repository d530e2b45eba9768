/*
 * Actions that do all their work in one update call: run a callback, show or hide the target, or
 * take it out of its parent.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc(std::move(fn));
    a->autorelease();
    return a;
}

void CallFunc::update(float) {
    // Calling an empty std::function throws, so an action made without a callback does nothing.
    if (fn_) fn_();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN(std::move(fn));
    a->autorelease();
    return a;
}

void CallFuncN::update(float) {
    if (fn_) fn_(target_);
}

Show* Show::create() {
    auto* a = new Show();
    a->autorelease();
    return a;
}

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() {
    auto* a = new Hide();
    a->autorelease();
    return a;
}

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create() {
    auto* a = new RemoveSelf();
    a->autorelease();
    return a;
}

void RemoveSelf::update(float) {
    // Leaving the parent may free the node, so nothing here touches target_ afterwards.
    if (target_) target_->removeFromParentAndCleanup(true);
}

} // namespace engine
