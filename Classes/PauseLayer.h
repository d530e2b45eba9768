#pragma once
#include <string>
#include <vector>

#include "engine/input/TouchDelegate.h"
#include "engine/scene/Layer.h"

class GameState;
class PlayLayer;

// The overlay of a paused run: where the run stands (location, coins, miles,
// missions) with Resume and Quit. Its timelines report to the driving screen,
// which decides what their ends mean.
class PauseLayer : public engine::Layer, public engine::TargetedTouchDelegate {
public:
    static constexpr int kTouchPriority = -129;

    // Built from "Pause.ccbi" with the driving screen as owner and timeline delegate.
    static PauseLayer* createLayer(PlayLayer* owner, PlayLayer* delegate);
    ~PauseLayer() override;

    void setGameState(GameState* state);
    void onClickedResume();
    void onClickedQuit();
    void runExit();
    void addTouches(const std::vector<engine::Node*>& children);
    void removeTouches(const std::vector<engine::Node*>& children);

    bool assignMember(const std::string& name, engine::Node* node);
    engine::Node* getMember(const std::string& name) const;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch*) override { return true; }

protected:
    PauseLayer();

private:
    PlayLayer* owner_ = nullptr;
    PlayLayer* delegate_ = nullptr;
    std::vector<std::pair<std::string, engine::Node*>> members_;
    bool retainedByCreate_ = false;
};
