/*
 * Shows the trucks one per page and owns the session, a GameState, until a run takes it.
 * setGameState has to come before the screen enters, because onEnter picks the opening page from
 * the session and selectTruck writes the shown truck into it. Opening and page changes both end in
 * selectTruck, which refreshes the upgrade panel, facts, best distance and missions and decides
 * whether Play is visible. Leaving takes two steps: a button sets a flag and starts an exit
 * timeline, and timelineCompleted changes the scene once that timeline ends.
 */
#include "screens/PrePlayLayer.h"

#include <algorithm>

#include "progress/Achievement.h"
#include "screens/CCPagingScrollView.h"
#include "screens/CCPagingScrollViewLoader.h"
#include "progress/DBUtil.h"
#include "screens/GameOverLayer.h"
#include "progress/Record.h"
#include "shell/GameState.h"
#include "screens/MapLayer.h"
#include "bridges/PlayhavenX.h"
#include "screens/PrePlayLayerLoader.h"
#include "run/InfiniteParallaxLayer.h"
#include "run/PlayLayerHud.h"
#include "app/ScreenHandOver.h"
#include "shell/StoredSettings.h"
#include "shell/Truck.h"
#include "shell/MissionRows.h"
#include "screens/TruckFacts.h"
#include "screens/TruckUpgradeLayer.h"
#include "screens/TruckUpgradeLayerLoader.h"
#include "screens/UserInfoLayer.h"
#include "screens/UserInfoLayerLoader.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/analytics/Analytics.h"
#include "engine/designer/DesignerReader.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"

namespace {
// Scale to 0, then pop to 1.1 and settle at 1.0.
void pop(engine::Node* node) {
    // A section the designer file lacks arrives here as null. Stopping the old actions first keeps
    // an unfinished pop from pulling at the scale while the new one runs.
    if (!node) return;
    node->stopAllActions();
    node->setScale(0);
    node->runAction(engine::Sequence::create({engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.1f, 1.0f)}));
}
} // namespace

PrePlayLayer* PrePlayLayer::createLayer(engine::Ref* owner) {
    return createFromFile<PrePlayLayer>(kFile, owner,
                                        {{"PrePlayLayer", PrePlayLayerLoader::loader()},
                                         {"CCPagingScrollView", CCPagingScrollViewLoader::loader()},
                                         {"UserInfoLayer", UserInfoLayerLoader::loader()},
                                         {"TruckUpgradeLayer", TruckUpgradeLayerLoader::loader()}});
}

PrePlayLayer::~PrePlayLayer() {
    engine::log("destroy preplaylayer");
    // A session that never reached a run ends with this screen.
    delete gameState;
    // The scroll view may outlive this screen, so it must not keep a pointer to it. The comparison
    // leaves a listener alone that somebody else has set since.
    if (truckScroll && truckScroll->getListener() == this) truckScroll->setListener(nullptr);
    if (truckUpgradeLayer) truckUpgradeLayer->setOwner(nullptr);
    // Setting a retained member to null gives up this screen's hold on the node. truckFacts is not
    // in the list because it is held only as a child of truckNode.
    engine::setRetained(loadingNode, static_cast<engine::Node*>(nullptr));
    engine::setRetained(truckScroll, static_cast<CCPagingScrollView*>(nullptr));
    engine::setRetained(nextTruck, static_cast<engine::Node*>(nullptr));
    engine::setRetained(prevTruck, static_cast<engine::Node*>(nullptr));
    engine::setRetained(userInfoLayer, static_cast<UserInfoLayer*>(nullptr));
    engine::setRetained(truckUpgradeLayer, static_cast<TruckUpgradeLayer*>(nullptr));
    engine::setRetained(achievementsLayer, static_cast<engine::Layer*>(nullptr));
    MissionRows::releaseMembers(star, achLabel, numachLabel);
    engine::setRetained(playBtn, static_cast<engine::MenuItemImage*>(nullptr));
    engine::setRetained(truckNode, static_cast<engine::Node*>(nullptr));
    engine::setRetained(truckBack, static_cast<engine::Node*>(nullptr));
    engine::setRetained(numbersLayer, static_cast<engine::Sprite*>(nullptr));
    engine::setRetained(bestLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(truckUpgradeHolder, static_cast<engine::Layer*>(nullptr));
}

std::string PrePlayLayer::firstFocus() const {
    return playBtn && playBtn->isVisible() ? "clickedPlay" : "clickedNextTruck";
}

// The screen's own names are tried first and the upgrade panel's after them. The panel is passed
// as its own target, since the file reports this screen as the target of those buttons. While the
// panel is not yet bound, its names get an empty handler.
engine::MenuHandler PrePlayLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedBack", onClickedBack);
    RIDGEHAUL_BIND_SELECTOR("clickedPlay", onClickedPlay);
    RIDGEHAUL_BIND_SELECTOR("clickedNextTruck", clickedNextTruck);
    RIDGEHAUL_BIND_SELECTOR("clickedPrevTruck", clickedPrevTruck);
    // The upgrade panel's buttons sit in this file; the panel answers for them.
    if (truckUpgradeLayer && target == static_cast<engine::Ref*>(this))
        return truckUpgradeLayer->bindMenuSelector(truckUpgradeLayer, name);
    return {};
}

bool PrePlayLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("truckScroll", CCPagingScrollView, truckScroll);
    RIDGEHAUL_BIND_MEMBER("nextTruck", engine::Node, nextTruck);
    RIDGEHAUL_BIND_MEMBER("prevTruck", engine::Node, prevTruck);
    RIDGEHAUL_BIND_MEMBER("userInfoLayer", UserInfoLayer, userInfoLayer);
    RIDGEHAUL_BIND_MEMBER("truckUpgradeLayer", TruckUpgradeLayer, truckUpgradeLayer);
    RIDGEHAUL_BIND_MEMBER("achievementsLayer", engine::Layer, achievementsLayer);
    // The stars and the mission labels live in arrays, so MissionRows matches their names instead
    // of one macro line for each.
    if (target == static_cast<engine::Ref*>(this) && MissionRows::bindMember(name, node, star, achLabel, numachLabel))
        return true;
    RIDGEHAUL_BIND_MEMBER("playBtn", engine::MenuItemImage, playBtn);
    RIDGEHAUL_BIND_MEMBER("truckNode", engine::Node, truckNode);
    RIDGEHAUL_BIND_MEMBER("truckBack", engine::Node, truckBack);
    RIDGEHAUL_BIND_MEMBER("numbersLayer", engine::Sprite, numbersLayer);
    RIDGEHAUL_BIND_MEMBER("bestLabel", engine::LabelBMFont, bestLabel);
    RIDGEHAUL_BIND_MEMBER("truckUpgradeHolder", engine::Layer, truckUpgradeHolder);
    // The badge's and the panel's own nodes sit inside this file; they bind them themselves.
    if (target != static_cast<engine::Ref*>(this)) return false;
    // As with the selectors, each child is handed itself as the target. The badge is asked before
    // the panel, so a name both knew would go to the badge.
    if (userInfoLayer && userInfoLayer->bindMember(userInfoLayer, name, node)) return true;
    if (truckUpgradeLayer && truckUpgradeLayer->bindMember(truckUpgradeLayer, name, node)) return true;
    return false;
}

// Works on bound members, so it relies on bindMember having run for the file. The row geometry has
// to be noted first: loadAchievements moves and fills the rows and passes this geometry back to
// MissionRows each time.
void PrePlayLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    // Where the designer file puts the three rows, before any name is shown.
    rowGeometry = MissionRows::noteGeometry(achLabel);
    if (truckScroll) truckScroll->setListener(this);
    if (truckUpgradeLayer) truckUpgradeLayer->setOwner(this);
    // Above the truck's sign: what the truck is and what it can do.
    if (truckNode && !truckFacts) {
        // The plain pointer stays valid because truckNode holds the child and this screen retains
        // truckNode. The null test above keeps a second load from adding a second card.
        truckFacts = TruckFacts::create();
        truckFacts->setPosition(engine::Vec2(kFactsX, kFactsY));
        truckNode->addChild(truckFacts, 5);
    }
    engine::DesignerReader* reader = engine::DesignerReader::create(engine::LoaderRegistry::create());
    engine::Node* loading = reader->readNodeGraphFromFile(kLoadingFile, this);
    if (loading) {
        loading->setVisible(false);
        // Retained because the node has no parent until Play is pressed; an autoreleased node
        // would otherwise be gone by then.
        engine::setRetained(loadingNode, loading);
    }
    engine::Analytics::shared().logEvent("Page_PrePlay");
    engine::Analytics::shared().logPageView();
}

void PrePlayLayer::showLocationBackdrop() {
    // The name lookup makes the call repeatable: when the screen enters again, the backdrop
    // already in place is found and no second one is stacked on it. Without a session, or with a
    // location below 1, the farm stays.
    if (!gameState || gameState->location < 1 || getChildByName(kLocationBackdropName)) return;
    engine::Node* farm = findDescendantByName("backdrop");
    InfiniteParallaxLayer* backdrop = PlayLayerHud::readBackground(gameState->location);
    if (!backdrop) return;  // the farm stays: a screen without a backdrop reads worse
    backdrop->setName(kLocationBackdropName);
    addChild(backdrop, -10);
    // The farm is hidden only after the new backdrop has been added, so the early return above
    // cannot leave the screen bare.
    if (farm) farm->setVisible(false);
}

void PrePlayLayer::onEnter() {
    ScreenLayer::onEnter();
    // The showroom stands at the place the player chose, not always on the farm.
    showLocationBackdrop();
    updateMoneyLabels();
    // Play Again hands over the session of the run just driven: its truck is
    // shown and stays chosen. A fresh session (from the map, at any location,
    // or after a relaunch) opens on the truck the player last drove.
    int page = pageOfTruck(openingTruck());
    if (truckScroll) {
        truckScroll->setNextButton(nextTruck);
        truckScroll->setPrevButton(prevTruck);
        truckScroll->setPageSlots(kPageSlots);
        truckScroll->setPageCount(kPageCount);
        truckScroll->setPageSize(kPageSize);
        float height = truckScroll->getContainer() ? truckScroll->getContainer()->getContentSize().height : 0;
        truckScroll->setContentOffset(engine::Vec2(0, -height));
        truckScroll->scrollToTop();
        if (page != 0) truckScroll->showPage(page);
        truckScroll->updateNav();
    }
    // Called directly and not left to the scroll view, because page 0 skips showPage and the view
    // itself may be missing.
    selectTruck(kTruckPageOrder[static_cast<std::size_t>(page)]);
    // Set last, so that the selection made while opening does not pop the panel's sections; only
    // later selections do.
    entered = true;
}

int PrePlayLayer::openingTruck() const {
    // A session alone is not enough. One that did not come from a run has sessionTruckChosen
    // false, and the stored truck decides instead.
    if (gameState && sessionTruckChosen) return gameState->truckNumber;
    int last = engine::SettingsStore::shared().getIntegerForKey(StoredSettings::kLastTruck,
                                                                 StoredSettings::kLastTruckFallback);
    // A value from another version or a hand-edited file: the first page.
    return last >= 1 && last <= kPageCount ? last : 1;
}

// Page and truck number differ for most trucks: truck 7 is on page 1 and truck 2 on page 3.
// Converting one to the other must go through the order table.
int PrePlayLayer::pageOfTruck(int truck) {
    for (int page = 0; page < kPageCount; ++page)
        if (kTruckPageOrder[static_cast<std::size_t>(page)] == truck) return page;
    return 0;
}

void PrePlayLayer::setGameState(GameState* state, bool truckChosen) {
    // Noted before the early return, so that handing over the same session again can still change
    // which truck the screen opens on.
    sessionTruckChosen = truckChosen;
    // Without this test, passing the session already held would delete it and then keep the
    // dangling pointer.
    if (state == gameState) return;
    delete gameState;
    gameState = state;
    if (gameState) loadAchievements(gameState->truckNumber);
}

// A truck can be driven only with both the rank reached and the unlock stored. With unlockRank 5
// and a stored rank of 4, an unlocked truck still has no Play button and no mission panel. The
// facts and the best distance are shown either way, so a player can look at a truck before having
// it.
void PrePlayLayer::selectTruck(int truck) {
    Truck descriptor(truck);
    auto& store = engine::SettingsStore::shared();
    bool rankReached = store.getIntegerForKey(StoredSettings::kXpLevel, 0) >= descriptor.unlockRank;
    bool unlocked = StoredSettings::isTruckUnlocked(truck);
    if (truckUpgradeLayer) {
        truckUpgradeLayer->loadTruck(truck, rankReached, unlocked, descriptor.offerOnly);
        // The sections pop on a page change or after an unlock, but not while the screen opens.
        // Hidden sections are popped too, which does not show.
        if (entered)
            for (engine::Layer* section : truckUpgradeLayer->sections()) pop(section);
    }
    if (gameState) gameState->setTruck("truck" + std::to_string(truck));
    if (truckFacts) truckFacts->show(truck);
    loadBest(truck);
    if (rankReached && unlocked) {
        loadAchievements(truck);
        if (playBtn) playBtn->setVisible(true);
    } else {
        if (achievementsLayer) achievementsLayer->setVisible(false);
        if (playBtn) playBtn->setVisible(false);
    }
}

void PrePlayLayer::loadBest(int truck) {
    DBUtil* db = DBUtil::sharedInstance();
    // The record belongs to the caller and is deleted below, after its distance has been turned
    // into text. No database, no session and no record all end the same way, with the trophy and
    // label hidden.
    Record* record = db && gameState ? db->getRecord(gameState->location, truck) : nullptr;
    const bool shown = record != nullptr;
    if (bestLabel) bestLabel->setString(shown ? GameOverLayer::formatRecordDistance(record->distance) : "");
    if (bestLabel) bestLabel->setVisible(shown);
    if (numbersLayer) numbersLayer->setVisible(shown);
    delete record;
}

void PrePlayLayer::loadAchievements(int truck) {
    // Scaled to nothing while the rows are rewritten; the pop at the end of this method brings the
    // panel back to 1.0.
    if (achievementsLayer) achievementsLayer->setScale(0);
    DBUtil* db = DBUtil::sharedInstance();
    int total = db ? db->getNumTotalAchievements(truck) : 0;
    int complete = db ? db->getNumCompleteAchievements(truck) : 0;
    if (numachLabel)
        numachLabel->setString(MissionRows::countLine(complete, total));

    std::vector<Achievement*> missions;
    if (db) {
        // Active missions come before new ones, and only the first three get a row. With two
        // active and two new, the rows show both active ones and the first new one, while the
        // session receives all four.
        missions = db->getActiveAchievements(truck);
        std::vector<Achievement*> added = db->getNewAchievements(truck);
        missions.insert(missions.end(), added.begin(), added.end());
    }
    if (gameState) {
        // Clearing first drops the missions of the truck shown before; otherwise each page turned
        // would add to the list the run receives.
        gameState->clearMissions();
        for (Achievement* mission : missions) gameState->missions.emplace_back(mission);
        gameState->missionsComplete = complete;
        gameState->missionsTotal = total;
    }
    MissionRows::hideAll(star, achLabel);
    int shown = 0;
    // Three is the length of the star and achLabel arrays, so a higher limit needs longer arrays.
    for (std::size_t i = 0; i < missions.size() && i < 3; ++i) {
        std::string name = missions[i]->getFormattedName();
        MissionRows::showRow(star, achLabel, static_cast<int>(i));
        // A name too long for the panel goes on two lines at the size of the
        // other rows rather than shrinking below it.
        engine::Node* panel = achLabel[i] ? achLabel[i]->getParent() : nullptr;
        // The room runs from the label's left position to 6 short of the panel's right edge: a
        // panel 200 wide with the label at 30 leaves 164. It is 0 when the label or its parent is
        // missing.
        const float room = panel ? panel->getContentSize().width - achLabel[i]->getPositionX() - 6 : 0;
        MissionRows::setName(achLabel, rowGeometry, static_cast<int>(i), name, room);
        ++shown;
    }
    // Laid out after the loop, when the number of filled rows is known and the names have been
    // set.
    MissionRows::layOut(star, achLabel, rowGeometry, shown);
    // Without a session to hold them, the list is ours to drop.
    if (!gameState)
        for (Achievement* mission : missions) delete mission;
    if (achievementsLayer) {
        achievementsLayer->setVisible(true);
        // Quick paging can start this while the last pop is still running, and two scale sequences
        // would fight over the panel.
        achievementsLayer->stopAllActions();
        achievementsLayer->runAction(
            engine::Sequence::create({engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.1f, 1.0f)}));
    }
}

void PrePlayLayer::pageSelected(int page) {
    // The view is given 12 slots but there are 10 trucks, so an index of 10 or 11 would read past
    // the order table.
    if (page < 0 || page >= kPageCount) return;
    selectTruck(kTruckPageOrder[static_cast<std::size_t>(page)]);
}

void PrePlayLayer::reloadScrollPage() {
    // Runs the whole selection again for the page in view, which rereads rank, unlock, upgrade
    // levels and missions.
    if (truckScroll) pageSelected(truckScroll->getCurrentPage());
}

void PrePlayLayer::updateMoneyLabels() {
    if (userInfoLayer) userInfoLayer->updateStats();
    // After an upgrade the truck's bars stand further on.
    if (truckFacts && truckFacts->getTruck() != 0) truckFacts->show(truckFacts->getTruck());
}

void PrePlayLayer::showShare() { ScreenHandOver::showMonsterShare(this); }

void PrePlayLayer::clickedNextTruck(engine::Ref*) {
    if (truckScroll) truckScroll->selectNext();
}

void PrePlayLayer::clickedPrevTruck(engine::Ref*) {
    if (truckScroll) truckScroll->selectPrev();
}

void PrePlayLayer::onClickedBack(engine::Ref*) {
    // The scene does not change here. The flag tells timelineCompleted that the coming end of
    // "ExitToMap" was asked for by the player.
    backRequested = true;
    if (animationManager) animationManager->run("ExitToMap");
}

void PrePlayLayer::onClickedPlay(engine::Ref*) {
    if (loadingNode) {
        // After a run that could not be built the node is still a child, so a second press must
        // not add it again.
        if (!loadingNode->getParent()) addChild(loadingNode, 1000);
        loadingNode->setVisible(true);
    }
    playRequested = true;
    if (gameState) {
        auto& store = engine::SettingsStore::shared();
        // Stored and flushed before the run starts, so openingTruck finds this truck even if the
        // game is closed during the run.
        store.setIntegerForKey(StoredSettings::kLastTruck, gameState->truckNumber);
        store.flush();
    }
    if (animationManager) animationManager->run("Exit");
}

void PrePlayLayer::timelineCompleted(const std::string& name) {
    if (name == "ExitToMap" && backRequested) {
        MapLayer* map = MapLayer::createLayer(nullptr);
        if (!map) return;
        map->setEnterTimeline("EnterFromPrePlay");
        // The map is told which location to focus: location 3 gives "loc3Menu".
        if (gameState) map->setReturnFocus("loc" + std::to_string(gameState->location) + "Menu");
        ScreenHandOver::replaceScene(map);
    } else if (name == "Exit" && playRequested) {
        // The session is still ours until the result is known, which is why gameState is cleared
        // only after the null test. It must be cleared before this screen is destroyed, or the
        // destructor would delete the session the run is using.
        engine::Layer* run = ScreenHandOver::driving(gameState);
        if (!run) {
            // The run could not be built: stay here with the session.
            playRequested = false;
            if (loadingNode) loadingNode->setVisible(false);
            return;
        }
        gameState = nullptr;  // the run holds it now
        ScreenHandOver::replaceScene(run);
    } else if (name == "Enter") {
        PlayhavenX::showPlacement(PlayhavenX::kPrePlayPlacement);
    }
}
