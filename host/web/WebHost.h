#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "DesktopChannel.h"
#include "DesktopServices.h"
#include "HostInput.h"
#include "HostScriptTarget.h"
#include "ScriptRunner.h"
#include "VirtualPad.h"
#include "WebOptions.h"

class WebCanvas;
class WebSaves;
namespace engine {
class GLRenderBackend;
class NullRenderBackend;
}

// The browser host's run: the page's canvas with WebGL (or the null backend for
// the benchmark page), the game's start-up once the saves are loaded, then one
// pass per browser frame: SDL's events (mouse, fingers, keys, controllers), the
// page's script, the game's frame, and the saves copied to IndexedDB whenever a
// file in the data folder changed.
class WebHost : private HostScriptTarget {
public:
    static constexpr float kFrameDt = 1.0f / 60.0f;
    static constexpr const char* kDataDir = "/data";
    static constexpr const char* kAssetRoot = "/assets";

    explicit WebHost(WebOptions options);
    ~WebHost() override;

    // One browser frame: starts the game once the saves are loaded, then runs it.
    void frame();

    // The page's script: replaces any script still running; false and `error` on a bad line.
    bool runScript(const std::string& text, std::string& error);
    // 0 none or running, 1 finished, 2 failed.
    int scriptState() const;
    const std::string& scriptFailure() const { return scriptFailure_; }
    // What the page and its tests read: frames, the running screen, coins, saves.
    std::string statusJson() const;
    // The bench run's statistics (one JSON line), once its frames are done.
    const std::string& benchResult() const { return benchResult_; }
    // The browser says the tab is hidden or shown again.
    void setVisible(bool visible);

private:
    bool start();
    void handleEvents();
    void runBenchFrames();
    void finishBench();

    // The script's screenshot: the scene as it stands at its line, drawn and read at once.
    void screenshot(const std::string& file) override;

    WebOptions options_;
    std::unique_ptr<WebSaves> saves_;
    std::unique_ptr<DesktopServices> services_;
    std::unique_ptr<DesktopChannel> channel_;
    AppDelegate app_;
    HostInput input_;
    VirtualPad pad_;
    std::unique_ptr<WebCanvas> canvas_;
    std::unique_ptr<engine::GLRenderBackend> glBackend_;
    std::unique_ptr<engine::NullRenderBackend> nullBackend_;
    std::unique_ptr<ScriptRunner> script_;
    std::vector<double> benchFrameUs_;
    std::vector<double> benchPhysicsUs_;
    std::string benchResult_;
    bool started_ = false;
    bool failed_ = false;
    std::string scriptFailure_;  // of the last script that failed, until the next one
    long framesDrawn_ = 0;
    double lastFrameMs_ = 0;
};
