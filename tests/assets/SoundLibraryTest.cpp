// The sound library decodes with SDL_mixer (the desktop audio backend's decoder)
// and each sound has the length its use needs; loops run into themselves
// without a click or a gap at the seam.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AssetManifest.h"
#include "engine/io/FileUtils.h"

namespace {

// The audio device is opened once for the suite, while the file lookup and manifest are set up
// again for each test. Mix_LoadWAV converts sounds to the open device's format, so the static freq
// and channels describe all decoded chunks.
class SoundLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must be set before SDL_Init, which chooses the driver. The dummy driver needs no sound
        // hardware.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        opened = SDL_Init(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
        // The device may open with other values than those requested, so the real ones are read
        // back. SetUp insists on 16-bit samples because leftChannel reads them as int16_t.
        if (opened) Mix_QuerySpec(&freq, &format, &channels);
    }
    static void TearDownTestSuite() {
        if (opened) Mix_CloseAudio();
        SDL_Quit();
    }
    void SetUp() override {
        ASSERT_TRUE(opened) << "SDL_mixer with the dummy driver: " << SDL_GetError();
        ASSERT_EQ(format, AUDIO_S16SYS);
        auto& files = engine::FileUtils::shared();
        files.reset();
        files.setAssetRoot(RIDGEHAUL_ASSET_DIR);
        files.setSearchPaths({"published", "published/ccbi"});
        files.setSearchResolutionsOrder({"hd"});
        manifest = loadManifest(manifestPath());
    }
    void TearDown() override { engine::FileUtils::shared().reset(); }

    // Left channel of a decoded sound as floats in -1..1.
    static std::vector<float> leftChannel(const Mix_Chunk* chunk) {
        const auto* s = reinterpret_cast<const int16_t*>(chunk->abuf);
        // alen counts bytes. In stereo a frame takes 4 of them, so one second at 44100 Hz is
        // 176400 bytes.
        size_t frames = chunk->alen / (sizeof(int16_t) * channels);
        std::vector<float> out(frames);
        // Channels are interleaved, so stepping by the channel count picks the first one. Dividing
        // by 32768 maps -32768 to exactly -1.
        for (size_t i = 0; i < frames; ++i) out[i] = s[i * channels] / 32768.0f;
        return out;
    }

    static double seconds(const Mix_Chunk* chunk) {
        return double(chunk->alen) / (sizeof(int16_t) * channels) / freq;
    }

    std::vector<ManifestEntry> sounds() {
        std::vector<ManifestEntry> out;
        for (const char* kind : {"effect", "loop", "music"})
            for (const auto& e : manifestEntriesOfKind(manifest, kind)) out.push_back(e);
        return out;
    }

    static inline bool opened = false;
    static inline int freq = 0;
    static inline Uint16 format = 0;
    static inline int channels = 0;
    std::vector<ManifestEntry> manifest;
};

TEST_F(SoundLibraryTest, EverySoundDecodesWithTheLengthOfItsUse) {
    struct Range {
        const char* kind;
        double min, max;
    };
    const Range ranges[] = {{"effect", 0.05, 2.0}, {"loop", 1.0, 10.0}, {"music", 30.0, 60.0}};
    const auto all = sounds();
    // The names required in ArtLibraryTest.cpp come to eight effects, four loops and one music
    // track, which makes 13.
    ASSERT_EQ(all.size(), 13u) << "ten preloaded effects, the dinner bell, the refusal and the music";
    for (const auto& e : all) {
        std::string path = engine::FileUtils::shared().fullPathForFilename(e.name);
        ASSERT_FALSE(path.empty()) << e.name << " does not resolve";
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << e.name << ": " << Mix_GetError();
        double length = seconds(chunk);
        for (const auto& r : ranges) {
            // The upper bound is exclusive: an effect of exactly 2.0 s fails.
            if (e.kind == r.kind) {
                EXPECT_TRUE(length >= r.min && length < r.max)
                    << e.name << " (" << e.kind << ") lasts " << length << " s";
            }
        }
        // Nothing is silent: every sound reaches a clearly audible level.
        auto left = leftChannel(chunk);
        // A peak of 0.3 is about 9830 of the 32768 steps of a 16-bit sample.
        float peak = 0;
        for (float v : left) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.3f) << e.name;
        Mix_FreeChunk(chunk);
    }
}

TEST_F(SoundLibraryTest, MusicStreamsAsBackgroundMusic) {
    for (const auto& e : manifestEntriesOfKind(manifest, "music")) {
        std::string path = engine::FileUtils::shared().fullPathForFilename(e.name);
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        ASSERT_NE(music, nullptr) << e.name << ": " << Mix_GetError();
        EXPECT_EQ(Mix_GetMusicType(music), MUS_MP3);
        // Mix_MusicDuration gives -1 on failure, which the lower bound catches.
        double duration = Mix_MusicDuration(music);
        EXPECT_TRUE(duration >= 30.0 && duration <= 60.0) << e.name << " lasts " << duration << " s";
        Mix_FreeMusic(music);
    }
}

TEST_F(SoundLibraryTest, LoopsJoinWithoutClickOrGap) {
    auto loops = manifestEntriesOfKind(manifest, "loop");
    // The music must join at its seam too, so it goes through the same checks as the four loops.
    for (const auto& e : manifestEntriesOfKind(manifest, "music")) loops.push_back(e);
    ASSERT_EQ(loops.size(), 5u);
    for (const auto& e : loops) {
        std::string path = engine::FileUtils::shared().fullPathForFilename(e.name);
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << e.name << ": " << Mix_GetError();
        auto x = leftChannel(chunk);
        // leftChannel has copied the samples, so the chunk can go before a fatal check leaves the
        // test.
        Mix_FreeChunk(chunk);
        ASSERT_GT(x.size(), 1000u);
        // A gap shows as a run of near silence at either end (encoder padding
        // left in, or a fade to nothing): no more than 5 ms of it.
        const size_t limit = size_t(0.005 * freq);
        // 0.002 is about 65 steps of a 16-bit sample. At 44100 Hz the 5 ms limit comes to 220
        // samples.
        auto quiet = [](float v) { return std::fabs(v) < 0.002f; };
        // Both counts stop at x.size(), so a wholly silent sound ends the loops and then fails
        // both limits.
        size_t lead = 0, trail = 0;
        while (lead < x.size() && quiet(x[lead])) ++lead;
        while (trail < x.size() && quiet(x[x.size() - 1 - trail])) ++trail;
        EXPECT_LE(lead, limit) << e.name << " starts with " << lead << " silent samples";
        EXPECT_LE(trail, limit) << e.name << " ends with " << trail << " silent samples";
        // A click is a step across the seam far larger than the sound's own
        // sample-to-sample movement.
        std::vector<float> steps;
        for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
        // Puts the 99th percentile in place without a full sort; 44099 steps give index 43658.
        // Unlike the maximum, it is not raised by a few sharp jumps inside the sound.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        float typical = steps[steps.size() * 99 / 100];
        // When the sound repeats, its last sample is followed by its first. With a typical step of
        // 0.05 the seam may be up to 0.11; the constant 0.01 leaves room for very smooth sounds.
        float seam = std::fabs(x.front() - x.back());
        EXPECT_LE(seam, 2.0f * typical + 0.01f)
            << e.name << ": seam step " << seam << " against a typical step of " << typical;
    }
}

} // namespace
