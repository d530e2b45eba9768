#pragma once
#include <array>
#include <string>

#include "screens/CCPagingScrollViewListener.h"
#include "shell/MissionRows.h"
#include "shell/ScreenLayer.h"

class CCPagingScrollView;
class GameState;
class TruckFacts;
class TruckUpgradeLayer;
class UserInfoLayer;

namespace engine {
class LabelBMFont;
class MenuItemImage;
class Sprite;
}

// The screen between the map and a run: the ten trucks on a paging scroll view,
// the upgrade panel for the truck on the page, its missions and Play.
class PrePlayLayer : public ScreenLayer, public CCPagingScrollViewListener {
public:
    // Play, or while the shown truck cannot be driven the way on to the next one.
    std::string firstFocus() const override;
    static constexpr const char* kFile = "PrePlay.ccbi";
    static constexpr const char* kLoadingFile = "Loading.ccbi";
    static constexpr int kPageSlots = 12;
    static constexpr int kPageCount = 10;
    static constexpr float kPageSize = 60.0f;
    // Truck number shown on page 0 ... 9.
    static constexpr std::array<int, kPageCount> kTruckPageOrder = {1, 7, 8, 2, 3, 4, 5, 6, 9, 10};

    // The page that shows `truck`; the first page for a number not in the order.
    static int pageOfTruck(int truck);
    // The truck the screen opens on: a run's session's own, else the last one driven.
    int openingTruck() const;
    // The chosen location's backdrop, behind everything, in place of the farm.
    void showLocationBackdrop();
    static constexpr const char* kLocationBackdropName = "locationBackdrop";
    TruckFacts* getTruckFacts() const { return truckFacts; }
    static constexpr float kFactsX = 14;
    static constexpr float kFactsY = 196;

    static PrePlayLayer* createLayer(engine::Ref* owner = nullptr);
    ~PrePlayLayer() override;

    // Takes the session (this screen owns it until the run takes it) and loads
    // the missions of its truck.
    // `truckChosen`: the session comes from a run (Play Again, or back from the
    // shop) and the screen opens on its truck; otherwise on the truck last driven.
    void setGameState(GameState* state, bool truckChosen = false);
    void selectTruck(int truck);
    void loadAchievements(int truck);
    // The trophy under the truck column: the best distance of `truck` at the
    // session's location as the results screen writes it, hidden without one.
    void loadBest(int truck);
    void pageSelected(int page) override;
    void reloadScrollPage();
    void updateMoneyLabels();
    void showShare();

    void clickedNextTruck(engine::Ref* sender);
    void clickedPrevTruck(engine::Ref* sender);
    void onClickedBack(engine::Ref* sender);
    void onClickedPlay(engine::Ref* sender);

    engine::MenuHandler bindMenuSelector(engine::Ref* target, const std::string& name) override;
    void onNodeLoaded(engine::Node* node, engine::NodeLoader* loader) override;
    bool bindMember(engine::Ref* target, const std::string& name, engine::Node* node) override;
    void timelineCompleted(const std::string& name) override;
    void onEnter() override;

    GameState* getGameState() const { return gameState; }
    CCPagingScrollView* getTruckScroll() const { return truckScroll; }
    TruckUpgradeLayer* getTruckUpgradeLayer() const { return truckUpgradeLayer; }
    UserInfoLayer* getUserInfoLayer() const { return userInfoLayer; }
    engine::Layer* getAchievementsLayer() const { return achievementsLayer; }
    engine::MenuItemImage* getPlayButton() const { return playBtn; }
    engine::LabelBMFont* getBestLabel() const { return bestLabel; }
    engine::Sprite* getTrophy() const { return numbersLayer; }
    engine::Sprite* getStar(int i) const { return i >= 1 && i <= 3 ? star[i - 1] : nullptr; }
    engine::LabelBMFont* getMissionLabel(int i) const { return i >= 1 && i <= 3 ? achLabel[i - 1] : nullptr; }
    engine::LabelBMFont* getMissionsLine() const { return numachLabel; }
    engine::Node* getLoadingNode() const { return loadingNode; }

protected:
    friend class ScreenLayerLoader<PrePlayLayer>;
    PrePlayLayer() = default;

    GameState* gameState = nullptr;
    engine::Node* loadingNode = nullptr;
    bool backRequested = false;
    bool playRequested = false;
    bool entered = false;
    bool sessionTruckChosen = false;
    TruckFacts* truckFacts = nullptr;  // a child of truckNode

    CCPagingScrollView* truckScroll = nullptr;
    engine::Node* nextTruck = nullptr;
    engine::Node* prevTruck = nullptr;
    UserInfoLayer* userInfoLayer = nullptr;
    TruckUpgradeLayer* truckUpgradeLayer = nullptr;
    engine::Layer* achievementsLayer = nullptr;
    engine::Sprite* star[3] = {};
    engine::LabelBMFont* achLabel[3] = {};
    MissionRows::Geometry rowGeometry;  // the designer file's rows
    engine::LabelBMFont* numachLabel = nullptr;
    engine::MenuItemImage* playBtn = nullptr;
    // Bound so the file reads cleanly; the code does not use them.
    engine::Node* truckNode = nullptr;
    engine::Node* truckBack = nullptr;
    engine::Sprite* numbersLayer = nullptr;
    engine::LabelBMFont* bestLabel = nullptr;
    engine::Layer* truckUpgradeHolder = nullptr;
};
