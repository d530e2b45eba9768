#pragma once
#include <functional>
#include <string>

// What the player's device calls the controls, for the help pages and hints:
// a phone's touch pedals and tilt, the desktop's keys (the host fills these in
// from the table its key handling reads), or a game controller's buttons.
class ControlNames {
public:
    std::string forward = "the right pedal";  // held to drive forward
    std::string reverse = "the left pedal";   // held to back up
    std::string tilt = "Tilt the device";     // starts "... to tip the truck"
    std::string pause = "The pause button";   // starts "... pauses the run"
    // The power-ups: "In a run, <press> <nitrous> to fire nitrous, <doubler> for ...".
    std::string press = "tap";
    std::string nitrous = "the nitrous button";
    std::string doubler = "the doubler button";
    std::string wrench = "the wrench button";

    static ControlNames touch() { return {}; }
    // The device in use now; touch until a host says otherwise.
    static const ControlNames& current();
    static void setCurrent(const ControlNames& names);
    // Names worked out each time they are read, for a host whose names cost
    // something to learn (the desktop asks the keyboard layout); null stops it.
    // setCurrent() replaces the source too.
    static void setSource(std::function<ControlNames()> source);
};
