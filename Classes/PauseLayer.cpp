/*
 * Holds the pause overlay's named nodes and passes events on to two PlayLayer pointers: Resume and
 * Quit go to owner_, the end of the exit to delegate_. Both pointers are kept without a retain, so
 * the driving screen must outlive the overlay's last callback. Each node in members_ carries one
 * reference, taken in assignMember and given back on replacement or in the destructor.
 */
#include "PauseLayer.h"

#include <cstdio>

#include "GameState.h"
#include "PlayLayer.h"
#include "PlayLayerHud.h"
#include "engine/scene/Director.h"

PauseLayer::PauseLayer() = default;

PauseLayer::~PauseLayer() {
    for (auto& member : members_)
        if (member.second) member.second->release();
}

PauseLayer* PauseLayer::createLayer(PlayLayer* owner, PlayLayer* delegate) {
    auto* layer = new PauseLayer();
    layer->autorelease();
    layer->owner_ = owner;
    layer->delegate_ = delegate;
    // The autorelease above will give back the reference from new, so this retain keeps the layer
    // alive until it reaches the stage; onExit drops it.
    layer->retain();
    layer->retainedByCreate_ = true;
    return layer;
}

bool PauseLayer::assignMember(const std::string& name, engine::Node* node) {
    static const char* const kNames[] = {"locSprite", "coinsLabel", "distanceLabel", "numachLabel", "star1",
                                         "star2",     "star3",      "ach1Label",     "ach2Label",   "ach3Label"};
    bool known = false;
    for (const char* known_name : kNames) known = known || name == known_name;
    if (!known) return false;
    // Retaining before the old node is released keeps the node alive when the same one is assigned
    // again. A null node empties the slot but leaves the name in the list.
    if (node) node->retain();
    for (auto& member : members_) {
        if (member.first != name) continue;
        if (member.second) member.second->release();
        member.second = node;
        return true;
    }
    members_.emplace_back(name, node);
    return true;
}

engine::Node* PauseLayer::getMember(const std::string& name) const {
    for (const auto& member : members_)
        if (member.first == name) return member.second;
    return nullptr;
}

void PauseLayer::setGameState(GameState* state) {
    if (!state) return;
    PlayLayerHud::setText(getMember("coinsLabel"), PlayLayerHud::withCommas(state->runCoins));
    PlayLayerHud::setText(getMember("distanceLabel"), PlayLayerHud::withCommas(static_cast<int>(state->distance)));
    char line[64];
    std::snprintf(line, sizeof line, "%i of %i missions complete", state->missionsComplete, state->missionsTotal);
    PlayLayerHud::setText(getMember("numachLabel"), line);
}

void PauseLayer::onClickedResume() {
    if (owner_) owner_->onClickedResume();
}

void PauseLayer::onClickedQuit() {
    if (owner_) owner_->onClickedQuit();
}

void PauseLayer::runExit() {
    // Without timelines the exit completes at once.
    if (delegate_) delegate_->completedAnimationSequenceNamed("PauseExit");
}

void PauseLayer::addTouches(const std::vector<engine::Node*>&) {}
void PauseLayer::removeTouches(const std::vector<engine::Node*>&) {}

void PauseLayer::onEnter() {
    engine::Director::shared().getTouchDispatcher().addTargetedDelegate(this, kTouchPriority, true);
    engine::Layer::onEnter();
}

void PauseLayer::onExit() {
    engine::Director::shared().getTouchDispatcher().removeDelegate(this);
    removeTouches(getChildren());
    engine::Layer::onExit();
    // The flag lets a second exit pass without another release. The release comes last because it
    // may destroy this layer.
    if (retainedByCreate_) {
        retainedByCreate_ = false;
        release();
    }
}
