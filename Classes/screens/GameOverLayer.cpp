/*
 * Settles a finished run and shows its results. The screen owns the run's GameState until it
 * deletes it or hands it to the pre-play screen. setGameState() settles in a fixed order: record
 * and missions, then experience, which needs the missions' bonus, then the score; what turned out
 * to be new is noted in members. After onEnter() and a delay, showAchievements() plays those notes
 * as animations and notices. The buttons only set a flag and run Exit; timelineCompleted() then
 * picks the next screen from the flags and the stored health.
 */
#include "screens/GameOverLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "progress/Achievement.h"
#include "progress/DBUtil.h"
#include "screens/GameOverLayerLoader.h"
#include "shell/GameState.h"
#include "screens/MapLayer.h"
#include "screens/NoticeLayer.h"
#include "bridges/NotificationX.h"
#include "shell/NumberFormat.h"
#include "bridges/PlayhavenX.h"
#include "screens/PrePlayLayer.h"
#include "progress/Record.h"
#include "bridges/Scoreoid.h"
#include "app/ScreenHandOver.h"
#include "shell/StoredSettings.h"
#include "shell/Truck.h"
#include "screens/UserInfoLayer.h"
#include "shell/WallClock.h"
#include "shell/MissionRows.h"
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/SettingsStore.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture2D.h"

GameOverLayer* GameOverLayer::createLayer(engine::Ref* owner) {
    return createFromFile<GameOverLayer>(kFile, owner, {{"GameOverLayer", GameOverLayerLoader::loader()}});
}

// Takes over `state` whatever happens: the new screen keeps it, or it is deleted here. False means
// the results screen could not be built and the map was tried in its place.
bool GameOverLayer::show(GameState* state, engine::Texture2D* snapshot, const engine::Rect& rect) {
    GameOverLayer* screen = createLayer(nullptr);
    if (!screen) {
        // The coins are already banked; the map keeps the player moving.
        engine::logWarning("GameOverLayer: the results screen could not be built; the run's session ends here");
        delete state;
        if (MapLayer* map = MapLayer::createLayer(nullptr)) ScreenHandOver::replaceScene(map);
        return false;
    }
    screen->setGameState(state, snapshot, rect);
    ScreenHandOver::replaceScene(screen);
    return true;
}

GameOverLayer::GameOverLayer() { engine::log("creating gameoverlayer"); }

GameOverLayer::~GameOverLayer() {
    // Null by now if the state was handed on or onExit() has run, and deleting null does nothing.
    delete gameState;
    engine::setRetained(loadingNode, static_cast<engine::Node*>(nullptr));
    engine::setRetained(xpBar, static_cast<engine::ProgressTimer*>(nullptr));
    engine::setRetained(coinsLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(distanceLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(recordLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(screenshotSprite, static_cast<engine::Sprite*>(nullptr));
    engine::setRetained(locationSprite, static_cast<engine::Sprite*>(nullptr));
    MissionRows::releaseMembers(star, achLabel, numachLabel);
    engine::setRetained(earnedDollarsLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(xpLabel, static_cast<engine::LabelBMFont*>(nullptr));
    engine::setRetained(xpSprite, static_cast<engine::Sprite*>(nullptr));
}

// ---------------------------------------------------------------------------
// Rules

std::string GameOverLayer::formatRecordDistance(float miles) {
    std::ostringstream out;
    // Without std::fixed the precision counts significant digits, not decimals: 12.34 gives
    // "12.3", 7.28 gives "7.3" and 123.4 gives "123". Trailing zeros are dropped, so 5 gives "5".
    out.precision(miles > 10.0f ? 3 : 2);
    out << miles;
    return out.str();
}

std::string GameOverLayer::newTruckNoticeLine(int truck, bool unlocked) {
    const Truck descriptor(truck);
    // A truck without a price needs no unlocking, so it gets the same line as one already
    // unlocked.
    if (unlocked || descriptor.unlockPrice <= 0) return "Rank reached: ready to drive";
    return "Rank reached: unlock it for " + std::to_string(descriptor.unlockPrice) +
           (descriptor.unlockPrice == 1 ? " dollar" : " dollars");
}

// Zero means that the rank opens no location; playNextAnimation() shows a notice only for numbers
// above zero. The rank must match exactly, so 6 gives 0 although 5 gives 2.
int GameOverLayer::locationOpenedAtRank(int rank) {
    switch (rank) {
    case 5: return 2;
    case 12: return 3;
    case 25: return 4;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Designer file

engine::MenuHandler GameOverLayer::bindMenuSelector(engine::Ref* target, const std::string& name) {
    RIDGEHAUL_BIND_SELECTOR("clickedQuit", onClickedQuit);
    RIDGEHAUL_BIND_SELECTOR("clickedPlayAgain", onClickedPlayAgain);
    return {};
}

bool GameOverLayer::bindMember(engine::Ref* target, const std::string& name, engine::Node* node) {
    RIDGEHAUL_BIND_MEMBER("coinsLabel", engine::LabelBMFont, coinsLabel);
    RIDGEHAUL_BIND_MEMBER("distanceLabel", engine::LabelBMFont, distanceLabel);
    RIDGEHAUL_BIND_MEMBER("recordLabel", engine::LabelBMFont, recordLabel);
    RIDGEHAUL_BIND_MEMBER("screenshotSprite", engine::Sprite, screenshotSprite);
    RIDGEHAUL_BIND_MEMBER("locationSprite", engine::Sprite, locationSprite);
    // MissionRows::bindMember() is not given the target, so whether the member belongs to this
    // screen is tested here.
    if (target == static_cast<engine::Ref*>(this) && MissionRows::bindMember(name, node, star, achLabel, numachLabel))
        return true;
    RIDGEHAUL_BIND_MEMBER("earnedDollarsLabel", engine::LabelBMFont, earnedDollarsLabel);
    RIDGEHAUL_BIND_MEMBER("xpLabel", engine::LabelBMFont, xpLabel);
    RIDGEHAUL_BIND_MEMBER("xpSprite", engine::Sprite, xpSprite);
    return false;
}

void GameOverLayer::onNodeLoaded(engine::Node*, engine::NodeLoader*) {
    engine::log("game over node loaded");
    // Taken while the labels still stand as the designer file placed them; showMissionName()
    // measures from it each time a name changes.
    rowGeometry = MissionRows::noteGeometry(achLabel);
    // Each row sits on a panel of its own, the sprite level with it that is not its star.
    for (int i = 0; i < MissionRows::kRows; ++i) {
        engine::Node* parent = achLabel[i] ? achLabel[i]->getParent() : nullptr;
        if (!parent) continue;
        for (engine::Node* child : parent->getChildren())
            if (child != star[i] && dynamic_cast<engine::Sprite*>(child) &&
                std::abs(child->getPositionY() - rowGeometry.rowY[i]) < 0.5f) {
                rowPanel[i] = child;
                // The file's own scale is kept, so that showMissionName() can stretch a panel
                // again and again without one stretch adding to the last.
                rowPanelScaleY[i] = child->getScaleY();
            }
    }
    // The panels' edges bound the rows: half the rows' pitch above the first and below the last.
    const float half = (rowGeometry.rowY[0] - rowGeometry.rowY[1]) / 2;
    rowGeometry.top = std::max(rowGeometry.top, rowGeometry.rowY[0] + half);
    rowGeometry.bottom = std::min(rowGeometry.bottom, rowGeometry.rowY[MissionRows::kRows - 1] - half);
    engine::DesignerReader* reader = engine::DesignerReader::create(engine::LoaderRegistry::create());
    if (engine::Node* loading = reader->readNodeGraphFromFile(kLoadingFile, this)) {
        loading->setVisible(false);
        // The loading node has no parent until Play Again is pressed, so this reference is what
        // keeps it alive.
        engine::setRetained(loadingNode, loading);
    }
    // Loaded ahead, so that the first bell need not wait for its file.
    engine::AudioEngine::shared().preloadEffect(kBellSound);
}

// Looks a label up by its member name in the designer file. Null means an unknown name or a label
// that was not bound.
engine::LabelBMFont* GameOverLayer::getLabel(const std::string& member) const {
    if (member == "coinsLabel") return coinsLabel;
    if (member == "distanceLabel") return distanceLabel;
    if (member == "recordLabel") return recordLabel;
    if (member == "ach1Label") return achLabel[0];
    if (member == "ach2Label") return achLabel[1];
    if (member == "ach3Label") return achLabel[2];
    if (member == "numachLabel") return numachLabel;
    if (member == "earnedDollarsLabel") return earnedDollarsLabel;
    if (member == "xpLabel") return xpLabel;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Settling the run

void GameOverLayer::setGameState(GameState* state, engine::Texture2D* texture, const engine::Rect& rect) {
    engine::log("setting game state");
    // Passing the state already held must not delete it, as it is used again below.
    if (state != gameState) delete gameState;
    gameState = state;
    if (!state) return;
    auto& store = engine::SettingsStore::shared();

    // Location 2 asks for the frame "loc2_on".
    const std::string locationFrame = "loc" + std::to_string(state->location) + "_on";
    if (locationSprite && !locationSprite->setSpriteFrame(locationFrame))
        engine::log("GameOverLayer: no picture %s for location %d", locationFrame.c_str(), state->location);
    // The engine's snapshot copy is already upright (its rows are turned over
    // when it is read back), so the frame is shown as it is.
    if (screenshotSprite && texture)
        screenshotSprite->setSpriteFrame(engine::SpriteFrame::create(texture, rect));

    if (coinsLabel) coinsLabel->setString(numberWithCommas(state->runCoins));
    if (distanceLabel) {
        char text[32];
        // One decimal is always shown: 12 becomes "12.0" and 12.34 becomes "12.3".
        std::snprintf(text, sizeof text, "%3.1f", static_cast<double>(state->distance));
        distanceLabel->setString(text);
    }

    engine::Analytics::shared().logEvent(
        "GameOver", {{"distance", std::to_string(static_cast<int>(std::floor(state->distance)))},
                     {"time", std::to_string(static_cast<int>(std::floor(state->elapsed)))},
                     {"truck", std::to_string(state->truckNumber)}});
    engine::Analytics::shared().logPageView();

    // A run that ended without health starts the repairs. The moment they finish is stored, not
    // the moment they began, and the notification is set to the same span.
    if (state->health <= 0) {
        store.setIntegerForKey(StoredSettings::kDamageTime, static_cast<int>(WallClock::now() + kRepairSeconds));
        store.flush();
        NotificationX::scheduleNotification(NotificationX::kRepairsFinishedMessage, kRepairSeconds);
    }

    // The record and the missions go to the database in one transaction: all of
    // the run's results or none of them, and one sync instead of one per row in
    // the frame that shows them.
    int missionBonus = 0;
    // Runs inside the transaction, or directly when there is no database, so the labels and rows
    // are filled either way. It writes missionBonus by reference, so the experience can be settled
    // only after it has run.
    auto settleProgress = [&] {
        DBUtil* db = DBUtil::sharedInstance();
        Record* record = db ? db->getRecord(state->location, state->truckNumber) : nullptr;
        // No stored record, or no database to ask, counts as a new record. A distance equal to the
        // record does not.
        if (!record || state->distance > record->distance) {
            if (db) db->updateRecord(state->location, state->truckNumber, state->elapsed, state->distance);
            newRecord = true;
            if (recordLabel) recordLabel->setString(formatRecordDistance(state->distance));
        } else if (recordLabel) {
            recordLabel->setString(formatRecordDistance(record->distance));
        }
        delete record;

        // settleMissions() brings back just the rows this run has missions for.
        MissionRows::hideAll(star, achLabel);
        // The count from before this run's missions; settleMissions() prepares the raised count,
        // which the animation swaps in later.
        if (numachLabel) numachLabel->setString(MissionRows::countLine(state->missionsComplete, state->missionsTotal));

        missionBonus = settleMissions();
    };
    if (DBUtil* db = DBUtil::sharedInstance())
        db->runInOneTransaction(settleProgress);
    else
        settleProgress();

    // Read before settleExperience() adds to the balance, because submitScore() sends the
    // difference between the two.
    const int oldXp = store.getIntegerForKey(StoredSettings::kXp, 0);
    const int newXp = settleExperience(oldXp, missionBonus);
    // Needs barStart, which settleExperience() has just set.
    makeExperienceBar();
    // What the results settle is on disk before the screen shows them.
    store.flushAndWait();
    submitScore(oldXp, newXp);
}

// Shows the run's first three missions at most, pays one dollar for each that is complete and
// returns the experience bonus. Names and counts that are new are only stored here, for
// showAchievements() to bring in.
int GameOverLayer::settleMissions() {
    GameState* state = gameState;
    DBUtil* db = DBUtil::sharedInstance();
    int completed = 0;
    int missionBonus = 0;
    engine::Analytics::Params params;
    for (std::size_t i = 0; i < state->missions.size() && i < 3; ++i) {
        Achievement* mission = state->missions[i].get();
        if (!mission) continue;
        const std::string key = mission->slug + "-" + std::to_string(mission->truck);
        // Stays "false" in the analytics unless completing the mission brings a new one below.
        params[key] = "false";
        MissionRows::showRow(star, achLabel, static_cast<int>(i));
        if (mission->isComplete(state)) {
            ++completed;
            std::vector<Achievement*> added = db ? db->getNewAchievements(state->truckNumber) : std::vector<Achievement*>{};
            // The first mission returned takes over the row later. When none comes back, the
            // dollar is still paid, but there is no bonus and the row keeps its name.
            if (!added.empty()) {
                missionBonus += kMissionBonus;
                newMissionName[i] = added.front()->getFormattedName();
                missionRowChanged[i] = true;
                params[key] = "true";
            }
            // The caller owns the returned missions; only the first one's name was copied out of
            // them.
            for (Achievement* a : added) delete a;
        }
        // The row opens with the mission the run was played for, even when it is complete.
        showMissionName(static_cast<int>(i), mission->getFormattedName());
    }
    if (completed > 0) {
        if (earnedDollarsLabel) earnedDollarsLabel->setString(std::to_string(completed));
        StoredSettings::addToBalance(StoredSettings::kDollars, completed);
        dollarsEarnedShown = true;
        // With 10 missions done before the run and 2 completed in it, the line goes from 10 to 12.
        missionsCountText = MissionRows::countLine(state->missionsComplete + completed, state->missionsTotal);
        missionsCountChanged = true;
    }
    engine::Analytics::shared().logEvent("Achivements", params);
    return missionBonus;
}

// Adds the run's experience to the balance, works out the rank it leads to and returns the new
// balance. Its callers need the bar's two ends and any new location or truck left in the members.
int GameOverLayer::settleExperience(int oldXp, int missionBonus) {
    GameState* state = gameState;
    auto& store = engine::SettingsStore::shared();
    // Three quarters of the coins plus the bonus: 400 coins and a bonus of 50 add 350.
    const int newXp = StoredSettings::addToBalance(StoredSettings::kXp, state->runCoins * 0.75 + missionBonus);

    const int rank = store.getIntegerForKey(StoredSettings::kXpLevel, StoredSettings::kXpLevelFallback);
    // Both ends are measured against the rank held before the run. showAchievements() takes an end
    // above 1 as a bar that fills up and starts again.
    barStart = UserInfoLayer::rankFraction(rank, oldXp);
    barEnd = UserInfoLayer::rankFraction(rank, newXp);
    // Having exactly the next rank's points is not enough; the rank rises only above them.
    if (newXp <= UserInfoLayer::levelXpPoints(UserInfoLayer::nextRank(rank))) {
        if (xpLabel) xpLabel->setString(std::to_string(rank));
    } else {
        int reached = rank;
        // One run may climb several ranks. If ranks 5, 6 and 7 needed 1000, 1500 and 2200 points,
        // 1600 points would lead from rank 4 to 6. At the top rank nextRank() returns the rank
        // itself, which ends the loop.
        while (UserInfoLayer::nextRank(reached) != reached &&
               newXp > UserInfoLayer::levelXpPoints(UserInfoLayer::nextRank(reached)))
            ++reached;
        store.setIntegerForKey(StoredSettings::kXpLevel, reached);
        if (xpLabel) xpLabel->setString(std::to_string(reached));
        newLocation = locationOpenedAtRank(reached);
        // Only the rank reached counts: ranks passed on the way announce nothing.
        const int truck = Truck::unlockTruckAtLevel(reached);
        // Results below 2 announce nothing, and neither does a truck the player has already
        // unlocked.
        if (truck >= 2 && !store.getBoolForKey(StoredSettings::truckUnlockedKey(truck), StoredSettings::kUnlockedFallback))
            newTruck = truck;
    }
    return newXp;
}

void GameOverLayer::makeExperienceBar() {
    // The bar takes its anchor, place and parent from xpSprite, so without that sprite there is no
    // bar and later steps test for it.
    if (!xpSprite || !xpSprite->getParent()) return;
    engine::ProgressTimer* bar = engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName(kBarFrame));
    if (!bar) return;
    bar->setType(engine::ProgressTimer::Type::Bar);
    // A midpoint at the left and a change rate along x only make the bar grow from left to right
    // at full height.
    bar->setMidpoint(engine::Vec2(0, 0));
    bar->setBarChangeRate(engine::Vec2(1, 0));
    bar->setAnchorPoint(xpSprite->getAnchorPoint());
    bar->setPosition(xpSprite->getPosition());
    bar->setName("xpBar");
    xpSprite->getParent()->addChild(bar, xpSprite->getLocalZOrder() + 1);
    // Starts at the old experience; showAchievements() moves it to the new one.
    bar->setPercentage(barStart * 100.0f);
    engine::setRetained(xpBar, bar);
}

void GameOverLayer::submitScore(int oldXp, int newXp) {
    auto& store = engine::SettingsStore::shared();
    const std::string username = store.getStringForKey(StoredSettings::kScoreoidUsername, "");
    const std::string id = store.getStringForKey(StoredSettings::kScoreoidId, "");
    // Without both a stored name and id there is no account to send the score to.
    if (username.empty() || id.empty()) return;
    const bool first = store.getIntegerForKey(StoredSettings::kScoreoidScore, 0) < 1;
    // Sends the run's gain and the new total: going from 1000 to 1350 sends 350 and 1350.
    Scoreoid::sharedInstance()->submitScore(id, username, newXp - oldXp, newXp, first);
}

// ---------------------------------------------------------------------------
// On the stage

void GameOverLayer::onEnter() {
    ScreenLayer::onEnter();
    auto& audio = engine::AudioEngine::shared();
    audio.playEffect(kGameOverSound);
    audio.setBackgroundMusicVolume(0.5f);
    PlayhavenX::preloadPlacement(PlayhavenX::kPrePlayPlacement);
    // No transition effect: the entry is over once the screen is on the stage.
    runAction(engine::Sequence::create(
        {engine::DelayTime::create(kShowDelay), engine::CallFunc::create([this] { showAchievements(); })}));
}

void GameOverLayer::onExit() {
    engine::setRetained(loadingNode, static_cast<engine::Node*>(nullptr));
    engine::setRetained(xpBar, static_cast<engine::ProgressTimer*>(nullptr));
    // A session nobody took (the screen left without its Exit) ends here.
    delete gameState;
    // Cleared because the destructor deletes the state as well.
    gameState = nullptr;
    Scoreoid::sharedInstance()->setListener(nullptr);
    ScreenLayer::onExit();
}

// Swells the node to double size and back to scale 1, in 0.4 seconds altogether.
void GameOverLayer::pulse(engine::Node* node) {
    if (!node) return;
    node->runAction(engine::Sequence::create({engine::ScaleTo::create(0.2f, 2.0f), engine::ScaleTo::create(0.2f, 1.0f)}));
}

// Runs halfway through runLabelChange(). Mission labels go through showMissionName(), since a new
// name may need another number of lines; any other label just takes the text.
void GameOverLayer::changeChangeText(engine::Node* node, const std::string& text) {
    for (int i = 0; i < MissionRows::kRows; ++i)
        if (node && node == achLabel[i]) {
            // The new name is laid out as the first was, then the label change scales it back.
            const float scale = node->getScaleX();
            showMissionName(i, text);
            node->setScale(scale);
            return;
        }
    if (auto* label = dynamic_cast<engine::LabelBMFont*>(node)) label->setString(text);
}

void GameOverLayer::showMissionName(int row, const std::string& name) {
    if (row < 0 || row >= MissionRows::kRows || !achLabel[row]) return;
    engine::Node* parent = achLabel[row]->getParent();
    // The width from the label to the parent's right edge, less a margin of 10: a parent 300 wide
    // with the label at 40 leaves 250.
    const float room = parent ? parent->getContentSize().width - achLabel[row]->getPositionX() - 10 : 0;
    MissionRows::setName(achLabel, rowGeometry, row, name, room);
    // One past the last visible row, so a hidden row between two visible ones still counts.
    int shown = 0;
    for (int i = 0; i < MissionRows::kRows; ++i)
        if (achLabel[i] && achLabel[i]->isVisible()) shown = i + 1;
    MissionRows::layOut(star, achLabel, rowGeometry, shown);
    // A row of two lines gets a panel as tall, the others keep theirs.
    for (int i = 0; i < shown; ++i) {
        if (!rowPanel[i] || !achLabel[i]) continue;
        const float extra = static_cast<float>(MissionRows::lineCount(achLabel[i]) - 1) * rowGeometry.lineHeight;
        const float height = rowPanel[i]->getContentSize().height * rowPanelScaleY[i];
        // Worked out from the file's scale, not the current one. A panel 40 high with one extra
        // line of 16 gets 56 / 40 = 1.4 times its first scale, and goes back to that scale when
        // the name fits on one line.
        rowPanel[i]->setScaleY(height > 0 ? rowPanelScaleY[i] * (height + extra) / height : rowPanelScaleY[i]);
        // The layout above may have moved the label, and its panel follows.
        rowPanel[i]->setPositionY(achLabel[i]->getPositionY());
    }
}

void GameOverLayer::runLabelChange(engine::LabelBMFont* label, const std::string& text) {
    if (!label) return;
    // Fades and shrinks for a quarter of a second, swaps the text while the label is invisible,
    // then brings it back to scale 1 in the same time.
    label->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::FadeOut::create(0.25f), engine::ScaleTo::create(0.25f, 0.5f)}),
         engine::CallFunc::create([this, label, text] { changeChangeText(label, text); }),
         engine::Spawn::create({engine::FadeIn::create(0.25f), engine::ScaleTo::create(0.25f, 1.0f)})}));
}

void GameOverLayer::showAchievements() {
    auto& audio = engine::AudioEngine::shared();
    if (xpBar) {
        // With a start of 0.8 and an end of 1.3 the bar runs from 80 to 100 percent, then from 0
        // to 30, half a second each. Without a new rank it makes a single move of one second.
        if (barEnd > 1.0f) {
            xpBar->runAction(engine::Sequence::create({engine::ProgressFromTo::create(0.5f, barStart * 100.0f, 100.0f),
                                                       engine::ProgressFromTo::create(0.5f, 0.0f, (barEnd - 1.0f) * 100.0f)}));
        } else {
            xpBar->runAction(engine::ProgressFromTo::create(1.0f, barStart * 100.0f, barEnd * 100.0f));
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!missionRowChanged[i]) continue;
        audio.playEffect(kBellSound);
        // One full turn in half a second, as long as the label change beside it.
        if (star[i]) star[i]->runAction(engine::RotateBy::create(0.5f, 360.0f));
        runLabelChange(achLabel[i], newMissionName[i]);
    }
    if (newRecord) {
        audio.playEffect(kBellSound);
        pulse(recordLabel);
    }
    if (dollarsEarnedShown) pulse(earnedDollarsLabel);
    if (missionsCountChanged) runLabelChange(numachLabel, missionsCountText);
    playNextAnimation();
}

void GameOverLayer::playNextAnimation() {
    NoticeLayer* locationNotice = nullptr;
    // The notice's picture is named after the location: 3 gives "loc3_on".
    if (newLocation > 0) {
        locationNotice =
            NoticeLayer::createNotice(kNewLocationFile, this, "loc" + std::to_string(newLocation) + "_on");
        if (locationNotice) addChild(locationNotice, 100);
    }
    if (newTruck > 0) {
        // Above the location notice when both appear.
        if (NoticeLayer* truckNotice =
                NoticeLayer::createNotice(kNewTruckFile, this, "select_truck" + std::to_string(newTruck))) {
            truckNotice->setLine(newTruckNoticeLine(newTruck, StoredSettings::isTruckUnlocked(newTruck)));
            addChild(truckNotice, 101);
        }
    }
}

// ---------------------------------------------------------------------------
// Leaving

void GameOverLayer::onClickedQuit(engine::Ref*) {
    // Set before Exit runs, because timelineCompleted() reads it when the timeline ends.
    quitRequested = true;
    if (animationManager) animationManager->run("Exit");
}

void GameOverLayer::onClickedPlayAgain(engine::Ref*) {
    playAgainRequested = true;
    if (loadingNode) {
        // A second press finds the node already added and only shows it again. Its order of 1000
        // puts it over the notices, which use 100 and 101.
        if (!loadingNode->getParent()) addChild(loadingNode, 1000);
        loadingNode->setVisible(true);
    }
    if (animationManager) animationManager->run("Exit");
}

void GameOverLayer::timelineCompleted(const std::string& name) {
    if (name == "Enter") {
        entered = true;
        return;
    }
    if (name != "Exit") return;
    const float health =
        engine::SettingsStore::shared().getFloatForKey(StoredSettings::kHealth, StoredSettings::kHealthFallback);
    // Without health left, Play Again leads to the map too.
    if (quitRequested || health <= 0) {
        MapLayer* map = MapLayer::createLayer(nullptr);
        // The map is built before the state is let go, so a failure leaves this screen with its
        // run intact.
        if (!map) {
            engine::logWarning("GameOverLayer: the map could not be built; staying on the results");
            return;
        }
        delete gameState;
        // Cleared before the scene changes, because onExit() deletes whatever state is still held.
        gameState = nullptr;
        ScreenHandOver::replaceScene(map);
    } else if (playAgainRequested && gameState) {
        PrePlayLayer* prePlay = PrePlayLayer::createLayer(nullptr);
        if (!prePlay) {
            engine::logWarning("GameOverLayer: the pre-play screen could not be built; staying on the results");
            return;
        }
        GameState* state = gameState;
        gameState = nullptr;  // the pre-play screen owns it from here
        state->reset();
        state->setTruck(state->truckName);
        prePlay->setGameState(state, true);
        ScreenHandOver::replaceScene(prePlay);
    }
}
