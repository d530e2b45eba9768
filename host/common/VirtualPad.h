#pragma once
#include <SDL.h>

#include <string>

// A game controller made in software through SDL's virtual joysticks, so scripts
// press buttons and move sticks on a device SDL reports like a plugged-in one:
// its events come through the same game-controller path as a real pad's. It is
// plugged in on first use and pulled out by unplug() or when destroyed.
class VirtualPad {
public:
    VirtualPad() = default;
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    // False with `error` set when SDL has no virtual joysticks or the name is unknown.
    bool setButton(const std::string& name, bool down, std::string& error);
    // Values -1..1; a trigger's rest is 0 (negative values count as 0).
    bool setAxis(const std::string& name, double value, std::string& error);
    void unplug();
    bool isPlugged() const { return joystick_ != nullptr; }

private:
    bool plug(std::string& error);

    SDL_Joystick* joystick_ = nullptr;
    int deviceIndex_ = -1;
};
