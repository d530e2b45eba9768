/*
 * Sets up the game at launch, then pauses and resumes it as it leaves and returns to the
 * foreground. Launch runs in order: analytics and advertising sessions, first-run settings, screen
 * layout and file search paths, the first scene, sound preloading, and finally the start of that
 * scene. Settings and layout come ahead of the scene so that whatever it reads or loads while
 * being built finds them in place.
 */
#include "app/AppDelegate.h"

#include "shell/DesignLayout.h"
#include "app/ScreenHandOver.h"
#include "shell/StoredSettings.h"
#include "bridges/PlayhavenX.h"
#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

#ifndef RIDGEHAUL_ANALYTICS_KEY
#error "RIDGEHAUL_ANALYTICS_KEY must be set by the build"
#endif

AppDelegate::AppDelegate(bool handheld) : handheld_(handheld) {}

const char* AppDelegate::analyticsApplicationKey() { return RIDGEHAUL_ANALYTICS_KEY; }

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Analytics::shared().startSession(analyticsApplicationKey());
    PlayhavenX::registerSession(PlayhavenX::kPrePlayPlacement);

    StoredSettings::writeFirstRunDefaults();

    auto& director = engine::Director::shared();
    engine::Size frame = director.getFrameSize();
    DesignLayout layout = DesignLayout::choose(frame.width, frame.height, handheld_);

    auto& files = engine::FileUtils::shared();
    files.setSearchPaths({"published", "published/ccbi"});
    // An empty directory name leaves the search order and content scale as they were; the design
    // size is set either way.
    if (!layout.resolutionDirectory.empty()) {
        files.setSearchResolutionsOrder({layout.resolutionDirectory});
        director.setContentScaleFactor(layout.contentScaleFactor);
    }
    director.setDesignResolutionSize(layout.width, layout.height, engine::ResolutionPolicy::ShowAll);

    director.setAnimationInterval(1.0 / 60);
    director.setDepthTest(false);

    // A factory replaces mainMenuScene entirely, including its call to installRunHandOvers, so a
    // factory whose scenes lead to a run must see to those handlers itself.
    engine::Scene* scene = firstScene_ ? firstScene_() : ScreenHandOver::mainMenuScene();

    auto& audio = engine::AudioEngine::shared();
    for (const char* effect : kSoundEffects) audio.preloadEffect(effect);

    director.runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::shared().stopAnimation();
    // A phone may end a process in the background without a word: everything
    // written so far is on disk before this returns.
    engine::SettingsStore::shared().flushAndWait();
    auto& audio = engine::AudioEngine::shared();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
}

// Undoes the animation stop and the two audio pauses made on going to the background.
void AppDelegate::applicationWillEnterForeground() {
    engine::Director::shared().startAnimation();
    auto& audio = engine::AudioEngine::shared();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
    // Each return to the game counts as a new advertising session.
    PlayhavenX::registerSession(PlayhavenX::kPrePlayPlacement);
}
