#include "HostInput.h"

#include <cstdio>

#include "KeyTable.h"
#include "shell/ControlNames.h"
#include "engine/input/KeyDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/OnScreenKeyboard.h"
#include "engine/ui/ScrollView.h"

using engine::KeyDispatcher;

HostInput::HostInput(Callbacks callbacks)
    : callbacks_(std::move(callbacks)), gamepads_(static_cast<Gamepads::Player&>(*this)) {
    nameControls();
}

HostInput::~HostInput() { ControlNames::setSource(nullptr); }

namespace {
bool isArrow(const std::string& name) {
    return name == KeyDispatcher::kUp || name == KeyDispatcher::kDown || name == KeyDispatcher::kLeft ||
           name == KeyDispatcher::kRight;
}
} // namespace

std::string HostInput::keyName(const SDL_Keysym& key) {
    // By place, so an AZERTY keyboard drives with Z Q S D as a US one does with W A S D.
    return KeyTable::nameOf(key.scancode);
}

void HostInput::nameControls() const {
    // The help names what the player has in hand: a controller once one is plugged in, else the keys.
    // Asked when the help shows: the keys' labels come from SDL, which a headless run need not load.
    ControlNames::setSource(
        [this] { return gamepads_.connectedCount() > 0 ? Gamepads::controlNames() : KeyTable::controlNames(); });
}

std::string HostInput::drivingNameFor(const std::string& direction) {
    if (direction == KeyDispatcher::kRight) return KeyDispatcher::kForward;
    if (direction == KeyDispatcher::kLeft) return KeyDispatcher::kReverse;
    if (direction == KeyDispatcher::kUp) return KeyDispatcher::kTiltUp;
    if (direction == KeyDispatcher::kDown) return KeyDispatcher::kTiltDown;
    return {};
}

engine::Vec2 HostInput::mouseToPoint(int x, int y) const {
    engine::Vec2 pixel(static_cast<float>(x) * pixelScaleX_, static_cast<float>(y) * pixelScaleY_);
    return engine::Director::shared().convertFramePixelToPoint(pixel);
}

void HostInput::handle(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERBUTTONDOWN) padInUse_ = true;
    if (gamepads_.handle(event)) {
        if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED) nameControls();
        return;
    }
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
        case SDL_WINDOWEVENT_LEAVE:
            bindings_.setPointer(std::nullopt);
            lastMousePixel_.reset();
            break;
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
        padInUse_ = false;
        if (background_) break;
        if (typeIntoEditBox(event.key.keysym.sym)) break;
        if (!event.key.repeat) {
            std::string name = keyName(event.key.keysym);
            if (!name.empty()) pressKey(name);
        }
        break;
    case SDL_TEXTINPUT:
        if (!background_) engine::EditBox::insertText(event.text.text);
        break;
    case SDL_KEYUP: {
        std::string name = keyName(event.key.keysym);
        if (!name.empty()) releaseKey(name);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: handleFinger(event.tfinger); break;
    case SDL_MOUSEBUTTONDOWN:
        // A touch screen's copy of a finger: the finger itself is the touch.
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        padInUse_ = false;
        // The mouse is in use: the focus outline goes until a key is pressed.
        bindings_.focus().setShown(false);
        if (event.button.button == SDL_BUTTON_LEFT && !background_)
            touchBegan(mouseToPoint(event.button.x, event.button.y));
        break;
    case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        // Only a pointer that really moved: a window appearing under a resting
        // pointer reports it once, and that is no use of the mouse.
        engine::Vec2 pixel(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        if (lastMousePixel_ && (lastMousePixel_->x != pixel.x || lastMousePixel_->y != pixel.y))
            bindings_.focus().setShown(false);
        lastMousePixel_ = pixel;
        engine::Vec2 point = mouseToPoint(event.motion.x, event.motion.y);
        bindings_.setPointer(point);
        if (touching_) touchMoved(point);
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (background_ || !lastMousePixel_) break;
        // A notch away from the player scrolls up the text, as everywhere else.
        float notches = static_cast<float>(event.wheel.y);
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        engine::Vec2 point = mouseToPoint(static_cast<int>(lastMousePixel_->x), static_cast<int>(lastMousePixel_->y));
        engine::ScrollView::wheelAt(engine::Director::shared().getRunningScene(), point, -notches * kWheelStep);
        break;
    }
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        if (event.button.button == SDL_BUTTON_LEFT && touching_)
            touchEnded(mouseToPoint(event.button.x, event.button.y));
        break;
    default: break;
    }
}

void HostInput::handleFinger(const SDL_TouchFingerEvent& finger) {
    // SDL gives the place as a share of the window, from its top-left corner.
    const engine::Size frame = engine::Director::shared().getFrameSize();
    const engine::Vec2 point = engine::Director::shared().convertFramePixelToPoint(
        engine::Vec2(finger.x * frame.width, finger.y * frame.height));
    auto& touches = engine::Director::shared().getTouchDispatcher();
    auto it = fingers_.find(finger.fingerId);
    if (finger.type == SDL_FINGERDOWN) {
        if (background_) return;
        bindings_.focus().setShown(false);
        if (it != fingers_.end()) touches.touchEnded(it->second.id, it->second.point);
        const int id = nextFingerTouchId_++;
        if (nextFingerTouchId_ < kFirstFingerTouchId) nextFingerTouchId_ = kFirstFingerTouchId;
        fingers_[finger.fingerId] = Finger{id, point};
        touches.touchBegan(id, point);
    } else if (it != fingers_.end()) {
        it->second.point = point;
        if (finger.type == SDL_FINGERMOTION) {
            touches.touchMoved(it->second.id, point);
        } else {
            touches.touchEnded(it->second.id, point);
            fingers_.erase(it);
        }
    }
}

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
    if (background_) return;
    // While the keyboard types into a field its keys are the field's, as the
    // window's own keys are (typeIntoEditBox): select is Return, back leaves
    // the field, the others do nothing. A pad player's keys walk the keys on
    // the screen instead.
    if (engine::EditBox::getFocused() && !padInUse_) {
        if (name == KeyDispatcher::kSelect) engine::EditBox::returnKey();
        else if (name == KeyDispatcher::kBack) engine::EditBox::getFocused()->detachWithIME();
        return;
    }
    if (isArrow(name)) {
        if (arrows_.count(name)) return;
        // On the driving screen the arrows are the pedals and the tilt, elsewhere focus moves.
        std::string driving = KeyBindings::isDriving() ? drivingNameFor(name) : std::string();
        arrows_[name] = driving;
        if (!driving.empty()) pressKey(driving);
        else if (!engine::Director::shared().getKeyDispatcher().keyDown(name)) {
            using Direction = engine::FocusNavigator::Direction;
            bindings_.moveFocus(name == KeyDispatcher::kUp     ? Direction::Up
                                : name == KeyDispatcher::kDown ? Direction::Down
                                : name == KeyDispatcher::kLeft ? Direction::Left
                                                               : Direction::Right);
        }
        return;
    }
    if (held_[name]++ != 0) return;
    if (!engine::Director::shared().getKeyDispatcher().keyDown(name)) bindings_.press(name);
    // A key is in use: show where the focus is.
    bindings_.focus().setShown(true);
}

void HostInput::releaseKey(const std::string& name) {
    if (auto arrow = arrows_.find(name); arrow != arrows_.end()) {
        std::string driving = arrow->second;
        arrows_.erase(arrow);
        if (!driving.empty()) releaseKey(driving);
        else engine::Director::shared().getKeyDispatcher().keyUp(name);
        return;
    }
    auto it = held_.find(name);
    if (it == held_.end()) return;
    if (--it->second > 0) return;
    held_.erase(it);
    engine::Director::shared().getKeyDispatcher().keyUp(name);
    bindings_.release(name);
}

void HostInput::touchBegan(engine::Vec2 point) {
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
    sample.timestamp = engine::Director::shared().getTotalFrames() / 60.0;
    engine::Director::shared().getAccelerometer().deliver(sample);
}

void HostInput::beforeFrame() {
    // A pad player who starts typing gets keys on the screen; a keyboard player types.
    if (padInUse_ && engine::EditBox::getFocused())
        engine::OnScreenKeyboard::show(engine::Director::shared().getRunningScene());
    bindings_.refreshFocus();
    bool up = held_.count(KeyDispatcher::kTiltUp) != 0;
    bool down = held_.count(KeyDispatcher::kTiltDown) != 0;
    const double stick = gamepads_.tilt();
    if (up != down) {
        tilt(up ? kTiltUpX : kTiltDownX);
        tiltWasSent_ = true;
    } else if (stick != 0) {
        tilt(stick);
        tiltWasSent_ = true;
    } else if (tiltWasSent_) {
        // The device is level again once the keys are let go.
        tilt(0);
        tiltWasSent_ = false;
    }
}

void HostInput::goToBackground() {
    if (background_) return;
    background_ = true;
    // Nothing stays pressed while the player is away: a held drive key or a
    // finger down would otherwise keep driving on return.
    arrows_.clear();
    while (!held_.empty()) {
        std::string name = held_.begin()->first;
        held_.erase(held_.begin());
        engine::Director::shared().getKeyDispatcher().keyUp(name);
    }
    bindings_.cancelAll();
    if (touching_) {
        touching_ = false;
        engine::Director::shared().getTouchDispatcher().touchCancelled(kMouseTouchId, lastTouch_);
    }
    for (const auto& [finger, touch] : fingers_)
        engine::Director::shared().getTouchDispatcher().touchCancelled(touch.id, touch.point);
    fingers_.clear();
    if (tiltWasSent_) {
        tilt(0);
        tiltWasSent_ = false;
    }
    if (callbacks_.enterBackground) callbacks_.enterBackground();
}

void HostInput::controllerUnplugged() {
    // A run carries on without its driver otherwise.
    if (bindings_.pauseRun()) std::fprintf(stderr, "ridgehaul: controller gone, run paused\n");
}

void HostInput::comeToForeground() {
    if (!background_) return;
    background_ = false;
    if (callbacks_.enterForeground) callbacks_.enterForeground();
}
