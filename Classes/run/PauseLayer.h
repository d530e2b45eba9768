#pragma once
#include <string>
#include <vector>

#include "shell/MissionRows.h"
#include "shell/ScreenLayer.h"
#include "engine/input/TouchDelegate.h"

class GameState;
class PlayLayer;

// The overlay of a paused run: where the run stands (location, coins, miles,
// missions) with Resume and Quit. Its timelines report to the driving screen,
// which decides what their ends mean.
class PauseLayer : public ScreenLayer, public engine::TargetedTouchDelegate {
public:
    std::string firstFocus() const override { return "clickedResume"; }
    static constexpr int kTouchPriority = -129;

    // Built from "Pause.ccbi" with the driving screen as the file's owner; the
    // overlay's timeline manager reports to `delegate`. Null when the file is bad.
    static PauseLayer* createLayer(PlayLayer* owner, engine::TimelineDelegate* delegate);
    ~PauseLayer() override;

    void setGameState(GameState* state);
    void onClickedResume();
    void onClickedQuit();
    // Runs "PauseExit".
    void runExit();

    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    engine::Node* getMember(const std::string& name) const;

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch*) override { return true; }

protected:
    friend class ScreenLayerLoader<PauseLayer>;
    PauseLayer();

private:
    PlayLayer* owner_ = nullptr;
    std::vector<std::pair<std::string, engine::Node*>> members_;
    bool inDispatch_ = false;
    MissionRows::Geometry rowGeometry_;  // the mission rows as the designer file has them
    bool rowsNoted_ = false;
};
