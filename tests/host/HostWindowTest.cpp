// The ridgehaul program in a real window under Xvfb.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "DesktopHost.h"
#include "EngineTest.h"
#include "screens/GameOverLayer.h"
#include "run/PlayLayer.h"
#include "PngFile.h"
#include "ScreenInventory.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SDLMixerAudioBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/SpriteFrame.h"
#include "engine/ui/Texture2D.h"
#include "RunCommand.h"
#include "WindowState.h"
#include "DesktopWindow.h"
#include "engine/io/FileUtils.h"
#include "TempDir.h"

class HostWindowTest : public ::testing::Test {
protected:
    CommandResult run(std::vector<std::string> args) {
        args.insert(args.end(), {"--data-dir", dir.file("data")});
        return runRidgehaul(args, dir.path());
    }
    TempDir dir;
};

TEST_F(HostWindowTest, ScreenshotOfTheLastFrameHasTheFrameSize) {
    struct Case {
        std::vector<std::string> size;
        int width, height;
    } cases[] = {{{}, 960, 640}, {{"--size", "1136x640"}, 1136, 640}};
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--frames", "120", "--screenshot", dir.file("out.png"), "--stats"};
        args.insert(args.end(), c.size.begin(), c.size.end());
        std::remove(dir.file("out.png").c_str());
        CommandResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("running headless"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.rfind("{\"frames\":120,", 0), 0u) << r.out;
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(PngFile::read(dir.file("out.png"), w, h, pixels, error)) << error;
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(c.width) * c.height * 4);
        EXPECT_EQ(pixels[3], 255);  // the screen is opaque
    }
}

// The driving screen drawn from the game's own art, the "sd" and the "hd" set,
// fills a 3:2 and a 16:9 frame: many colours, and no black bar at either side
// (the shop's cover darkens the sky, so only part of each edge is bright).
TEST_F(HostWindowTest, TheDrivingScreenFillsTheFrameWithItsArt) {
    for (const char* size : {"720x480", "1136x640"}) {
        CommandResult r = run({"--run", "1:1", "--frames", "30", "--size", size, "--screenshot", dir.file("run.png")});
        ASSERT_EQ(r.status, 0) << r.err;
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
        std::string error;
        ASSERT_TRUE(PngFile::read(dir.file("run.png"), w, h, pixels, error)) << error;
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
        EXPECT_GT(colours.size(), 500u) << size;
        for (int x : {0, w - 1}) {
            int lit = 0;
            for (int y = 0; y < h; ++y) {
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
                lit += p[0] + p[1] + p[2] > 30 ? 1 : 0;
            }
            EXPECT_GT(lit, h / 4) << size << " column " << x;  // a bar would be all black
        }
    }
}

TEST_F(HostWindowTest, ScriptScreenshotsAreWrittenWhenTheirLineRuns) {
    std::string script = writeFile(dir.file("s.txt"), "wait 0.1\nscreenshot " + dir.file("a.png") +
                                                          "\nwait 0.1\nexpect-scene MainLayer\n");
    CommandResult r = run({"--script", script, "--size", "480x320"});
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(PngFile::read(dir.file("a.png"), w, h, pixels, error)) << error;
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 320);
}

// A screenshot shows the frame as it stands when its line runs, not after the
// commands that follow it up to the next wait: here the nitrous key, fired on
// the next line, dims its button and counts it down only in the later picture.
TEST_F(HostWindowTest, AScriptScreenshotShowsTheFrameAsItStandsAtItsLine) {
    std::filesystem::create_directories(dir.file("data"));
    writeFile(dir.file("data/settings.json"),
              R"({"coins": 0, "defaultsVersion": 1, "dollars": 0, "nitrous": 1, "doubler": 1, "wrenchs": 1,)"
              R"( "xp": 0, "xplevel": 1})");
    const std::string before = dir.file("before.png"), after = dir.file("after.png");
    std::string script = writeFile(dir.file("s.txt"), "wait 0.8\ntap playBtn\nwait 0.5\nhold accelBtn 0.5\n"
                                                      "screenshot " + before + "\nkey nitrous down\nkey nitrous up\n"
                                                      "wait 0.1\nscreenshot " + after + "\nexpect-scene PlayLayer\n");
    CommandResult r = run({"--run", "1:1", "--script", script, "--size", "480x320"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The power-up counts are labels; one with none left is dimmed to opacity 50.
    auto dimmed = [](const std::string& json) {
        std::size_t count = 0;
        for (auto at = json.find("\"opacity\":50"); at != std::string::npos; at = json.find("\"opacity\":50", at + 1))
            ++count;
        return count;
    };
    const std::string shown = readFile(ScreenInventory::fileFor(before));
    const std::string later = readFile(ScreenInventory::fileFor(after));
    ASSERT_FALSE(shown.empty());
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(dimmed(shown), 0u) << "the picture of the line before the key: " << shown;
    EXPECT_EQ(dimmed(later), 1u) << later;
}

TEST_F(HostWindowTest, WithoutADisplayTheRunFallsBackToHeadless) {
    std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    CommandResult r = run({"--frames", "5"});
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
}

// The windowed host in this process, under the test's X server.
class HostInWindowTest : public EngineTest {
protected:
    HostOptions windowed() {
        HostOptions options;
        options.dataDir = dataDir.path();
        return options;
    }
};

// Resizing the window keeps the design area the game chose at launch and shows
// all of it in the new frame, letterboxed.
TEST_F(HostInWindowTest, ResizingKeepsTheDesignAreaAndLetterboxesIt) {
    DesktopHost host(windowed());
    ASSERT_TRUE(host.start());
    ASSERT_FALSE(host.isHeadless());
    auto& director = engine::Director::shared();
    const engine::Size design = director.getWinSize();
    EXPECT_EQ(design, engine::Size(480, 320));
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 1136, 640);
    // The X server tells of the new size a few frames later.
    for (int frame = 0; frame < 600 && director.getFrameSize().width != 1136; ++frame) ASSERT_TRUE(host.runFrame());
    EXPECT_EQ(director.getFrameSize(), engine::Size(1136, 640));
    EXPECT_EQ(director.getWinSize(), design);
    const engine::Rect viewport = director.getViewport();
    EXPECT_FLOAT_EQ(viewport.origin.x, 88);
    EXPECT_FLOAT_EQ(viewport.size.width, 960);
    EXPECT_FLOAT_EQ(viewport.size.height, 640);
    EXPECT_EQ(host.finish(), 0);
}

// Closing the window (or the quit a terminal's Ctrl-C becomes) ends the run at
// the next pass, with the last frame's screenshot written and status 0.
TEST_F(HostInWindowTest, ClosingTheWindowEndsTheRunCleanly) {
    HostOptions options = windowed();
    options.screenshot = dataDir.file("last.png");
    DesktopHost host(options);
    ASSERT_TRUE(host.start());
    ASSERT_FALSE(host.isHeadless());
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(host.runFrame());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(host.runFrame());
    EXPECT_EQ(host.framesDrawn(), 3);
    EXPECT_EQ(host.finish(), 0);
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    EXPECT_TRUE(PngFile::read(options.screenshot, w, h, pixels, error)) << error;
    EXPECT_EQ(w, 960);
}

// The window losing the focus stops the frames and pauses the real mixer's music
// and effects; the focus back resumes both.
TEST_F(HostInWindowTest, FocusLossPausesFramesAndTheMixer) {
    DesktopHost host(windowed());
    ASSERT_TRUE(host.start());
    ASSERT_FALSE(host.isHeadless());
    auto* mixer = dynamic_cast<engine::SDLMixerAudioBackend*>(&engine::AudioEngine::shared().backend());
    ASSERT_NE(mixer, nullptr) << "SDL's dummy audio driver gives the windowed host a mixer";
    const std::string fixtures = RIDGEHAUL_TEST_FIXTURES;
    mixer->playBackgroundMusic(fixtures + "/tune.mp3", true);
    unsigned effect = mixer->playEffect(fixtures + "/tune.mp3", true);
    // What the X server says of the new window (mapped, exposed) is handled first.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(host.runFrame());
    auto windowEvent = [](Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        return e;
    };
    struct Step {
        Uint8 event;
        bool paused;
    } steps[] = {{SDL_WINDOWEVENT_FOCUS_LOST, true}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
                 {SDL_WINDOWEVENT_MINIMIZED, true}, {SDL_WINDOWEVENT_RESTORED, false}};
    for (const Step& step : steps) {
        SDL_Event e = windowEvent(step.event);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        const long before = host.framesDrawn();
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.runFrame());
        EXPECT_EQ(host.framesDrawn() == before, step.paused);
        EXPECT_EQ(mixer->isMusicPaused(), step.paused);
        EXPECT_EQ(mixer->isEffectPaused(effect), step.paused);
        EXPECT_TRUE(mixer->isEffectPlaying(effect));
    }
    EXPECT_EQ(host.finish(), 0);
}

TEST_F(HostWindowTest, ARunIsDrawnWithSkyAboveAndEarthBelow) {
    std::string script = writeFile(dir.file("s.txt"), "wait 0.8\ntap playBtn\nwait 0.5\nhold accelBtn 2\nscreenshot " +
                                                          dir.file("run.png") + "\nexpect-scene PlayLayer\n");
    CommandResult r = run({"--run", "1:1", "--script", script, "--size", "480x320"});
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    ASSERT_TRUE(PngFile::read(dir.file("run.png"), w, h, pixels, error)) << error;
    ASSERT_EQ(w, 480);
    // Rows are held bottom to top.
    auto at = [&](int x, int yFromTop) {
        return &pixels[(static_cast<std::size_t>(h - 1 - yFromTop) * w + x) * 4];
    };
    // Under the HUD: the blue of the valley's sky, not the clear colour.
    const std::uint8_t* sky = at(240, 90);
    EXPECT_GT(sky[2], 150) << int(sky[0]) << "," << int(sky[1]) << "," << int(sky[2]);
    EXPECT_GT(sky[2], sky[0]);
    // Low on the screen between the drive buttons: the brown earth of the hills.
    const std::uint8_t* earth = at(120, 300);
    EXPECT_GT(earth[0], earth[2]) << int(earth[0]) << "," << int(earth[1]) << "," << int(earth[2]);
}


// The end of a run, drawn by OpenGL: a second later the scene is rendered into a
// 300 x 200-point picture for the results screen.
TEST_F(HostInWindowTest, TheEndOfARunIsSnapshotAtThreeHundredByTwoHundred) {
    HostOptions options = windowed();
    options.run = "1:1";
    DesktopHost host(options);
    ASSERT_TRUE(host.start());
    ASSERT_FALSE(host.isHeadless());
    for (int frame = 0; frame < 5; ++frame) ASSERT_TRUE(host.runFrame());
    PlayLayer* layer = PlayLayer::running();
    ASSERT_NE(layer, nullptr);
    // The results screen replaces the driving screen once it has its snapshot.
    layer->retain();
    layer->beginCollisionBetweenTruckAndCop(layer->getTruckBody(), layer->getCopSprite(), true);
    EXPECT_EQ(layer->getSnapshot(), nullptr);
    for (int frame = 0; frame < 70; ++frame) EXPECT_TRUE(host.runFrame());
    engine::Texture2D* snapshot = layer->getSnapshot();
    EXPECT_NE(snapshot, nullptr);
    if (snapshot) {
        EXPECT_EQ(snapshot->getContentSize(), engine::Size(300, 200));
        engine::Scene* scene = engine::Director::shared().getRunningScene();
        auto* results = scene && !scene->getChildren().empty()
                            ? dynamic_cast<GameOverLayer*>(scene->getChildren().front())
                            : nullptr;
        engine::SpriteFrame* shown = results ? results->getScreenshotSprite()->getSpriteFrame() : nullptr;
        EXPECT_NE(shown, nullptr) << "the results screen shows the snapshot";
        EXPECT_EQ(shown ? shown->getTexture() : nullptr, snapshot);
    }
    layer->release();
    EXPECT_EQ(host.finish(), 0);
}

// A first launch in a window says little: at most ten lines, all with the prefix.
TEST_F(HostWindowTest, AFirstWindowedLaunchPrintsAtMostTenLines) {
    CommandResult r = runRidgehaul({"--frames", "60", "--data-dir", dir.file("fresh")}, dir.path(), {"RIDGEHAUL_LOG"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.err);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) EXPECT_EQ(line.rfind("ridgehaul: ", 0), 0u) << line;
    EXPECT_LE(count, 10) << r.err;
}

// Without a sound card the terminal stays quiet: ALSA's complaints and the mixer's
// "no audio device" go to the log at debug level, where --verbose shows them.
// An empty ALSA configuration stands for a machine with no card whatever this one has.
TEST_F(HostWindowTest, WithoutASoundCardTheTerminalStaysQuiet) {
    const std::string noCards = writeFile(dir.file("alsa.conf"), "");
    const struct {
        const char* log;
        bool told;
    } cases[] = {{"RIDGEHAUL_LOG", false}, {"RIDGEHAUL_LOG=debug", true}};
    for (const auto& c : cases) {
        CommandResult r = runRidgehaul({"--frames", "30", "--data-dir", dir.file("data")}, dir.path(),
                                       {c.log, "SDL_AUDIODRIVER=alsa", "ALSA_CONFIG_PATH=" + noCards});
        ASSERT_EQ(r.status, 0) << r.err;
        if (c.told) {
            EXPECT_NE(r.err.find("ridgehaul: debug: ALSA lib "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("ridgehaul: debug: SDLMixerAudioBackend: no audio device"), std::string::npos)
                << r.err;
        } else {
            EXPECT_EQ(r.err.find("ALSA"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("no audio device"), std::string::npos) << r.err;
        }
    }
}

namespace {
SDL_Event keyDown(SDL_Keycode key, Uint16 mod) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    return e;
}
} // namespace

// F11 and Alt+Enter toggle fullscreen; the window's size (the windowed one) and
// state come back at the next launch, from their own file beside the settings.
TEST_F(HostInWindowTest, FullscreenTogglesAndTheWindowComesBackAsItWasLeft) {
    HostOptions options = windowed();
    options.width = 800;
    options.height = 500;
    options.sizeGiven = true;
    {
        DesktopHost host(options);
        ASSERT_TRUE(host.start());
        ASSERT_FALSE(host.isHeadless());
        EXPECT_FALSE(host.window()->isFullscreen());
        SDL_Event e = keyDown(SDLK_F11, KMOD_NONE);
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.runFrame());
        EXPECT_TRUE(host.window()->isFullscreen());
        EXPECT_EQ(host.finish(), 0);
    }
    WindowState saved = WindowState::load(dataDir.path(), WindowState());
    EXPECT_EQ(saved.width, 800);
    EXPECT_EQ(saved.height, 500);
    EXPECT_TRUE(saved.fullscreen);
    auto settings = engine::FileUtils::readFile(dataDir.path() + "settings.json");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->find("fullscreen"), std::string::npos) << "the window's state went into the game's settings";

    options.sizeGiven = false;
    options.width = 960;
    options.height = 640;
    DesktopHost host(options);
    ASSERT_TRUE(host.start());
    EXPECT_TRUE(host.window()->isFullscreen());
    SDL_Event e = keyDown(SDLK_RETURN, KMOD_LALT);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(host.runFrame());
    EXPECT_FALSE(host.window()->isFullscreen());
    int w = 0, h = 0;
    host.window()->windowSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 500);
    EXPECT_EQ(host.finish(), 0);
    saved = WindowState::load(dataDir.path(), WindowState());
    EXPECT_FALSE(saved.fullscreen);
    EXPECT_EQ(saved.width, 800);
}
