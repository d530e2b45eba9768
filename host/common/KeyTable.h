#pragma once
#include <SDL.h>

#include <string>
#include <vector>

#include "shell/ControlNames.h"

// The desktop's one table of keys: which key (by its place on the keyboard, so
// an AZERTY keyboard drives with the keys where a US one has W A S D) stands for
// which named key of the game. The key handling reads it to name a key press,
// and the help pages read it to tell the player which keys to use, so the two
// cannot drift apart.
class KeyTable {
public:
    struct Row {
        SDL_Scancode place;
        std::string name;  // KeyDispatcher's or KeyBindings' name: "forward", "back", "nitrous", ...
    };

    // The table in use; a test may change it and put it back.
    static std::vector<Row>& rows();
    // The name of the key at `place`, or "" for a key the game does not use.
    static std::string nameOf(SDL_Scancode place);
    // What the key at `place` reads on this keyboard's layout ("D", "Escape").
    static std::string label(SDL_Scancode place);
    // The keys of `name`, as the player reads them ("W" or "Up"), "" when none.
    static std::string labelsOf(const std::string& name, const char* separator = " or ");
    // The help's names of the driving controls from this table.
    static ControlNames controlNames();
};
