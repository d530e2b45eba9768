// A long play-through of the whole game, headless, through the real screens and
// touches: main menu, twenty runs that take every truck and every location in
// turn, and every screen and overlay opened and closed on the way. At each
// arrival on a screen the engine objects that are neither on the stage nor kept
// by the texture and sprite-frame caches are counted; a screen seen before must
// come back with the count it had then, so nothing of the screens in between
// stayed behind. In the sanitizer build the same play-through runs under
// AddressSanitizer and LeakSanitizer.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "DesktopHost.h"
#include "shell/GameState.h"
#include "run/PlayLayer.h"
#include "Player.h"
#include "screens/CCPagingScrollView.h"
#include "screens/PrePlayLayer.h"
#include "shell/StoredSettings.h"
#include "TempDir.h"
#include "screens/UserInfoLayer.h"
#include "engine/core/Ref.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureCache.h"

namespace {

constexpr int kRuns = 20;
constexpr int kVeteranRank = 30;
constexpr int kMonsterTruck = 7;
constexpr int kNewsletterLocation = 5;

long nodesIn(const engine::Node* node) {
    long count = 1;
    for (const engine::Node* child : node->getChildren()) count += nodesIn(child);
    return count;
}

long nodesOnStage() {
    const engine::Scene* scene = engine::Director::shared().getRunningScene();
    return scene ? nodesIn(scene) : 0;
}

// Live engine objects that are not part of the stage and not kept for reuse by
// the caches (which fill up as trucks and locations are first seen): the
// screen's helpers (timeline managers, running actions) and whatever leaked.
long objectsOffStage() {
    long count = static_cast<long>(engine::Ref::liveCount()) -
                 static_cast<long>(engine::TextureCache::shared().size()) -
                 static_cast<long>(engine::SpriteFrameCache::shared().size());
    return count - nodesOnStage();
}

// A player well into the game: locations 1-4 open, money for every truck, shop
// item and repair. The monster truck and the fifth location are still to be won
// through the share offer and the newsletter on the way.
void writeVeteranSave(const std::string& dataDir) {
    auto& store = engine::SettingsStore::shared();
    store.close();
    store.open(dataDir + engine::SettingsStore::kFileName);
    store.setIntegerForKey(StoredSettings::kDefaultsVersion, 1);
    store.setIntegerForKey(StoredSettings::kXpLevel, kVeteranRank);
    store.setIntegerForKey(StoredSettings::kXp, UserInfoLayer::levelXpPoints(kVeteranRank) + 10);
    store.setIntegerForKey(StoredSettings::kDollars, 100000);
    store.setIntegerForKey(StoredSettings::kCoins, 10000000);
    store.setBoolForKey(StoredSettings::kNewsletterEmail, false);
    ASSERT_TRUE(store.flush());
    store.close();
}

class PlayThroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        baseline_ = engine::Ref::liveCount();
        writeVeteranSave(dir_.path());
        HostOptions options;
        options.headless = true;
        options.dataDir = dir_.path();
        host_ = std::make_unique<DesktopHost>(options);
        ASSERT_TRUE(host_->start());
        player_ = std::make_unique<Player>(*host_);
    }

    void TearDown() override {
        player_.reset();
        if (host_) host_->finish();
        host_.reset();
        // With the stage gone the caches hold the last references; once they are
        // dropped the engine is back where it started.
        engine::SpriteFrameCache::shared().removeUnusedSpriteFrames();
        engine::TextureCache::shared().removeUnusedTextures();
        EXPECT_EQ(engine::Ref::liveCount(), baseline_) << "engine objects outlived the play-through";
        engine::SettingsStore::shared().close();
    }

    Player& p() { return *player_; }
    static engine::SettingsStore& store() { return engine::SettingsStore::shared(); }

    // Waits for `screen`, lets its entering timeline end and checks the objects
    // off the stage against the last arrival on the same screen.
    void arrive(const std::string& screen) {
        ASSERT_TRUE(p().waitForScreen(screen, 30)) << "stuck on " << Player::screen() << " waiting for " << screen;
        p().seconds(1.5f);
        ASSERT_EQ(Player::screen(), screen);
        const long count = objectsOffStage();
        auto seen = counts_.find(screen);
        if (seen == counts_.end()) counts_[screen] = count;
        else EXPECT_EQ(count, seen->second) << screen << " came back with another count of objects off the stage";
        ++arrivals_;
    }

    void tap(const std::string& name, float thenWait = 0.5f) {
        ASSERT_TRUE(p().tap(name)) << name << " is not on " << Player::screen();
        p().seconds(thenWait);
    }

    // Opens an overlay with `open`, presses `inside` in turn and closes it with
    // `close`; everything the overlay made must be gone with it.
    void overlay(const std::string& open, std::initializer_list<const char*> inside, const std::string& close) {
        const long before = objectsOffStage();
        const long onStage = nodesOnStage();
        tap(open, 1.5f);
        ASSERT_GT(nodesOnStage(), onStage) << open << " opened nothing";
        for (const char* name : inside) tap(name, 0.6f);
        tap(close, 1.5f);
        EXPECT_EQ(nodesOnStage(), onStage) << "the overlay opened by " << open << " stayed on the stage";
        EXPECT_EQ(objectsOffStage(), before) << "the overlay opened by " << open << " left objects behind";
    }

    static PlayLayer* drivingScreen() {
        engine::Scene* scene = engine::Director::shared().getRunningScene();
        return scene && !scene->getChildren().empty() ? dynamic_cast<PlayLayer*>(scene->getChildren().front())
                                                      : nullptr;
    }

    // On the map: repair the truck when it is damaged (the overlay opens by
    // itself for a wrecked one), so every location stays open.
    void repairOnMap() {
        if (store().getFloatForKey(StoredSettings::kHealth, 100) >= 100) return;
        if (!Player::find("clickedBuy")) tap("clickedHealth", 1.5f);
        tap("clickedBuy", 1.5f);
        EXPECT_FLOAT_EQ(store().getFloatForKey(StoredSettings::kHealth, 0), 100.0f);
        EXPECT_EQ(Player::find("clickedBuy"), nullptr) << "the repair overlay stayed";
    }

    // The newsletter page, reached from the map's fifth location; signing up
    // leads straight to the pre-play screen there.
    void signUpForTheNewsletter() {
        tap("loc" + std::to_string(kNewsletterLocation) + "Menu");
        arrive("NewsletterLayer");
        tap("emailNode");
        ASSERT_NE(engine::EditBox::getFocused(), nullptr) << "the address box took no focus";
        ASSERT_TRUE(engine::EditBox::insertText("driver@example.org"));
        tap("clickedEmail");
        arrive("PrePlayLayer");
        EXPECT_TRUE(store().getBoolForKey(StoredSettings::kNewsletterEmail, false));
    }

    // The monster truck's share offer over the pre-play screen; the desktop's
    // stand-in for the share answers a moment later and the offer closes itself.
    void winTheMonsterTruck() {
        const long before = objectsOffStage();
        tap("clickedShare", 1.5f);
        engine::Node* offer = Player::findOverlay("MonsterShareFBLayer");
        ASSERT_NE(offer, nullptr) << "the share offer did not open";
        ASSERT_TRUE(p().tapIn(offer, "clickedShare"));
        ASSERT_TRUE(p().waitUntil([] { return Player::findOverlay("MonsterShareFBLayer") == nullptr; }, 10))
            << "the share offer stayed open";
        p().seconds(0.5f);
        EXPECT_TRUE(StoredSettings::isTruckUnlocked(kMonsterTruck));
        EXPECT_EQ(objectsOffStage(), before) << "the share offer left objects behind";
    }

    void mainMenuRound() {
        arrive("MainLayer");
        overlay("clickedHelp", {"clickedNext", "clickedNext", "clickedPrev"}, "clickedClose");
        // Credits open from the settings overlay, which closes on the way.
        overlay("clickedSettings", {"clickedMusic", "clickedMusic", "clickedCredits"}, "clickedCloseCredits");
        tap("clickedLeaderboards");
        arrive("LeaderboardLayer");
        tap("clickedClose");
        arrive("MainLayer");
        tap("clickedPlay");
    }

    TempDir dir_;
    std::size_t baseline_ = 0;
    std::unique_ptr<DesktopHost> host_;
    std::unique_ptr<Player> player_;
    std::map<std::string, long> counts_;
    int arrivals_ = 0;
};

TEST_F(PlayThroughTest, TwentyRunsThroughEveryTruckAndLocationLeaveNothingBehind) {
    const char* shopItems[] = {"doublerBuy", "nitrousBuy", "wrenchBuy"};
    const char* upgrades[] = {"clickedEngine", "clickedShocks", "clickedTires"};
    int caughtRuns = 0;

    mainMenuRound();
    arrive("MapLayer");
    tap("clickedLeaderboards");
    arrive("LeaderboardLayer");
    tap("clickedClose");
    arrive("MapLayer");
    // The fifth location asks for the newsletter first; closing the page returns.
    tap("loc" + std::to_string(kNewsletterLocation) + "Menu");
    arrive("NewsletterLayer");
    tap("clickedClose");

    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const int page = run % PrePlayLayer::kPageCount;
        const int truck = PrePlayLayer::kTruckPageOrder[static_cast<std::size_t>(page)];
        const int location = run % 5 + 1;

        arrive("MapLayer");
        repairOnMap();
        if (location == kNewsletterLocation && !store().getBoolForKey(StoredSettings::kNewsletterEmail, false)) {
            signUpForTheNewsletter();
        } else {
            tap("loc" + std::to_string(location) + "Menu");
            arrive("PrePlayLayer");
        }
        if (run == 0) {
            // Back to the map once and in again.
            tap("clickedBack");
            arrive("MapLayer");
            tap("loc" + std::to_string(location) + "Menu");
            arrive("PrePlayLayer");
        }

        // The screen opens on the truck driven last: page from there.
        engine::Scene* scene = engine::Director::shared().getRunningScene();
        auto* prePlay = scene && !scene->getChildren().empty()
                            ? dynamic_cast<PrePlayLayer*>(scene->getChildren().front())
                            : nullptr;
        ASSERT_NE(prePlay, nullptr);
        for (int at = prePlay->getTruckScroll()->getCurrentPage(); at != page; at += at < page ? 1 : -1)
            tap(at < page ? "clickedNextTruck" : "clickedPrevTruck", 0.4f);
        if (!StoredSettings::isTruckUnlocked(truck)) {
            if (truck == kMonsterTruck) winTheMonsterTruck();
            else tap("clickedUnlock", 0.8f);
        }
        if (run < PrePlayLayer::kPageCount) tap(upgrades[run % 3], 0.8f);
        ASSERT_NE(Player::find("playBtn"), nullptr) << "truck " << truck << " cannot be driven";
        tap("clickedPlay");

        arrive("PlayLayer");  // the power-up shop is up
        PlayLayer* driving = drivingScreen();
        ASSERT_NE(driving, nullptr);
        ASSERT_EQ(driving->getGameState()->truckNumber, truck);
        ASSERT_EQ(driving->getGameState()->location, location);
        tap(shopItems[run % 3], 0.3f);
        tap("playBtn", 1.0f);
        ASSERT_TRUE(p().hold("accelBtn", 2.0f));
        if (run % 3 == 1) tap("nitrousBtn", 0.5f);
        // Pause and resume, then drive a little more.
        tap("clickedPause", 1.0f);
        ASSERT_NE(driving->getPauseOverlay(), nullptr) << "the pause overlay did not open";
        tap("clickedResume", 1.0f);
        ASSERT_EQ(driving->getPauseOverlay(), nullptr) << "the pause overlay did not close";
        ASSERT_TRUE(p().hold("accelBtn", 1.0f));
        EXPECT_GT(driving->getGameState()->distance, 0.0f);

        bool caught = false;
        if (run % 4 == 3) {
            // Drive through the first fence, which sets the police car on the
            // truck, then sit still until it catches up; the run's end leads on.
            // A truck stuck on a hill never gets there and is quit instead.
            ASSERT_TRUE(p().press("accelBtn"));
            p().waitUntil([&] { return driving->isChaseOn(); }, 60);
            p().release();
            if (driving->isChaseOn()) {
                ASSERT_TRUE(p().waitUntil([] { return Player::screen() != "PlayLayer"; }, 90))
                    << "the police car never caught the truck";
                caught = true;
                ++caughtRuns;
                arrive("GameOverLayer");
                if (caughtRuns % 2 == 0) {
                    // Play again with the same session, then back out to the map.
                    tap("clickedPlayAgain");
                    arrive("PrePlayLayer");
                    tap("clickedBack");
                } else {
                    tap("clickedQuit");
                }
            }
        }
        if (!caught) {
            tap("clickedPause", 1.0f);
            tap("clickedQuit");
        }
        if (run % 5 == 4) {
            // Now and then back to the main menu and its overlays.
            arrive("MapLayer");
            tap("clickedBack");
            mainMenuRound();
        }
    }
    arrive("MapLayer");
    EXPECT_GE(caughtRuns, 3) << "too few runs ended by the police car";
    std::printf("play-through: %d screens reached in %ld frames\n", arrivals_, p().framesPlayed());
}

} // namespace
