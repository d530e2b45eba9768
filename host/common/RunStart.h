#pragma once
#include <string>

class GameState;
class PlayLayer;

// `--run LOCATION:TRUCK`: straight into the driving screen with a fresh session,
// and a report of how the run went for the headless demo.
class RunStart {
public:
    // Parses "L:T" (location 1-5, truck 1-10); false and a message when malformed.
    static bool parse(const std::string& spec, int& location, int& truck, std::string& error);
    // Builds the session and the driving screen and runs it; false when it fails.
    static bool begin(int location, int truck);
    // Presses and holds the forward button, as a player's thumb would.
    static void holdForward();
    // One frame of the headless demo, played the way a player plays: Play on
    // the power-up shop once it takes touches, then forward held down, and the
    // phone tipped against a flip when the nose rises or dips past 30 degrees.
    static void driveDemo();
    // One line: distance, coins, checkpoints and how the run ended.
    static std::string report();
};
