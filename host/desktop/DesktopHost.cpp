#include "DesktopHost.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "AssetLocator.h"
#include "DesktopWindow.h"
#include "PngFile.h"
#include "RunStart.h"
#include "ScreenInventory.h"
#include "WindowState.h"
#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SDLMixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/FolderLock.h"
#include "engine/io/SettingsStore.h"
#include "engine/io/WholeFile.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "bridges/online/LeaderboardAccount.h"
#include "bridges/online/LeaderboardOutbox.h"
#include "progress/DBUtil.h"
#include "run/PlayLayer.h"

namespace {
using Clock = std::chrono::steady_clock;

// A frame of driving as the player feels it: the driving screen running its
// per-frame step with no shop, pause or results in front of it.
std::string onlineAccountFile() {
    return std::string(LeaderboardAccount::kFolder) + "/" + LeaderboardAccount::kFile;
}

// The player's saves in the data folder (the online board's waiting scores and
// account among them: written over, they would be gone). Only a missing one starts afresh; one
// that is there but cannot be read stops the start, so nothing is written over it.
bool savesAreReadable(const std::string& dir) {
    for (const std::string& name : {std::string(engine::SettingsStore::kFileName), std::string(DBUtil::kWorkingFileName),
                                    std::string(DesktopServices::kLeaderboardFile),
                                    std::string(DesktopServices::kDeviceIdFile), std::string(LeaderboardOutbox::kFile),
                                    onlineAccountFile()}) {
        std::string error;
        if (engine::FileUtils::canRead(dir + name, &error) == engine::FileUtils::Read::Failed) {
            engine::logError("cannot read %s%s: %s; it is left as it is", dir.c_str(), name.c_str(), error.c_str());
            return false;
        }
    }
    return true;
}

// A copy of the game killed in the middle of a save leaves its temporary file.
// With the folder's lock held nothing else is writing, so those are clutter.
void removeWriteLeftovers(const std::string& dir) {
    int removed = 0;
    for (const std::string& name : {std::string(engine::SettingsStore::kFileName),
                                    std::string(DesktopServices::kLeaderboardFile),
                                    std::string(DesktopServices::kDeviceIdFile), std::string(WindowState::kFileName),
                                    std::string(LeaderboardOutbox::kFile), onlineAccountFile()}) {
        removed += engine::WholeFile::removeLeftovers(dir + name);
    }
    if (removed > 0) engine::log("removed %d unfinished save file(s) in %s", removed, dir.c_str());
}

bool isDrivingFrame() {
    PlayLayer* play = PlayLayer::running();
    return play && play->isStarted() && play->isFrameUpdateScheduled() && !play->getPauseOverlay();
}
} // namespace

DesktopHost::DesktopHost(HostOptions options)
    : HostScriptTarget(input_, pad_),
      options_(std::move(options)),
      input_(HostInput::Callbacks{
          [this] { app_.applicationDidEnterBackground(); },
          [this] { app_.applicationWillEnterForeground(); },
          nullptr,
          [this](int, int) { resizeToDrawable(); },
      }),
      headless_(options_.headless) {}

DesktopHost::~DesktopHost() {
    if (started_) finish();
}

int DesktopHost::run() {
    if (!start()) {
        finish();
        return exitCode_;
    }
    while (runFrame()) {
    }
    return finish();
}

bool DesktopHost::openWindow() {
    std::string error;
    WindowState wanted;
    wanted.width = options_.width;
    wanted.height = options_.height;
    // The last window's size and state, unless the command line says otherwise.
    if (!options_.sizeGiven) wanted = WindowState::load(options_.dataDir, wanted);
    if (options_.fullscreen) wanted.fullscreen = true;
    window_ = DesktopWindow::open("Ridgehaul", wanted.width, wanted.height, error);
    if (!window_) {
        engine::logWarning("no display for a window (%s); running headless", error.c_str());
        return false;
    }
    glBackend_ = std::make_unique<engine::GLRenderBackend>();
    if (!glBackend_->init()) {
        engine::logWarning("the OpenGL driver cannot draw the game; running headless");
        glBackend_.reset();
        window_.reset();
        return false;
    }
    windowedWidth_ = wanted.width;
    windowedHeight_ = wanted.height;
    // The game's search paths come with its start-up, later; the icon is found by its place.
    const std::string icon = engine::FileUtils::shared().getAssetRoot() + "/" + kWindowIcon;
    int iconWidth = 0, iconHeight = 0;
    std::vector<std::uint8_t> pixels;
    if (!PngFile::read(icon, iconWidth, iconHeight, pixels, error))
        engine::log("the window goes without its icon (%s)", error.c_str());
    else
        window_->setIcon(iconWidth, iconHeight, pixels);
    if (wanted.fullscreen) window_->setFullscreen(true);
    return true;
}

bool DesktopHost::handleFullscreenKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const SDL_Keycode key = event.key.keysym.sym;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    if (key != SDLK_F11 && !(alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER))) return false;
    if (event.type == SDL_KEYDOWN && !event.key.repeat) toggleFullscreen();
    return true;
}

void DesktopHost::toggleFullscreen() {
    if (!window_) return;
    if (!window_->isFullscreen()) {
        window_->windowSize(windowedWidth_, windowedHeight_);
        window_->setFullscreen(true);
    } else {
        window_->setFullscreen(false);
        // Not every window manager (or none at all) gives the old size back by itself.
        window_->setWindowSize(windowedWidth_, windowedHeight_);
    }
    resizeToDrawable();
}

void DesktopHost::rememberWindow() {
    if (!window_) return;
    WindowState state;
    state.fullscreen = window_->isFullscreen();
    if (state.fullscreen) {
        state.width = windowedWidth_;
        state.height = windowedHeight_;
    } else {
        window_->windowSize(state.width, state.height);
    }
    state.save(options_.dataDir);
}

void DesktopHost::resizeToDrawable() {
    if (!window_) return;
    int w = 0, h = 0;
    window_->drawableSize(w, h);
    float sx = 1, sy = 1;
    window_->pixelScale(sx, sy);
    input_.setPixelScale(sx, sy);
    // The design area stays; show-all letterboxes it into the new frame.
    engine::Director::shared().setFrameSize(engine::Size(static_cast<float>(w), static_cast<float>(h)));
}

bool DesktopHost::start() {
    started_ = true;
    // A script that cannot be read stops the run before anything is written.
    if (!options_.script.empty()) {
        std::string error;
        auto script = Script::load(options_.script, error);
        if (!script) {
            engine::logError("%s", error.c_str());
            exitCode_ = kBadScript;
            return false;
        }
        script_ = std::make_unique<ScriptRunner>(std::move(*script), static_cast<ScriptRunner::Target&>(*this), kFrameDt);
    }
    const std::string assets = options_.assetsDir.empty() ? AssetLocator::find() : options_.assetsDir;
    if (assets.empty()) {
        engine::logError("no asset tree beside the program (%s); give one with --assets DIR",
                         AssetLocator::programDir().c_str());
        exitCode_ = kStartFailed;
        return false;
    }
    engine::log("assets from %s, data in %s", assets.c_str(), options_.dataDir.c_str());

    auto& files = engine::FileUtils::shared();
    files.setAssetRoot(assets);
    files.setWritablePath(options_.dataDir);
    // One copy of the game per data folder: a second one would write the same
    // saves at once. It stops here, before anything of the folder is read or written.
    std::string lockError;
    dataLock_ = engine::FolderLock::acquire(files.getWritablePath(), lockError);
    if (!dataLock_) {
        engine::logError("%s", lockError.c_str());
        exitCode_ = kStartFailed;
        return false;
    }
    if (!savesAreReadable(files.getWritablePath())) {
        exitCode_ = kStartFailed;
        return false;
    }
    removeWriteLeftovers(files.getWritablePath());
    dataDirSet_ = true;
    // The event log lives with the program's state, apart from the saves.
    const std::string stateDir = options_.stateDir.empty() ? options_.dataDir : options_.stateDir;
    std::error_code ec;
    std::filesystem::create_directories(stateDir, ec);
    if (ec) engine::logWarning("cannot create %s (%s); no analytics events are kept", stateDir.c_str(), ec.message().c_str());
    engine::Analytics::shared().setOutputFile(ec ? std::string() : stateDir + "/analytics.jsonl", kAnalyticsBytes);
    engine::Random::shared().setSeed(options_.seed);
    services_ = std::make_unique<DesktopServices>(files.getWritablePath(), options_.leaderboard);
    channel_ = std::make_unique<DesktopChannel>(*services_);
    HostChannel::install(channel_.get());

    auto& director = engine::Director::shared();
    if (!headless_ && !openWindow()) headless_ = true;
    if (window_) {
        input_.gamepads().open();
        resizeToDrawable();
        director.setRenderBackend(glBackend_.get());
        engine::AudioEngine::shared().setBackend(engine::SDLMixerAudioBackend::open());
    } else {
        director.setFrameSize(
            engine::Size(static_cast<float>(options_.width), static_cast<float>(options_.height)));
        nullBackend_ = std::make_unique<engine::NullRenderBackend>();
        director.setRenderBackend(nullBackend_.get());
    }

    if (!app_.applicationDidFinishLaunching()) {
        engine::logError("start-up failed");
        exitCode_ = kStartFailed;
        return false;
    }
    if (!options_.run.empty()) {
        // Options from parse() are checked already; ones built by hand are checked here.
        int location = options_.runLocation, truck = options_.runTruck;
        std::string error;
        if ((location == 0 || truck == 0) && !RunStart::parse(options_.run, location, truck, error)) {
            engine::logError("%s", error.c_str());
            exitCode_ = kBadScript;
            return false;
        }
        if (!RunStart::begin(location, truck)) {
            exitCode_ = kStartFailed;
            return false;
        }
        // The headless demo drives itself; a player or a script has the controls otherwise.
        demo_ = headless_ && !script_;
    }
    lastFrameStart_ = Clock::now();
    return true;
}

bool DesktopHost::runFrame() {
    auto& director = engine::Director::shared();
    Clock::time_point frameStart = Clock::now();
    if (window_ || input_.gamepads().isAvailable()) {
        // Headless runs have no window events, but controllers (the script's too) still report.
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (!handleFullscreenKey(event)) input_.handle(event);
    }
    if (input_.quitRequested() || director.isEndRequested()) return false;
    if (!director.isAnimating()) {
        // In the background: no frames and no script time, but what other threads
        // answered meanwhile is taken in and written at every turn; then wait a
        // little for the window to come back.
        director.mainLoop(kFrameDt);
        if (window_) SDL_WaitEventTimeout(nullptr, 100);
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    if (script_ && script_->step() == ScriptRunner::State::Failed) {
        engine::logError("%s", script_->failure().c_str());
        exitCode_ = kScriptFailed;
        return false;
    }
    if (demo_) RunStart::driveDemo();
    input_.beforeFrame();
    director.mainLoop(kFrameDt);
    ++framesDrawn_;
    double workMs = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();
    stats_.record(workMs, director.getRenderer().drawCallsLastFrame(), isDrivingFrame());

    // The back buffer is gone after the swap, so keep each frame while a final
    // screenshot is wanted: the run may end by the window closing.
    if (!options_.screenshot.empty() && window_) captureFrame(lastFrame_, lastFrameWidth_, lastFrameHeight_);

    if (window_) {
        window_->swap();
        // Without vsync (or with a faster display) hold the loop at 60 frames a second.
        auto next = lastFrameStart_ + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(director.getAnimationInterval()));
        if (Clock::now() < next) std::this_thread::sleep_until(next);
        lastFrameStart_ = std::max(next, Clock::now() - std::chrono::milliseconds(100));
    }

    if (options_.frames >= 0) return framesDrawn_ < options_.frames;
    if (script_) return script_->state() == ScriptRunner::State::Running;
    if (headless_) return framesDrawn_ < kHeadlessFrames;
    return true;
}

void DesktopHost::screenshot(const std::string& file) {
    if (!glBackend_) {
        engine::logWarning("screenshot %s skipped: a headless run has no frame buffer", file.c_str());
        return;
    }
    // Drawn into the back buffer now, not after the commands up to the next wait:
    // the frame that follows draws over it before anything is shown.
    engine::Director::shared().drawScene();
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!captureFrame(rgba, w, h)) {
        engine::logWarning("screenshot %s skipped: the frame cannot be read", file.c_str());
        return;
    }
    // Beside each picture, what it shows: the checks of text and panels read both.
    if (writeScreenshot(file, rgba, w, h)) ScreenInventory::writeFor(file, w, h);
}

bool DesktopHost::captureFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!glBackend_) return false;
    if (!glBackend_->readPixels(0, rgba, width, height)) return false;
    // The screen is opaque whatever the frame buffer's alpha holds.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool DesktopHost::writeScreenshot(const std::string& file, const std::vector<std::uint8_t>& rgba, int width,
                                  int height) {
    std::string error;
    if (!PngFile::write(file, width, height, rgba, error)) {
        engine::logError("screenshot %s not written: %s", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

int DesktopHost::finish() {
    if (!started_) return exitCode_;
    started_ = false;
    auto& director = engine::Director::shared();
    if (!options_.screenshot.empty()) {
        if (lastFrame_.empty()) {
            engine::logError("no screenshot written to %s: %s", options_.screenshot.c_str(),
                             window_ ? "no frame was drawn" : "a headless run has no frame buffer");
            if (exitCode_ == 0) exitCode_ = kStartFailed;
        } else if (!writeScreenshot(options_.screenshot, lastFrame_, lastFrameWidth_, lastFrameHeight_)) {
            if (exitCode_ == 0) exitCode_ = kStartFailed;
        }
    }
    if (script_ && script_->state() == ScriptRunner::State::Running && exitCode_ == 0)
        engine::logWarning("the run ended before the script did (at line %d)", script_->currentLine());
    if (headless_)
        engine::logInfo("%ld headless frames, data in %s", framesDrawn_,
                        engine::FileUtils::shared().getWritablePath().c_str());
    rememberWindow();
    if (!options_.run.empty() && exitCode_ == 0) std::printf("ridgehaul: %s\n", RunStart::report().c_str());
    if (options_.stats) {
        std::printf("%s\n", stats_.toJson(FrameStats::peakResidentKilobytes()).c_str());
        std::fflush(stdout);
    }
    // The focus holds a button of the scene; let it go before the scene goes.
    input_.bindings().focus().clear();
    pad_.unplug();
    // Scene and textures go while the GL context still exists, then sound and window.
    director.reset();
    // Quitting: every write handed to the settings writer is on disk before the process ends.
    // A start that stopped before the saves' folder was set has nothing to write (asking
    // for the store then would open one in the current directory).
    if (dataDirSet_ && engine::SettingsStore::shared().isOpen()) engine::SettingsStore::shared().flushAndWait();
    engine::AudioEngine::shared().setBackend(nullptr);
    glBackend_.reset();
    nullBackend_.reset();
    window_.reset();
    HostChannel::install(nullptr);
    return exitCode_;
}
