/*
 * Opens the settings overlay from the main menu, taps its controls by name and checks the effects:
 * the image a box shows, the value in the settings store and the calls that reach the audio
 * backend or the host. The tests set stored values before opening the overlay when they need a
 * starting state other than a fresh install. They settle the scene wherever an overlay has to
 * finish coming in or going out before the next step.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "screens/CreditsLayer.h"
#include "screens/MainLayer.h"
#include "screens/SettingsLayer.h"
#include "SocialTest.h"
#include "engine/audio/AudioEngine.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrameCache.h"

namespace {

class SettingsTest : public SocialTest {
protected:
    // The main menu with the settings overlay opened by its button.
    SettingsLayer* openSettings() {
        show(MainLayer::createLayer());
        settle();
        tapNamed(running(), "settingsBtn");
        // Lets the overlay finish coming in; until then its backdrop swallows taps meant for the
        // boxes.
        settle();
        return findOverlay<SettingsLayer>();
    }
    // Looks through the direct children of the running node only and returns the first of type T.
    // Null means there is none, which the tests also use to prove that an overlay is gone.
    template <class T>
    T* findOverlay() {
        for (engine::Node* child : running()->getChildren())
            if (auto* overlay = dynamic_cast<T*>(child)) return overlay;
        return nullptr;
    }
    // "on", "off" or "?" for the image a check box shows.
    static std::string check(engine::MenuItemImage* box) {
        // A null box, or one whose image is no sprite, ends as "?", so the comparison fails with a
        // readable value instead of a crash.
        auto* image = box ? dynamic_cast<engine::Sprite*>(box->getNormalImage()) : nullptr;
        if (!image) return "?";
        auto& frames = engine::SpriteFrameCache::shared();
        if (image->isFrameDisplayed(frames.getSpriteFrameByName("check_on.png"))) return "on";
        if (image->isFrameDisplayed(frames.getSpriteFrameByName("check_off.png"))) return "off";
        return "?";
    }
    // Matches the whole recorded line, arguments included, so a tune played without "loop" would
    // not count as one played with it. Counts run from the last clearCalls().
    int countCalls(const std::string& call) {
        const auto& calls = audio().calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

TEST_F(SettingsTest, EachBoxShowsItsStoredSwitch) {
    struct Case {
        bool music, ghost, push;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, true}};
    // A fresh install has none of the keys: every box is checked.
    SettingsLayer* fresh = openSettings();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(check(fresh->getMusicButton()), "on");
    EXPECT_EQ(check(fresh->getGhostButton()), "on");
    EXPECT_EQ(check(fresh->getPushButton()), "on");
    // In the last two cases the ghost switch differs from the other two, so a box that reads the
    // wrong one of these keys shows the wrong image.
    for (const Case& c : cases) {
        store().setBoolForKey("backgroundMusic", c.music);
        store().setBoolForKey("ghostTruck", c.ghost);
        store().setBoolForKey("pushNotifications", c.push);
        SettingsLayer* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(check(settings->getMusicButton()), c.music ? "on" : "off");
        EXPECT_EQ(check(settings->getGhostButton()), c.ghost ? "on" : "off");
        EXPECT_EQ(check(settings->getPushButton()), c.push ? "on" : "off");
    }
}

TEST_F(SettingsTest, ThePushBoxTellsTheHostTheNewValue) {
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    tapNamed(settings, "pushBtn");
    // The fallback is the opposite of the expected value here and in the checks like it: a key
    // that was never written would return true and fail.
    EXPECT_FALSE(store().getBoolForKey("pushNotifications", true));
    EXPECT_EQ(check(settings->getPushButton()), "off");
    tapNamed(settings, "pushBtn");
    EXPECT_TRUE(store().getBoolForKey("pushNotifications", false));
    EXPECT_EQ(check(settings->getPushButton()), "on");
    // One boolean argument per call, in tap order: the box starts checked, so the first tap sends
    // false and the second true.
    EXPECT_EQ(callsTo("enablePush"), (std::vector<std::string>{"boolean:false", "boolean:true"}));
    // JNI notation for a method that takes one boolean and returns nothing.
    EXPECT_EQ(host->calls().back().signature, "(Z)V");
}

TEST_F(SettingsTest, TheGhostBoxFlipsTheStoredSwitch) {
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    tapNamed(settings, "ghostBtn");
    EXPECT_FALSE(store().getBoolForKey("ghostTruck", true));
    EXPECT_EQ(check(settings->getGhostButton()), "off");
    // The switch is on disk at once, not only in memory.
    engine::SettingsStore reread;
    // A second store on the same path shares no memory with the first, so its value has to come
    // from the file.
    ASSERT_TRUE(reread.open(store().path()));
    EXPECT_FALSE(reread.getBoolForKey("ghostTruck", true));
}

TEST_F(SettingsTest, TheMusicBoxPausesAndRestartsTheMusic) {
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    auto& music = engine::AudioEngine::shared();
    ASSERT_TRUE(music.isBackgroundMusicPlaying());  // the main menu started it

    // Drops the calls made while the menu came up, so the count below covers the tap alone.
    audio().clearCalls();
    tapNamed(settings, "musicBtn");
    EXPECT_EQ(countCalls("pauseBackgroundMusic"), 1);
    EXPECT_FALSE(store().getBoolForKey("backgroundMusic", true));

    // Not playing in between: the second press starts the tune again at half volume.
    music.stopBackgroundMusic();
    // Forgets the pause and the stop, leaving only what the second tap causes.
    audio().clearCalls();
    tapNamed(settings, "musicBtn");
    EXPECT_TRUE(store().getBoolForKey("backgroundMusic", false));
    EXPECT_EQ(check(settings->getMusicButton()), "on");
    EXPECT_EQ(countCalls("playBackgroundMusic Bootlegging_96.mp3 loop"), 1);
    EXPECT_FLOAT_EQ(music.getBackgroundMusicVolume(), 0.5f);
    EXPECT_TRUE(music.isBackgroundMusicPlaying());
}

// Counterpart of the restart above: with the switch turned on, a tune that is still playing is
// resumed, while a stopped one is played from its beginning.
TEST_F(SettingsTest, TurningTheMusicOnResumesATuneStillReportedPlaying) {
    store().setBoolForKey("backgroundMusic", false);
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(check(settings->getMusicButton()), "off");
    auto& music = engine::AudioEngine::shared();
    // Started directly through the engine, so the stored switch stays off while music plays.
    music.playBackgroundMusic("Bootlegging_96.mp3", true);  // something else kept it going
    audio().clearCalls();
    tapNamed(settings, "musicBtn");
    EXPECT_EQ(countCalls("resumeBackgroundMusic"), 1);
    EXPECT_EQ(countCalls("playBackgroundMusic Bootlegging_96.mp3 loop"), 0);
    EXPECT_EQ(check(settings->getMusicButton()), "on");
}

TEST_F(SettingsTest, CloseRemovesTheOverlayAndCreditsReplaceIt) {
    SettingsLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    tapNamed(settings, "closeBtn");
    settle();
    // Checked only after settling, so the overlay may take some frames to leave. The menu beneath
    // has to be the running layer still.
    EXPECT_EQ(findOverlay<SettingsLayer>(), nullptr);
    EXPECT_NE(dynamic_cast<MainLayer*>(running()), nullptr);

    settings = openSettings();
    ASSERT_NE(settings, nullptr);
    tapNamed(settings, "creditsBtn");
    // Looked up before settling: the credits must be there in the same step as the tap, while the
    // settings overlay may linger until the scene has settled.
    EXPECT_NE(findOverlay<CreditsLayer>(), nullptr);  // on the main menu at once
    settle();
    EXPECT_EQ(findOverlay<SettingsLayer>(), nullptr);
    EXPECT_NE(findOverlay<CreditsLayer>(), nullptr);
}

TEST_F(SettingsTest, TheBoxesWaitForTheOverlayToComeIn) {
    // Repeats the steps of openSettings() without its last settle(), to catch the overlay while it
    // is still coming in.
    show(MainLayer::createLayer());
    settle();
    tapNamed(running(), "settingsBtn");
    SettingsLayer* settings = findOverlay<SettingsLayer>();
    ASSERT_NE(settings, nullptr);
    stepFrames(1);
    // The overlay's backdrop swallows the touch until "SettingsEnter" has completed.
    tapNamed(settings, "ghostBtn");
    // Nothing has been stored yet in a fresh install, so the fallback true stands for an untouched
    // switch.
    EXPECT_TRUE(store().getBoolForKey("ghostTruck", true));
    settle();
    tapNamed(settings, "ghostBtn");
    EXPECT_FALSE(store().getBoolForKey("ghostTruck", true));
}

} // namespace
