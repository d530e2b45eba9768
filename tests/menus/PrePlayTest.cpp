/*
 * Tests the screen before a run, where a truck is chosen, upgraded or bought, together with its
 * missions, records, experience bar and backdrop. Coins, dollars, rank and truck levels live in
 * the settings store, so a test writes them there first, opens the screen with openPrePlay and
 * turns to a truck with pageTo. Choosing a page must bring the upgrade panel and the session's
 * truck number to the same truck, and many checks compare these. The tests on prices and purchases
 * reuse the same fixture, then read back both the store and what the panel shows. A text-wrapping
 * helper is tested on its own, without a screen.
 */
#include <SDL.h>
#include <algorithm>
#include <gtest/gtest.h>

#include "progress/Achievement.h"
#include "screens/CCPagingScrollView.h"
#include "progress/DBUtil.h"
#include "shell/GlobalActions.h"
#include "shell/DesignLayout.h"
#include "shell/GameState.h"
#include "shell/LabelFit.h"
#include "shell/StoredSettings.h"
#include "HostInput.h"
#include "screens/MapLayer.h"
#include "MenuTest.h"
#include "run/PlayLayer.h"
#include "screens/PrePlayLayer.h"
#include "screens/TruckFacts.h"
#include "screens/TruckUpgradeLayer.h"
#include "screens/UserInfoLayer.h"
#include "engine/core/Log.h"
#include "engine/scene/LayerColor.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"

namespace {

using Row = TruckUpgradeLayer::Row;

// Holds the ways to open the screen, turn its pages and read its panel. Pages count from 0 while
// trucks count from 1, and the two follow different orders.
class PrePlayTest : public MenuTest {
protected:
    // The pre-play screen as the map opens it: a fresh session at location 1.
    PrePlayLayer* openPrePlay() {
        // Null when the screen could not be created, so callers assert on the result.
        PrePlayLayer* screen = PrePlayLayer::createLayer();
        if (!screen) return nullptr;
        auto* state = new GameState();
        state->location = 1;
        // The session is given to the screen before it is shown, so the location is known when it
        // enters the stage.
        screen->setGameState(state);
        show(screen);
        settle();
        return dynamic_cast<PrePlayLayer*>(running());
    }

    // Pages to `page` through the next button, as a player does.
    void pageTo(PrePlayLayer* screen, int page) {
        // Goes forward only: a page at or before the current one leaves the screen as it is. The
        // page must be at most 9, the last one, or the loop would never end. The 20 frames let the
        // column come to rest before the next tap.
        while (screen->getTruckScroll()->getCurrentPage() < page) {
            tapNamed(screen, "nextTruck");
            settle(20);
        }
    }

    // Compares the meter with the frame named after the level, for example "meter3" for level 3. A
    // frame that is not in the cache counts as not shown.
    static bool shows(engine::Sprite* meter, int level) {
        auto* frame = engine::SpriteFrameCache::shared().getSpriteFrameByName("meter" + std::to_string(level));
        return frame && meter->isFrameDisplayed(frame);
    }

    // Returns the one visible section of the panel, or null when none is. Two visible at once fail
    // the test here, whatever the caller then compares.
    static engine::Layer* shownSection(TruckUpgradeLayer* panel) {
        engine::Layer* shown = nullptr;
        for (engine::Layer* section : panel->sections())
            if (section->isVisible()) {
                EXPECT_EQ(shown, nullptr) << "more than one section shown";
                shown = section;
            }
        return shown;
    }
};

TEST_F(PrePlayTest, PagesFollowTheTruckOrder) {
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    TruckUpgradeLayer* panel = screen->getTruckUpgradeLayer();
    EXPECT_EQ(panel->getTruck(), 1);
    EXPECT_FALSE(screen->getTruckScroll()->getPrevButton()->isVisible());
    // Indexed by page: page 0 holds truck 1, page 1 truck 7 and page 3 truck 2.
    const int order[] = {1, 7, 8, 2, 3, 4, 5, 6, 9, 10};
    // Starts at 1 because page 0 was checked on opening. The panel and the session are compared
    // separately, as each has to follow the page.
    for (int page = 1; page < 10; ++page) {
        pageTo(screen, page);
        EXPECT_EQ(panel->getTruck(), order[page]) << page;
        EXPECT_EQ(screen->getGameState()->truckNumber, order[page]) << page;
    }
    EXPECT_FALSE(screen->getTruckScroll()->getNextButton()->isVisible());
}

TEST_F(PrePlayTest, TheFirstTruckIsPlayableOnAFreshInstall) {
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    // Shows that the store does not mark truck 1 as unlocked, so its being playable cannot come
    // from that key.
    EXPECT_FALSE(store().getBoolForKey("truck1_unlocked", false));
    EXPECT_TRUE(screen->getPlayButton()->isVisible());
    EXPECT_TRUE(screen->getAchievementsLayer()->isVisible());
    EXPECT_EQ(shownSection(screen->getTruckUpgradeLayer()), screen->getTruckUpgradeLayer()->getUpgradeLayer());
}

TEST_F(PrePlayTest, TheTrophyShowsTheSelectedTrucksBestHereOrHides) {
    // Truck 1's best at location 1 and truck 8's at another location only.
    ASSERT_TRUE(DBUtil::sharedInstance()->updateRecord(1, 1, 300.0f, 7.84f));
    // The first number is the location, the second the truck. This record belongs to location 2,
    // so its 12.34 must not turn up on the screen for location 1.
    ASSERT_TRUE(DBUtil::sharedInstance()->updateRecord(2, 8, 300.0f, 12.34f));
    store().setIntegerForKey("xplevel", 3);
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->getBestLabel(), nullptr);
    ASSERT_NE(screen->getTrophy(), nullptr);
    EXPECT_TRUE(screen->getTrophy()->isVisible());
    EXPECT_TRUE(screen->getBestLabel()->isVisible());
    // The stored 7.84 is shown with one decimal.
    EXPECT_EQ(text(screen->getBestLabel()), "7.8");
    pageTo(screen, 2); // truck 8: no record at this location
    EXPECT_FALSE(screen->getTrophy()->isVisible());
    EXPECT_FALSE(screen->getBestLabel()->isVisible());
    // Going back to truck 1 has to bring the trophy out again, not only leave it hidden from the
    // truck before.
    screen->selectTruck(1);
    EXPECT_TRUE(screen->getTrophy()->isVisible());
    EXPECT_EQ(text(screen->getBestLabel()), "7.8");
}

TEST_F(PrePlayTest, MissionsAreShownAndToppedUpToThree) {
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    GameState* state = screen->getGameState();
    // An assertion, because the loop below indexes the three missions. Stars and labels count from
    // 1 and the list from 0, hence i - 1.
    ASSERT_EQ(state->missions.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(screen->getStar(i)->isVisible()) << i;
        // The name as shown, a long one on two lines.
        std::string shown = text(screen->getMissionLabel(i));
        // Undoes the wrapping: a name is broken at a space, so turning the break back into a space
        // gives the full name.
        std::replace(shown.begin(), shown.end(), '\n', ' ');
        EXPECT_EQ(shown, state->missions[i - 1]->getFormattedName()) << i;
    }
    EXPECT_EQ(text(screen->getMissionsLine()), "0 of " + std::to_string(state->missionsTotal) + " missions complete");
    EXPECT_GT(state->missionsTotal, 3);
    // The truck keeps the same three missions when it is shown again.
    std::string first = state->missions[0]->getFormattedName();
    // Selects the truck that is already shown, which must neither draw new missions nor add to the
    // three.
    screen->selectTruck(1);
    ASSERT_EQ(state->missions.size(), 3u);
    EXPECT_EQ(state->missions[0]->getFormattedName(), first);
    // Read before a frame has run, so the layer still stands at the start of its pop. Twenty
    // frames later it is back at full size.
    EXPECT_FLOAT_EQ(screen->getAchievementsLayer()->getScale(), 0.0f);  // pops in again
    settle(20);
    EXPECT_FLOAT_EQ(screen->getAchievementsLayer()->getScale(), 1.0f);
}

// "Deliver 2 pieces of cargo in one run", one of a new player's three, is wider
// than the missions panel at the designer file's size.
TEST_F(PrePlayTest, EveryMissionLineFitsThePanel) {
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    for (int i = 1; i <= 3; ++i) {
        engine::Node* line = screen->getMissionLabel(i);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(line->getParent(), nullptr);
        float right = line->getPositionX() + line->getContentSize().width * line->getScaleX();
        EXPECT_LE(right, line->getParent()->getContentSize().width) << text(line);
        // Keeps a line from being made to fit simply by shrinking it beyond reading.
        EXPECT_GT(line->getScaleX(), 0.4f) << text(line);
    }
    // A name too long for one line wraps to two at the size of the other rows
    // instead of shrinking below it, and the rows keep clear of each other.
    bool wrapped = false;
    for (int i = 1; i <= 3; ++i) {
        engine::Node* line = screen->getMissionLabel(i);
        wrapped |= text(line).find('\n') != std::string::npos;
        // The three rows share the first row's scale, so a long name is not set smaller than its
        // neighbours.
        EXPECT_FLOAT_EQ(line->getScaleX(), screen->getMissionLabel(1)->getScaleX()) << text(line);
        // The first row has none above it to compare with.
        if (i == 1) continue;
        engine::Node* above = screen->getMissionLabel(i - 1);
        const engine::Rect upper = above->getBoundingBox(), lower = line->getBoundingBox();
        // The y axis points up, so the lower row's top edge must not pass the bottom edge of the
        // row above. The 0.01 allows for rounding.
        EXPECT_LE(lower.getMaxY(), upper.getMinY() + 0.01f) << text(above) << " / " << text(line);
    }
    // Without a wrapped name the checks above would pass without having met the case they are
    // meant for.
    EXPECT_TRUE(wrapped) << "the shipped missions include one too long for a line";
}

// How a name is broken: at the space that leaves the two lines most even, only when needed.
TEST(LabelFitTest, ANameTooLongBreaksAtItsMostEvenSpace) {
    // A width of 100 fits into 200, so the name comes back unchanged, although it has spaces to
    // break at.
    EXPECT_EQ(LabelFit::wrapInTwo("Drive half a mile", 100, 1, 200), "Drive half a mile");
    // 300 does not fit into 200. A break before "of" gives 16 and 19 characters, one after it 19
    // and 16: equally even, and the earlier one is expected.
    EXPECT_EQ(LabelFit::wrapInTwo("Deliver 2 pieces of cargo in one run", 300, 1, 200), "Deliver 2 pieces\nof cargo in one run");
    // With no space to break at, the name stays whole even though it is too wide.
    EXPECT_EQ(LabelFit::wrapInTwo("Supercalifragilistic", 300, 1, 200), "Supercalifragilistic");
    EXPECT_EQ(LabelFit::wrapInTwo("", 0, 1, 200), "");
}

// A refused upgrade's slip once sat left of the price, over the row's meter. At
// the design sizes of a 960x640 and a 1024x768 screen, no row's slip covers any
// meter, and it stays on the screen.
TEST_F(PrePlayTest, ARefusalCoversNoMeter) {
    // Converts two opposite corners and sorts them with min and abs, so the box has its origin at
    // the lower left and no negative size whichever way the node is scaled.
    auto screenBox = [](const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    for (const auto& [w, h] : {std::pair{960.0f, 640.0f}, std::pair{1024.0f, 768.0f}}) {
        const DesignLayout design = DesignLayout::choose(w, h, true);
        SCOPED_TRACE(std::to_string(design.width) + "x" + std::to_string(design.height));
        // Has to come before the screen is opened, which is laid out for this size. SetUp puts
        // 480x320 back for the next test.
        engine::Director::shared().setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::ShowAll);
        // With no coins at all, a tap on any of the three rows is refused.
        store().setIntegerForKey("coins", 0);
        PrePlayLayer* screen = openPrePlay();
        ASSERT_NE(screen, nullptr);
        TruckUpgradeLayer* panel = screen->getTruckUpgradeLayer();
        for (Row row : {Row::Engine, Row::Shocks, Row::Tires}) {
            tap(panel->getMenu(row));
            // One frame only, so the slip is measured while it is still on the screen.
            settle(1);
            // The slip is a sibling of the row's price label and is found by its fixed name.
            engine::Node* slip = panel->getPriceLabel(row)->getParent()->getChildByName(GlobalActions::kRefusalName);
            ASSERT_NE(slip, nullptr) << static_cast<int>(row);
            const engine::Rect slipBox = screenBox(slip);
            // Compares the slip with the meters of the three rows, its own included, since it
            // could also reach into a row above or below.
            for (Row other : {Row::Engine, Row::Shocks, Row::Tires})
                EXPECT_FALSE(slipBox.intersectsRect(screenBox(panel->getMeter(other))))
                    << "slip of row " << static_cast<int>(row) << " over the meter of row " << static_cast<int>(other);
            EXPECT_GE(slipBox.getMinX(), 0.0f);
            EXPECT_GE(slipBox.getMinY(), 0.0f);
            EXPECT_LE(slipBox.getMaxX(), design.width);
            EXPECT_LE(slipBox.getMaxY(), design.height);
        }
    }
}

TEST_F(PrePlayTest, ALockedTruckShowsNoMissionsAndNoPlay) {
    struct Case {
        const char* what;
        int rank;
        int page;
    };
    // Page 2 holds truck 8 (rank 2, 5 dollars); page 3 truck 2 (rank 4).
    for (const Case& c : {Case{"rank too low", 1, 3}, Case{"rank reached, not yet bought", 2, 2}}) {
        SCOPED_TRACE(c.what);
        store().setIntegerForKey("xplevel", c.rank);
        PrePlayLayer* screen = openPrePlay();
        ASSERT_NE(screen, nullptr);
        pageTo(screen, c.page);
        EXPECT_FALSE(screen->getPlayButton()->isVisible());
        EXPECT_FALSE(screen->getAchievementsLayer()->isVisible());
    }
}

TEST_F(PrePlayTest, PagingPopsTheSectionsButEnteringDoesNot) {
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    engine::Layer* upgrades = screen->getTruckUpgradeLayer()->getUpgradeLayer();
    // Already at full size after opening, because the pop belongs to a change of page.
    EXPECT_FLOAT_EQ(upgrades->getScale(), 1.0f);
    tapNamed(screen, "nextTruck");
    // Page 1 holds truck 7, whose section is this one and not the upgrades.
    engine::Layer* share = screen->getTruckUpgradeLayer()->getFbLayer();
    // Checked before any frame has run: the tap itself sets the section to nothing, so it is not
    // seen at full size first.
    EXPECT_FLOAT_EQ(share->getScale(), 0.0f);
    // Follows the scale frame by frame to catch the overshoot. It has to rise above 1.05 and still
    // come to rest at exactly 1.
    float highest = 0;
    for (int i = 0; i < 20; ++i) {
        stepFrames(1);
        highest = std::max(highest, share->getScale());
    }
    EXPECT_GT(highest, 1.05f);
    EXPECT_FLOAT_EQ(share->getScale(), 1.0f);
}

TEST_F(PrePlayTest, ANewPlayersExperienceBarIsEmpty) {
    struct Case {
        int rank, xp;
        float percent;
    };
    // Rank 1 runs from 6 to 133 points.
    for (const Case& c : {Case{1, 0, 0}, Case{1, 133, 100}, Case{2, 213, 50}}) {
        SCOPED_TRACE(c.xp);
        store().setIntegerForKey("xplevel", c.rank);
        store().setIntegerForKey("xp", c.xp);
        PrePlayLayer* screen = openPrePlay();
        ASSERT_NE(screen, nullptr);
        EXPECT_NEAR(screen->getUserInfoLayer()->getXpBar()->getPercentage(), c.percent, 0.01f);
        EXPECT_EQ(text(screen->getUserInfoLayer()->getRankLabel()), std::to_string(c.rank));
    }
    EXPECT_EQ(UserInfoLayer::levelXpPoints(1), 6);
    EXPECT_EQ(UserInfoLayer::levelXpPoints(12), 4092);
    EXPECT_EQ(UserInfoLayer::levelXpPoints(25), 21150);
}

TEST_F(PrePlayTest, BackReturnsToTheMapAndPlayStartsTheRun) {
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    tapNamed(screen, "backBtn");
    settle();
    EXPECT_NE(dynamic_cast<MapLayer*>(running()), nullptr);

    // The first screen left the stage when Back was pressed, so the second half opens a new one
    // with a new session.
    screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    tapNamed(screen, "playBtn");
    // No frame has run since the tap: the loading sign has to be up before the run is built.
    EXPECT_TRUE(screen->getLoadingNode()->isVisible());
    settle();
    auto* run = dynamic_cast<PlayLayer*>(running());
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->getGameState(), nullptr);
    // A run that leaves the stage unfinished only forgets its session.
    GameState* session = run->getGameState();
    // The stage is cleared first and the session deleted after it, so that no run is left on the
    // stage pointing to a deleted session. The pointer was taken beforehand because the run goes
    // with the scene.
    engine::Director::shared().reset();
    delete session;
}

// The screen opens on the truck last driven away in: from the map at another
// location, and after the game was closed and opened again (the store read
// back from its file).
TEST_F(PrePlayTest, ItOpensOnTheTruckLastPlayed) {
    // Rank and unlock key together make truck 8 playable. Without them the play button would be
    // hidden on its page.
    store().setIntegerForKey(StoredSettings::kXpLevel, 20);
    store().setBoolForKey(StoredSettings::truckUnlockedKey(8), true);
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    pageTo(screen, PrePlayLayer::pageOfTruck(8));
    tapNamed(screen, "playBtn");
    settle();
    auto* run = dynamic_cast<PlayLayer*>(running());
    ASSERT_NE(run, nullptr);
    GameState* session = run->getGameState();
    EXPECT_EQ(session->truckNumber, 8);
    engine::Director::shared().reset();
    delete session;

    // The first round reads the store as it stands in memory, the second closes it and opens it
    // again. Only a value that reached the file survives the second.
    for (bool relaunch : {false, true}) {
        if (relaunch) {
            engine::SettingsStore::shared().close();
            // Opens the same file in the test's data folder that was in use before, as a new start
            // of the game would.
            engine::SettingsStore::shared().open(dataDir.file(engine::SettingsStore::kFileName));
        }
        screen = PrePlayLayer::createLayer();
        ASSERT_NE(screen, nullptr);
        auto* state = new GameState();
        // Another location than the one played, so the remembered truck must not depend on the
        // place.
        state->location = 3;
        screen->setGameState(state);
        show(screen);
        settle();
        EXPECT_EQ(screen->getTruckScroll()->getCurrentPage(), PrePlayLayer::pageOfTruck(8)) << relaunch;
        EXPECT_EQ(screen->getTruckUpgradeLayer()->getTruck(), 8) << relaunch;
        // The session has to be moved to truck 8 as well, or a run started from here would use
        // another truck than the one shown.
        EXPECT_EQ(screen->getGameState()->truckNumber, 8) << relaunch;
        engine::Director::shared().reset();
    }
}

// The showroom stands at the chosen location: its backdrop replaces the farm.
TEST_F(PrePlayTest, TheBackdropIsTheChosenLocations) {
    // The screen is opened by hand here because openPrePlay is fixed to location 1.
    for (int location : {1, 3, 5}) {
        PrePlayLayer* screen = PrePlayLayer::createLayer();
        ASSERT_NE(screen, nullptr);
        auto* state = new GameState();
        state->location = location;
        screen->setGameState(state);
        show(screen);
        settle();
        engine::Node* backdrop = screen->getChildByName(PrePlayLayer::kLocationBackdropName);
        ASSERT_NE(backdrop, nullptr) << location;
        EXPECT_TRUE(backdrop->isVisible());
        // The designer file's own backdrop stays in the tree but is hidden behind the new one's
        // back.
        EXPECT_FALSE(screen->findDescendantByName("backdrop")->isVisible()) << location;
        // Its own sky, drawn under everything else.
        bool ownSky = false;
        // Looks for a sprite whose texture path names this location, for example "location3_sky".
        // Children that are not sprites, or have no texture, are passed over.
        for (engine::Node* child : backdrop->getChildren())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
                ownSky |= sprite->getTexture() &&
                          sprite->getTexture()->getPath().find("location" + std::to_string(location) + "_sky") !=
                              std::string::npos;
        EXPECT_TRUE(ownSky) << location;
        engine::Director::shared().reset();
    }
}

// The carousel names each truck's kind and shows its engine, power and grip
// from the truck table: now (at its upgrades) and fully upgraded, on one scale
// for every truck; an upgrade bought moves the bar on at once.
TEST_F(PrePlayTest, TheCarouselNamesEachTruckAndBarsItsFigures) {
    using Stat = TruckFacts::Stat;
    store().setIntegerForKey(StoredSettings::kXpLevel, 30);
    // More than the 50 coins of the first engine upgrade bought further down.
    store().setIntegerForKey(StoredSettings::kCoins, 500);
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    TruckFacts* facts = screen->getTruckFacts();
    ASSERT_NE(facts, nullptr);
    // Indexed by truck number, so the unused place 0 is left empty.
    const char* kinds[] = {"", "Pickup", "Flatbed", "Tow truck", "Farm truck", "Heavy hauler",
                           "Van", "Monster truck", "Jeep", "Dump truck", "Big rig"};
    bool someFull = false;
    for (int page = 0; page < PrePlayLayer::kPageCount; ++page) {
        pageTo(screen, page);
        // The page is turned into a truck number first, as the names above are not in page order.
        const int truck = PrePlayLayer::kTruckPageOrder[static_cast<std::size_t>(page)];
        SCOPED_TRACE(truck);
        EXPECT_EQ(facts->getNameLabel()->getString(), kinds[truck]);
        for (Stat stat : {Stat::Engine, Stat::Power, Stat::Grip}) {
            const float now = facts->getNowBar(stat)->getContentSize().width;
            const float full = facts->getFullBar(stat)->getContentSize().width;
            EXPECT_GT(now, 0);
            EXPECT_LT(now, full) << "level 1 is short of fully upgraded";
            EXPECT_LE(full, TruckFacts::kBarWidth + 0.01f);
            // Remembers whether any bar comes within 0.01 of the full width. Together with the
            // upper limit this shows that the scale is neither too small nor larger than the best
            // truck needs.
            someFull |= full > TruckFacts::kBarWidth - 0.01f;
        }
    }
    EXPECT_TRUE(someFull) << "the best truck fills the scale";
    // Trucks differ: the big rig's engine is not the pickup's.
    EXPECT_NE(TruckFacts::full(1, Stat::Engine), TruckFacts::full(10, Stat::Engine));

    // pageTo only goes forward, so the way back to truck 1 uses the other button.
    while (screen->getTruckScroll()->getCurrentPage() > 0) {
        tapNamed(screen, "prevTruck");
        settle(20);
    }
    ASSERT_EQ(facts->getTruck(), 1);
    const float before = facts->getNowBar(Stat::Engine)->getContentSize().width;
    // Kept to show that an engine upgrade leaves the grip bar alone.
    const float grip = facts->getNowBar(Stat::Grip)->getContentSize().width;
    tap(screen->getTruckUpgradeLayer()->getMenu(TruckUpgradeLayer::Row::Engine));
    // Read straight after the tap, with no frame between, since the bar has to move on with the
    // purchase.
    EXPECT_GT(facts->getNowBar(Stat::Engine)->getContentSize().width, before);
    EXPECT_FLOAT_EQ(facts->getNowBar(Stat::Grip)->getContentSize().width, grip);
    // Written past the panel, so the bars have to be refreshed by show below. Engine and tires at
    // level 5 are enough to fill the three bars; the shocks are not touched.
    store().setIntegerForKey(StoredSettings::truckEngineKey(1), 5);
    store().setIntegerForKey(StoredSettings::truckTiresKey(1), 5);
    facts->show(1);
    for (Stat stat : {Stat::Engine, Stat::Power, Stat::Grip})
        EXPECT_FLOAT_EQ(facts->getNowBar(stat)->getContentSize().width, facts->getFullBar(stat)->getContentSize().width);
}

// A value the game never writes leaves the screen on the first page.
TEST_F(PrePlayTest, AStrangeLastTruckOpensTheFirstPage) {
    // Truck numbers run from 1 to 10, so these lie just below, just above and on the negative
    // side.
    for (int stored : {0, 11, -3}) {
        store().setIntegerForKey(StoredSettings::kLastTruck, stored);
        PrePlayLayer* screen = openPrePlay();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->getTruckScroll()->getCurrentPage(), 0) << stored;
        // The session must get truck 1 too, not the stored number.
        EXPECT_EQ(screen->getGameState()->truckNumber, 1) << stored;
        engine::Director::shared().reset();
    }
}

// The mouse drags the truck column through the desktop host's input, as the
// player does; the drag either ends with the button let go or is cancelled by
// the window losing the focus. Either way the column settles on a page whose
// truck, resting place and arrows agree.
TEST_F(PrePlayTest, TheTruckColumnAlwaysSettlesOnAPageWithItsArrows) {
    // One drag of the column and the state it has to end in. A drag is either released or
    // cancelled, and a release may be followed by a tap while the column is still moving.
    struct Case {
        const char* what;
        int fromPage;
        float dragBy;  // points the container moves, upwards towards later pages
        bool cancelled;
        int settlesOn;
        bool prevShown, nextShown;
        bool tappedWhileSettling = false;  // a finger stops the settle and lifts without moving
    };
    // The resting places lie 60 points apart. A cancelled drag of 40 is past the middle and goes
    // on to the next page, one of 20 goes back, and one of 100 beyond page 9 returns to page 9.
    // The drags of exactly 60 leave no distance to travel, yet page, truck and arrows still have
    // to change.
    const Case cases[] = {
        {"released exactly on the next page's resting place", 0, 60, false, 1, true, true},
        {"released exactly on the last page's resting place", 8, 60, false, 9, true, false},
        {"released exactly back on the first page", 1, -60, false, 0, false, true},
        {"cancelled nearer the next page", 0, 40, true, 1, true, true},
        {"cancelled nearer the page it started on", 4, 20, true, 4, true, true},
        {"cancelled past the last page", 9, 100, true, 9, true, false},
        {"released, then tapped before it has settled", 3, 40, false, 4, true, true, true},
    };
    const int order[] = {1, 7, 8, 2, 3, 4, 5, 6, 9, 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrePlayLayer* screen = openPrePlay();
        ASSERT_NE(screen, nullptr);
        CCPagingScrollView* pages = screen->getTruckScroll();
        pageTo(screen, c.fromPage);
        settle(20);
        ASSERT_EQ(pages->getCurrentPage(), c.fromPage);

        // Window points for the view's own: the column may sit scaled in the screen.
        engine::Vec2 middle = pages->convertToWorldSpace(engine::Vec2(100, 30));
        // The world distance that one point of the view covers. If the column were scaled to 0.8,
        // a drag of 60 of its own points would need 48 in the world.
        float perPoint = pages->convertToWorldSpace(engine::Vec2(100, 31)).y - middle.y;
        HostInput input({});
        input.touchBegan(middle);
        input.touchMoved(middle + engine::Vec2(0, c.dragBy * perPoint / 2));
        input.touchMoved(middle + engine::Vec2(0, c.dragBy * perPoint));
        float released = pages->getContentOffset().y;
        // The content has to follow the finger one to one, even 100 points beyond the last page,
        // or the cases would not start from the place they describe.
        ASSERT_FLOAT_EQ(released, pages->offsetForPage(c.fromPage).y + c.dragBy);
        if (c.cancelled) {
            // Losing the focus takes the place of letting go: no touchEnded is sent in this
            // branch, and the column still has to settle by itself.
            SDL_Event focus{};
            focus.type = SDL_WINDOWEVENT;
            focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            input.handle(focus);
            focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            input.handle(focus);
        } else {
            if (!c.tappedWhileSettling) {
                // Compares without tolerance on purpose, as this case is about a release with
                // nothing left to animate. The tapped case lets go at 40 of 60 points and is left
                // out.
                ASSERT_EQ(released, pages->offsetForPage(c.settlesOn).y) << "not released on the resting place";
            }
            input.touchEnded(middle + engine::Vec2(0, c.dragBy * perPoint));
        }
        if (c.tappedWhileSettling) {
            // Three frames bring the column part of the way. The assertion after it makes sure it
            // is still moving when the finger comes down.
            stepFrames(3);
            ASSERT_NE(pages->getContentOffset().y, pages->offsetForPage(c.settlesOn).y) << "settled already";
            // Touching stops the movement and lifting without a drag must start it again, or the
            // column would stay between two pages.
            input.touchBegan(middle);
            input.touchEnded(middle);
        }
        settle(20);
        EXPECT_EQ(pages->getCurrentPage(), c.settlesOn);
        EXPECT_FLOAT_EQ(pages->getContentOffset().y, pages->offsetForPage(c.settlesOn).y);
        EXPECT_EQ(pages->getPrevButton()->isVisible(), c.prevShown);
        EXPECT_EQ(pages->getNextButton()->isVisible(), c.nextShown);
        // The panel and the session are checked besides the page, since a column resting in the
        // right place could still leave them on the old truck.
        EXPECT_EQ(screen->getTruckUpgradeLayer()->getTruck(), order[c.settlesOn]);
        EXPECT_EQ(screen->getGameState()->truckNumber, order[c.settlesOn]);
        EXPECT_FALSE(pages->isDragging());
    }
}

class TruckUpgradeTest : public PrePlayTest {};

TEST_F(TruckUpgradeTest, UpgradesCostTheirPriceOrNothing) {
    struct Case {
        int coins;
        int coinsLeft;
        int level;
        const char* price;
    };
    // The first level costs 50. With 200 coins 150 are left, 50 is exactly enough and leaves 0,
    // and 49 buys nothing. After a purchase the row shows level 2 and its next price, 150.
    for (const Case& c : {Case{200, 150, 2, "150"}, Case{50, 0, 2, "150"}, Case{49, 49, 1, "50"}}) {
        SCOPED_TRACE(c.coins);
        store().setIntegerForKey("coins", c.coins);
        // The store lives on between the rounds, so the level bought in the round before is set
        // back to 1.
        store().setIntegerForKey("truck1_engine", 1);
        PrePlayLayer* screen = openPrePlay();
        ASSERT_NE(screen, nullptr);
        TruckUpgradeLayer* panel = screen->getTruckUpgradeLayer();
        for (Row row : {Row::Engine, Row::Shocks, Row::Tires}) {
            EXPECT_TRUE(shows(panel->getMeter(row), 1));
            EXPECT_EQ(text(panel->getPriceLabel(row)), "50");
        }
        // Before any press an unaffordable price is in the warning colour and its
        // button dimmed, still enabled so the focus reaches it.
        EXPECT_EQ(panel->getPriceLabel(Row::Engine)->getColor() == GlobalActions::kWarningColor, c.coins < 50);
        EXPECT_EQ(panel->getMenu(Row::Engine)->getOpacity(), c.coins < 50 ? GlobalActions::kDimmedButton : 255);
        EXPECT_TRUE(panel->getMenu(Row::Engine)->isEnabled());
        // Leaves only the sounds of the tap below for the check on clang and refusal.
        audio().clearCalls();
        tap(panel->getMenu(Row::Engine));
        // The slip exists only after a refusal. It is looked for beside the price label, where it
        // is added.
        engine::Node* slip = panel->getPriceLabel(Row::Engine)->getParent()->getChildByName(GlobalActions::kRefusalName);
        EXPECT_EQ(slip != nullptr, c.coins < 50);
        if (slip) {
            auto* words = dynamic_cast<engine::LabelTTF*>(slip->getChildren().at(0));
            ASSERT_NE(words, nullptr);
            // 50 - 49 leaves 1 missing, which takes the singular "coin". The next line fixes the
            // wording itself.
            EXPECT_EQ(words->getString(), GlobalActions::shortfall(50 - c.coins, "coin", "coins"));
            EXPECT_EQ(words->getString(), "1 more coin needed");
        }
        // After buying, what is left may no longer pay for the next level.
        EXPECT_EQ(panel->getPriceLabel(Row::Engine)->getColor() == GlobalActions::kWarningColor,
                  c.coinsLeft < std::stoi(c.price));
        // The default of -1 tells a missing key from a true balance of 0.
        EXPECT_EQ(store().getIntegerForKey("coins", -1), c.coinsLeft);
        EXPECT_EQ(store().getIntegerForKey("truck1_engine", 1), c.level);
        EXPECT_TRUE(shows(panel->getMeter(Row::Engine), c.level));
        EXPECT_EQ(text(panel->getPriceLabel(Row::Engine)), c.price);
        EXPECT_EQ(text(screen->getUserInfoLayer()->getCoinsLabel()), std::to_string(c.coinsLeft));
        // Exactly one of the two sounds belongs to each outcome: the clang to a purchase, the
        // other to a refusal.
        bool clanged = false, refused = false;
        for (const std::string& call : audio().calls()) {
            clanged |= call.find("metal-clang.mp3") != std::string::npos;
            refused |= call.find("refuse.mp3") != std::string::npos;
        }
        EXPECT_EQ(clanged, c.coins >= 50);
        // Too few coins: the price shakes and the refusal sounds.
        EXPECT_EQ(refused, c.coins < 50);
        EXPECT_EQ(panel->getPriceLabel(Row::Engine)->getActionByTag(GlobalActions::kShakeTag) != nullptr, c.coins < 50);
        // The other rows are untouched.
        EXPECT_EQ(store().getIntegerForKey("truck1_shocks", 1), 1);
    }
}

// A three-digit price keeps clear of its coin icon and its UPGRADE button, and
// the panel keeps clear of the right edge of a 4:3 or 3:2 screen.
TEST_F(TruckUpgradeTest, PricesKeepClearOfTheirIconsAndButtons) {
    // At level 4 the next step costs 350, the three-digit price this test needs in each row.
    for (const char* key : {"truck1_engine", "truck1_shocks", "truck1_tires"}) store().setIntegerForKey(key, 4);
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    TruckUpgradeLayer* panel = screen->getTruckUpgradeLayer();
    // Measures in world coordinates because the price, its icon and its button are compared across
    // nodes.
    auto worldBox = [](const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        const engine::AffineTransform t = node->nodeToWorldTransform();
        const engine::Vec2 a = t.apply({0, 0}), b = t.apply({size.width, size.height});
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    };
    for (Row row : {Row::Engine, Row::Shocks, Row::Tires}) {
        ASSERT_EQ(text(panel->getPriceLabel(row)), "350");
        // The glyphs' own box, without the line's padding above and below.
        engine::Rect price = worldBox(panel->getPriceLabel(row));
        const engine::Rect coin = worldBox(panel->getCoinIcon(row)), button = worldBox(panel->getMenu(row));
        // The icon stands left of the price and the button right of it, with at least one point of
        // air on either side. An overlap would make the difference negative.
        EXPECT_GE(price.origin.x - (coin.origin.x + coin.size.width), 1.0f) << static_cast<int>(row);
        EXPECT_GE(button.origin.x - (price.origin.x + price.size.width), 1.0f) << static_cast<int>(row);
    }
    // Takes the first child of the panel's parent as the back whose right edge is measured, and
    // gives null if the panel has no parent.
    const engine::Node* back = panel->getParent() ? panel->getParent()->getChildren().front() : nullptr;
    ASSERT_NE(back, nullptr);
    const engine::Rect box = worldBox(back);
    // 480 is the design width set in SetUp. The back has to end at least 2 points before it.
    EXPECT_LE(box.origin.x + box.size.width, 480.0f - 2.0f) << "the panel touches the right edge";
}

TEST_F(TruckUpgradeTest, TheTopLevelHidesTheRowsButton) {
    // Level 5 is the top, so the tires have nothing left to sell, while the engine at 4 is one
    // purchase away from it.
    store().setIntegerForKey("truck1_tires", 5);
    store().setIntegerForKey("truck1_engine", 4);
    // Rank and unlock key make truck 8 ours, so that its page shows the upgrade rows at the end of
    // the test.
    store().setIntegerForKey("xplevel", 2);
    store().setBoolForKey("truck8_unlocked", true);
    store().setIntegerForKey("coins", 1000);
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    TruckUpgradeLayer* panel = screen->getTruckUpgradeLayer();
    EXPECT_TRUE(shows(panel->getMeter(Row::Tires), 5));
    EXPECT_FALSE(panel->getMenu(Row::Tires)->isVisible());
    // Hiding alone is not enough: the button must be disabled as well.
    EXPECT_FALSE(panel->getMenu(Row::Tires)->isEnabled());
    EXPECT_FALSE(panel->getPriceLabel(Row::Tires)->isVisible());
    EXPECT_FALSE(panel->getCoinIcon(Row::Tires)->isVisible());
    EXPECT_EQ(text(panel->getPriceLabel(Row::Engine)), "350");
    tap(panel->getMenu(Row::Engine));
    // 1000 - 350 leaves 650. That purchase reaches level 5, so the engine row loses its button at
    // once.
    EXPECT_EQ(store().getIntegerForKey("coins", -1), 650);
    EXPECT_FALSE(panel->getMenu(Row::Engine)->isVisible());
    // Another truck below the top level shows its button and price again.
    pageTo(screen, 2);
    ASSERT_EQ(panel->getTruck(), 8);
    // Levels are kept per truck. Truck 8 is still at level 1, so the row hidden for truck 1 has to
    // come back with the first price.
    EXPECT_TRUE(panel->getMenu(Row::Tires)->isVisible());
    EXPECT_EQ(text(panel->getPriceLabel(Row::Tires)), "50");
}

TEST_F(TruckUpgradeTest, ATruckOpensAtItsRankAndSellsForDollars) {
    // Truck 5 is on page 6; it needs rank 13 and 15 dollars.
    store().setIntegerForKey("xplevel", 4);
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    TruckUpgradeLayer* panel = screen->getTruckUpgradeLayer();
    pageTo(screen, 6);
    ASSERT_EQ(panel->getTruck(), 5);
    // Below the required rank the panel only tells when the truck opens and offers no purchase.
    EXPECT_EQ(shownSection(panel), panel->getAvailableLayer());
    EXPECT_EQ(text(panel->getAvailableLabel()), "Unlocks at rank 13");

    struct Case {
        int dollars;
        int left;
        bool unlocked;
    };
    // One dollar short first, then the exact price. The order matters, because the second round
    // leaves the truck unlocked in the store.
    for (const Case& c : {Case{14, 14, false}, Case{15, 0, true}}) {
        SCOPED_TRACE(c.dollars);
        store().setIntegerForKey("xplevel", 13);
        store().setIntegerForKey("dollars", c.dollars);
        // Opened anew so that the rank and dollars just written are read.
        screen = openPrePlay();
        ASSERT_NE(screen, nullptr);
        panel = screen->getTruckUpgradeLayer();
        pageTo(screen, 6);
        EXPECT_EQ(shownSection(panel), panel->getUnlockLayer());
        EXPECT_EQ(text(panel->getUnlockLabel()), "15");
        audio().clearCalls();
        tapNamed(panel->getUnlockLayer(), "unlockBtn");
        // The price shakes only when the purchase is refused.
        EXPECT_EQ(panel->getUnlockLabel()->getActionByTag(GlobalActions::kShakeTag) != nullptr, !c.unlocked);
        bool refused = false;
        for (const std::string& call : audio().calls()) refused |= call.find("refuse.mp3") != std::string::npos;
        EXPECT_EQ(refused, !c.unlocked);
        EXPECT_EQ(store().getIntegerForKey("dollars", -1), c.left);
        EXPECT_EQ(store().getBoolForKey("truck5_unlocked", false), c.unlocked);
        // A purchase swaps the unlock section for the upgrades straight after the tap. A refusal
        // leaves the section where it was.
        EXPECT_EQ(shownSection(panel), c.unlocked ? panel->getUpgradeLayer() : panel->getUnlockLayer());
        EXPECT_EQ(screen->getPlayButton()->isVisible(), c.unlocked);
        EXPECT_EQ(text(screen->getUserInfoLayer()->getBucksLabel()), std::to_string(c.left));
    }
}

TEST_F(TruckUpgradeTest, TheOfferOnlyTruckShowsTheShareSectionUntilUnlocked) {
    // The highest rank used here and plenty of dollars, to show that neither of them opens truck
    // 7.
    store().setIntegerForKey("xplevel", 30);
    store().setIntegerForKey("dollars", 100);
    PrePlayLayer* screen = openPrePlay();
    ASSERT_NE(screen, nullptr);
    TruckUpgradeLayer* panel = screen->getTruckUpgradeLayer();
    pageTo(screen, 1);
    ASSERT_EQ(panel->getTruck(), 7);
    EXPECT_EQ(shownSection(panel), panel->getFbLayer());
    EXPECT_FALSE(screen->getPlayButton()->isVisible());
    // The share button hands over to the offer (an overlay over this screen once
    // the offer is part of the build); nothing is bought here.
    std::size_t children = screen->getChildrenCount();
    // Starts to record before the tap, so that a message logged during it is caught.
    engine::LogCapture log;
    tapNamed(panel->getFbLayer(), "shareBtn");
    // Either a new child over this screen or the log message is accepted as the hand-over.
    EXPECT_TRUE(screen->getChildrenCount() > children || log.contains("monster-truck offer"));
    EXPECT_EQ(store().getIntegerForKey("dollars", -1), 100);

    // Once the offer has unlocked it, re-selecting the page shows the truck as ours.
    store().setBoolForKey("truck7_unlocked", true);
    // The key was written directly to the store, so the current page has to be selected again
    // before the panel and the play button can follow it.
    screen->reloadScrollPage();
    EXPECT_EQ(shownSection(panel), panel->getUpgradeLayer());
    EXPECT_TRUE(screen->getPlayButton()->isVisible());
}

} // namespace
