#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/io/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/ui/SpriteFrameCache.h"
#include "engine/ui/TextureCache.h"

namespace engine {

Director& Director::shared() {
    // Never destroyed: nodes released late at exit may still reach it.
    static Director* director = new Director();
    return *director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()), actionManager_(std::make_unique<ActionManager>()) {
    // The claim is made once, on whichever thread calls shared() first.
    MainThreadQueue::shared().claimGameThread();
}

Director::~Director() = default;

void Director::setFrameSize(const Size& pixels) { frameSize_ = pixels; }

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    // A zero or negative side leaves the earlier size in place, since getFrameScale divides by
    // both sides.
    if (width <= 0 || height <= 0) {
        log("Director: ignoring design resolution %gx%g", width, height);
        return;
    }
    designSize_ = Size(width, height);
}

float Director::getFrameScale() const {
    if (designSize_.width <= 0 || designSize_.height <= 0) return 1;
    // The smaller ratio fits the whole design area: 480x320 in a 1136x640 frame gives min(2.37, 2)
    // = 2.
    return std::min(frameSize_.width / designSize_.width, frameSize_.height / designSize_.height);
}

Size Director::getWinSizeInPixels() const {
    return Size(designSize_.width * contentScaleFactor_, designSize_.height * contentScaleFactor_);
}

Rect Director::getViewport() const {
    float scale = getFrameScale();
    float w = designSize_.width * scale, h = designSize_.height * scale;
    // Centres the scaled area: at scale 2 in an 1136-pixel frame, w is 960 and the left margin is
    // 88.
    return Rect((frameSize_.width - w) / 2, (frameSize_.height - h) / 2, w, h);
}

Vec2 Director::convertFramePixelToPoint(const Vec2& pixel) const {
    Rect vp = getViewport();
    float scale = getFrameScale();
    // Pixels count down from the top, points up from the bottom, so y is flipped before the
    // viewport's margin comes off.
    float yUp = frameSize_.height - pixel.y;
    return Vec2((pixel.x - vp.origin.x) / scale, (yUp - vp.origin.y) / scale);
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    runningScene_ = scene;
    scene->onEnter();
    startAnimation();
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == nextScene_) return;
    scene->retain();
    // A second request before the swap wins; the displaced scene is released without having
    // entered.
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

void Director::setNextScene() {
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    if (runningScene_) {
        runningScene_->onExit();
        runningScene_->cleanup();
        runningScene_->release();
        dropUnusedImages_ = true;
    }
    runningScene_ = next;
    runningScene_->onEnter();
}

void Director::drawScene() {
    if (!renderer_.backend()) return;
    FrameSetup setup{frameSize_, getViewport(), designSize_, clearColor_};
    renderer_.beginFrame(setup);
    if (runningScene_) runningScene_->visit(renderer_, AffineTransform());
    renderer_.endFrame();
}

void Director::drawFrame(float dt) {
    // Answers other threads handed over since the last frame, before anything
    // scheduled runs, so they are seen by this frame's updates.
    MainThreadQueue::shared().drain();
    if (nextScene_) setNextScene();
    scheduler_->update(dt);
    actionManager_->update(dt * scheduler_->getTimeScale());
    if (nextScene_) setNextScene();
    drawScene();
    ++totalFrames_;
    AutoreleasePool::shared().drain();
    if (dropUnusedImages_) {
        // After the drain: the old scene's last nodes were waiting in the pool.
        dropUnusedImages_ = false;
        SpriteFrameCache::shared().removeUnusedSpriteFrames();
        TextureCache::shared().removeUnusedTextures();
    }
}

void Director::mainLoop(float dt) {
    if (animating_) {
        drawFrame(dt);
        return;
    }
    // No frame, but what the host answered meanwhile (coins bought, a share that
    // unlocks a truck) is taken in and handed to the disk now: a phone ends a
    // process in the background without a word, and the next frame may never come.
    if (MainThreadQueue::shared().drain() > 0)
        if (SettingsStore* store = SettingsStore::sharedIfOpen()) store->flush();
}

void Director::reset() {
    if (nextScene_) {
        nextScene_->release();
        nextScene_ = nullptr;
    }
    if (runningScene_) {
        Scene* scene = runningScene_;
        runningScene_ = nullptr;
        scene->onExit();
        scene->cleanup();
        scene->release();
    }
    AutoreleasePool::shared().drain();
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
    touchDispatcher_.removeAllDelegates();
    accelerometer_.removeAllDelegates();
    keyDispatcher_.removeAllHandlers();
    renderer_.setBackend(nullptr);
    frameSize_ = Size(480, 320);
    designSize_ = Size(480, 320);
    contentScaleFactor_ = 1;
    animating_ = true;
    endRequested_ = false;
    animationInterval_ = 1.0 / 60;
    depthTest_ = false;
    clearColor_ = Color4B{0, 0, 0, 255};
    totalFrames_ = 0;
    dropUnusedImages_ = false;
    scheduler_->setTimeScale(1);
}

} // namespace engine
