/*
 * Feeds named buttons and axes into an SDL virtual controller that exists only while it is in use.
 * setButton() and setAxis() turn the name into SDL's number, then call plug(), which attaches the
 * device or returns at once if it is there. joystick_ is the mark of that state: non-null means
 * the device is attached and the controller subsystem is held, and unplug() gives both back.
 */
#include "VirtualPad.h"

#include <algorithm>
#include <cmath>

#include "Gamepads.h"
#include "engine/platform/SdlLibrary.h"

VirtualPad::~VirtualPad() { unplug(); }

// Each step that fails undoes the subsystem and device steps before it, so a later call can try
// again from the start.
bool VirtualPad::plug(std::string& error) {
    if (joystick_) return true;
    if (!engine::SdlLibrary::open(engine::SdlLibrary::Part::Sdl, error)) {
        error = "no game controllers: " + error;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("no game controllers: ") + SDL_GetError();
        return false;
    }
    // Laid out as SDL's standard controller: buttons and axes in its own order.
    deviceIndex_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                             SDL_CONTROLLER_BUTTON_MAX, 0);
    if (deviceIndex_ < 0) {
        error = std::string("no virtual controller: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return false;
    }
    joystick_ = SDL_JoystickOpen(deviceIndex_);
    if (!joystick_) {
        error = std::string("the virtual controller cannot be opened: ") + SDL_GetError();
        SDL_JoystickDetachVirtual(deviceIndex_);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        deviceIndex_ = -1;
        return false;
    }
    // Triggers rest at the bottom of their range.
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    // Raw 0 is the middle of the range and would read as a trigger about half pulled.
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
    return true;
}

void VirtualPad::unplug() {
    if (!joystick_) return;
    // Read before the close, while the handle is still valid; the search below needs it.
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // Detached by its instance's place now, which may have moved since it was attached.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    deviceIndex_ = -1;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The name is checked first, so an unknown one does not plug a controller in.
bool VirtualPad::setButton(const std::string& name, bool down, std::string& error) {
    int button = Gamepads::buttonFromName(name);
    if (button < 0) {
        error = "unknown button " + name;
        return false;
    }
    if (!plug(error)) return false;
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    return true;
}

bool VirtualPad::setAxis(const std::string& name, double value, std::string& error) {
    int axis = Gamepads::axisFromName(name);
    if (axis < 0) {
        error = "unknown axis " + name;
        return false;
    }
    if (!plug(error)) return false;
    Sint16 raw = 0;
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // The controller layer spreads the joystick's whole range over the trigger's travel.
        double t = std::clamp(value, 0.0, 1.0);
        // 0 gives -32768, 1 gives 32767 and 0.5 gives -1 (-0.5 rounded away from zero).
        raw = static_cast<Sint16>(std::lround(SDL_JOYSTICK_AXIS_MIN + t * (SDL_JOYSTICK_AXIS_MAX - SDL_JOYSTICK_AXIS_MIN)));
    } else {
        // Scaled by the maximum on both sides, so -1 gives -32767 and rest stays exactly 0.
        raw = static_cast<Sint16>(std::lround(std::clamp(value, -1.0, 1.0) * SDL_JOYSTICK_AXIS_MAX));
    }
    SDL_JoystickSetVirtualAxis(joystick_, axis, raw);
    return true;
}
