#pragma once
#include <optional>
#include <string>
#include <vector>

// A scripted-input file: one command a line, blank lines and lines starting with
// '#' ignored.
//   wait SECONDS            tap NAME | tap X Y          hold NAME SECONDS | hold X Y SECONDS
//   key NAME down|up        tilt X                      screenshot FILE
//   expect-scene CLASS      type TEXT                   expect-text NAME TEXT
//   pad BUTTON down|up      pad unplug                  axis NAME VALUE
//   expect-focus NAME
// Keys are forward, reverse, tiltUp, tiltDown, back, select, the arrows up,
// down, left, right (focus moves; drive and tilt on the driving screen) and the
// power-ups nitrous, doubler, wrench (fired while driving). BUTTON
// and NAME of a pad are SDL's game-controller names (a, b, x, y, back, start,
// leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright; leftx, lefty,
// lefttrigger, righttrigger), VALUE from -1 to 1. `pad unplug` pulls the
// script's controller out; the next pad or axis command plugs a new one in.
// TEXT is the rest of the line after one space (it may hold spaces, or be empty
// for expect-text); `type` types it into the edit box that has the focus.
// Points (X Y) are design points, origin bottom-left.
class Script {
public:
    enum class Kind {
        Wait, TapName, TapPoint, HoldName, HoldPoint, Key, Tilt, Screenshot, ExpectScene, Type, ExpectText,
        Pad, Unplug, Axis, ExpectFocus
    };
    static bool isKnownKey(const std::string& name);

    struct Command {
        Kind kind = Kind::Wait;
        int line = 0;       // 1-based line in the file
        std::string text;   // the line as written, trimmed
        std::string name;   // node, handler, key, file, class, button or axis
        std::string words;  // typed or expected text
        float x = 0, y = 0;  // also an axis value
        float seconds = 0;
        bool down = false;
    };

    // On a bad line: nullopt and "line N: why (text)".
    static std::optional<Script> parse(const std::string& text, std::string& error);
    static std::optional<Script> load(const std::string& path, std::string& error);

    const std::vector<Command>& commands() const { return commands_; }

private:
    std::vector<Command> commands_;
};
