#pragma once
#include <memory>

#include "engine/core/Geometry.h"
#include "engine/input/Accelerometer.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scheduler.h"

namespace engine {

class ActionManager;
class Scene;

enum class ResolutionPolicy {
    ShowAll,  // uniform scale, whole design area visible, letterboxed
};

// Owns the running scene and the frame: scheduler, actions, touch and
// accelerometer dispatch and (when a backend is attached) drawing.
class Director {
public:
    static Director& shared();

    // Drawing surface and resolution.
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The visible design area in points.
    const Size& getWinSize() const { return designSize_; }
    Size getWinSizeInPixels() const;
    // Where the design area lands on the frame, in pixels (origin bottom-left).
    Rect getViewport() const;
    float getFrameScale() const;  // pixels per point on the frame
    void setContentScaleFactor(float factor) { contentScaleFactor_ = factor; }
    float getContentScaleFactor() const { return contentScaleFactor_; }
    // A frame pixel (origin top-left, as windows report) to design points.
    Vec2 convertFramePixelToPoint(const Vec2& pixel) const;

    // Scenes. runWithScene starts at once; replaceScene swaps at the start of the
    // next frame, so a handler may replace the scene it runs in. Once the old
    // scene is gone (at the end of the frame that swapped), the sprite-frame and
    // texture caches drop what no node holds: a screen keeps only its own images
    // decoded, and the caches read the others again when a screen asks for them.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }

    // Frame loop.
    void startAnimation() { animating_ = true; }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    // The game asks to be closed (the player chose to leave it); the platform's
    // loop ends after the frame. Platforms that leave by their own means ignore it.
    void requestEnd() { endRequested_ = true; }
    bool isEndRequested() const { return endRequested_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    // Everything is drawn flat in scene order with an orthographic 2D projection,
    // so the renderer never depth tests; the setting only records what was asked.
    void setDepthTest(bool on) { depthTest_ = on; }
    bool getDepthTest() const { return depthTest_; }
    void setClearColor(const Color4B& color) { clearColor_ = color; }
    const Color4B& getClearColor() const { return clearColor_; }

    // One frame, whether or not the loop is running (tests step by hand).
    void drawFrame(float dt);
    // Draws the running scene as it stands, without advancing time or changing
    // scenes: a picture taken between frames shows what the last commands did.
    void drawScene();
    // One turn of the platform loop, which a host calls every turn whether or not
    // frames are drawn: a frame while the loop runs; while it is stopped no frame,
    // but the work other threads handed over runs (MainThreadQueue) and the
    // settings it changed are flushed.
    void mainLoop(float dt);
    unsigned getTotalFrames() const { return totalFrames_; }

    Scheduler& getScheduler() { return *scheduler_; }
    ActionManager& getActionManager() { return *actionManager_; }
    TouchDispatcher& getTouchDispatcher() { return touchDispatcher_; }
    Accelerometer& getAccelerometer() { return accelerometer_; }
    KeyDispatcher& getKeyDispatcher() { return keyDispatcher_; }
    Renderer& getRenderer() { return renderer_; }
    void setRenderBackend(RenderBackend* backend) { renderer_.setBackend(backend); }

    // Leaves the running scene, drops all scheduled work, delegates and settings,
    // and drains the autorelease pool: a clean director for the next test or run.
    void reset();

private:
    Director();
    ~Director();
    void setNextScene();

    Size frameSize_{480, 320};
    Size designSize_{480, 320};
    float contentScaleFactor_ = 1;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    bool animating_ = true;
    bool endRequested_ = false;
    double animationInterval_ = 1.0 / 60;
    bool depthTest_ = false;
    Color4B clearColor_{0, 0, 0, 255};
    unsigned totalFrames_ = 0;
    bool dropUnusedImages_ = false;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    TouchDispatcher touchDispatcher_;
    Accelerometer accelerometer_;
    KeyDispatcher keyDispatcher_;
    Renderer renderer_;
};

} // namespace engine
