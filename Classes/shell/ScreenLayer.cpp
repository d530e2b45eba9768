/*
 * Ties a screen's time on the stage to what it holds outside itself: the timeline manager it
 * listens to, its back-key handler and the reference createFromFile took. Entering adds the key
 * handler, and leaving gives up all three, so a screen that enters again has no timeline manager
 * until one is set. The touch walks are static and work on whatever tree they are given.
 */
#include "shell/ScreenLayer.h"

#include "engine/input/KeyDispatcher.h"
#include "engine/scene/Director.h"

#include "engine/ui/Menu.h"
#include "engine/ui/ScrollView.h"

void ScreenLayer::setAnimationManager(engine::TimelineManager* manager) {
    // A manager that has since been given another delegate keeps it.
    if (animationManager && animationManager->getDelegate() == this) animationManager->setDelegate(nullptr);
    animationManager = manager;
    if (animationManager) animationManager->setDelegate(this);
}

void ScreenLayer::addTouches(const std::vector<engine::Node*>& children) {
    for (engine::Node* child : children) {
        if (!child) break;
        if (auto* menu = dynamic_cast<engine::Menu*>(child)) menu->setTouchPriority(kRaisedPriority);
        else if (auto* view = dynamic_cast<engine::ScrollView*>(child)) view->setTouchPriority(kRaisedPriority);
        if (child->getChildrenCount() > 0) addTouches(child->getChildren());
    }
}

void ScreenLayer::removeTouches(const std::vector<engine::Node*>& children) {
    for (engine::Node* child : children) {
        if (!child) break;
        if (auto* menu = dynamic_cast<engine::Menu*>(child)) menu->unregisterTouches();
        if (child->getChildrenCount() > 0) removeTouches(child->getChildren());
    }
}

void ScreenLayer::onEnter() {
    engine::Layer::onEnter();
    if (hasWayBack())
        engine::Director::shared().getKeyDispatcher().addHandler(this, engine::KeyDispatcher::kBack, [this](bool pressed) {
            // The handler is told whether the key is down, and only the press counts.
            if (pressed) wayBack();
        });
}

void ScreenLayer::onExit() {
    engine::Director::shared().getKeyDispatcher().removeHandlers(this);
    engine::Layer::onExit();
    setAnimationManager(nullptr);
    // Clearing the flag first keeps a second exit from releasing twice; a screen not made by
    // createFromFile has it false and releases nothing.
    if (holdsCreationReference_) {
        holdsCreationReference_ = false;
        // The parent still holds the screen while it leaves, so this never frees it here.
        release();
    }
}

engine::MenuHandler ScreenLayer::bindMenuSelector(engine::Ref*, const std::string&) { return {}; }

void ScreenLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {}

bool ScreenLayer::bindMember(engine::Ref*, const std::string&, engine::Node*) { return false; }

void ScreenLayer::timelineCompleted(const std::string&) {}
