#pragma once
#include <cstdint>
#include <string>

#include "shell/ScreenLayer.h"
#include "engine/ui/LabelBMFont.h"

class GameState;
class UserInfoLayer;

namespace engine {
class LabelBMFont;
class MenuItemImage;
class ProgressTimer;
class Sprite;
}

// The hub between runs: five locations opened by rank (the fifth by the
// newsletter sign-up), the truck's condition, and the repair countdown.
class MapLayer : public ScreenLayer {
public:
    std::string firstFocus() const override {
        return getReturnFocus().empty() ? "clickedLocation" : getReturnFocus();
    }
    static constexpr const char* kFile = "MapLayer.ccbi";
    static constexpr const char* kHealthFrame = "health_front";  // in the HUD atlas
    static constexpr int kLocationCount = 5;

    static MapLayer* createLayer(engine::Ref* owner = nullptr);
    ~MapLayer() override;

    // Open when the rank is above this (location 2: rank 5 and up, and so on).
    static int rankGateOf(int location);
    // Seconds as minutes and seconds: 1200 -> "20:00", 65 -> "1:05".
    static std::string formatCountdown(std::int64_t seconds);

    // The timeline run on entering the stage; empty means "Enter".
    void setEnterTimeline(const std::string& name) { enterTimeline = name; }
    void updateHealth();
    void updateLocations();
    void update(float dt) override;

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;
    void onEnter() override;

    void clickedBack(engine::Ref* sender);
    void onClickedLocation(engine::Ref* sender);
    void clickedHealth(engine::Ref* sender = nullptr);
    void onClickedLeaderboards(engine::Ref* sender);

    GameState* getGameState() const { return gameState; }
    UserInfoLayer* getUserInfoLayer() const { return userInfoLayer; }
    engine::MenuItemImage* getLocationButton(int location) const;
    engine::Node* getLockMessage(int location) const;
    engine::MenuItemImage* getHealthButton() const { return healthBtn; }
    engine::LabelBMFont* getHealthLabel() const { return healthLabel; }
    engine::LabelBMFont* getHealthTitleLabel() const { return healthTitleLabel; }
    engine::Node* getFixLabel() const { return fixLabel; }
    engine::ProgressTimer* getHealthBar() const { return healthBar; }
    const std::string& getNextScreen() const { return nextScreen; }

protected:
    friend class ScreenLayerLoader<MapLayer>;
    MapLayer() = default;

    std::string enterTimeline;
    std::string nextScreen;
    GameState* gameState = nullptr;  // owned until handed to the pre-play screen
    std::int64_t damageTime = 0;
    float health = 100.0f;
    engine::ProgressTimer* healthBar = nullptr;

    UserInfoLayer* userInfoLayer = nullptr;
    engine::MenuItemImage* locMenu[kLocationCount] = {};
    engine::Layer* locMessage[kLocationCount] = {};  // 2, 3, 4 only
    engine::Sprite* healthBack = nullptr;
    engine::MenuItemImage* healthBtn = nullptr;
    engine::LabelBMFont* healthLabel = nullptr;
    engine::LabelBMFont* fixLabel = nullptr;
    engine::LabelBMFont* healthTitleLabel = nullptr;
};
