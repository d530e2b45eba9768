/*
 * Puts the engine's shared singletons into a known state before each test and lets go of them
 * afterwards. SetUp() points files and settings at the fixture's temporary directory, and
 * TearDown() closes the store before that directory is destroyed with the fixture.
 */
#include "EngineTest.h"

#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Director.h"

#ifndef RIDGEHAUL_ASSET_DIR
#define RIDGEHAUL_ASSET_DIR "assets"
#endif

void EngineTest::SetUp() {
    engine::Director::shared().reset();
    auto& files = engine::FileUtils::shared();
    files.reset();
    files.setAssetRoot(RIDGEHAUL_ASSET_DIR);
    files.setWritablePath(dataDir.path());
    engine::SettingsStore::shared().close();
    engine::SettingsStore::shared().open(dataDir.file(engine::SettingsStore::kFileName));
    engine::AudioEngine::shared().setBackend(std::make_unique<engine::NullAudioBackend>());
    engine::Analytics::shared().clear();
    engine::Analytics::shared().setOutputFile("");
}

void EngineTest::TearDown() {
    engine::Director::shared().reset();
    // Drained after the director's reset, so objects that the reset leaves to the pool go too.
    engine::AutoreleasePool::shared().drain();
    engine::SettingsStore::shared().close();
    engine::FileUtils::shared().reset();
}

void EngineTest::stepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) engine::Director::shared().drawFrame(dt);
}

engine::NullAudioBackend& EngineTest::audio() {
    // Unchecked cast: valid only while the backend installed by SetUp() is in place.
    return static_cast<engine::NullAudioBackend&>(engine::AudioEngine::shared().backend());
}
