/*
 * Turns SDL controller events into presses and releases of named keys on the player, and keeps the
 * left stick's x for the host to read as tilt. Events come in through handle, which finds the pad
 * by its instance id and passes the input to button or axis. Both work through press and release,
 * which share the pad's held map: it remembers which name each input pressed, so that same name is
 * let go later even if the screen has changed meanwhile. open has to succeed before the pads can
 * be used.
 */
#include "Gamepads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/KeyDispatcher.h"
#include "engine/platform/SdlLibrary.h"
#include "KeyBindings.h"

using engine::KeyDispatcher;

namespace {
// Slots a pad's held names are kept under: buttons by their id, the triggers and
// the stick's four directions past them.
constexpr int kTriggerSlot = 100;
// Four slots start here: 200 left, 201 right, 202 up, 203 down. The triggers take 100 plus their
// SDL axis id, 104 and 105, so inputs never share a slot.
constexpr int kStickSlot = 200;
} // namespace

Gamepads::Gamepads(Player& player) : player_(player) {}

bool Gamepads::open() {
    if (available_ || failed_) return available_;
    std::string error;
    if (!engine::SdlLibrary::open(engine::SdlLibrary::Part::Sdl, error)) {
        std::fprintf(stderr, "ridgehaul: no game controllers (%s)\n", error.c_str());
        failed_ = true;
        return false;
    }
    // The window may not have the keyboard's focus (a second screen, a test under
    // Xvfb) and a controller should still work.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "ridgehaul: no game controllers (%s)\n", SDL_GetError());
        failed_ = true;
        return false;
    }
    available_ = true;
    // Controllers already plugged in arrive as "added" events like later ones.
    return true;
}

Gamepads::~Gamepads() {
    // Handles are closed before the subsystem stops. Held names are dropped without calling the
    // player: HostInput, which is the player, holds this object as a member and is already being
    // destroyed by then.
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    if (available_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The raw range is lopsided: -32768 / 32767 falls just below -1, so it is clamped.
double Gamepads::normalised(Sint16 raw) { return std::clamp(raw / 32767.0, -1.0, 1.0); }

double Gamepads::stickToTilt(double stick) {
    const double size = std::abs(stick);
    if (!(size > kDeadZone)) return 0;  // also NaN
    // A stick at 0.6 is (0.6 - 0.2) / 0.8 = 0.5 of the way past the dead zone, which gives 0.2 +
    // 0.5 * 0.3 = 0.35; -0.6 gives -0.35. Just past the dead zone the tilt starts near 0.2, not
    // near 0.
    const double past = (std::min(size, 1.0) - kDeadZone) / (1 - kDeadZone);
    const double tilt = kTiltLeast + past * (kTiltMost - kTiltLeast);
    return stick < 0 ? -tilt : tilt;
}

double Gamepads::tilt() const {
    // The map is ordered by instance id, so the lowest id with a pushed stick wins; a pad at rest
    // gives 0 and does not hide the others.
    for (const auto& [id, pad] : pads_)
        if (double t = stickToTilt(pad.stickX); t != 0) return t;
    return 0;
}

int Gamepads::buttonFromName(const std::string& name) {
    SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
    return b == SDL_CONTROLLER_BUTTON_INVALID ? -1 : static_cast<int>(b);
}

int Gamepads::axisFromName(const std::string& name) {
    SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(name.c_str());
    return a == SDL_CONTROLLER_AXIS_INVALID ? -1 : static_cast<int>(a);
}

bool Gamepads::handle(const SDL_Event& event) {
    switch (event.type) {
    // Here `which` is a device index; in the other events it is the instance id that pads_ is
    // keyed by.
    case SDL_CONTROLLERDEVICEADDED: added(event.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED: removed(event.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        // A pad that could not be opened or is already gone has no entry: its event is dropped but
        // still counts as taken.
        auto it = pads_.find(event.cbutton.which);
        if (it != pads_.end()) button(it->second, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
        auto it = pads_.find(event.caxis.which);
        if (it != pads_.end()) axis(it->second, event.caxis.axis, normalised(event.caxis.value));
        return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED: return true;
    default: return false;
    }
}

// These words must agree with the cases in button and axis; a control that moves there has to move
// here too.
ControlNames Gamepads::controlNames() {
    ControlNames names;
    names.forward = "the right trigger";
    names.reverse = "the left trigger";
    names.tilt = "Push the left stick left or right";
    names.pause = "Start";
    names.press = "press";
    names.nitrous = "the left shoulder button";
    names.doubler = "the right shoulder button";
    names.wrench = "Y";
    return names;
}

void Gamepads::added(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        std::fprintf(stderr, "ridgehaul: controller %d cannot be opened (%s)\n", deviceIndex, SDL_GetError());
        return;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL counts the opens of a device, so the close below undoes only this second open and the
    // stored handle stays valid.
    if (pads_.count(id)) {
        // Already open (it was plugged in before the subsystem's first events): keep one handle.
        SDL_GameControllerClose(controller);
        return;
    }
    Pad& pad = pads_[id];
    pad.controller = controller;
    const char* name = SDL_GameControllerName(controller);
    std::fprintf(stderr, "ridgehaul: controller connected: %s\n", name ? name : "unnamed");
    // What changed between the device arriving and its opening came as no event: take it as it is now.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b))) button(pad, b, true);
    // An axis at exactly 0 needs no call: a new pad's stick values start at 0 and nothing is held
    // for it.
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        if (Sint16 raw = SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(a)); raw != 0)
            axis(pad, a, normalised(raw));
}

void Gamepads::removed(SDL_JoystickID id) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    // Each release erases its own entry, so the loop ends once held is empty. It must run before
    // the pad is erased from pads_, since `pad` refers into that map.
    Pad& pad = it->second;
    // Nothing it held stays down: its pedal would otherwise drive on.
    while (!pad.held.empty()) release(pad, pad.held.begin()->first);
    SDL_GameControllerClose(pad.controller);
    pads_.erase(it);
    std::fprintf(stderr, "ridgehaul: controller disconnected\n");
    // Told last, when connectedCount and tilt no longer include this pad.
    player_.controllerUnplugged();
}

void Gamepads::press(Pad& pad, int slot, const std::string& name) {
    // An axis reports again and again while it is past the press mark; a slot already held sends
    // nothing more, so the player gets one press per hold.
    if (name.empty() || pad.held.count(slot)) return;
    pad.held[slot] = name;
    player_.pressKey(name);
}

void Gamepads::release(Pad& pad, int slot) {
    auto it = pad.held.find(slot);
    if (it == pad.held.end()) return;
    // Copied first, because erasing the entry destroys the string the player is about to be given.
    std::string name = it->second;
    pad.held.erase(it);
    player_.releaseKey(name);
}

void Gamepads::button(Pad& pad, int b, bool down) {
    if (!down) {
        // Goes by slot, not by the current meaning: A pressed while driving lets go of the forward
        // pedal even if a menu is up by now. A button without a mapping holds nothing, so nothing
        // happens.
        release(pad, b);
        return;
    }
    std::string name;
    switch (b) {
    // Decided once, at the press: A held from a menu into a run does not become the pedal until it
    // is pressed again.
    case SDL_CONTROLLER_BUTTON_A: name = player_.isDriving() ? KeyDispatcher::kForward : KeyDispatcher::kSelect; break;
    case SDL_CONTROLLER_BUTTON_B: name = KeyDispatcher::kBack; break;
    case SDL_CONTROLLER_BUTTON_START: name = KeyDispatcher::kPause; break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: name = KeyBindings::kNitrous; break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: name = KeyBindings::kDoubler; break;
    case SDL_CONTROLLER_BUTTON_Y: name = KeyBindings::kWrench; break;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: name = KeyDispatcher::kUp; break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: name = KeyDispatcher::kDown; break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: name = KeyDispatcher::kLeft; break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: name = KeyDispatcher::kRight; break;
    default: return;
    }
    press(pad, b, name);
}

void Gamepads::axis(Pad& pad, int a, double value) {
    // Between the two marks nothing changes, so a trembling trigger does not flicker: 0.5 presses,
    // falling to 0.4 keeps it held, 0.29 lets go.
    auto trigger = [&](int slot, const char* name) {
        if (value >= kPressAt) press(pad, slot, name);
        else if (value < kReleaseAt) release(pad, slot);
    };
    // The stick's directions move the focus in menus; while driving its x only tilts.
    auto stick = [&](double v, int negativeSlot, const char* negative, int positiveSlot, const char* positive) {
        // Both releases come before the driving check, so a direction held when a run starts is
        // still let go as the stick returns. They also come before the presses: a jump from 0.9 to
        // -0.9 in one event releases the positive direction, then presses the negative one.
        if (v < kReleaseAt) release(pad, positiveSlot);
        if (v > -kReleaseAt) release(pad, negativeSlot);
        if (player_.isDriving()) return;
        if (v >= kPressAt) press(pad, positiveSlot, positive);
        else if (v <= -kPressAt) press(pad, negativeSlot, negative);
    };
    switch (a) {
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: trigger(kTriggerSlot + a, KeyDispatcher::kForward); break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: trigger(kTriggerSlot + a, KeyDispatcher::kReverse); break;
    case SDL_CONTROLLER_AXIS_LEFTX:
        // Stored on menus as well as in a run, so tilt has the stick's latest place as soon as
        // driving begins.
        pad.stickX = value;
        stick(value, kStickSlot, KeyDispatcher::kLeft, kStickSlot + 1, KeyDispatcher::kRight);
        break;
    case SDL_CONTROLLER_AXIS_LEFTY:
        pad.stickY = value;
        // SDL's y grows downwards.
        stick(value, kStickSlot + 2, KeyDispatcher::kUp, kStickSlot + 3, KeyDispatcher::kDown);
        break;
    default: break;
    }
}
