/*
 * Shows the pause overlay over a run and passes the player's choice back to the driving screen.
 * createLayer builds it from the designer file, bindMember keeps the named sprites and labels, and
 * bindMenuSelector connects the two buttons. setGameState then fills those kept nodes, so it has
 * to come after the binding. Clicks go to the owner, and runExit plays the closing timeline or
 * reports it finished at once. onEnter and onExit pair the overlay's registration for touches.
 */
#include "run/PauseLayer.h"

#include <algorithm>
#include <cstdio>

#include "progress/Achievement.h"
#include "shell/GameState.h"
#include "shell/OverlayLayerLoader.h"
#include "run/PauseLayerLoader.h"
#include "run/PlayLayer.h"
#include "run/PlayLayerHud.h"
#include "shell/NumberFormat.h"
#include "shell/MissionRows.h"
#include "engine/scene/Director.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Sprite.h"

namespace {

// A node name this overlay accepts and the type it must have; bindMember checks both.
struct MemberKind {
    const char* name;
    bool label;  // else a sprite
};
constexpr MemberKind kMembers[] = {{"locSprite", false}, {"coinsLabel", true}, {"distanceLabel", true},
                                   {"numachLabel", true}, {"star1", false},    {"star2", false},
                                   {"star3", false},      {"ach1Label", true}, {"ach2Label", true},
                                   {"ach3Label", true}};

// Where the mission lines must end, from the overlay's centre: inside the
// panel's frame (the panel is 400 points wide).
constexpr float kMissionsRight = 186;
// The room a wrapped mission name may push the rows into: from under the
// missions line down to just above the Resume and Quit buttons.
constexpr float kMissionsTop = 17;
constexpr float kMissionsBottom = -74;

} // namespace

PauseLayer::PauseLayer() = default;

PauseLayer::~PauseLayer() {
    // Gives back the reference bindMember took on each node; an entry is null when its node had
    // the wrong type.
    for (auto& member : members_)
        if (member.second) member.second->release();
}

PauseLayer* PauseLayer::createLayer(PlayLayer* owner, engine::TimelineDelegate* delegate) {
    PauseLayer* layer = ScreenLayer::createFromFile<PauseLayer>(
        "Pause.ccbi", owner, {{"PauseLayer", PauseLayerLoader::loader()}, {"OverlayLayer", OverlayLayerLoader::loader()}});
    if (!layer) {
        engine::log("PauseLayer: \"Pause.ccbi\" could not be read; the run is not paused");
        return nullptr;
    }
    layer->owner_ = owner;
    // The driving screen answers this overlay's timelines, not the overlay itself.
    if (layer->animationManager) layer->animationManager->setDelegate(delegate);
    return layer;
}

// Returns false for another target or a name outside the table. A node of the wrong type is logged
// and stored as null, yet the name still counts as handled.
bool PauseLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    if (target != static_cast<engine::Ref*>(this)) return false;
    const MemberKind* kind = nullptr;
    for (const MemberKind& k : kMembers)
        if (name == k.name) kind = &k;
    if (!kind) return false;
    const bool fits = kind->label ? dynamic_cast<engine::LabelBMFont*>(node) != nullptr
                                  : dynamic_cast<engine::Sprite*>(node) != nullptr;
    if (node && !fits) {
        engine::log("%s function:%s line:%d (member %s has the wrong kind)", __FILE__, __func__, __LINE__, kind->name);
        node = nullptr;
    }
    // Retaining before the old node is released keeps a node alive when it is bound again under
    // the same name.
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

engine::MenuHandler PauseLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    if (target != static_cast<engine::Ref*>(this)) return {};
    // The handler captures this layer by plain pointer, so it must not be called once the layer is
    // gone.
    if (name == "clickedResume") return [this](engine::Ref*) { onClickedResume(); };
    if (name == "clickedQuit") return [this](engine::Ref*) { onClickedQuit(); };
    return {};
}

// Null covers a name never bound as well as one bound to a node of the wrong type, so users of the
// result have to allow for it.
engine::Node* PauseLayer::getMember(const std::string& name) const {
    for (const auto& member : members_)
        if (member.first == name) return member.second;
    return nullptr;
}

void PauseLayer::setGameState(GameState* state) {
    if (!state) return;
    if (auto* loc = dynamic_cast<engine::Sprite*>(getMember("locSprite"))) {
        // Location 4 asks for the frame "loc4_on".
        const std::string frame = "loc" + std::to_string(state->location) + "_on";
        if (!loc->setSpriteFrame(frame)) engine::log("PauseLayer: no sprite frame %s", frame.c_str());
    }
    PlayLayerHud::setText(getMember("coinsLabel"), numberWithCommas(state->runCoins));
    // The cast drops the fraction: 1234.9 is shown as 1234.
    PlayLayerHud::setText(getMember("distanceLabel"), numberWithCommas(static_cast<int>(state->distance)));
    MissionRows::Stars stars{};
    MissionRows::Labels labels{};
    for (int i = 0; i < MissionRows::kRows; ++i) {
        // Rows count from 0 but node names from 1, so row 0 uses "star1" and "ach1Label".
        const std::string n = std::to_string(i + 1);
        stars[i] = dynamic_cast<engine::Sprite*>(getMember("star" + n));
        labels[i] = dynamic_cast<engine::LabelBMFont*>(getMember("ach" + n + "Label"));
    }
    // Measured on the first call only, before names are wrapped and rows laid out, so later calls
    // start from the designer's positions.
    if (!rowsNoted_) {
        rowGeometry_ = MissionRows::noteGeometry(labels);
        // The limits can only widen the room: a measured top of 10 becomes 17 while 30 stays, and
        // a bottom of -60 becomes -74 while -80 stays.
        rowGeometry_.top = std::max(rowGeometry_.top, kMissionsTop);
        rowGeometry_.bottom = std::min(rowGeometry_.bottom, kMissionsBottom);
        rowsNoted_ = true;
    }
    MissionRows::hideAll(stars, labels);
    PlayLayerHud::setText(getMember("numachLabel"), MissionRows::countLine(state->missionsComplete, state->missionsTotal));
    int shown = 0;
    for (std::size_t i = 0; i < state->missions.size() && i < 3; ++i) {
        const Achievement* mission = state->missions[i].get();
        if (!mission) continue;
        const int row = static_cast<int>(i);
        // The width passed below runs from the label's own x to the right limit: a label at -150
        // gets 186 + 150 = 336 points.
        MissionRows::showRow(stars, labels, row);
        // The longest names would run past the panel's right edge: they take two lines.
        if (labels[row])
            MissionRows::setName(labels, rowGeometry_, row, mission->getFormattedName(),
                                 kMissionsRight - labels[row]->getPositionX());
        // Holds the last filled row plus one, not a count: with a null second mission between two
        // real ones it ends at 3.
        shown = row + 1;
    }
    MissionRows::layOut(stars, labels, rowGeometry_, shown);
}

void PauseLayer::onClickedResume() {
    if (owner_) owner_->onClickedResume();
}

void PauseLayer::onClickedQuit() {
    if (owner_) owner_->onClickedQuit();
}

// Starts the exit timeline. If it cannot run, "PauseExit" is reported as completed straight away,
// to the delegate if there is one and otherwise to the owner, so whoever waits for that name is
// not left waiting.
void PauseLayer::runExit() {
    if (!animationManager || !animationManager->run("PauseExit")) {
        // No exit timeline to wait for: it is over at once.
        if (animationManager && animationManager->getDelegate())
            animationManager->getDelegate()->timelineCompleted("PauseExit");
        else if (owner_) owner_->completedAnimationSequenceNamed("PauseExit");
    }
}

void PauseLayer::onEnter() {
    engine::Director::shared().getTouchDispatcher().addTargetedDelegate(this, kTouchPriority, true);
    // Remembers the registration, so onExit removes the delegate only if it was added, and only
    // once.
    inDispatch_ = true;
    ScreenLayer::onEnter();
}

void PauseLayer::onExit() {
    if (inDispatch_) {
        // Known to the dispatcher by the delegate it was given, a base of this object.
        engine::Director::shared().getTouchDispatcher().removeDelegate(static_cast<engine::TargetedTouchDelegate*>(this));
        inDispatch_ = false;
    }
    removeTouches(getChildren());
    // The delegate is the driving screen's; forget it before the base forgets the manager.
    if (animationManager) animationManager->setDelegate(nullptr);
    ScreenLayer::onExit();
}
