#pragma once
#include <SDL.h>

#include <map>
#include <string>

#include "shell/ControlNames.h"

// The game controllers plugged in, through SDL's game-controller layer, turned
// into the named keys and tilt the keyboard gives:
//   right trigger          forward pedal         left trigger    reverse pedal
//   south (a)              forward pedal while driving, else presses the focused button
//   east (b)               back                   start           pause / resume
//   left shoulder          nitrous                right shoulder  doubler
//   y                      wrench                 d-pad           focus moves (arrows while driving)
//   left stick             tilt while driving (x), focus moves in menus
// Controllers may come and go at any time; one pulled out during a run pauses it.
class Gamepads {
public:
    // What the controllers act on (the host's input).
    class Player {
    public:
        virtual ~Player() = default;
        virtual void pressKey(const std::string& name) = 0;
        virtual void releaseKey(const std::string& name) = 0;
        // True while the driving screen has the controls (no overlay over it).
        virtual bool isDriving() const = 0;
        virtual void controllerUnplugged() = 0;
    };

    // Stick values within the dead zone are the stick at rest.
    static constexpr double kDeadZone = 0.2;
    // The driving screen ignores tilt samples up to 0.2 and pushes no harder past
    // 0.5, so the stick's travel past the dead zone is spread over that span.
    static constexpr double kTiltLeast = 0.2;
    static constexpr double kTiltMost = 0.5;
    // A trigger or the stick counts as pressed past this much and let go under the lower mark.
    static constexpr double kPressAt = 0.5;
    static constexpr double kReleaseAt = 0.3;

    // Reports nothing until opened: a headless run has no controllers but the
    // script's, and starting SDL's controller layer scans the system's devices.
    explicit Gamepads(Player& player);
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Starts SDL's controller layer (once; a failure is logged once); true when it runs.
    bool open();
    bool isAvailable() const { return available_; }
    // Takes controller events; false for any other event.
    bool handle(const SDL_Event& event);
    int connectedCount() const { return static_cast<int>(pads_.size()); }

    // The accelerometer x the stick asks for (0 at rest): the dead zone cut
    // away and the rest scaled into the tilt's span, sign kept.
    static double stickToTilt(double stick);
    // The tilt of the first controller whose stick is out of its dead zone, or 0.
    double tilt() const;
    // SDL's name of a button or axis ("a", "leftx") to its id, or -1.
    static int buttonFromName(const std::string& name);
    static int axisFromName(const std::string& name);
    // The help's names of the driving controls on a controller, as mapped above.
    static ControlNames controlNames();

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        std::map<int, std::string> held;  // button (or axis + 100) -> key name it pressed
        double stickX = 0, stickY = 0;
    };
    void added(int deviceIndex);
    void removed(SDL_JoystickID id);
    void button(Pad& pad, int button, bool down);
    void axis(Pad& pad, int axis, double value);
    void press(Pad& pad, int slot, const std::string& name);
    void release(Pad& pad, int slot);
    static double normalised(Sint16 raw);

    Player& player_;
    bool available_ = false;
    bool failed_ = false;
    std::map<SDL_JoystickID, Pad> pads_;
};
