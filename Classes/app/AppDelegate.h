#pragma once
#include <functional>

namespace engine {
class Scene;
}

// The application object: the engine calls it at launch, on going to the
// background and on coming back to the foreground.
class AppDelegate {
public:
    // `handheld` chooses the phone layout rule (stretched design size, art by height).
    explicit AppDelegate(bool handheld = true);
    virtual ~AppDelegate() = default;

    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // Builds the first scene; by default the main menu.
    void setFirstSceneFactory(std::function<engine::Scene*()> factory) { firstScene_ = std::move(factory); }

    static const char* analyticsApplicationKey();
    static constexpr const char* kSoundEffects[] = {
        "idle.mp3",   "metal-clang.mp3", "rev.mp3",  "game-over.mp3",       "rocket.mp3",
        "siren.mp3",  "wood-pop.mp3",    "checkpointcrash.mp3", "wrench.mp3", "bell-loop.mp3",
    };

private:
    bool handheld_;
    std::function<engine::Scene*()> firstScene_;
};
