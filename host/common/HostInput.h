#pragma once
#include <SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "Gamepads.h"
#include "KeyBindings.h"
#include "engine/core/Geometry.h"

// Turns what the window system reports into what the game understands: the mouse
// becomes one finger, each finger on a touch screen a touch of its own (so both
// pedals can be held at once), keys become named keys (and held tilt keys a stream of
// accelerometer samples), focus and minimising become the application's trips to
// the background and back. A named key no screen takes acts through the key
// bindings, as a finger on the button it stands for. While an edit box has the
// focus the keyboard types into it instead. Scripts drive the same named-key
// and touch paths. Game controllers give the same named keys (Gamepads).
//
// The drive letters are taken by their place on the keyboard (where W, A, S and D
// sit on a US layout), whatever letters the layout prints on them; the arrows
// move the focus in menus and drive and tilt on the driving screen.
class HostInput : private Gamepads::Player {
public:
    struct Callbacks {
        std::function<void()> enterBackground;
        std::function<void()> enterForeground;
        std::function<void()> quit;
        std::function<void(int widthPixels, int heightPixels)> resized;
    };

    static constexpr int kMouseTouchId = 0;
    // Touch screen fingers take ids from here on, one per finger put down.
    static constexpr int kFirstFingerTouchId = 1;
    // Accelerometer x while a tilt key is held. Up raises the truck's nose.
    static constexpr double kTiltUpX = -0.9;
    static constexpr double kTiltDownX = 0.9;

    explicit HostInput(Callbacks callbacks);
    ~HostInput() override;

    void handle(const SDL_Event& event);
    // Points a scroll view moves for one notch of the mouse wheel.
    static constexpr float kWheelStep = 30.0f;
    // Drawable pixels per window unit (HiDPI windows report the mouse in units).
    void setPixelScale(float x, float y) {
        pixelScaleX_ = x;
        pixelScaleY_ = y;
    }
    // The named key for a key: the drive letters by scancode, the rest by key code; or empty.
    static std::string keyName(const SDL_Keysym& key);
    // Tells the game's help which controls the player has now (keys, or a controller's).
    void nameControls() const;
    // What an arrow's name stands for on the driving screen ("right" -> "forward"), or empty.
    static std::string drivingNameFor(const std::string& direction);

    // Named keys; several physical keys may hold one name.
    void pressKey(const std::string& name) override;
    void releaseKey(const std::string& name) override;
    // Touches in design points.
    void touchBegan(engine::Vec2 point);
    void touchMoved(engine::Vec2 point);
    void touchEnded(engine::Vec2 point);
    bool isTouching() const { return touching_; }
    int fingersDown() const { return static_cast<int>(fingers_.size()); }
    // A single accelerometer sample.
    void tilt(double x);

    // Once per frame, before the frame: held tilt keys send their sample.
    void beforeFrame();
    bool inBackground() const { return background_; }
    const KeyBindings& bindings() const { return bindings_; }
    KeyBindings& bindings() { return bindings_; }
    Gamepads& gamepads() { return gamepads_; }
    bool quitRequested() const { return quit_; }

private:
    // What the controllers do (Gamepads::Player).
    bool isDriving() const override { return KeyBindings::isDriving(); }
    void controllerUnplugged() override;

    void goToBackground();
    void comeToForeground();
    engine::Vec2 mouseToPoint(int x, int y) const;
    void handleFinger(const SDL_TouchFingerEvent& finger);
    // Keys for the focused edit box; true when it took the key.
    bool typeIntoEditBox(SDL_Keycode key);

    Callbacks callbacks_;
    std::map<std::string, int> held_;  // name -> physical keys holding it
    // Arrows held, and the driving name each pressed (empty: it moved the focus).
    std::map<std::string, std::string> arrows_;
    KeyBindings bindings_;
    Gamepads gamepads_;
    struct Finger {
        int id;
        engine::Vec2 point;
    };
    std::map<SDL_FingerID, Finger> fingers_;
    int nextFingerTouchId_ = kFirstFingerTouchId;
    bool touching_ = false;
    engine::Vec2 lastTouch_;
    std::optional<engine::Vec2> lastMousePixel_;
    bool background_ = false;
    bool quit_ = false;
    bool padInUse_ = false;  // the last press came from a game controller
    bool tiltWasSent_ = false;
    float pixelScaleX_ = 1, pixelScaleY_ = 1;
};
