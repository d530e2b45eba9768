// The SDL_mixer backend decoding real MP3 files, on SDL's dummy audio device
// (it plays in real time but sends the sound nowhere).
#include <SDL.h>

#include <cstdlib>
#include <functional>

#include "EngineTest.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SDLMixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace {
// The build passes the fixture directory in as a macro. The paths below are joined from this
// string, and globals in one file are initialised from top to bottom, so it has to stay first.
const std::string kFixtures = RIDGEHAUL_TEST_FIXTURES;
const std::string kBeep = kFixtures + "/beep.mp3";  // 0.25 s
const std::string kTune = kFixtures + "/tune.mp3";  // 1 s
const std::string kBroken = kFixtures + "/broken.mp3";

// Waits (up to a generous bound) for something the audio thread brings about.
bool eventually(const std::function<bool()>& condition) {
    // 500 tries with 10 ms between them give a bound of about five seconds. The wait ends at the
    // first success, so only a failing test pays the full time.
    for (int i = 0; i < 500; ++i) {
        if (condition()) return true;
        SDL_Delay(10);
    }
    // One more look after the last sleep, so that a change during those final 10 ms still counts.
    return condition();
}
} // namespace

// GoogleTest builds a new fixture object for every test, so each one opens a backend of its own
// and can expect exact cache counts.
class SDLMixerAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the backend opens, because SDL reads the variable when its audio
        // starts. The last argument, 1, overrides a driver already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        backend = engine::SDLMixerAudioBackend::tryOpen(error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
        // backend without checking it for null.
        ASSERT_TRUE(backend) << error;
    }
    std::unique_ptr<engine::SDLMixerAudioBackend> backend;
};

TEST_F(SDLMixerAudioBackendTest, EffectsPlayStopAndPauseById) {
    // Both effects loop, so neither can run out while the checks below are made; an effect found
    // silent was silenced by a call.
    unsigned a = backend->playEffect(kTune, true);
    unsigned b = backend->playEffect(kTune, true);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(backend->cachedEffects(), 1u);  // decoded once
    EXPECT_TRUE(backend->isEffectPlaying(a));
    EXPECT_TRUE(backend->isEffectPlaying(b));

    // Two effects play the same file here, so this also shows that pausing goes by id and not by
    // file name.
    backend->pauseEffect(a);
    EXPECT_TRUE(backend->isEffectPaused(a));
    EXPECT_FALSE(backend->isEffectPaused(b));
    backend->resumeEffect(a);
    EXPECT_FALSE(backend->isEffectPaused(a));

    backend->pauseAllEffects();
    EXPECT_TRUE(backend->isEffectPaused(a));
    EXPECT_TRUE(backend->isEffectPaused(b));
    backend->resumeAllEffects();
    EXPECT_FALSE(backend->isEffectPaused(a));
    EXPECT_FALSE(backend->isEffectPaused(b));

    backend->stopEffect(a);
    EXPECT_FALSE(backend->isEffectPlaying(a));
    EXPECT_TRUE(backend->isEffectPlaying(b));
    backend->stopAllEffects();
    EXPECT_FALSE(backend->isEffectPlaying(b));
    // By now every effect has been stopped, and neither number stands for a running one. There is
    // nothing to assert: the test passes if both calls simply return.
    backend->stopEffect(0);
    backend->stopEffect(12345);
}

TEST_F(SDLMixerAudioBackendTest, AnEndedEffectsIdNoLongerReachesItsChannel) {
    // The same 0.25 s file is played once and in a loop. The loop shows that the end of one effect
    // leaves another one from the same file running.
    unsigned once = backend->playEffect(kBeep, false);
    unsigned looping = backend->playEffect(kBeep, true);
    ASSERT_NE(once, 0u);
    // The dummy device plays in real time, so the end has to be waited for. This is an ASSERT
    // because the rest proves nothing while the first effect still holds its channel.
    ASSERT_TRUE(eventually([&] { return !backend->isEffectPlaying(once); }));
    EXPECT_TRUE(backend->isEffectPlaying(looping));
    // The channel the first effect had may now play another; the old id must not stop it.
    unsigned next = backend->playEffect(kBeep, true);
    backend->stopEffect(once);
    EXPECT_TRUE(backend->isEffectPlaying(next));
}

TEST_F(SDLMixerAudioBackendTest, EveryEffectGetsAChannelOfItsOwn) {
    std::vector<unsigned> ids;
    // SDL_mixer allocates eight channels unless told otherwise, so 24 effects at once need the
    // backend to provide more. They loop so that the first is still playing when the last has
    // started.
    for (int i = 0; i < 24; ++i) ids.push_back(backend->playEffect(kTune, true));
    EXPECT_GE(backend->channels(), 24);
    for (unsigned id : ids) EXPECT_TRUE(backend->isEffectPlaying(id)) << id;
}

TEST_F(SDLMixerAudioBackendTest, PreloadAndUnloadManageTheCache) {
    backend->preloadEffect(kBeep);
    // The repeated preload must find the sound already cached: the count stays at 1.
    backend->preloadEffect(kBeep);
    EXPECT_EQ(backend->cachedEffects(), 1u);
    unsigned id = backend->playEffect(kBeep, true);
    // Unloading takes the decoded sound away while a loop is still using it, so the effect must be
    // over as soon as the call returns.
    backend->unloadEffect(kBeep);
    EXPECT_EQ(backend->cachedEffects(), 0u);
    EXPECT_FALSE(backend->isEffectPlaying(id));
}

TEST_F(SDLMixerAudioBackendTest, UndecodableSoundsAreLoggedAndSilent) {
    engine::LogCapture logs;
    EXPECT_EQ(backend->playEffect(kBroken, false), 0u);
    // A file that does not exist is reported with the same words as one that exists but is broken.
    backend->preloadEffect(kFixtures + "/missing.mp3");
    EXPECT_EQ(backend->cachedEffects(), 0u);
    backend->playBackgroundMusic(kBroken, true);
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
    // One line for each failed request: the effect, the preload and the music make three.
    EXPECT_EQ(logs.count("cannot decode"), 3u);
}

TEST_F(SDLMixerAudioBackendTest, MusicLoopsPausesResumesAndStops) {
    // Set before any track plays, and read back after one has started, so starting music must not
    // reset the volume.
    backend->setBackgroundMusicVolume(0.5f);
    backend->playBackgroundMusic(kTune, true);
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(backend->getBackgroundMusicVolume(), 0.5f);
    backend->pauseBackgroundMusic();
    // Paused music counts as not playing here, unlike SDL_mixer's own Mix_PlayingMusic, which
    // still reports a paused track as playing. The two states are therefore checked separately.
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
    EXPECT_TRUE(backend->isMusicPaused());
    backend->resumeBackgroundMusic();
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    backend->rewindBackgroundMusic();
    EXPECT_TRUE(backend->isBackgroundMusicPlaying());
    backend->stopBackgroundMusic();
    EXPECT_FALSE(backend->isBackgroundMusicPlaying());
    EXPECT_FALSE(backend->isMusicPaused());

    // Played once, the track ends by itself.
    backend->playBackgroundMusic(kBeep, false);
    EXPECT_TRUE(eventually([&] { return !backend->isBackgroundMusicPlaying(); }));
}

TEST_F(SDLMixerAudioBackendTest, VolumesAreClamped) {
    // Each volume is kept within 0 to 1: 0.25 stays as it is, -1 becomes 0 and 3 becomes 1. The
    // effects and the music follow the same rule.
    struct Case {
        float asked, kept;
    } cases[] = {{0.25f, 0.25f}, {-1, 0}, {3, 1}};
    for (const Case& c : cases) {
        backend->setEffectsVolume(c.asked);
        backend->setBackgroundMusicVolume(c.asked);
        EXPECT_FLOAT_EQ(backend->getEffectsVolume(), c.kept);
        EXPECT_FLOAT_EQ(backend->getBackgroundMusicVolume(), c.kept);
    }
}

// Without a device the game gets the silent backend and one log line, however
// often it asks.
TEST(SDLMixerAudioFallback, NoDeviceGivesTheNullBackendAndOneLogLine) {
    // SDL has no driver of this name, so opening the device fails. This is a plain TEST because
    // the fixture's SetUp insists on a working device.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::LogCapture logs;
    auto first = engine::SDLMixerAudioBackend::open();
    auto second = engine::SDLMixerAudioBackend::open();
    // The environment belongs to the whole process, so the working driver is put back once both
    // attempts are made.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NE(dynamic_cast<engine::NullAudioBackend*>(first.get()), nullptr);
    EXPECT_NE(dynamic_cast<engine::NullAudioBackend*>(second.get()), nullptr);
    EXPECT_EQ(logs.count("no audio device"), 1u);
    // A machine without sound is told at debug level only (--verbose).
    EXPECT_TRUE(logs.contains(engine::LogLevel::Debug, "no audio device"));
}

// Through the engine's facade: asset names resolve to files the mixer decodes.
class MixerThroughAudioEngineTest : public EngineTest {};

TEST_F(MixerThroughAudioEngineTest, PlaysAssetsByName) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Must be set before the first sound is asked for, since the bare names below are looked up
    // under this folder.
    engine::FileUtils::shared().setAssetRoot(RIDGEHAUL_TEST_FIXTURES);
    auto& audio = engine::AudioEngine::shared();
    audio.setBackend(engine::SDLMixerAudioBackend::open());
    // The facade now holds the backend and this pointer only borrows it. The cast also proves that
    // a real mixer was opened, because the silent fallback would give null.
    auto* mixer = dynamic_cast<engine::SDLMixerAudioBackend*>(&audio.backend());
    ASSERT_NE(mixer, nullptr);
    audio.preloadEffect("beep.mp3");
    EXPECT_EQ(mixer->cachedEffects(), 1u);
    unsigned id = audio.playEffect("beep.mp3", true);
    EXPECT_TRUE(mixer->isEffectPlaying(id));
    audio.pauseAllEffects();
    EXPECT_TRUE(mixer->isEffectPaused(id));
    audio.playBackgroundMusic("tune.mp3");
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // The facade is shared by the whole process, so the mixer is taken out again before other
    // tests run. The borrowed pointer must not be used after this.
    audio.setBackend(nullptr);
}
