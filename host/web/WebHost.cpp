#include "WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "PngFile.h"
#include "RunStart.h"
#include "ScreenInventory.h"
#include "WebCanvas.h"
#include "WebSaves.h"
#include "engine/analytics/Analytics.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/SDLMixerAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"
#include "engine/render/GLRenderBackend.h"
#include "engine/render/NullRenderBackend.h"
#include "engine/scene/Director.h"
#include "run/PlayLayer.h"
#include "shell/StoredSettings.h"

namespace {
// The benchmark's frame, as the desktop's bench program counts it.
constexpr int kBenchWidth = 960, kBenchHeight = 640;
// The analytics events stay in the page's memory: the saves' folder holds what the player keeps.
constexpr const char* kStateDir = "/state";
constexpr std::size_t kAnalyticsBytes = 256 * 1024;

std::string jsonEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out;
}
} // namespace

WebHost::WebHost(WebOptions options)
    : HostScriptTarget(input_, pad_),
      options_(std::move(options)),
      saves_(std::make_unique<WebSaves>(kDataDir)),
      input_(HostInput::Callbacks{
          [this] { app_.applicationDidEnterBackground(); },
          [this] { app_.applicationWillEnterForeground(); },
          nullptr,
          nullptr,
      }) {}

WebHost::~WebHost() {
    input_.bindings().focus().clear();
    pad_.unplug();
    engine::Director::shared().reset();
    if (engine::SettingsStore::shared().isOpen()) engine::SettingsStore::shared().flushAndWait();
    engine::AudioEngine::shared().setBackend(nullptr);
    glBackend_.reset();
    nullBackend_.reset();
    canvas_.reset();
    HostChannel::install(nullptr);
}

bool WebHost::start() {
    auto& files = engine::FileUtils::shared();
    files.setAssetRoot(kAssetRoot);
    files.setWritablePath(kDataDir);
    std::error_code ec;
    std::filesystem::create_directories(kStateDir, ec);
    engine::Analytics::shared().setOutputFile(std::string(kStateDir) + "/analytics.jsonl", kAnalyticsBytes);
    if (options_.seedGiven) engine::Random::shared().setSeed(options_.seed);
    // With a service's address the leaderboard is the online one (the browser's fetch); the local board otherwise.
    services_ = std::make_unique<DesktopServices>(files.getWritablePath(), options_.leaderboardUrl);
    channel_ = std::make_unique<DesktopChannel>(*services_);
    HostChannel::install(channel_.get());

    auto& director = engine::Director::shared();
    if (options_.benchFrames > 0) {
        director.setFrameSize(engine::Size(kBenchWidth, kBenchHeight));
        nullBackend_ = std::make_unique<engine::NullRenderBackend>();
        director.setRenderBackend(nullBackend_.get());
    } else {
        std::string error;
        canvas_ = WebCanvas::open(error);
        if (!canvas_) {
            engine::logError("the page's canvas cannot draw the game: %s", error.c_str());
            return false;
        }
        glBackend_ = std::make_unique<engine::GLRenderBackend>();
        if (!glBackend_->init()) {
            engine::logError("WebGL cannot run the game's shaders");
            return false;
        }
        input_.setPixelScale(canvas_->pixelScaleX(), canvas_->pixelScaleY());
        director.setFrameSize(engine::Size(static_cast<float>(canvas_->pixelWidth()),
                                           static_cast<float>(canvas_->pixelHeight())));
        director.setRenderBackend(glBackend_.get());
        input_.gamepads().open();
        // Browsers hold the sound back until the first touch or key; the page resumes it then.
        engine::AudioEngine::shared().setBackend(engine::SDLMixerAudioBackend::open());
    }
    if (!app_.applicationDidFinishLaunching()) {
        engine::logError("start-up failed");
        return false;
    }
    if (options_.benchFrames > 0 && !RunStart::begin(1, 1)) return false;
    lastFrameMs_ = emscripten_get_now();
    return true;
}

void WebHost::frame() {
    if (failed_) return;
    if (!started_) {
        if (!saves_->isLoaded()) return;
        started_ = true;
        if (!start()) {
            failed_ = true;
            emscripten_cancel_main_loop();
            return;
        }
    }
    if (options_.benchFrames > 0) {
        runBenchFrames();
        return;
    }
    auto& director = engine::Director::shared();
    const double frameStart = emscripten_get_now();
    handleEvents();
    if (canvas_ && canvas_->fit()) {
        input_.setPixelScale(canvas_->pixelScaleX(), canvas_->pixelScaleY());
        // The design area stays; show-all letterboxes it into the new frame.
        director.setFrameSize(engine::Size(static_cast<float>(canvas_->pixelWidth()),
                                           static_cast<float>(canvas_->pixelHeight())));
    }
    if (!director.isAnimating()) {
        saves_->afterFrame();
        return;
    }
    if (script_ && script_->step() == ScriptRunner::State::Failed) {
        // Said on the page's console as a warning: the page's caller (a test) reads the state.
        scriptFailure_ = script_->failure();
        engine::logWarning("%s", scriptFailure_.c_str());
        script_.reset();
    }
    input_.beforeFrame();
    // A script counts frames; play follows the browser's clock, held to what the
    // game's steps are made for.
    const double elapsed = (frameStart - lastFrameMs_) / 1000.0;
    lastFrameMs_ = frameStart;
    const bool fixed = options_.fixedDt || (script_ && script_->state() == ScriptRunner::State::Running);
    director.mainLoop(fixed ? kFrameDt : static_cast<float>(std::clamp(elapsed, 1.0 / 240, 1.0 / 20)));
    ++framesDrawn_;
    saves_->afterFrame();
}

// The bench run plays its frames back to back, as the native bench program does, so a
// frame meets the caches and the processor as warm as the native one's rather than
// after a sixtieth of a second of sleep; every few tens of milliseconds it hands the
// page back, so the tab stays alive. Paced (?paced=1), it plays one frame a timer tick
// instead, as the game does. Each frame is the game's frame alone (the
// director's main loop with the demo's driving before it), from the first frame with
// the run's world on, and its physics step beside it, as the native program counts them.
void WebHost::runBenchFrames() {
    constexpr double kSliceMs = 25;
    handleEvents();
    auto& director = engine::Director::shared();
    const double sliceStart = emscripten_get_now();
    for (bool first = true; framesDrawn_ < options_.benchFrames; first = false) {
        if (!first && (options_.benchPaced || emscripten_get_now() - sliceStart >= kSliceMs)) break;
        RunStart::driveDemo();
        const double start = emscripten_get_now();
        director.mainLoop(kFrameDt);
        const double us = (emscripten_get_now() - start) * 1000.0;
        ++framesDrawn_;
        PlayLayer* play = PlayLayer::running();
        if (!play || !play->getWorld()) continue;
        benchFrameUs_.push_back(us);
        benchPhysicsUs_.push_back(play->getLastStepMicroseconds());
    }
    saves_->afterFrame();
    if (framesDrawn_ == options_.benchFrames) finishBench();
}

void WebHost::handleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) input_.handle(event);
}

void WebHost::screenshot(const std::string& file) {
    // Drawn now, not after the commands up to the next wait, and read before the
    // page hands the canvas to the browser (which may clear it then).
    engine::Director::shared().drawScene();
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!glBackend_ || !glBackend_->readPixels(0, rgba, w, h)) {
        engine::logWarning("screenshot %s skipped: nothing is drawn", file.c_str());
        return;
    }
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    std::string error;
    if (!PngFile::write(file, w, h, rgba, error))
        engine::logWarning("screenshot %s not written: %s", file.c_str(), error.c_str());
    else
        ScreenInventory::writeFor(file, w, h);
}

void WebHost::finishBench() {
    const auto at = [](std::vector<double> us, double share) {
        std::sort(us.begin(), us.end());
        return us.empty() ? 0.0 : us[std::min(us.size() - 1, static_cast<std::size_t>(share * static_cast<double>(us.size() - 1) + 0.5))];
    };
    const double frame = at(benchFrameUs_, 0.5), physics = at(benchPhysicsUs_, 0.5);
    // The page's clock reads in steps of 5 µs, so the medians fall on that grid; the
    // means do not (the browser rounds each reading up or down at random).
    const auto mean = [](const std::vector<double>& us) {
        double sum = 0;
        for (double v : us) sum += v;
        return us.empty() ? 0.0 : sum / static_cast<double>(us.size());
    };
    char line[400];
    std::snprintf(line, sizeof line,
                  "{\"backend\":\"null\",\"frames\":%zu,\"frame_us_median\":%.2f,\"frame_us_p99\":%.2f,"
                  "\"physics_us_median\":%.2f,\"physics_us_p99\":%.2f,\"ratio\":%.3f,\"frame_us_mean\":%.2f,"
                  "\"physics_us_mean\":%.2f,\"paced\":%s}",
                  benchFrameUs_.size(), frame, at(benchFrameUs_, 0.99), physics, at(benchPhysicsUs_, 0.99),
                  physics > 0 ? frame / physics : 0.0, mean(benchFrameUs_), mean(benchPhysicsUs_),
                  options_.benchPaced ? "true" : "false");
    benchResult_ = line;
    // The frame's mean over each thousand frames: the browser compiles the game's code
    // again, optimised, while it runs, so the first thousands are slower.
    benchResult_.pop_back();
    benchResult_ += ",\"frame_us_mean_by_thousand\":[";
    for (std::size_t from = 0; from < benchFrameUs_.size(); from += 1000) {
        const std::vector<double> part(benchFrameUs_.begin() + static_cast<long>(from),
                                       benchFrameUs_.begin() + static_cast<long>(std::min(from + 1000, benchFrameUs_.size())));
        char figure[32];
        std::snprintf(figure, sizeof figure, "%s%.2f", from ? "," : "", mean(part));
        benchResult_ += figure;
    }
    benchResult_ += "]}";
    std::printf("%s\nridgehaul: %s\n", benchResult_.c_str(), RunStart::report().c_str());
    std::fflush(stdout);
    emscripten_cancel_main_loop();
}

bool WebHost::runScript(const std::string& text, std::string& error) {
    auto script = Script::parse(text, error);
    if (!script) return false;
    script_ = std::make_unique<ScriptRunner>(std::move(*script), static_cast<ScriptRunner::Target&>(*this), kFrameDt);
    scriptFailure_.clear();
    return true;
}

int WebHost::scriptState() const {
    if (!scriptFailure_.empty()) return 2;
    if (!script_) return 0;
    switch (script_->state()) {
    case ScriptRunner::State::Running: return 0;
    case ScriptRunner::State::Finished: return 1;
    case ScriptRunner::State::Failed: return 2;
    }
    return 0;
}

std::string WebHost::statusJson() const {
    const bool open = started_ && engine::SettingsStore::shared().isOpen();
    const int coins = open ? engine::SettingsStore::shared().getIntegerForKey(StoredSettings::kCoins, 0) : 0;
    char text[512];
    std::snprintf(text, sizeof text,
                  "{\"started\":%s,\"failed\":%s,\"frames\":%ld,\"screen\":\"%s\",\"coins\":%d,"
                  "\"savesLoaded\":%s,\"savesSyncing\":%s,\"syncs\":%d,\"width\":%d,\"height\":%d}",
                  started_ ? "true" : "false", failed_ ? "true" : "false", framesDrawn_,
                  jsonEscaped(started_ ? ScriptRunner::runningScreenClass() : std::string()).c_str(), coins,
                  saves_->isLoaded() ? "true" : "false", saves_->isSyncing() ? "true" : "false",
                  saves_->syncsStarted(), canvas_ ? canvas_->pixelWidth() : 0, canvas_ ? canvas_->pixelHeight() : 0);
    return text;
}

void WebHost::setVisible(bool visible) {
    if (!started_ || failed_) return;
    // The page is about to stop calling the frame: go to the background now, so
    // the saves are written and copied before the browser may end the page.
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = visible ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_HIDDEN;
    input_.handle(event);
    if (!visible) saves_->syncNow();
}
