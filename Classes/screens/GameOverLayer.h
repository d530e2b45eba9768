#pragma once
#include <string>

#include "shell/MissionRows.h"
#include "shell/ScreenLayer.h"
#include "engine/core/Geometry.h"

class GameState;

namespace engine {
class LabelBMFont;
class ProgressTimer;
class Sprite;
class Texture2D;
}

// The screen after every run. setGameState settles what the run earned (the
// repair deadline, the best record, missions and dollars, experience and rank,
// the leaderboard score) before the scene is shown; on the stage it animates
// what changed, then Quit leads to the map and Play Again to the pre-play
// screen with the same truck (or to the map while the truck is wrecked).
class GameOverLayer : public ScreenLayer {
public:
    std::string firstFocus() const override { return "clickedPlayAgain"; }
    static constexpr const char* kFile = "GameOver.ccbi";
    static constexpr const char* kLoadingFile = "Loading.ccbi";
    static constexpr const char* kNewLocationFile = "NewLocation.ccbi";
    static constexpr const char* kNewTruckFile = "NewTruck.ccbi";
    static constexpr const char* kBarFrame = "xpscale";  // in the HUD atlas
    static constexpr const char* kBellSound = "dinner-bell.mp3";
    static constexpr const char* kGameOverSound = "game-over.mp3";
    // A wrecked truck is repaired this many seconds after the run.
    static constexpr int kRepairSeconds = 1200;
    // Experience for each mission that brings a new one in.
    static constexpr int kMissionBonus = 25;
    // Seconds between entering the stage and the change animations.
    static constexpr float kShowDelay = 0.5f;

    static GameOverLayer* createLayer(engine::Ref* owner = nullptr);
    // The end of a run: builds the screen, hands it the session (which it owns
    // from here) and the snapshot, and makes it the running scene. False (the
    // session deleted, a log line, the map shown) when the screen cannot be built.
    static bool show(GameState* state, engine::Texture2D* snapshot, const engine::Rect& rect);
    ~GameOverLayer() override;

    // The best distance as the record label shows it: 3 significant digits
    // above 10, 2 otherwise (12.34 -> "12.3", 4.56 -> "4.6", 123.4 -> "123").
    static std::string formatRecordDistance(float miles);
    // The location a rank opens (2 at 5, 3 at 12, 4 at 25), or 0.
    static int locationOpenedAtRank(int rank);
    // The new-truck notice's line: what the player must still do to drive
    // `truck` now that its rank is reached (nothing, when it is unlocked or free).
    static std::string newTruckNoticeLine(int truck, bool unlocked);

    void setGameState(GameState* state, engine::Texture2D* texture, const engine::Rect& rect);
    void showAchievements();
    void playNextAnimation();
    void changeChangeText(engine::Node* node, const std::string& text);

    void onClickedQuit(engine::Ref* sender);
    void onClickedPlayAgain(engine::Ref* sender);

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;
    void onEnter() override;
    void onExit() override;

    GameState* getGameState() const { return gameState; }
    engine::Node* getLoadingNode() const { return loadingNode; }
    engine::ProgressTimer* getExperienceBar() const { return xpBar; }
    float getBarStart() const { return barStart; }
    float getBarEnd() const { return barEnd; }
    bool isNewRecord() const { return newRecord; }
    bool isDollarsEarnedShown() const { return dollarsEarnedShown; }
    bool isMissionsCountChanged() const { return missionsCountChanged; }
    const std::string& getMissionsCountText() const { return missionsCountText; }
    bool isMissionRowChanged(int row) const { return row >= 1 && row <= 3 && missionRowChanged[row - 1]; }
    const std::string& getNewMissionName(int row) const { return newMissionName[row >= 1 && row <= 3 ? row - 1 : 0]; }
    int getNewLocation() const { return newLocation; }
    int getNewTruck() const { return newTruck; }
    bool hasEntered() const { return entered; }
    engine::LabelBMFont* getLabel(const std::string& member) const;
    engine::Sprite* getStar(int row) const { return row >= 1 && row <= 3 ? star[row - 1] : nullptr; }
    engine::Sprite* getScreenshotSprite() const { return screenshotSprite; }
    engine::Sprite* getLocationSprite() const { return locationSprite; }

protected:
    friend class ScreenLayerLoader<GameOverLayer>;
    GameOverLayer();

private:
    // Tests the missions in order, pays their dollars; the experience bonus earned.
    int settleMissions();
    // Adds the run's experience and raises the rank; the new total.
    int settleExperience(int oldXp, int missionBonus);
    void makeExperienceBar();
    void submitScore(int oldXp, int newXp);
    // Scale to 2.0 and back in 0.2 s each.
    static void pulse(engine::Node* node);
    // Fade out while shrinking, swap the text, fade back in.
    void runLabelChange(engine::LabelBMFont* label, const std::string& text);

    GameState* gameState = nullptr;
    engine::Node* loadingNode = nullptr;
    engine::ProgressTimer* xpBar = nullptr;
    float barStart = 0;
    float barEnd = 0;
    bool quitRequested = false;
    bool playAgainRequested = false;
    bool entered = false;
    bool newRecord = false;
    bool dollarsEarnedShown = false;
    bool missionsCountChanged = false;
    std::string missionsCountText;
    bool missionRowChanged[3] = {};
    std::string newMissionName[3];
    int newLocation = 0;
    int newTruck = -1;

    engine::LabelBMFont* coinsLabel = nullptr;
    engine::LabelBMFont* distanceLabel = nullptr;
    engine::LabelBMFont* recordLabel = nullptr;
    engine::Sprite* screenshotSprite = nullptr;
    engine::Sprite* locationSprite = nullptr;
    engine::Sprite* star[3] = {};
    engine::LabelBMFont* achLabel[3] = {};
    engine::LabelBMFont* numachLabel = nullptr;
    MissionRows::Geometry rowGeometry;       // the designer file's rows
    engine::Node* rowPanel[3] = {};          // the panel under each row (a sibling, not retained)
    float rowPanelScaleY[3] = {1, 1, 1};
    // A row's name, on two lines when it is too long for its panel; the rows and
    // their panels then make room for it.
    void showMissionName(int row, const std::string& name);
    engine::LabelBMFont* earnedDollarsLabel = nullptr;
    engine::LabelBMFont* xpLabel = nullptr;
    engine::Sprite* xpSprite = nullptr;
};
