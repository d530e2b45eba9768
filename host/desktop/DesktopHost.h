#pragma once
#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "DesktopChannel.h"
#include "DesktopServices.h"
#include "FrameStats.h"
#include "HostInput.h"
#include "HostOptions.h"
#include "HostScriptTarget.h"
#include "ScriptRunner.h"
#include "VirtualPad.h"

class DesktopWindow;
namespace engine {
class FolderLock;
class GLRenderBackend;
class NullRenderBackend;
}

// The desktop host's run: a window with OpenGL and sound (or, headless, the null
// backends), the game's start-up, then one loop pass per frame: window events,
// the script's step, the game's frame with a fixed dt of 1/60 s, statistics and
// screenshots. Headless runs step as fast as the machine allows.
class DesktopHost : private HostScriptTarget {
public:
    // Exit statuses besides 0.
    static constexpr int kStartFailed = HostOptions::kExitStartFailed;
    static constexpr int kBadScript = HostOptions::kExitBadUsage;
    static constexpr int kScriptFailed = HostOptions::kExitScriptFailed;
    // The newest analytics events kept on disk.
    static constexpr std::size_t kAnalyticsBytes = 1024 * 1024;
    static constexpr int kHeadlessFrames = 600;  // a headless run without --frames or a script
    static constexpr float kFrameDt = 1.0f / 60.0f;
    static constexpr const char* kWindowIcon = "published/icons/ridgehaul.png";

    explicit DesktopHost(HostOptions options);
    ~DesktopHost() override;

    int run();
    // Engine set-up and the game's start-up; false when the run cannot go on (see exitCode()).
    bool start();
    // One pass of the loop; false once the run is over.
    bool runFrame();
    // Screenshot, statistics, a clean director; returns the exit status.
    int finish();

    AppDelegate& app() { return app_; }
    HostInput& input() { return input_; }
    bool isHeadless() const { return headless_; }
    long framesDrawn() const { return framesDrawn_; }
    int exitCode() const { return exitCode_; }
    ScriptRunner* scriptRunner() { return script_.get(); }
    DesktopWindow* window() { return window_.get(); }

private:
    // The script's screenshot: the scene as it stands at its line, drawn and read at once.
    void screenshot(const std::string& file) override;

    bool openWindow();
    // F11 or Alt+Enter; true when the event was that key.
    bool handleFullscreenKey(const SDL_Event& event);
    void toggleFullscreen();
    void rememberWindow();
    void resizeToDrawable();
    bool captureFrame(std::vector<std::uint8_t>& rgba, int& width, int& height);
    bool writeScreenshot(const std::string& file, const std::vector<std::uint8_t>& rgba, int width, int height);

    HostOptions options_;
    // The host's services answer from desktop stand-ins for the whole run.
    std::unique_ptr<DesktopServices> services_;
    std::unique_ptr<DesktopChannel> channel_;
    AppDelegate app_;
    HostInput input_;
    // The script's controller; pulled out before the input's controllers close.
    VirtualPad pad_;
    bool headless_;
    bool started_ = false;
    std::unique_ptr<engine::FolderLock> dataLock_;  // held until the host is gone
    bool dataDirSet_ = false;  // the saves' folder is known: only then may quitting write them
    bool demo_ = false;  // a headless --run without a script plays itself
    std::unique_ptr<DesktopWindow> window_;
    int windowedWidth_ = 0, windowedHeight_ = 0;  // the size to come back to from fullscreen
    std::unique_ptr<engine::GLRenderBackend> glBackend_;
    std::unique_ptr<engine::NullRenderBackend> nullBackend_;
    std::unique_ptr<ScriptRunner> script_;
    std::vector<std::uint8_t> lastFrame_;
    int lastFrameWidth_ = 0, lastFrameHeight_ = 0;
    FrameStats stats_;
    long framesDrawn_ = 0;
    int exitCode_ = 0;
    std::chrono::steady_clock::time_point lastFrameStart_;
};
