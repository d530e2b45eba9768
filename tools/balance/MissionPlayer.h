#pragma once
#include <string>
#include <vector>

#include "CarefulDriver.h"
#include "DriveStyle.h"

class PlayLayer;

// A player who plays for the run's missions, on top of the host's headless
// driver (which taps Play on the shop and then holds forward). Before each
// frame it looks at the running driving screen:
// - in the shop that greets the run it buys the nitrous or doubler a mission
//   names for coins, and the wrench for dollars when `wrenchAllowed` (the
//   shop's own buy buttons);
// - on the road it fires what a mission names through the screen's power-up
//   buttons (a touch on each): the doubler at the start, so the first
//   checkpoint pays double; nitrous once both wheels are down on a level bit;
//   the wrench when the truck is half broken or the police car is upon it;
//   and after nitrous it lifts and presses the pedal again, as the truck only
//   coasts on when nitrous burns out;
// - for a "cop" mission it drives to the mission's distance, then once the
//   chase is on it eases off (lifts, or backs up when it rolled past the
//   window) so the police catch it inside the half mile the mission asks;
// - stuck with the pedal down, it backs up a little and drives on.
// With the careful style it also lifts before hard landings, except while it
// waits for the police.
class MissionPlayer {
public:
    // The part of a "cop" mission's half mile where the player aims to come to
    // rest, in miles past the mission's distance; the braking it counts on (the
    // reverse pedal against the truck's run, meters a second squared); and the
    // miles of one meter of road (the run counts 10 miles for every real one).
    static constexpr float kCopLow = 0.1f;
    static constexpr float kCopHigh = 0.4f;
    static constexpr float kCopBraking = 4.0f;
    static constexpr float kMilesPerMeter = 0.00621371f;
    // A wrench is used at or below this health, or with the police this close
    // (points) once the chase is on.
    static constexpr float kWrenchHealth = 50.0f;
    static constexpr float kWrenchCopNear = 240.0f;

    MissionPlayer(DriveStyle style, bool wrenchAllowed) : style_(style), wrenchAllowed_(wrenchAllowed) {}

    // False once the player gives the run up: no headway for kGiveUpFrames
    // before the chase (where the police car only keeps its distance), as a
    // player quits a truck pinned in the ground.
    bool beforeFrame();
    static constexpr int kGiveUpFrames = 900;

    // Power-ups fired in this run, such as "nitrous;doubler".
    std::string used() const;

    // The kinds ("nitrous", "doubler", "wrench", ...) of the missions the
    // truck's next run will carry: its active missions, then those the
    // pre-play screen would activate, without activating any.
    static std::vector<std::string> nextKinds(int truck);

private:
    enum class Pedal { Forward, Lifted, Reverse };

    void shop(PlayLayer* layer);
    void fire(PlayLayer* layer, const char* button);
    void setPedal(PlayLayer* layer, Pedal pedal);
    // The pedal a "cop" mission of `miles` wants now.
    Pedal copPedal(PlayLayer* layer, float miles) const;

    DriveStyle style_;
    bool wrenchAllowed_;
    CarefulDriver careful_;
    bool shopped_ = false;
    bool wasBurning_ = false;
    Pedal pedal_ = Pedal::Forward;
    int stuckFrames_ = 0, backingFrames_ = 0, policeUnderFrames_ = 0;
    float furthest_ = 0;
    long sinceHeadway_ = 0;
    bool firedNitrous_ = false, firedDoubler_ = false, firedWrench_ = false;
    std::vector<std::string> kinds_;
    float copMiles_ = -1;
    std::string used_;
};
