/*
 * Turns SDL window events into the game's own input: named keys, a mouse touch and accelerometer
 * samples, delivered through the shared Director. A key press goes to a focused edit box first,
 * then to the key dispatcher, and only when that declines it to the bindings, which put a finger
 * on a button. Held tilt keys become a sample in beforeFrame(). While the background flag is set,
 * new presses from SDL are dropped, and setting it lets go of whatever was held.
 */
#include "HostInput.h"

#include "engine/input/KeyDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/ui/EditBox.h"

using engine::KeyDispatcher;

HostInput::HostInput(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

// Keys may share a name, as D and Right do, so presses are counted per name. A key with no role
// gives an empty string, which handle() skips.
std::string HostInput::keyName(SDL_Keycode key) {
    switch (key) {
    case SDLK_RIGHT:
    case SDLK_d: return KeyDispatcher::kForward;
    case SDLK_LEFT:
    case SDLK_a: return KeyDispatcher::kReverse;
    case SDLK_UP:
    case SDLK_w: return KeyDispatcher::kTiltUp;
    case SDLK_DOWN:
    case SDLK_s: return KeyDispatcher::kTiltDown;
    case SDLK_ESCAPE: return KeyDispatcher::kBack;
    case SDLK_SPACE: return KeyDispatcher::kSelect;
    default: return {};
    }
}

// SDL reports the mouse in window units, so it is scaled to drawable pixels first: with a pixel
// scale of 2, (100, 50) becomes pixel (200, 100).
engine::Vec2 HostInput::mouseToPoint(int x, int y) const {
    engine::Vec2 pixel(static_cast<float>(x) * pixelScaleX_, static_cast<float>(y) * pixelScaleY_);
    return engine::Director::shared().convertFramePixelToPoint(pixel);
}

void HostInput::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit_ = true;
        if (callbacks_.quit) callbacks_.quit();
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: goToBackground(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: comeToForeground(); break;
        case SDL_WINDOWEVENT_LEAVE: bindings_.setPointer(std::nullopt); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (callbacks_.resized) callbacks_.resized(event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            if (callbacks_.quit) callbacks_.quit();
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
        if (background_) break;
        if (typeIntoEditBox(event.key.keysym.sym)) break;
        // Repeats reach an edit box above, so a held Backspace goes on deleting, but stop here:
        // each would raise the name's count with no key-up to match.
        if (!event.key.repeat) {
            std::string name = keyName(event.key.keysym.sym);
            if (!name.empty()) pressKey(name);
        }
        break;
    case SDL_TEXTINPUT:
        if (!background_) engine::EditBox::insertText(event.text.text);
        break;
    case SDL_KEYUP: {
        std::string name = keyName(event.key.keysym.sym);
        if (!name.empty()) releaseKey(name);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !background_)
            touchBegan(mouseToPoint(event.button.x, event.button.y));
        break;
    case SDL_MOUSEMOTION: {
        engine::Vec2 point = mouseToPoint(event.motion.x, event.motion.y);
        // Tracked with no button down too, because the bindings find the focused menu item from
        // it.
        bindings_.setPointer(point);
        if (touching_) touchMoved(point);
        break;
    }
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && touching_)
            touchEnded(mouseToPoint(event.button.x, event.button.y));
        break;
    default: break;
    }
}

// Returns true for every key while a box has focus, so typing D does not also press forward.
bool HostInput::typeIntoEditBox(SDL_Keycode key) {
    if (!engine::EditBox::getFocused()) return false;
    switch (key) {
    case SDLK_BACKSPACE: engine::EditBox::deleteBackward(); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: engine::EditBox::returnKey(); break;
    case SDLK_ESCAPE: engine::EditBox::getFocused()->detachWithIME(); break;
    default: break;  // the text itself comes as text input
    }
    return true;
}

void HostInput::pressKey(const std::string& name) {
    // Only the first key of a name acts: with D down, pressing Right takes the count from 1 to 2
    // and returns.
    if (held_[name]++ != 0) return;
    if (!engine::Director::shared().getKeyDispatcher().keyDown(name)) bindings_.press(name);
}

void HostInput::releaseKey(const std::string& name) {
    auto it = held_.find(name);
    // There is no entry when going to the background already let the name go, or when an edit box
    // took the press.
    if (it == held_.end()) return;
    if (--it->second > 0) return;
    held_.erase(it);
    engine::Director::shared().getKeyDispatcher().keyUp(name);
    bindings_.release(name);
}

void HostInput::touchBegan(engine::Vec2 point) {
    // The mouse has a single touch id, so an unfinished touch ends at its last point before a new
    // one starts.
    if (touching_) touchEnded(lastTouch_);
    touching_ = true;
    lastTouch_ = point;
    engine::Director::shared().getTouchDispatcher().touchBegan(kMouseTouchId, point);
}

void HostInput::touchMoved(engine::Vec2 point) {
    if (!touching_) return;
    lastTouch_ = point;
    engine::Director::shared().getTouchDispatcher().touchMoved(kMouseTouchId, point);
}

void HostInput::touchEnded(engine::Vec2 point) {
    if (!touching_) return;
    touching_ = false;
    engine::Director::shared().getTouchDispatcher().touchEnded(kMouseTouchId, point);
}

void HostInput::tilt(double x) {
    engine::Acceleration sample;
    sample.x = x;
    // Time is counted in frames, 120 of them being 2.0 s, so it does not depend on how fast frames
    // are really drawn.
    sample.timestamp = engine::Director::shared().getTotalFrames() / 60.0;
    engine::Director::shared().getAccelerometer().deliver(sample);
}

void HostInput::beforeFrame() {
    bool up = held_.count(KeyDispatcher::kTiltUp) != 0;
    bool down = held_.count(KeyDispatcher::kTiltDown) != 0;
    // Both tilt keys held together cancel out and count as neither.
    if (up != down) {
        tilt(up ? kTiltUpX : kTiltDownX);
        tiltWasSent_ = true;
    } else if (tiltWasSent_) {
        // The device is level again once the keys are let go.
        tilt(0);
        // Cleared so that the level sample is sent once, not on every frame without a tilt.
        tiltWasSent_ = false;
    }
}

void HostInput::goToBackground() {
    // Losing focus, minimizing and hiding can all arrive for one switch away; only the first runs
    // the callback.
    if (background_) return;
    background_ = true;
    // Nothing stays pressed while the player is away: a held drive key or a
    // finger down would otherwise keep driving on return.
    while (!held_.empty()) {
        // Copied, because the erase destroys the key.
        std::string name = held_.begin()->first;
        held_.erase(held_.begin());
        engine::Director::shared().getKeyDispatcher().keyUp(name);
    }
    bindings_.cancelAll();
    if (touching_) {
        // With the flag down, the button-up that may still come finds no touch and is ignored.
        touching_ = false;
        engine::Director::shared().getTouchDispatcher().touchCancelled(kMouseTouchId, lastTouch_);
    }
    if (tiltWasSent_) {
        tilt(0);
        tiltWasSent_ = false;
    }
    if (callbacks_.enterBackground) callbacks_.enterBackground();
}

void HostInput::comeToForeground() {
    if (!background_) return;
    background_ = false;
    if (callbacks_.enterForeground) callbacks_.enterForeground();
}
