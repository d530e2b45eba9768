/*
 * Writes a player's state to the key store, shows the map and checks what it makes of it: which
 * locations are open, how health and countdowns read, what an instant repair costs and where a
 * location leads. Keys such as rank, health and damageTime are set before the layer is created,
 * because the map is built from them. Deadlines are counted from kNow, and swapping the WallClock
 * source makes them pass without waiting. Settling ends the entry timeline, which is also when a
 * wrecked truck's repair overlay opens by itself, so tests about earlier moments step single
 * frames instead.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "screens/CCPagingScrollView.h"
#include "screens/HealthLayer.h"
#include "shell/GameState.h"
#include "screens/MapLayer.h"
#include "MenuTest.h"
#include "screens/PrePlayLayer.h"
#include "RecordingHostChannel.h"
#include "screens/UserInfoLayer.h"
#include "engine/analytics/Analytics.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/ProgressTimer.h"

namespace {

class MapTest : public MenuTest {
protected:
    // Shows a new map built from the current store and waits for its entry to end. With health at
    // 0 and the deadline ahead, the repair overlay is therefore already open on return.
    MapLayer* openMap() {
        show(MapLayer::createLayer());
        settle();
        return dynamic_cast<MapLayer*>(running());
    }
    // Finds the first repair overlay among the map's direct children; null means none is open.
    // Look it up again after a settle, since closing removes it from the map.
    HealthLayer* repairOverlay(MapLayer* map) {
        for (engine::Node* child : map->getChildren())
            if (auto* overlay = dynamic_cast<HealthLayer*>(child)) return overlay;
        return nullptr;
    }
    // Counts the overlays, because repairOverlay stops at the first and would not notice a second
    // one stacked on it.
    int repairOverlays(MapLayer* map) {
        int count = 0;
        for (engine::Node* child : map->getChildren()) count += dynamic_cast<HealthLayer*>(child) != nullptr;
        return count;
    }
    // Counts matching events in the whole log. The log is not cleared here, so a caller compares
    // the count before and after an action.
    static int eventsNamed(const std::string& name) {
        int count = 0;
        for (const auto& entry : engine::Analytics::shared().entries())
            count += entry.kind == "event" && entry.name == name;
        return count;
    }
};

TEST_F(MapTest, LocationsOpenByRank) {
    struct Case {
        int rank;
        // Indexed from 0, so open[location - 1] belongs to the location numbered from 1.
        bool open[5];
    };
    // Ranks 4 and 5 lie on either side of the opening of location 2; location 3 is open at 12 and
    // location 4 at 25. Locations 1 and 5 are enabled at all of these ranks.
    const Case cases[] = {
        {1, {true, false, false, false, true}},  {4, {true, false, false, false, true}},
        {5, {true, true, false, false, true}},   {12, {true, true, true, false, true}},
        {25, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rank);
        store().setIntegerForKey("xplevel", c.rank);
        MapLayer* map = openMap();
        ASSERT_NE(map, nullptr);
        for (int location = 1; location <= 5; ++location) {
            EXPECT_EQ(map->getLocationButton(location)->isEnabled(), c.open[location - 1]) << location;
            // Lock messages are checked for locations 2 to 4, the ones whose state changes with
            // rank in the table; each must show exactly while its button is disabled.
            if (location >= 2 && location <= 4) {
                EXPECT_EQ(map->getLockMessage(location)->isVisible(), !c.open[location - 1]) << location;
            }
        }
    }
}

TEST_F(MapTest, AWreckedTruckClosesEverythingAndOpensTheRepairOverlay) {
    // At rank 30 the locations would be open, since 25 already suffices, so the disabled buttons
    // below are due to the wreck.
    store().setIntegerForKey("xplevel", 30);
    store().setFloatForKey("health", 0);
    store().setIntegerForKey("damageTime", static_cast<int>(kNow + 1200));
    // Shown without settling, so the state during the entry can be checked before the overlay
    // opens.
    show(MapLayer::createLayer());
    auto* map = dynamic_cast<MapLayer*>(running());
    ASSERT_NE(map, nullptr);
    for (int location = 1; location <= 5; ++location) EXPECT_FALSE(map->getLocationButton(location)->isEnabled());
    EXPECT_TRUE(map->getHealthButton()->isVisible());
    EXPECT_EQ(text(map->getHealthTitleLabel()), "repair time left");
    EXPECT_EQ(repairOverlay(map), nullptr);  // not before the entering timeline ends
    settle();
    EXPECT_NE(repairOverlay(map), nullptr);
    EXPECT_EQ(text(map->getHealthLabel()), "20:00");
    // The health button pulses.
    std::uint8_t low = 255;
    // Opacity changes from frame to frame and a single reading might catch the bright part, so the
    // lowest of 40 frames is kept, starting from the maximum of 255.
    for (int i = 0; i < 40; ++i) {
        stepFrames(1);
        low = std::min(low, map->getHealthButton()->getOpacity());
    }
    EXPECT_LT(low, 150);
}

TEST_F(MapTest, CountdownsShowMinutesAndSeconds) {
    struct Case {
        int seconds;
        const char* shown;
    };
    // Seconds are padded to two digits and minutes are not: 65 is 1 * 60 + 5 and gives "1:05",
    // while 9 gives "0:09".
    for (const Case& c : {Case{1200, "20:00"}, Case{65, "1:05"}, Case{9, "0:09"}, Case{600, "10:00"}, Case{0, "0:00"}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(MapLayer::formatCountdown(c.seconds), c.shown);
        store().setFloatForKey("health", 0);
        // With 0 seconds the deadline equals the present moment and the label still reads "0:00"
        // rather than "100%", so the repair happens once the clock is past the deadline, not when
        // it reaches it.
        store().setIntegerForKey("damageTime", static_cast<int>(kNow + c.seconds));
        show(MapLayer::createLayer());
        stepFrames(2);
        auto* map = dynamic_cast<MapLayer*>(running());
        EXPECT_EQ(text(map->getHealthLabel()), c.shown);
    }
}

TEST_F(MapTest, APassedDeadlineRepairsOnTheFirstFrame) {
    store().setFloatForKey("health", 0);
    store().setIntegerForKey("damageTime", static_cast<int>(kNow - 5));
    show(MapLayer::createLayer());
    auto* map = dynamic_cast<MapLayer*>(running());
    // A single frame without settling: the repair must not wait for the entry timeline.
    stepFrames(1);
    EXPECT_FLOAT_EQ(store().getFloatForKey("health", -1), 100.0f);
    EXPECT_TRUE(map->getLocationButton(1)->isEnabled());
    EXPECT_EQ(text(map->getHealthLabel()), "100%");
    EXPECT_FALSE(map->getHealthButton()->isVisible());
}

TEST_F(MapTest, HealthShowsItsWholePercent) {
    // The label drops the fraction, giving 37 where rounding would give 38, while the bar keeps
    // the full 37.9.
    store().setFloatForKey("health", 37.9f);
    MapLayer* map = openMap();
    EXPECT_EQ(text(map->getHealthLabel()), "37%");
    EXPECT_TRUE(map->getHealthButton()->isVisible());
    EXPECT_TRUE(map->getFixLabel()->isVisible());
    EXPECT_FLOAT_EQ(map->getHealthBar()->getPercentage(), 37.9f);
}

// Big balances shrink to the room they have on the badge instead of running
// into the dollar sign or off the badge; small ones keep the designer's size.
TEST_F(MapTest, TheBadgeBalancesFitTheirRoom) {
    struct Case {
        int coins, dollars;
        bool shrunk;
    } cases[] = {{250, 5, false}, {250000, 5000, true}, {2147483647, 2147483647, true}};
    // The balances go from small ones that fit, through larger ones that must shrink, to the
    // largest 32-bit int, which has ten digits.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        store().setIntegerForKey("coins", c.coins);
        store().setIntegerForKey("dollars", c.dollars);
        UserInfoLayer* badge = openMap()->getUserInfoLayer();
        ASSERT_NE(badge, nullptr);
        engine::Node* coins = badge->getCoinsLabel();
        engine::Node* bucks = badge->getBucksLabel();
        // The right edge on the badge for a label anchored at its left: position plus the width
        // after scaling, so shrinking a label moves this edge left.
        auto right = [](engine::Node* label) {
            return label->getPositionX() + label->getContentSize().width * label->getScaleX();
        };
        // The dollar sign is the sprite on their line between the two balances.
        float dollarLeft = bucks->getPositionX();
        // A child counts as the sign when it lies between the two balances and within 4 of the
        // coins' height. Its left edge is its position less the scaled width times the anchor: at
        // 100, 20 wide, scale 1 and anchor 0.5, that is 90. With no such child, the start of the
        // dollar balance is the limit.
        for (engine::Node* child : badge->getChildren())
            if (child->getPositionX() > coins->getPositionX() && child->getPositionX() < bucks->getPositionX() &&
                std::abs(child->getPositionY() - coins->getPositionY()) < 4)
                dollarLeft = std::min(dollarLeft, child->getPositionX() - child->getContentSize().width * child->getScaleX() *
                                                                         child->getAnchorPoint().x);
        EXPECT_LE(right(coins), dollarLeft) << text(coins);
        EXPECT_LE(right(bucks), badge->getContentSize().width) << text(bucks);
        // A coins scale below 0.79 counts as shrunk: 250 must stay at or above it, 250000 must
        // fall below.
        EXPECT_EQ(coins->getScaleX() < 0.79f, c.shrunk) << coins->getScaleX();
    }
}

TEST_F(MapTest, InstantRepairCostsFiveDollarsOrNothing) {
    struct Case {
        int dollars;
        int left;
        float health;
    };
    // Exactly 5 dollars is enough and leaves 0; with 4 nothing is taken and the truck stays
    // wrecked.
    for (const Case& c : {Case{5, 0, 100.0f}, Case{4, 4, 0.0f}}) {
        SCOPED_TRACE(c.dollars);
        store().setIntegerForKey("dollars", c.dollars);
        store().setFloatForKey("health", 0);
        store().setIntegerForKey("damageTime", static_cast<int>(kNow + 600));
        MapLayer* map = openMap();
        HealthLayer* overlay = repairOverlay(map);
        ASSERT_NE(overlay, nullptr);
        // The overlay has opened at the end of the map's entry and has a timeline of its own to
        // finish before Buy is tapped.
        settle();
        // Created just before the press, so the calls it holds come from the purchase and not from
        // opening the map.
        RecordingHostChannel host;
        tapNamed(overlay, "buyBtn");
        EXPECT_EQ(store().getIntegerForKey("dollars", -1), c.left);
        EXPECT_FLOAT_EQ(store().getFloatForKey("health", -1), c.health);
        // A paid repair cancels the "repairs are finished" notification.
        bool cancelled = false;
        for (const auto& call : host.calls()) cancelled |= call.method == "unscheduleNotification";
        EXPECT_EQ(cancelled, c.health > 0);
        settle();
        EXPECT_EQ(repairOverlay(map), nullptr);  // closes either way
        EXPECT_EQ(text(map->getUserInfoLayer()->getBucksLabel()), std::to_string(c.left));
        EXPECT_EQ(map->getLocationButton(1)->isEnabled(), c.health > 0);
    }
}

// Five dollars buy one repair of a truck that still needs it: not a second one
// from a second quick press, and none once the repairs have finished by themselves.
TEST_F(MapTest, TheInstantRepairNeverChargesForNothing) {
    struct Case {
        const char* what;
        float health;
        int deadlineIn;   // seconds from now; a wreck only
        int secondsLater; // the clock moves on this far while the overlay is open
        int presses;
        int dollarsLeft;
    };
    // Each case starts with 10 dollars, so 10 left means no charge and 5 means one charge, even
    // after two presses.
    const Case cases[] = {
        {"the deadline passes while the overlay is open", 0, 65, 66, 1, 10},
        {"two quick presses for a wrecked truck", 0, 600, 0, 2, 5},
        {"two quick presses for a damaged truck", 40, 0, 0, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have moved the clock on, and the deadline below is counted from
        // kNow.
        WallClock::setSource([] { return kNow; });
        store().setIntegerForKey("dollars", 10);
        store().setFloatForKey("health", c.health);
        store().setIntegerForKey("damageTime", static_cast<int>(kNow + c.deadlineIn));
        MapLayer* map = openMap();
        ASSERT_NE(map, nullptr);
        // A wreck's overlay is already open here; a truck at 40 health gets none by itself, so the
        // health button is tapped.
        if (!repairOverlay(map)) tap(map->getHealthButton());
        HealthLayer* overlay = repairOverlay(map);
        ASSERT_NE(overlay, nullptr);
        settle();
        if (c.secondsLater > 0) {
            int later = c.secondsLater;
            // The seconds are captured by value because the clock source stays in use after this
            // block's variable is gone.
            WallClock::setSource([later] { return kNow + later; });
            // The clock is now 66 seconds on, past the deadline at 65, and these frames let the
            // screen repair the truck before Buy is pressed.
            stepFrames(2);
        }
        RecordingHostChannel host;
        int fixesBefore = eventsNamed("FixDamage");
        for (int press = 0; press < c.presses; ++press) {
            tapNamed(overlay, "buyBtn");
            // One frame between presses keeps them quick: the second arrives before the overlay
            // has had time to settle after the first.
            stepFrames(1);
        }
        bool charged = c.dollarsLeft != 10;
        EXPECT_EQ(store().getIntegerForKey("dollars", -1), c.dollarsLeft);
        EXPECT_EQ(eventsNamed("FixDamage") - fixesBefore, charged ? 1 : 0);
        int cancels = 0;
        for (const auto& call : host.calls()) cancels += call.method == "unscheduleNotification";
        // The notification is cancelled once per paid repair; when the deadline has passed by
        // itself, Buy must not cancel anything.
        EXPECT_EQ(cancels, charged ? 1 : 0);
        settle();
        // Close still closes whatever Buy did.
        if (repairOverlay(map)) tapNamed(repairOverlay(map), "closeBtn");
        settle();
        EXPECT_EQ(repairOverlays(map), 0);
        // Health ends at 100 in all three cases, by payment or by the deadline, so the dollars
        // tell the two apart.
        EXPECT_FLOAT_EQ(store().getFloatForKey("health", -1), 100.0f);
        EXPECT_EQ(text(map->getHealthLabel()), "100%");
        EXPECT_EQ(text(map->getUserInfoLayer()->getBucksLabel()), std::to_string(c.dollarsLeft));
    }
}

// The health button can be pressed while the map is still coming in; the
// wrecked truck's overlay that the entry opens by itself is then the same one.
TEST_F(MapTest, ATapDuringTheEntryLeavesOneRepairOverlay) {
    // The map has two entry timelines, and the overlay must open once at the end of either.
    for (const char* entry : {"Enter", "EnterFromPrePlay"}) {
        SCOPED_TRACE(entry);
        store().setFloatForKey("health", 0);
        store().setIntegerForKey("damageTime", static_cast<int>(kNow + 600));
        MapLayer* map = MapLayer::createLayer();
        ASSERT_NE(map, nullptr);
        // Chosen before show, which starts the entry.
        map->setEnterTimeline(entry);
        show(map);
        stepFrames(5);
        tap(map->getHealthButton());
        // The tap opens the overlay at once, in mid-entry; the same count after settling shows
        // that the end of the entry added no second one.
        EXPECT_EQ(repairOverlays(map), 1);
        settle();
        EXPECT_EQ(repairOverlays(map), 1);
        tapNamed(repairOverlay(map), "closeBtn");
        settle();
        EXPECT_EQ(repairOverlays(map), 0);
    }
}

TEST_F(MapTest, ALocationLeadsToThePrePlayScreenWithTheSession) {
    MapLayer* map = openMap();
    tap(map->getLocationButton(1));
    settle();
    auto* prePlay = dynamic_cast<PrePlayLayer*>(running());
    ASSERT_NE(prePlay, nullptr);
    ASSERT_NE(prePlay->getGameState(), nullptr);
    EXPECT_EQ(prePlay->getGameState()->location, 1);
    // Every visit from the map is a fresh session, on truck 1, whatever was shown last.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        EXPECT_EQ(prePlay->getTruckScroll()->getCurrentPage(), 0);
        EXPECT_EQ(prePlay->getGameState()->truckNumber, 1);
        tapNamed(prePlay, "nextTruck");
        settle(20);
        // The page after truck 1 is truck 7, so page order is not number order. Going back with 7
        // selected lets the next visit reveal a session that was carried over.
        EXPECT_EQ(prePlay->getGameState()->truckNumber, 7);
        tapNamed(prePlay, "backBtn");
        settle();
        map = dynamic_cast<MapLayer*>(running());
        ASSERT_NE(map, nullptr);
        tap(map->getLocationButton(1));
        settle();
        prePlay = dynamic_cast<PrePlayLayer*>(running());
        ASSERT_NE(prePlay, nullptr);
    }
}

TEST_F(MapTest, TheFifthLocationWaitsForTheNewsletter) {
    MapLayer* map = openMap();
    tap(map->getLocationButton(5));
    // Read straight after the tap, without settling: the destination is decided by the press
    // itself.
    EXPECT_EQ(map->getNextScreen(), "Newsletter");
    store().setBoolForKey("newsletter_email", true);
    // A new map is opened after the key is set, and the same button now leads on to the run's
    // preparation.
    map = openMap();
    tap(map->getLocationButton(5));
    EXPECT_EQ(map->getNextScreen(), "PrePlay");
    settle();
    auto* prePlay = dynamic_cast<PrePlayLayer*>(running());
    ASSERT_NE(prePlay, nullptr);
    EXPECT_EQ(prePlay->getGameState()->location, 5);
}

TEST_F(MapTest, ADamagedTruckIsOfferedTheInstantRepairAlone) {
    store().setFloatForKey("health", 40);
    store().setIntegerForKey("dollars", 7);
    MapLayer* map = openMap();
    EXPECT_EQ(repairOverlay(map), nullptr);  // only a wreck opens it by itself
    tap(map->getHealthButton());
    HealthLayer* overlay = repairOverlay(map);
    ASSERT_NE(overlay, nullptr);
    // A damaged truck has no repair time to count down, so that half is hidden and the buy half
    // moves to the middle, at half its parent's height.
    EXPECT_FALSE(overlay->getRepairLayer()->isVisible());
    EXPECT_FLOAT_EQ(overlay->getBuyLayer()->getPositionY(), overlay->getBuyLayer()->getParent()->getContentSize().height / 2);
    settle();
    tapNamed(overlay, "buyBtn");
    // 7 dollars less the price of 5.
    EXPECT_EQ(store().getIntegerForKey("dollars", -1), 2);
    EXPECT_FLOAT_EQ(store().getFloatForKey("health", -1), 100.0f);
    settle();
    EXPECT_EQ(repairOverlay(map), nullptr);
    EXPECT_EQ(text(map->getHealthLabel()), "100%");
    EXPECT_FALSE(map->getHealthButton()->isVisible());
}

TEST_F(MapTest, TheRepairOverlayCountsDownAndStopsAtTheDeadline) {
    store().setFloatForKey("health", 0);
    store().setIntegerForKey("damageTime", static_cast<int>(kNow + 65));
    MapLayer* map = openMap();
    HealthLayer* overlay = repairOverlay(map);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->getRepairLayer()->isVisible());
    EXPECT_EQ(text(overlay->getTimerLabel()), "1:05");
    // One second past the deadline of 65; a single frame must then be enough to take the countdown
    // away.
    WallClock::setSource([] { return kNow + 66; });
    stepFrames(1);
    EXPECT_FALSE(overlay->getRepairLayer()->isVisible());
}

} // namespace
